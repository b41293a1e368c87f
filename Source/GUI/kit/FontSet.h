#pragma once

#include "GUI/kit/EmbeddedTypefaces.h"

/**
    A user's handle on the embedded typefaces: it keeps the shared holder alive
    for its own life and holds its own copies of the six fonts. Users copy a
    font out of it and set its height when they draw.

    Threads: construct and destroy on any thread (normally the message thread);
    one FontSet is used by one thread at a time.
*/
class FontSet
{
public:
    FontSet();
    ~FontSet();

    /** The font of an index (EmbeddedTypefaces::Index), at its default height. */
    const juce::Font& getFont (int index) const { return fonts[(size_t) juce::jlimit (0, EmbeddedTypefaces::numFonts - 1, index)]; }

    /** The font of an index at a height. */
    juce::Font getFont (int index, float height) const { return getFont (index).withHeight (height); }

    const EmbeddedTypefaces* getHolder() const noexcept { return holder; }

private:
    EmbeddedTypefaces* holder = nullptr;
    std::array<juce::Font, EmbeddedTypefaces::numFonts> fonts;

    JUCE_DECLARE_NON_COPYABLE (FontSet)
};
