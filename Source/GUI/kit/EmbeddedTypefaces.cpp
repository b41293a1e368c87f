/*
 * Holds one shared set of typefaces built from embedded font files, counted by users under one
 * spin lock. acquire creates the set for the first user and release deletes it after the last.
 * getInstance and getNumCreated read the shared state under the same lock.
 */
#include "GUI/kit/EmbeddedTypefaces.h"

#include "FontsBinaryData.h"

namespace
{
juce::SpinLock holderLock;   // JUCE's spin lock retries 20 times, then yields between tries
EmbeddedTypefaces* instance = nullptr;
int userCount = 0;
// Counts every construction, so it grows by one each time the user count rises from zero.
int numCreated = 0;
}

const void* EmbeddedTypefaces::getFontData (int index, int& numBytes)
{
    switch (index)
    {
        case numberFont: numBytes = FontsBinaryData::texgyreadventorbolditalic_otfSize; return FontsBinaryData::texgyreadventorbolditalic_otf;
        case condensedFont: numBytes = FontsBinaryData::DejaVuSansCondensed_ttfSize; return FontsBinaryData::DejaVuSansCondensed_ttf;
        case condensedObliqueFont: numBytes = FontsBinaryData::DejaVuSansCondensedOblique_ttfSize; return FontsBinaryData::DejaVuSansCondensedOblique_ttf;
        case tavorCurve6: numBytes = FontsBinaryData::TavorCurve6_ttfSize; return FontsBinaryData::TavorCurve6_ttf;
        case tavorCurveBit7: numBytes = FontsBinaryData::TavorCurveBit7_ttfSize; return FontsBinaryData::TavorCurveBit7_ttf;
        case bitDustTwo: numBytes = FontsBinaryData::BitDustTwo_ttfSize; return FontsBinaryData::BitDustTwo_ttf;
        // Any other index yields null data and zero bytes.
        default: break;
    }

    numBytes = 0;
    return nullptr;
}

EmbeddedTypefaces::EmbeddedTypefaces()
{
    for (int i = 0; i < numFonts; ++i)
    {
        int size = 0;
        const auto* data = getFontData (i, size);

        // A face that fails to load leaves its slot as a default Font.
        if (auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size))
            fonts[(size_t) i] = juce::Font (typeface);
    }
}

EmbeddedTypefaces* EmbeddedTypefaces::acquire()
{
    const juce::SpinLock::ScopedLockType sl (holderLock);

    // Because of the post-increment, only the call that finds the count at zero builds a new
    // holder.
    if (userCount++ == 0)
    {
        delete instance;
        instance = new EmbeddedTypefaces();
        ++numCreated;
    }

    return instance;
}

void EmbeddedTypefaces::release()
{
    const juce::SpinLock::ScopedLockType sl (holderLock);

    jassert (userCount > 0);

    // The extra test keeps the count from going negative when assertions are compiled out.
    if (userCount > 0 && --userCount == 0)
    {
        delete instance;
        instance = nullptr;
    }
}

EmbeddedTypefaces* EmbeddedTypefaces::getInstance()
{
    const juce::SpinLock::ScopedLockType sl (holderLock);
    return instance;
}

int EmbeddedTypefaces::getNumCreated()
{
    const juce::SpinLock::ScopedLockType sl (holderLock);
    return numCreated;
}
