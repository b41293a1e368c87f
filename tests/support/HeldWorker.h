#pragma once

#include "engine/BackgroundWorker.h"
#include "support/TestEnvironment.h"

namespace thud::test
{
/** Keeps a worker busy with a job of its own until release(), so that work posted meanwhile
    waits behind it, as behind long work: a rendering then cannot finish. Once made, the job
    runs (isHeld); the job also ends when the worker stops, so a processor can go meanwhile. */
class HeldWorker
{
public:
    explicit HeldWorker (BackgroundWorker& w) : worker (w)
    {
        worker.post (this, [this] {
            started.signal();

            while (! released.wait (5) && ! worker.shouldStop())
                ;
        });

        isHeld = started.wait (TestEnvironment::generousTimeoutMs);
    }

    ~HeldWorker()
    {
        release();
        worker.cancel (this);
    }

    void release() { released.signal(); }

    bool isHeld = false;

private:
    BackgroundWorker& worker;
    juce::WaitableEvent started, released { true };

    JUCE_DECLARE_NON_COPYABLE (HeldWorker)
};
}
