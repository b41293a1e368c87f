#include "GUI/standalone/LibJackMessages.h"

#include <dlfcn.h>

namespace
{
using MessageFunction = void (*) (const char*);
using SetMessageFunction = void (*) (MessageFunction);

void dropLibJackMessage (const char*) {}

bool setMessageFunction (void* library, const char* setterName)
{
    auto* setter = reinterpret_cast<SetMessageFunction> (dlsym (library, setterName));

    if (setter == nullptr)
        return false;

    setter (dropLibJackMessage);
    return true;
}
}   // namespace

bool LibJackMessages::silence()
{
    // The names JUCE loads it by. The library stays loaded for the process, as JUCE
    // leaves its own handle open: the functions set here must outlive every client.
    void* library = dlopen ("libjack.so.0", RTLD_LAZY);

    if (library == nullptr)
        library = dlopen ("libjack.so", RTLD_LAZY);

    if (library == nullptr)
        return false;

    const bool errors = setMessageFunction (library, "jack_set_error_function");
    const bool notes = setMessageFunction (library, "jack_set_info_function");
    return errors && notes;
}
