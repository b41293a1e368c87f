#include "files/PictureThread.h"

PictureThread::~PictureThread()
{
    {
        const std::lock_guard<std::mutex> l (lock);
        jobs.clear();
    }

    // At most the job in progress is left to finish.
    if (thread.joinable())
        thread.join();
}

void PictureThread::add (const void* owner, const void* client, Job job)
{
    const std::lock_guard<std::mutex> l (lock);
    jobs.push_back ({ owner, client, std::move (job) });

    if (running)
        return;

    // A thread that found the queue empty has let go of the lock for the last time.
    if (thread.joinable())
        thread.join();

    running = true;
    thread = std::thread ([this] { run(); });
}

void PictureThread::remove (const void* owner, const void* client)
{
    std::deque<Queued> dropped;   // their captures are let go of outside the lock
    const std::lock_guard<std::mutex> l (lock);

    for (auto it = jobs.begin(); it != jobs.end();)
    {
        if (it->owner == owner && (client == nullptr || it->client == client))
        {
            dropped.push_back (std::move (*it));
            it = jobs.erase (it);
        }
        else
        {
            ++it;
        }
    }
}

void PictureThread::run()
{
    juce::Thread::setCurrentThreadName ("News pictures");

    for (;;)
    {
        Job job;

        {
            const std::lock_guard<std::mutex> l (lock);

            if (jobs.empty())
            {
                running = false;
                return;
            }

            job = std::move (jobs.front().job);
            jobs.pop_front();
        }

        job();
    }
}
