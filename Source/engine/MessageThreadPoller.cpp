#include "engine/MessageThreadPoller.h"

/** The process's one timer; it runs only while it has clients, so that it is
    never left registered with a message loop that has gone. */
class MessageThreadPoller::Timer : private juce::Timer
{
public:
    ~Timer() override
    {
        stopTimer();
    }

    void add (Client* client)
    {
        const juce::ScopedLock sl (lock);

        if (clients.contains (client))
            return;

        clients.add (client);

        if (! isTimerRunning() && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
            startTimer (intervalMs);
    }

    void remove (Client* client)
    {
        // Taking the lock waits for a delivery that is running.
        const juce::ScopedLock sl (lock);
        clients.removeFirstMatchingValue (client);

        if (clients.isEmpty())
            stopTimer();
    }

    void deliver()
    {
        const juce::ScopedLock sl (lock);

        for (int i = clients.size(); --i >= 0;)
        {
            clients.getUnchecked (i)->deliverPendingNotifications();
            i = juce::jmin (i, clients.size());
        }
    }

private:
    void timerCallback() override
    {
        deliver();
    }

    juce::CriticalSection lock;
    juce::Array<Client*> clients;
};

MessageThreadPoller::Timer& MessageThreadPoller::getTimer()
{
    static Timer timer;
    return timer;
}

void MessageThreadPoller::add (Client* client)
{
    if (client != nullptr)
        getTimer().add (client);
}

void MessageThreadPoller::remove (Client* client)
{
    getTimer().remove (client);
}

void MessageThreadPoller::deliverNow()
{
    JUCE_ASSERT_MESSAGE_THREAD
    getTimer().deliver();
}
