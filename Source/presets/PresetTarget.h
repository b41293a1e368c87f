#pragma once

#include <juce_core/juce_core.h>

/**
    What the preset manager loads presets into and saves them from: the whole
    state as one XML element, and the maker's and product's names, which place
    the presets folder. The processor is one; the preset manager knows nothing
    else of it.

    Threads: the preset manager holds the state lock around every read and
    write of the state, on the message thread or on its own loading thread.
*/
class PresetTarget
{
public:
    virtual ~PresetTarget() = default;

    /** The maker and the product: the presets folder lies in their common data folder. */
    virtual juce::String getCompanyName() const = 0;
    virtual const juce::String getName() const = 0;

    /** The tag of every state document. */
    virtual juce::String getStateTagName() const = 0;

    /** Writes the whole state into the element; called with the state lock held. */
    virtual void writeStateToXml (juce::XmlElement& element) = 0;
    /** Restores the whole state from the element; called with the state lock held. */
    virtual void readStateFromXml (const juce::XmlElement& element) = 0;

    /** A load or a save has just made the state the current preset file's own; called with
        the state lock held, before the listeners hear of the file. */
    virtual void stateIsPresetFile() {}

    /** Held while the whole state is read or written. */
    virtual juce::CriticalSection& getStateLock() const noexcept = 0;
};
