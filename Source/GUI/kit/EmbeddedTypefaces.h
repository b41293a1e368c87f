#pragma once

#include <juce_graphics/juce_graphics.h>
#include <array>

/**
    The process-wide holder of the six typefaces compiled into the plug-in.

    It exists exactly while at least one FontSet exists: the first FontSet
    creates it, the last one to go deletes it, so that no typeface outlives the
    plug-in's code when a host unloads it. Several plug-in instances in one
    process share it; the user count and the instance pointer change only under
    a spin lock, and the typefaces are created and freed inside it.

    Threads: acquire() and release() from any thread (normally the message thread).
*/
class EmbeddedTypefaces
{
public:
    /** The typefaces by index; users look them up by index only. */
    enum Index
    {
        numberFont = 0,             ///< bold oblique sans: equaliser number boxes, "LENGTH" and "PITCH"
        condensedFont = 1,          ///< condensed sans: the about box's version line
        condensedObliqueFont = 2,   ///< condensed oblique sans: default popup font
        tavorCurve6 = 3,            ///< "Tavor Curve 6" pixel face: default combo font (8 px)
        tavorCurveBit7 = 4,         ///< "Tavor Curve Bit 7" pixel face: default main-preset font (10 px)
        bitDustTwo = 5,             ///< "BitDust Two" pixel face: number boxes (8 px x scale)
        numFonts = 6
    };

    /** Adds a user; the first one creates the holder. Returns the holder. */
    static EmbeddedTypefaces* acquire();

    /** Removes a user; the last one deletes the holder. */
    static void release();

    /** The current holder, or nullptr when nobody uses it. */
    static EmbeddedTypefaces* getInstance();

    /** How many holders this process has created so far. */
    static int getNumCreated();

    const juce::Font& getFont (int index) const { return fonts[(size_t) juce::jlimit (0, numFonts - 1, index)]; }

    /** The raw font file data of an index. */
    static const void* getFontData (int index, int& numBytes);

private:
    EmbeddedTypefaces();
    ~EmbeddedTypefaces() = default;

    std::array<juce::Font, numFonts> fonts;

    JUCE_DECLARE_NON_COPYABLE (EmbeddedTypefaces)
};
