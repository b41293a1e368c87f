/*
 * Runs posted jobs one at a time on a single juce::Thread, with one mutex guarding the queue, the
 * running job's key and the flags. The condition variable wake lets runJobs sleep until a post or
 * a stop, and finished lets cancel and waitUntilIdle wait for the running job to end. stop() sets
 * stopping under the lock, wakes the thread and waits without a timeout for run() to return.
 */
#include "engine/BackgroundWorker.h"

#include <algorithm>

class BackgroundWorker::Thread : public juce::Thread
{
public:
    Thread (BackgroundWorker& w, const juce::String& name) : juce::Thread (name), worker (w) {}

    void run() override { worker.runJobs(); }

private:
    BackgroundWorker& worker;
};

//==============================================================================
BackgroundWorker::BackgroundWorker (const juce::String& threadName)
    : thread (std::make_unique<Thread> (*this, threadName))
{
    thread->startThread();
}

BackgroundWorker::~BackgroundWorker()
{
    stop();
}

void BackgroundWorker::post (Key key, Job job)
{
    {
        const std::lock_guard<std::mutex> lock (mutex);

        if (stopping)
            return;

        // Each post replaces the key's waiting job, so at most one job per key waits. For example,
        // posts A1, B1, A2 made before the thread takes any leave the queue as A2, B1.
        const auto waiting = std::find_if (queue.begin(), queue.end(), [key] (const Entry& e) { return e.key == key; });

        if (waiting != queue.end())
        {
            waiting->job = std::move (job);
            return;
        }

        queue.push_back ({ key, std::move (job) });
    }

    // Notified after the lock is released, so the woken thread does not block on it at once.
    wake.notify_one();
}

void BackgroundWorker::cancel (Key key)
{
    std::unique_lock<std::mutex> lock (mutex);
    queue.erase (std::remove_if (queue.begin(), queue.end(), [key] (const Entry& e) { return e.key == key; }), queue.end());

    // On the worker thread the running job is the caller itself, and waiting for it would never
    // end. With nothing of this key running, there is nothing to wait for.
    if (isWorkerThread() || ! running || runningKey != key)
        return;

    runningCancelled = true;
    finished.wait (lock, [this, key] { return ! running || runningKey != key; });
}

void BackgroundWorker::stop()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        stopping = true;
        queue.clear();
    }

    wake.notify_one();

    // The jobs look at shouldStop() between their steps, so the thread always ends by
    // itself; it is never killed, as a killed job could hold a lock or leave half a result.
    if (! isWorkerThread())
        thread->stopThread (-1);
}

bool BackgroundWorker::shouldStop() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return stopping || runningCancelled;
}

bool BackgroundWorker::isIdle() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return queue.empty() && ! running;
}

bool BackgroundWorker::waitUntilIdle (int timeoutMs) const
{
    std::unique_lock<std::mutex> lock (mutex);
    const auto idle = [this] { return queue.empty() && ! running; };

    if (timeoutMs < 0)
    {
        finished.wait (lock, idle);
        return true;
    }

    return finished.wait_for (lock, std::chrono::milliseconds (timeoutMs), idle);
}

bool BackgroundWorker::isWorkerThread() const
{
    return juce::Thread::getCurrentThread() == thread.get();
}

void BackgroundWorker::runJobs()
{
    for (;;)
    {
        Job job;

        {
            std::unique_lock<std::mutex> lock (mutex);
            // The predicate covers spurious wakeups, and stopping is checked before the queue, so
            // the jobs left are dropped.
            wake.wait (lock, [this] { return stopping || ! queue.empty(); });

            if (stopping)
                break;

            runningKey = queue.front().key;
            job = std::move (queue.front().job);
            queue.pop_front();
            running = true;
            runningCancelled = false;
        }

        // Runs without the lock, so posts, cancels and the job's own shouldStop() calls can take
        // it meanwhile.
        job();

        // The job's captures go before the job counts as finished: a cancel() that
        // returns leaves nothing of the key's job behind.
        job = nullptr;

        {
            const std::lock_guard<std::mutex> lock (mutex);
            running = false;
            runningKey = nullptr;
            runningCancelled = false;
        }

        finished.notify_all();
    }

    {
        const std::lock_guard<std::mutex> lock (mutex);
        running = false;
    }

    // Waiters are woken once more as the thread ends.
    finished.notify_all();
}
