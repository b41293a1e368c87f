/*
 * Applies a skin to a component tree. A layout XML file, read within size limits, is indexed by
 * entry name, and each named descendant with a matching entry gets its picture and its scaled
 * bounds. applySkinLayoutToChildren() first walks the tree to gather the picture files the apply
 * walk will load and decodes them on a few threads into JUCE's image cache. It then walks again on
 * the calling thread to apply the entries. Pictures may have "@2" twins, used at double resolution
 * when the scale or a flag allows. Fonts with a bounded height and single component pictures are
 * read here too.
 */
#include "GUI/editor/SkinLayout.h"

#include "GUI/kit/ImageBasedComponent.h"
#include "GUI/kit/ParamButton.h"
#include "GUI/kit/StripImageButton.h"
#include "GUI/kit/StripImageSlider.h"
#include "GUI/kit/TavorKeyboardComponent.h"
#include "files/BoundedXmlReader.h"
#include "files/FileSafety.h"

#include <atomic>
#include <thread>
#include <unordered_map>

namespace
{
using EntryIndex = std::unordered_map<juce::String, const juce::XmlElement*>;

// Both walks skip children with an empty name, so entries without a name could never match and are
// left out.
EntryIndex indexEntries (const juce::XmlElement& root)
{
    // The first entry of a name wins.
    EntryIndex index;
    for (auto* entry : root.getChildIterator())
    {
        const auto name = entry->getStringAttribute ("name");
        if (name.isNotEmpty())
            index.emplace (name, entry);
    }
    return index;
}

juce::Image loadAttributeImage (const juce::XmlElement& entry, const char* attribute, const juce::File& folder,
                                bool allowDouble, bool& isDouble)
{
    const auto source = entry.getStringAttribute (attribute);
    // A missing attribute gives a null image and clears isDouble, so a flag from an earlier call
    // does not carry over.
    if (source.isEmpty())
    {
        isDouble = false;
        return {};
    }
    return loadSkinImage (folder.getChildFile (source), allowDouble, isDouble);
}

void applyToKeyboard (TavorKeyboardComponent& keyboard, const juce::XmlElement& entry, const juce::File& folder,
                      bool allowDouble, float scale)
{
    bool isDouble = false;
    const auto left = loadAttributeImage (entry, "blackKeyLeft", folder, allowDouble, isDouble);
    const auto centre = loadAttributeImage (entry, "blackKeyCenter", folder, allowDouble, isDouble);
    const auto right = loadAttributeImage (entry, "blackKeyRight", folder, allowDouble, isDouble);
    keyboard.setBlackKeyImages (left, centre, right, isDouble, scale);

    // The white keys in A to G order.
    juce::Array<juce::Image> whites;
    for (auto letter : { "A", "B", "C", "D", "E", "F", "G" })
        whites.add (loadAttributeImage (entry, ("whiteKey" + juce::String (letter)).toRawUTF8(), folder, allowDouble, isDouble));
    keyboard.setWhiteKeyImages (whites, isDouble, scale);

    // firstKey and lastKey are optional: without the attribute the keyboard keeps what it had.
    if (entry.getStringAttribute ("firstKey").isNotEmpty())
        keyboard.setFirstKeyImage (loadAttributeImage (entry, "firstKey", folder, allowDouble, isDouble));
    if (entry.getStringAttribute ("lastKey").isNotEmpty())
        keyboard.setLastKeyImage (loadAttributeImage (entry, "lastKey", folder, allowDouble, isDouble));
}

/** An integer attribute read as juce::XmlElement::getIntAttribute reads one (leading blanks, a
    minus sign, the digits up to the first other character), without its overflow: the value is
    held within a million either way, far beyond any screen, so that scaling it stays exact. */
int readCoordinate (const juce::XmlElement& entry, const char* name, int defaultValue)
{
    constexpr int limit = 1000000;
    if (! entry.hasAttribute (name))
        return defaultValue;

    const auto text = entry.getStringAttribute (name);
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (negative)
        ++p;

    int value = 0;
    // Clamping after every digit keeps value * 10 near ten million at most, well inside int.
    // Example: "  -42px" gives -42, "abc" gives 0, and "99999999999" gives 1000000.
    for (; *p >= '0' && *p <= '9'; ++p)
        value = juce::jmin (limit, value * 10 + (int) (*p - '0'));
    return negative ? -value : value;
}

void applyEntry (juce::Component& child, const juce::XmlElement& entry, const juce::File& folder, bool allowDouble, float scale)
{
    // Keyboards take their key pictures instead of "source".
    if (auto* keyboard = dynamic_cast<TavorKeyboardComponent*> (&child))
    {
        applyToKeyboard (*keyboard, entry, folder, allowDouble, scale);
    }
    else if (entry.getStringAttribute ("source").isNotEmpty())
    {
        bool isDouble = false;
        const auto image = loadAttributeImage (entry, "source", folder, allowDouble, isDouble);
        // A picture that cannot be loaded leaves the component's current look.
        if (image.isValid())
            setComponentSkinImage (child, image, isDouble, scale, entry.getBoolAttribute ("hasDisabledImages"));
    }

    // A missing x or y reads as -1 and a missing w or h as 0, which fail the test below, so the
    // bounds stay as they were. Example: x = 10 at scale 1.5 gives 15.
    const auto x = juce::roundToInt ((float) readCoordinate (entry, "x", -1) * scale);
    const auto y = juce::roundToInt ((float) readCoordinate (entry, "y", -1) * scale);
    const auto w = juce::roundToInt ((float) readCoordinate (entry, "w", 0) * scale);
    const auto h = juce::roundToInt ((float) readCoordinate (entry, "h", 0) * scale);
    if (x < 0 || y < 0 || w <= 0 || h <= 0)
        return;

    // Components size their buffers by their bounds: a rectangle reaching past the design
    // area is cut to it, and one lying wholly outside it gives no bounds.
    const juce::Rectangle<int> area (juce::roundToInt ((float) SkinLimits::designWidth * scale),
                                     juce::roundToInt ((float) SkinLimits::designHeight * scale));
    // Example: a rectangle that starts past the scaled design width has an empty intersection, so
    // the component keeps its old bounds.
    const auto bounds = juce::Rectangle<int> (x, y, w, h).getIntersection (area);
    if (! bounds.isEmpty())
        child.setBounds (bounds);
}

juce::Component* descendViewports (juce::Component* component)
{
    // Named components live in the viewed component, not among the viewport's own children; nested
    // viewports are followed down.
    while (auto* viewport = dynamic_cast<juce::Viewport*> (component))
    {
        if (viewport->getViewedComponent() == nullptr)
            break;
        component = viewport->getViewedComponent();
    }
    return component;
}

juce::File twinOf (const juce::File& file)
{
    return file.getSiblingFile (file.getFileNameWithoutExtension() + "@2" + file.getFileExtension());
}

juce::File resolveImageFile (const juce::File& folder, const juce::String& source, bool allowDouble)
{
    const auto file = folder.getChildFile (source);
    // Takes the twin when it exists as a regular file, the same first choice loadSkinImage()
    // makes.
    if (allowDouble && FileSafety::isRegularFile (twinOf (file)))
        return twinOf (file);
    return file;
}

/** Reads and decodes one picture within the skin limits, as the format its name gives
    (a ".png" holding other bytes is no picture); any thread. */
juce::Image decodeSkinPicture (const juce::File& file)
{
    // Unrecognised extensions and files over the byte limit give a null image without any
    // decoding.
    const auto format = UntrustedImage::formatOfFileName (file.getFileName());
    juce::MemoryBlock data;
    if (format == UntrustedImage::Format::none || ! FileSafety::readRegularFile (file, data, SkinLimits::picture.maxBytes))
        return {};
    return UntrustedImage::decode (data.getData(), data.getSize(), SkinLimits::picture, format);
}

/** The image files the walk will load for this tree, found by the same rules. */
void collectImageFiles (juce::Component& start, const EntryIndex& index, const juce::File& folder, bool allowDouble,
                        juce::Array<juce::File>& files)
{
    auto* component = descendViewports (&start);
    for (auto* child : component->getChildren())
    {
        // Uses the same skips and viewport descent as applyToChildren(), so both walks visit the
        // same entries.
        if (child->getName().isEmpty())
            continue;
        const auto found = index.find (child->getName());
        if (found != index.end())
        {
            static const char* keyboardAttributes[] = { "blackKeyLeft", "blackKeyCenter", "blackKeyRight", "whiteKeyA", "whiteKeyB",
                                                        "whiteKeyC", "whiteKeyD", "whiteKeyE", "whiteKeyF", "whiteKeyG", "firstKey", "lastKey" };
            const bool isKeyboard = dynamic_cast<TavorKeyboardComponent*> (child) != nullptr;
            if (isKeyboard)
                for (auto* attribute : keyboardAttributes)
                    if (const auto source = found->second->getStringAttribute (attribute); source.isNotEmpty())
                        files.addIfNotAlreadyThere (resolveImageFile (folder, source, allowDouble));
            if (const auto source = found->second->getStringAttribute ("source"); ! isKeyboard && source.isNotEmpty())
                files.addIfNotAlreadyThere (resolveImageFile (folder, source, allowDouble));
        }
        if (child->getNumChildComponents() > 0)
            collectImageFiles (*child, index, folder, allowDouble, files);
    }
}

/** Decodes the pictures a skin is about to hand out on a few threads at once and puts them
    in JUCE's image cache (keyed as ImageCache::getFromFile keys them), so the walk finds them
    there. Pictures already cached are left alone; the walk itself stays on this thread. */
juce::Array<juce::Image> preloadImages (const juce::Array<juce::File>& candidates)
{
    juce::Array<juce::File> files;
    // Only existing files not yet in the cache are decoded.
    for (auto& file : candidates)
        if (FileSafety::isRegularFile (file) && ! juce::ImageCache::getFromHashCode (file.hashCode64()).isValid())
            files.add (file);

    std::vector<juce::Image> decoded ((size_t) files.size());
    std::atomic<int> next { 0 };
    // next hands each index to exactly one worker, and decoded is sized in advance, so the workers
    // write separate slots without a lock.
    auto work = [&] {
        for (int i; (i = next++) < files.size();)
            decoded[(size_t) i] = decodeSkinPicture (files.getReference (i));
    };

    // Example: 10 files on 8 CPUs gives min(3, 7, 2) = 2 helpers, three workers with this thread.
    // With fewer than four files, everything decodes on this thread.
    const int helpers = juce::jmin (3, juce::SystemStats::getNumCpus() - 1, files.size() / 4);
    std::vector<std::thread> threads;
    for (int k = 0; k < helpers; ++k)
        threads.emplace_back (work);
    work();
    for (auto& thread : threads)
        thread.join();

    juce::Array<juce::Image> held;
    // The cache is filled on this thread only after every helper has joined.
    for (size_t i = 0; i < decoded.size(); ++i)
        if (decoded[i].isValid())
        {
            juce::ImageCache::addImageToCache (decoded[i], files.getReference ((int) i).hashCode64());
            held.add (decoded[i]);
        }
    // The caller keeps these until its walk is done, since JUCE's image cache may drop pictures
    // that nothing else references.
    return held;
}

void applyToChildren (juce::Component& start, const EntryIndex& index, const juce::File& folder,
                      bool useDouble, float scale, bool forceSingleResolution)
{
    auto* component = descendViewports (&start);
    if (component->getNumChildComponents() == 0)
        return;

    // Example: scale 1.5 allows twins even with useDouble false, while forceSingleResolution
    // forbids them at any scale.
    const bool allowDouble = ! forceSingleResolution && (useDouble || scale > 1.0f);

    // A copy: applying bounds may make components add or remove children.
    const auto children = component->getChildren();
    for (auto* child : children)
    {
        if (child->getName().isEmpty())
            continue;

        const auto found = index.find (child->getName());
        if (found != index.end())
            applyEntry (*child, *found->second, folder, allowDouble, scale);

        // The raw flags are passed down, and each level derives allowDouble again in the same way.
        if (child->getNumChildComponents() > 0)
            applyToChildren (*child, index, folder, useDouble, scale, forceSingleResolution);
    }
}
}

