#pragma once

/**
    libjack writes its errors and notes to the terminal ("Cannot connect to server
    socket", "jack server is not running or cannot be started") each time a client
    is tried without a server: the Standalone app tries at every start and while it
    waits for a server to come back, and says what it means in its window instead.

    JUCE loads libjack itself, by name, when it first looks for JACK devices; the
    same library loaded here first gets silent error and info functions, which
    libjack keeps for the process. Where libjack is not installed nothing happens.

    Threads: call on the message thread before any JACK client is opened.
*/
struct LibJackMessages
{
    /** True when libjack was found and its messages are silenced. */
    static bool silence();
};
