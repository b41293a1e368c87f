/*
 * Turns a skin name into a folder under the common data folder's "GUI" folder and skins the owner
 * component from that folder's layout XML. apply() picks the layout file, reads the knobs' text
 * colour and the four fonts from it, then parses it again for the layout itself. It sizes the
 * owner from the "background" entry and hands the rest to applySkinLayoutXml. The held skin name,
 * hi-DPI flag and scale change only after the layout parses, so they describe the last layout that
 * applied. Every skin name passes through confineSkinName before a path is built, and "Default" is
 * resolved through BundleResources.
 */
#include "GUI/editor/EditorLayout.h"

#include "GUI/editor/SkinLayout.h"
#include "files/BundleResources.h"
#include "files/DataFolders.h"
#include "files/FileSafety.h"
#include "ProductIdentity.h"

// fontSet is declared before the four fonts, so it is built before these initialisers read it;
// labelFont stays a default font until a skin's "labelFont" entry sets it.
EditorLayout::EditorLayout (juce::Component& ownerToSkin, const juce::String& company, const juce::String& product)
    : owner (ownerToSkin),
      companyName (company),
      productName (product),
      comboBoxFont (fontSet.getFont (3, 8.0f)),
      popupMenuFont (fontSet.getFont (2)),
      mainPresetFont (fontSet.getFont (4, 10.0f))
{
}

EditorLayout::~EditorLayout() = default;

juce::File EditorLayout::getGuiFolder() const
{
    return DataFolders::getCommonDataFolder (companyName, productName).getChildFile ("GUI");
}

juce::String EditorLayout::confineSkinName (const juce::String& name)
{
    // The name comes from the shared settings file, which anything may have written:
    // it may only name a folder directly inside the skins folder.
    const bool plainFolderName = name.isNotEmpty() && name != "." && name != ".."
        && ! name.containsAnyOf ("/\\") && FileSafety::isUsablePathText (name);
    // For example "Dark" stays as it is, while "../Dark", "a/b" and ".." all become "Default", so
    // no name can reach outside the skins folder.
    return plainFolderName ? name : juce::String ("Default");
}

juce::File EditorLayout::getSkinFolder (const juce::String& name) const
{
    const auto confined = confineSkinName (name);
    // For any name but "Default" this folder is returned even when it does not exist; callers find
    // out only when its layout file is missing.
    const auto folder = getGuiFolder().getChildFile (confined);

    // The data folder's Default skin wins unless it is missing or older than the one the
    // editor's bundle carries.
    if (confined == "Default")
        return BundleResources::defaultSkinFolder (getGuiFolder().getParentDirectory(), BundleResources::getLibraryFolder(),
                                                   ProductIdentity::versionString);

    return folder;
}

juce::File EditorLayout::getLayoutFile (const juce::String& name, bool useHiDpi) const
{
    const auto folder = getSkinFolder (name);
    if (useHiDpi && FileSafety::isRegularFile (folder.getChildFile ("layout@2.xml")))
        return folder.getChildFile ("layout@2.xml");
    return folder.getChildFile ("layout.xml");
}

bool EditorLayout::apply (const juce::String& name, bool newHiDpi, float newScale, bool forceSingleResolution)
{
    // Scale is compared exactly. Applying ("Dark", true, 1.5) a second time returns at once
    // without reading any file, but a forced single-resolution call always reloads.
    if (name == skinName && newHiDpi == hiDpi && newScale == scale && ! forceSingleResolution)
        return true;

    // The state is stored only once the skin applies, so that a failed call
    // repeated is tried again instead of being reported as done.
    const auto file = getLayoutFile (name, newHiDpi && ! forceSingleResolution);
    if (! file.existsAsFile())
        return false;

    // Double-size pictures are wanted for a hi-DPI layout or any scale above 1. At 1.5 without
    // hi-DPI this is true, and forcing single resolution always makes it false.
    const bool useDouble = ! forceSingleResolution && (newHiDpi || newScale > 1.0f);
    // Colours and fonts are taken before the layout is checked to parse; this call parses the file
    // on its own.
    readColoursAndFonts (file);

    const auto root = parseLayoutFile (file);
    if (root == nullptr)
        return false;

    skinName = name;
    hiDpi = newHiDpi;
    scale = newScale;

    // Pictures in both the background and the layout are looked up beside the layout file that was
    // actually used. For "Default" that may be the bundle's folder.
    applyBackground (*root, file.getParentDirectory(), useDouble);
    applySkinLayoutXml (owner, *root, file.getParentDirectory(), useDouble, scale, forceSingleResolution);
    lastLayoutFilePath = file.getFullPathName();
    return true;
}

