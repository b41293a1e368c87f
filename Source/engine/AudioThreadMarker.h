#pragma once

/**
    Marks the threads that render audio, so that code shared between threads
    can tell where it runs (and the tests can check that nothing there posts
    a message, writes a file or otherwise calls into the kernel).

    Threads: Scope is made and destroyed on the thread it marks;
    isCurrentThread() may be called from any thread.
*/
class AudioThreadMarker
{
public:
    /** Marks the calling thread as an audio thread for as long as it lives. */
    class Scope
    {
    public:
        Scope() noexcept;
        ~Scope();

        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;

    private:
        const bool wasMarked;
    };

    /** True while the calling thread is inside a Scope. */
    static bool isCurrentThread() noexcept;
};
