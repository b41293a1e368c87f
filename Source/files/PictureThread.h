#pragma once

#include <juce_core/juce_core.h>

#include <deque>
#include <functional>
#include <mutex>
#include <thread>

/**
    The process's one thread for pictures from outside ("News pictures", after the one
    kind it decodes): started when work arrives, it ends when there is none left.

    Every plug-in instance (its processor) and every picture decoder holds it through
    a juce::SharedResourcePointer<PictureThread>, so it exists while any of them does.
    When the last of them goes (the last window and instance closed, as before the
    library is unloaded), the work still queued is dropped and the job in progress,
    one picture within UntrustedImage's limits, is waited for: the thread never
    outlives the plug-in, nor runs while JUCE shuts down. A window that closes while
    its instance lives never waits.

    A job belongs to an owner and a client of it, by which queued jobs are dropped.
    Any thread.
*/
class PictureThread
{
public:
    using Job = std::function<void()>;

    PictureThread() = default;
    ~PictureThread();

    /** Queues the job, starting the thread when it is not running. */
    void add (const void* owner, const void* client, Job job);

    /** Drops the owner's queued jobs for that client, or for every client when client is null. */
    void remove (const void* owner, const void* client);

private:
    struct Queued
    {
        const void* owner = nullptr;
        const void* client = nullptr;
        Job job;
    };

    void run();

    std::mutex lock;
    std::deque<Queued> jobs;
    bool running = false;
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (PictureThread)
};
