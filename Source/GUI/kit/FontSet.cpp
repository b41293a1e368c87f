/*
 * Acquires the shared typeface holder for its whole life and copies its fonts. The copies are
 * reset before the holder is released.
 */
#include "GUI/kit/FontSet.h"

FontSet::FontSet()
    : holder (EmbeddedTypefaces::acquire())
{
    for (int i = 0; i < EmbeddedTypefaces::numFonts; ++i)
        fonts[(size_t) i] = holder->getFont (i);
}

FontSet::~FontSet()
{
    for (int i = EmbeddedTypefaces::numFonts; --i >= 0;)
        fonts[(size_t) i] = juce::Font();

    EmbeddedTypefaces::release();
}
