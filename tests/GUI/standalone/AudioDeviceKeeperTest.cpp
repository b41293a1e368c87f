/*
 * Tests AudioDeviceKeeper against an AudioDeviceManager given two fake device types, a card type
 * and a server type, whose devices the test makes appear and vanish. Machine starts the manager
 * from kept settings as the app does. The keeper's check then decides what plays and sets the
 * keeper's state and description, with onChange reporting each state change. The tests require
 * that the kept choice in the manager's state never changes, that a lost device is reported once
 * and plays again when it is back, and that a fallback gives way to the chosen device unless the
 * keeper is paused.
 */
#include <gtest/gtest.h>

#include "GUI/standalone/AudioDeviceKeeper.h"
#include "support/TestEnvironment.h"

#include <map>

using thud::test::onMessageThread;

namespace
{
// A device type whose devices come and go as a test says: createDevice knows only what
// the last scan saw (as JUCE's JACK type), and a device opens only while it is there.
class ComingAndGoingType;

// A device that opens only while its name is in the owner's present list and it has not vanished.
// It registers itself with the owner so that remove can reach live instances.
class ComingAndGoingDevice : public juce::AudioIODevice
{
public:
    ComingAndGoingDevice (ComingAndGoingType& owner, const juce::String& name);
    ~ComingAndGoingDevice() override;

    juce::StringArray getOutputChannelNames() override { return { "left", "right" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 256 }; }
    int getDefaultBufferSize() override { return 256; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override;
    void close() override
    {
        stop();
        opened = false;
    }
    bool isOpen() override { return opened; }
    // Calls audioDeviceAboutToStart only when an open device gets its first callback; a closed
    // device keeps no callback, so isPlaying stays false.
    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        if (opened && newCallback != nullptr && callback == nullptr)
            newCallback->audioDeviceAboutToStart (this);
        callback = opened ? newCallback : nullptr;
    }
    void stop() override
    {
        // exchange clears the callback before audioDeviceStopped runs, so a second stop calls
        // nothing.
        if (auto* old = std::exchange (callback, nullptr))
            old->audioDeviceStopped();
    }
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 256; }
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 32; }
    // Bits 0 and 1 set, so both outputs are active.
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 0; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    /** The server or card went away under it: stopped and closed for good. */
    void vanish()
    {
        // close runs first so the callback is told it stopped. gone then makes every later open of
        // this instance fail, even after the name is added back, so only a newly created device
        // can play.
        close();
        gone = true;
    }

private:
    ComingAndGoingType& owner;
    juce::AudioIODeviceCallback* callback = nullptr;
    bool opened = false, gone = false;
};

class ComingAndGoingType : public juce::AudioIODeviceType
{
public:
    ComingAndGoingType (const juce::String& name, juce::StringArray presentDevices)
        : juce::AudioIODeviceType (name), present (std::move (presentDevices))
    {
    }

    // Copies present into scanned; names added or removed later stay unseen by getDeviceNames and
    // createDevice until the next scan.
    void scanForDevices() override { scanned = present; }
    juce::StringArray getDeviceNames (bool wantInputNames) const override
    {
        return wantInputNames ? juce::StringArray() : scanned;
    }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override
    {
        // Returns -1 for null or for a device the last scan did not list.
        return device != nullptr ? scanned.indexOf (device->getName()) : -1;
    }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String&) override
    {
        // Returns null for names the last scan did not see; the caller owns any device returned.
        return scanned.contains (outputName) ? new ComingAndGoingDevice (*this, outputName) : nullptr;
    }

    void remove (const juce::String& name)
    {
        // Dropping the name makes later opens fail, and every live device with that name is closed
        // at once.
        present.removeString (name);

        for (auto* device : devices)
            if (device->getName() == name)
                device->vanish();
    }
    // Live devices stay gone; the name is seen again only after the next scan.
    void add (const juce::String& name) { present.addIfNotAlreadyThere (name); }

    // present is what exists now, and scanned is what the last scanForDevices saw.
    juce::StringArray present, scanned;
    juce::Array<ComingAndGoingDevice*> devices;
};