void EditorLayout::applyBackground (const juce::XmlElement& root, const juce::File& skinFolder, bool useDouble)
{
    // Only "comp" entries count. Each usable "background" entry resizes the owner, so the last one
    // wins.
    for (auto* entry : root.getChildIterator())
    {
        if (! entry->getTagName().equalsIgnoreCase ("comp"))
            continue;
        const auto name = entry->getStringAttribute ("name");
        // An unnamed "comp" entry ends the scan, and any background after it is ignored.
        if (name.isEmpty())
            break;
        if (name != "background")
            continue;

        const auto source = entry->getStringAttribute ("source");
        if (source.isEmpty())
            continue;

        // A picture that cannot be used counts as missing: the editor keeps its
        // background and size rather than shrinking to nothing.
        bool isDouble = false;
        const auto image = loadSkinImage (skinFolder.getChildFile (source), useDouble, isDouble);
        if (! image.isValid())
            continue;

        // Like every skin rectangle, the editor stays within the design area.
        backgroundImage = image;
        // A double-size picture counts at half size. At scale 1.5, a 1600-pixel-wide double
        // picture gives 1600 × 0.75 = 1200, then capped at designWidth × 1.5.
        const float factor = scale * (isDouble ? 0.5f : 1.0f);
        owner.setSize (juce::jmin (juce::roundToInt ((float) image.getWidth() * factor),
                                   juce::roundToInt ((float) SkinLimits::designWidth * scale)),
                       juce::jmin (juce::roundToInt ((float) image.getHeight() * factor),
                                   juce::roundToInt ((float) SkinLimits::designHeight * scale)));
        owner.repaint();
    }
}

void EditorLayout::readColoursAndFonts (const juce::File& layoutFile)
{
    const auto root = parseLayoutFile (layoutFile);
    if (root == nullptr)
        return;

    // Returns the first direct child with that name, whatever its tag.
    auto find = [&root] (const juce::String& name) -> const juce::XmlElement* {
        for (auto* entry : root->getChildIterator())
            if (entry->getStringAttribute ("name") == name)
                return entry;
        return nullptr;
    };

    // The colour falls back to 0xFFCCCCCC both when the entry is missing and when it has no
    // "colour" attribute.
    if (const auto* colour = find ("knobsTextColour"))
        knobsTextColour = juce::Colour::fromString (colour->getStringAttribute ("colour", "0xFFCCCCCC"));
    else
        knobsTextColour = juce::Colour (0xffcccccc);

    const std::pair<const char*, juce::Font*> fonts[] = { { "comboBoxFont", &comboBoxFont },
                                                          { "popupMenuFont", &popupMenuFont },
                                                          { "labelFont", &labelFont },
                                                          { "mainPresetFont", &mainPresetFont } };
    // A font whose entry is missing keeps the value it had before. The colour, by contrast, is
    // reset.
    for (auto& font : fonts)
        if (const auto* entry = find (font.first))
            *font.second = loadLayoutFont (layoutFile, *entry);
}

juce::Image EditorLayout::loadFixedSkinImage (const juce::String& name, const juce::String& fileName,
                                              bool allowDouble, bool& isDouble) const
{
    auto image = loadSkinImage (getSkinFolder (name).getChildFile (fileName), allowDouble, isDouble);
    // The fallback goes by the confined name, so an unusable name that already maps to "Default"
    // is not loaded twice. isDouble reports the picture actually returned.
    if (! image.isValid() && confineSkinName (name) != "Default")
        image = loadSkinImage (getSkinFolder ("Default").getChildFile (fileName), allowDouble, isDouble);
    return image;
}

float EditorLayout::scaleForOption (int option)
{
    // Only these percentages are known. 100 and any other value, such as 175, give 1.
    switch (option)
    {
        case 75: return 0.75f;
        case 125: return 1.25f;
        case 150: return 1.5f;
        case 200: return 2.0f;
        case 250: return 2.5f;
        case 300: return 3.0f;
        case 350: return 3.5f;
        case 400: return 4.0f;
        default: return 1.0f;
    }
}
