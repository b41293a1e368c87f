/*
 * Looks up each built-in picture's PNG bytes by file name and decodes them through JUCE's image
 * cache. Every public function passes one fixed file name to load, and the about picture picks
 * between two files by resolution.
 */
#include "BuiltInPictures.h"
#include "BuiltInPicturesData.h"

namespace
{
// Returns an invalid image when the name has no data. Otherwise the bytes are decoded through the
// image cache, which keeps the decoded image for later calls with the same data.
juce::Image load (const char* fileName)
{
    size_t size = 0;
    const auto* data = BuiltInPicturesData::find (fileName, size);
    return data != nullptr ? juce::ImageCache::getFromMemory (data, (int) size) : juce::Image();
}
}

// The double-resolution file carries the "@2" suffix.
juce::Image BuiltInPictures::about (bool doubleResolution)
{
    return load (doubleResolution ? "about@2.png" : "about.png");
}

juce::Image BuiltInPictures::browserFactoryTab() { return load ("browserFactoryButton.png"); }
juce::Image BuiltInPictures::browserUserTab() { return load ("browserUserButton.png"); }
juce::Image BuiltInPictures::browserDlcTab() { return load ("browserDLCButton.png"); }
juce::Image BuiltInPictures::browserRecentTab() { return load ("browserRecentButton.png"); }
juce::Image BuiltInPictures::saveButton() { return load ("saveButton.png"); }
juce::Image BuiltInPictures::cancelButton() { return load ("cancelButton.png"); }
juce::Image BuiltInPictures::plusButton() { return load ("plusButton.png"); }
juce::Image BuiltInPictures::zoomerMinusButton() { return load ("zoomerMinusButton.png"); }
juce::Image BuiltInPictures::zoomerPlusButton() { return load ("zoomerPlusButton.png"); }
juce::Image BuiltInPictures::settingsToggle() { return load ("settingsToggle.png"); }
juce::Image BuiltInPictures::settingsClearCacheButton() { return load ("settingsClearCacheButton.png"); }