ComingAndGoingDevice::ComingAndGoingDevice (ComingAndGoingType& type, const juce::String& name)
    : juce::AudioIODevice (name, type.getTypeName()), owner (type)
{
    // The device registers itself for remove, and the destructor unregisters it, so devices lists
    // only live instances.
    owner.devices.add (this);
}

ComingAndGoingDevice::~ComingAndGoingDevice()
{
    owner.devices.removeFirstMatchingValue (this);
}

juce::String ComingAndGoingDevice::open (const juce::BigInteger&, const juce::BigInteger&, double, int)
{
    // Fails when the device vanished or its name is not present now, even if the last scan listed
    // it.
    if (gone || ! owner.present.contains (getName()))
        return "No such device";

    opened = true;
    return {};
}

struct Machine
{
    // Types as the app has them, in their order: a sound card type, then a server's.
    Machine (juce::StringArray cards, juce::StringArray server)
    {
        // The card type is added before the server type, so the manager lists them in that order.
        auto cardType = std::make_unique<ComingAndGoingType> ("Cards", std::move (cards));
        auto serverType = std::make_unique<ComingAndGoingType> ("Server", std::move (server));
        card = cardType.get();
        jack = serverType.get();
        manager.addAudioDeviceType (std::move (cardType));
        manager.addAudioDeviceType (std::move (serverType));
    }

    /** Starts as the app does: from what the settings kept, the default on failure. */
    void startWithKept (const juce::String& type, const juce::String& name)
    {
        juce::XmlElement kept ("DEVICESETUP");
        kept.setAttribute ("deviceType", type);
        kept.setAttribute ("audioOutputDeviceName", name);
        kept.setAttribute ("audioInputDeviceName", "");
        // Asks for no inputs and two outputs, passes the XML as saved state, and passes true to
        // fall back to a default device when the saved one fails.
        manager.initialise (0, 2, &kept, true);
    }

    juce::String playing()
    {
        auto* device = manager.getCurrentAudioDevice();
        // Returns "Type/name" of the current device only while it plays, and empty otherwise.
        return device != nullptr && device->isPlaying() ? device->getTypeName() + "/" + device->getName() : juce::String();
    }

    juce::String keptDevice()
    {
        const auto xml = manager.createStateXml();
        // Empty when the manager has no state to give; otherwise the type and output name it would
        // save.
        return xml == nullptr ? juce::String() : xml->getStringAttribute ("deviceType") + "/" + xml->getStringAttribute ("audioOutputDeviceName");
    }

    juce::AudioDeviceManager manager;
    ComingAndGoingType* card = nullptr;
    ComingAndGoingType* jack = nullptr;
};
}   // namespace

