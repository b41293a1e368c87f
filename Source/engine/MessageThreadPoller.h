#pragma once

#include <juce_events/juce_events.h>

/**
    One timer of the message thread, shared by the whole process, that asks
    its clients every few milliseconds to deliver what other threads have
    only flagged.

    The audio thread never posts a message: a setter called there stores its
    value and sets an atomic flag, and the client's delivery, run here on the
    message thread, sends the change message or starts the work the flag asks
    for. A flag set on the audio thread is therefore acted on within about
    intervalMs.

    Threads: add() and remove() may be called from any thread but the audio
    thread (they take a lock); remove() waits for a delivery to any client
    that is running, so that a client may be destroyed once it returns.
    Deliveries run on the message thread only.
*/
class MessageThreadPoller
{
public:
    static constexpr int intervalMs = 10;

    class Client
    {
    public:
        virtual ~Client() = default;

        /** Message thread: act on the flags set since the last call. */
        virtual void deliverPendingNotifications() = 0;
    };

    /** Starts polling the client; adding it twice has no effect. */
    static void add (Client* client);

    /** Stops polling the client; once this returns no delivery to it is running. */
    static void remove (Client* client);

    /** Delivers to every client at once (message thread). */
    static void deliverNow();

private:
    class Timer;
    static Timer& getTimer();
};
