#include <gtest/gtest.h>

#include "engine/BackgroundWorker.h"
#include "support/TestEnvironment.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using thud::test::TestEnvironment;

namespace
{
constexpr int bound = TestEnvironment::generousTimeoutMs;

/** Records the jobs that ran, in order, from the worker's thread. */
struct Log
{
    void add (int job)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        jobs.push_back (job);
    }

    std::vector<int> get() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return jobs;
    }

    mutable std::mutex mutex;
    std::vector<int> jobs;
};

/** A job that holds the worker until it is let go (or the worker asks it to stop),
    so that what is posted meanwhile waits in the queue. */
struct Gate
{
    void post (BackgroundWorker& worker, BackgroundWorker::Key key = nullptr)
    {
        worker.post (key != nullptr ? key : this, [this, &worker] {
            entered.signal();

            while (! released.wait (1) && ! worker.shouldStop())
                ;

            sawStop = worker.shouldStop();
        });

        ASSERT_TRUE (entered.wait (bound)) << "the worker never started the gate";
    }

    juce::WaitableEvent entered, released { true };
    std::atomic<bool> sawStop { false };
};

int keys[4];
}

TEST (BackgroundWorkerTest, RunsJobsOneAfterTheOtherInTheOrderPosted)
{
    Log log;
    Gate gate;
    BackgroundWorker worker;
    gate.post (worker);

    for (int i = 0; i < 4; ++i)
        worker.post (&keys[i], [&log, i] { log.add (i); });

    EXPECT_FALSE (worker.isIdle());
    gate.released.signal();

    ASSERT_TRUE (worker.waitUntilIdle (bound));
    EXPECT_EQ (log.get(), (std::vector<int> { 0, 1, 2, 3 }));
}

TEST (BackgroundWorkerTest, AnIdleWorkerWakesForWorkPostedLater)
{
    BackgroundWorker worker;
    Log log;

    // Idle from the start, and again after each job: every post must wake it by itself.
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        ASSERT_TRUE (worker.waitUntilIdle (bound));
        EXPECT_TRUE (worker.isIdle());

        worker.post (&keys[0], [&log, round] { log.add (round); });
        ASSERT_TRUE (worker.waitUntilIdle (bound));
        EXPECT_EQ (log.get().size(), (size_t) round + 1);
    }

    EXPECT_EQ (log.get(), (std::vector<int> { 0, 1, 2 }));
}

TEST (BackgroundWorkerTest, IdleIsObservableWhileAJobRunsAndAfterwards)
{
    Gate gate;
    BackgroundWorker worker;
    gate.post (worker);

    EXPECT_FALSE (worker.isIdle()) << "a running job is work";
    EXPECT_FALSE (worker.waitUntilIdle (0));
    EXPECT_FALSE (worker.waitUntilIdle (20)) << "a bounded wait ends while the job runs";

    // Waiters on other threads hear of the idle state without looking for it again.
    std::atomic<bool> heard { false };
    std::thread waiter ([&] { heard = worker.waitUntilIdle (-1); });

    gate.released.signal();
    waiter.join();

    EXPECT_TRUE (heard.load());
    EXPECT_TRUE (worker.isIdle());
}

TEST (BackgroundWorkerTest, ALaterPostForTheSameKeyReplacesTheWaitingJobInItsPlace)
{
    Log log;
    Gate gate, keyed;
    BackgroundWorker worker;
    gate.post (worker);

    worker.post (&keys[0], [&log] { log.add (1); });
    worker.post (&keys[1], [&log] { log.add (2); });
    worker.post (&keys[0], [&log] { log.add (3); });   // supersedes job 1
    worker.post (&keys[0], [&log] { log.add (4); });   // supersedes job 3

    gate.released.signal();
    ASSERT_TRUE (worker.waitUntilIdle (bound));
    EXPECT_EQ (log.get(), (std::vector<int> { 4, 2 }));

    // A post for a key whose job is running queues a new run after it.
    keyed.post (worker, &keys[2]);
    worker.post (&keys[2], [&log] { log.add (5); });
    keyed.released.signal();

    ASSERT_TRUE (worker.waitUntilIdle (bound));
    EXPECT_EQ (log.get(), (std::vector<int> { 4, 2, 5 }));
}

TEST (BackgroundWorkerTest, CancelDropsTheKeysWaitingJobAndWaitsForItsRunningOne)
{
    Log log;
    Gate running;
    BackgroundWorker worker;
    running.post (worker, &keys[0]);

    worker.post (&keys[0], [&log] { log.add (1); });
    worker.post (&keys[1], [&log] { log.add (2); });

    // The running job is asked to stop and has ended once cancel returns; the key's
    // waiting job never runs; another key's job still does.
    worker.cancel (&keys[0]);
    EXPECT_TRUE (running.sawStop.load());

    ASSERT_TRUE (worker.waitUntilIdle (bound));
    EXPECT_EQ (log.get(), (std::vector<int> { 2 }));

    // Afterwards the key's jobs run again as usual, and cancelling an idle key returns at once.
    worker.post (&keys[0], [&log] { log.add (3); });
    ASSERT_TRUE (worker.waitUntilIdle (bound));
    worker.cancel (&keys[0]);
    EXPECT_EQ (log.get(), (std::vector<int> { 2, 3 }));

    // A job may cancel its own key (an owner going away on the worker's thread) without waiting for itself.
    worker.post (&keys[3], [&worker, &log] {
        worker.post (&keys[3], [&log] { log.add (4); });
        worker.cancel (&keys[3]);
        log.add (5);
    });

    ASSERT_TRUE (worker.waitUntilIdle (bound));
    EXPECT_EQ (log.get(), (std::vector<int> { 2, 3, 5 }));
}

TEST (BackgroundWorkerTest, StoppingEndsTheRunningJobAndDropsTheQueue)
{
    Log log;
    Gate gate;
    BackgroundWorker worker;
    gate.post (worker);

    for (int i = 0; i < 3; ++i)
        worker.post (&keys[i], [&log, i] { log.add (i); });

    worker.stop();
    EXPECT_TRUE (gate.sawStop.load()) << "the running job was asked to stop and has ended";
    EXPECT_TRUE (worker.isIdle());
    EXPECT_TRUE (worker.waitUntilIdle (0));

    worker.post (&keys[0], [&log] { log.add (9); });
    EXPECT_TRUE (worker.isIdle()) << "a post after the stop is ignored";
    worker.cancel (&keys[0]);
    worker.stop();

    // The destructor stops a worker that is busy, too.
    Gate other;

    {
        BackgroundWorker busy;
        other.post (busy);
        busy.post (&keys[0], [&log] { log.add (8); });
    }

    EXPECT_TRUE (other.sawStop.load());
    EXPECT_TRUE (log.get().empty());
}