TEST (AudioDeviceKeeperTest, AStartPlaysTheKeptDeviceOrOneThatIsThereAndKeepsTheChoice)
{
    struct Row
    {
        const char* what;
        juce::StringArray cards, server;
        const char *keptType, *keptName;
        const char *plays, *state;
    };
    // Each row lists the devices present per type, the kept type and name, which device must play
    // ("" for none) and how the keeper's description must begin. "playing through" marks a
    // fallback: with the kept server absent, the card hw0 plays.
    const Row rows[] {
        { "the kept device is there", { "hw0" }, { "system" }, "Server", "system", "Server/system", "" },
        { "the kept server is not running", { "hw0" }, {}, "Server", "system", "Cards/hw0", "playing through" },
        { "\"<< none >>\" kept while a server runs", {}, { "system" }, "Cards", "", "Server/system", "" },
        { "a kept card that was unplugged", {}, { "system" }, "Cards", "usb", "Server/system", "playing through" },
        { "nothing anywhere", {}, {}, "Cards", "", "", "no audio device" },
        { "nothing, a server kept", {}, {}, "Server", "system", "", "no audio: Server \"system\" is not there" },
    };

    onMessageThread ([&] {
        for (const auto& row : rows)
        {
            Machine machine (row.cards, row.server);
            machine.startWithKept (row.keptType, row.keptName);
            // The keeper is made and checked after initialise, so it sees the manager's outcome.
            AudioDeviceKeeper keeper (machine.manager, 2);
            keeper.check();

            EXPECT_EQ (machine.playing(), row.plays) << row.what;
            EXPECT_TRUE (keeper.describe().startsWith (row.state)) << row.what << ": " << keeper.describe();
            // The state is playing exactly when the row expects something to play.
            EXPECT_EQ (keeper.getState() == AudioDeviceKeeper::State::playing, juce::String (row.plays).isNotEmpty()) << row.what;
            // Whatever plays, the saved choice stays the kept one, including an empty name.
            EXPECT_EQ (machine.keptDevice(), juce::String (row.keptType) + "/" + row.keptName) << row.what;
        }
    });
}

TEST (AudioDeviceKeeperTest, AServerThatStopsIsToldAndPlaysAgainWhenItIsBack)
{
    onMessageThread ([&] {
        Machine machine ({}, { "system" });
        machine.startWithKept ("Server", "system");
        AudioDeviceKeeper keeper (machine.manager, 2);
        juce::StringArray changes;
        // Records the new state as an int on each report; the old state is ignored.
        keeper.onChange = [&] (auto, auto now) { changes.add (juce::String ((int) now)); };
        keeper.check();
        ASSERT_EQ (machine.playing(), "Server/system");

        // Removing the name vanishes the open device, so the next check finds nothing playing.
        machine.jack->remove ("system");
        keeper.check();
        EXPECT_EQ (machine.playing(), "");
        EXPECT_EQ (keeper.getState(), AudioDeviceKeeper::State::stopped);
        EXPECT_EQ (keeper.describe(), "audio stopped: Server \"system\" is gone; it plays again when it is back");
        // A second check while the device is gone must add no change, as the list checked at the
        // end shows.
        keeper.check();   // still gone: said once

        machine.jack->add ("system");
        // Once the name is present again, check must reopen the server device.
        keeper.check();
        EXPECT_EQ (machine.playing(), "Server/system");
        EXPECT_EQ (keeper.describe(), "");
        const auto playing = juce::String ((int) AudioDeviceKeeper::State::playing);
        const auto stopped = juce::String ((int) AudioDeviceKeeper::State::stopped);
        // The first "playing" comes from the first check, before anything was removed.
        EXPECT_EQ (changes.joinIntoString (","), playing + "," + stopped + "," + playing) << "each change once";
    });
}

TEST (AudioDeviceKeeperTest, AFallbackPlaysOnlyUntilTheChosenDeviceIsBackAndNothingOpensWhilePaused)
{
    onMessageThread ([&] {
        Machine machine ({ "hw0" }, { "system" });
        machine.startWithKept ("Server", "system");
        AudioDeviceKeeper keeper (machine.manager, 2);
        keeper.check();

        machine.jack->remove ("system");
        keeper.check();
        // The card plays while the kept choice still names the server.
        EXPECT_EQ (machine.playing(), "Cards/hw0") << "the card plays while the server is gone";
        EXPECT_EQ (machine.keptDevice(), "Server/system");

        machine.jack->add ("system");
        // While paused, check must leave the fallback playing even though the server is back.
        keeper.setPaused (true);
        keeper.check();
        EXPECT_EQ (machine.playing(), "Cards/hw0") << "the user is choosing in the settings";

        // Unpausing alone switches back to the server, with no further check.
        keeper.setPaused (false);
        EXPECT_EQ (machine.playing(), "Server/system");
        EXPECT_EQ (keeper.getState(), AudioDeviceKeeper::State::playing);
    });
}
