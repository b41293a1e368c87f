#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

/**
    One thread that does an instance's slow work away from the message and audio
    threads: envelope tables, click files and the whole-sound rendering. The thread
    sleeps until work is posted; it never looks for work by itself.

    Work is posted under a key, the object it belongs to. A post for a key whose
    earlier job has not started yet replaces that job in its place in the queue (the
    last request wins); otherwise jobs run one after the other in the order posted.
    A job that runs long asks shouldStop() between its steps.

    Threads: post(), cancel(), stop() and the idle queries may be called from any
    thread but the audio thread (they take a short lock and may allocate). The jobs
    run on the worker's thread. An owner calls cancel() with its key before it goes,
    so that no job of it runs on a destroyed object.
*/
class BackgroundWorker
{
public:
    using Key = const void*;
    using Job = std::function<void()>;

    explicit BackgroundWorker (const juce::String& threadName = "worker");

    /** Stops (see stop()). */
    ~BackgroundWorker();

    /** Queues a job for the key, replacing the key's job that waits to start, and wakes
        the thread. Ignored once the worker has stopped. */
    void post (Key key, Job job);

    /** Drops the key's job that waits, and waits for the key's running job to end (it
        is asked to stop). Once this returns, no job of the key runs. From a job of the
        key itself it only drops the waiting one. */
    void cancel (Key key);

    /** Drops every waiting job, asks the running one to stop, waits for it and ends the
        thread; later posts are ignored. */
    void stop();

    /** Inside a job: true when the job should end early, its key being cancelled or the
        worker stopping. Any thread. */
    bool shouldStop() const;

    /** True when no job waits and none runs. */
    bool isIdle() const;

    /** Waits until the worker is idle; false when it was not within timeoutMs (-1: no bound). */
    bool waitUntilIdle (int timeoutMs) const;

    /** True on the worker's own thread. */
    bool isWorkerThread() const;

private:
    struct Entry
    {
        Key key;
        Job job;
    };

    class Thread;
    void runJobs();

    mutable std::mutex mutex;
    mutable std::condition_variable wake, finished;
    std::deque<Entry> queue;
    Key runningKey = nullptr;
    bool running = false, runningCancelled = false, stopping = false;

    std::unique_ptr<Thread> thread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackgroundWorker)
};
