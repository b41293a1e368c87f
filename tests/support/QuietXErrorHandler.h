#pragma once

#include <dlfcn.h>

namespace thud::test
{
/** JUCE sets an X error handler only in an application of its own: in a host or a
    benchmark that opens editors in windows, Xlib's default handler stays, which ends
    the process at the first harmless error (a window-manager atom that a bare X
    server lacks). This one ignores every error. Call before the first window opens. */
inline void installQuietXErrorHandler()
{
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);

    if (auto* x11 = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
        if (auto set = reinterpret_cast<SetHandler> (::dlsym (x11, "XSetErrorHandler")))
            set ([] (void*, void*) { return 0; });
}
}