std::unique_ptr<juce::XmlElement> parseLayoutFile (const juce::File& layoutFile)
{
    juce::MemoryBlock data;
    // null when the file is not a regular file or is over the layout limit.
    if (! FileSafety::readRegularFile (layoutFile, data, SkinLimits::maxLayoutBytes))
        return nullptr;
    return BoundedXmlReader::parse (data.getData(), data.getSize());
}

juce::Typeface::Ptr loadTypefaceFile (const juce::File& fontFile)
{
    // Only .ttf and .otf files become typefaces, and an empty file gives none either.
    if (! fontFile.hasFileExtension ("ttf;otf"))
        return nullptr;

    juce::MemoryBlock data;
    if (! FileSafety::readRegularFile (fontFile, data, SkinLimits::maxFontBytes) || data.isEmpty())
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

juce::Font loadLayoutFont (const juce::File& layoutFile, const juce::XmlElement& entry)
{
    // A height that is not a plain, sensible number gives the default: JUCE's number
    // reader overflows on huge exponents, and a font of no or enormous height is unusable.
    const auto text = entry.getStringAttribute ("height").trim();
    auto height = 10.0f;
    // Example: "12.5" gives 12.5, while "1e9" fails the character test and "250" fails the range,
    // so both give the default 10.
    if (text.isNotEmpty() && text.length() <= 16 && text.containsOnly ("0123456789.+-"))
    {
        const auto value = text.getFloatValue();
        if (value > 0.0f && value <= 200.0f)
            height = value;
    }
    const auto source = entry.getStringAttribute ("source");
    // The font file is looked up beside the layout file; without one, the default typeface is used
    // at that height.
    const auto typeface = source.isNotEmpty() ? loadTypefaceFile (layoutFile.getSiblingFile (source)) : nullptr;
    return typeface != nullptr ? juce::Font (typeface).withHeight (height) : juce::Font (height);
}

juce::Image loadSkinImage (const juce::File& imageFile, bool allowDouble, bool& isDouble)
{
    // Cleared first, so a fall-back to the single picture reports single resolution.
    isDouble = false;
    if (allowDouble)
    {
        // A twin that cannot be used counts as missing: the single picture serves.
        auto twin = loadSkinPicture (twinOf (imageFile));
        if (twin.isValid())
        {
            isDouble = true;
            return twin;
        }
    }
    return loadSkinPicture (imageFile);
}

juce::Image loadSkinPicture (const juce::File& file)
{
    // Keyed as juce::ImageCache::getFromFile keys its pictures.
    const auto key = file.hashCode64();
    // A cache hit returns without reading the file, which is how the walk picks up the preloaded
    // pictures.
    auto image = juce::ImageCache::getFromHashCode (key);
    if (image.isNull())
    {
        image = decodeSkinPicture (file);
        juce::ImageCache::addImageToCache (image, key);
    }
    return image;
}

void setComponentSkinImage (juce::Component& component, const juce::Image& image, bool isDouble, float scale, bool hasDisabledImages)
{
    // The first matching type wins, so the order of these tests decides which setter a component
    // gets. A component of no listed type is left unchanged.
    if (auto* panel = dynamic_cast<ImageBasedComponent*> (&component))
    {
        panel->setImage (image, isDouble, scale);
    }
    else if (auto* button = dynamic_cast<StripImageButton*> (&component))
    {
        button->setImage (image, isDouble);
    }
    else if (auto* paramButton = dynamic_cast<ParamButton*> (&component);
             paramButton != nullptr && dynamic_cast<StripImageButton*> (&paramButton->getButton()) != nullptr)
    {
        // A ParamButton is skinned only when its inner button is a StripImageButton.
        static_cast<StripImageButton&> (paramButton->getButton()).setImage (image, isDouble);
    }
    else if (auto* imageComponent = dynamic_cast<juce::ImageComponent*> (&component))
    {
        imageComponent->setImage (image);
    }
    else if (auto* slider = dynamic_cast<StripImageSlider*> (&component))
    {
        slider->image = image;
        slider->doubleResolution = isDouble;
        slider->scale = scale;
        slider->hasDisabledImages = hasDisabledImages;
        // A knob re-skinned while showing would keep its old frame otherwise.
        slider->repaint();
    }
}

void applySkinLayout (juce::Component& component, const juce::File& layoutFile, bool useDouble, float scale, bool forceSingleResolution)
{
    // Pictures resolve against the layout file's folder, and an unreadable layout changes nothing.
    if (const auto root = parseLayoutFile (layoutFile))
        applySkinLayoutXml (component, *root, layoutFile.getParentDirectory(), useDouble, scale, forceSingleResolution);
}

void applySkinLayoutXml (juce::Component& component, const juce::XmlElement& root, const juce::File& skinFolder,
                         bool useDouble, float scale, bool forceSingleResolution)
{
    applySkinLayoutToChildren (component, root, skinFolder, useDouble, scale, forceSingleResolution);
}

void applySkinLayoutToChildren (juce::Component& component, const juce::XmlElement& root, const juce::File& skinFolder,
                                bool useDouble, float scale, bool forceSingleResolution)
{
    const auto index = indexEntries (root);
    const bool allowDouble = ! forceSingleResolution && (useDouble || scale > 1.0f);

    juce::Array<juce::File> files;
    collectImageFiles (component, index, skinFolder, allowDouble, files);
    // held keeps the decoded pictures referenced until applyToChildren() has taken them from the
    // cache.
    const auto held = preloadImages (files);

    applyToChildren (component, index, skinFolder, useDouble, scale, forceSingleResolution);
}

void applySkinImageToComponent (juce::Component& component, const juce::File& layoutFile, bool allowDouble, float scale)
{
    // Each call parses the whole layout again and loads only the picture, without bounds or
    // preloading.
    const auto root = parseLayoutFile (layoutFile);
    if (root == nullptr)
        return;

    const auto index = indexEntries (*root);
    const auto found = index.find (component.getName());
    if (found == index.end())
        return;

    bool isDouble = false;
    const auto image = loadAttributeImage (*found->second, "source", layoutFile.getParentDirectory(), allowDouble, isDouble);
    if (image.isValid())
        setComponentSkinImage (component, image, isDouble, scale, found->second->getBoolAttribute ("hasDisabledImages"));
}
