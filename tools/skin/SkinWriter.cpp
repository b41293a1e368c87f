/*
 * Turns the Default skin description into files. Each picture is drawn at one and two times scale
 * into PNGs, the layout entries become XML, and the fonts are copied in. The built-in pictures are
 * also written as a C++ source of byte arrays. render is the one drawing path and writePng the one
 * write path that all outputs share. The review outputs are a contact sheet of every picture's
 * frames, three composites of the editor drawn from the skin's pictures, and snapshots of a
 * SkinPreviewTree that reads the skin writeSkin has already written.
 */
#include "SkinWriter.h"
#include "SkinComposite.h"
#include "SkinPreviewTree.h"
#include "ProductIdentity.h"

#include "GUI/editor/SkinLayout.h"
#include "GUI/kit/ThudLookAndFeel.h"

namespace
{
juce::String doubleName (const juce::String& file)
{
    return file.upToLastOccurrenceOf (".", false, false) + "@2." + file.fromLastOccurrenceOf (".", false, false);
}

// Controls the composite shows switched on, to show both states side by side.
bool shownOn (const juce::String& name)
{
    // These are the same names SkinPreviewTree::setPreviewStates switches on, so the drawn
    // composites and the skinned snapshots show matching states.
    static const juce::StringArray on { "sourceButton0", "waveformButton0", "waveformButton1", "showCompressorSectionButton",
                                        "distoOnOffButton", "eqOnOffButton", "compressorOnOffButton", "limiterButton",
                                        "soloButton1", "keytrackButton0", "snapButton", "distSubButton" };
    return on.contains (name);
}

// Hidden until asked for: not part of the editor's first look.
bool hiddenAtFirst (const juce::String& name)
{
    static const juce::StringArray hidden { "renderBackground", "renderGenerateButton", "renderExportButton",
                                            "eqPresetTitle", "saveEqButton", "eqComponent",
                                            "newsFeedButton", "updateStillAvailableButton" };
    return hidden.contains (name);
}
}

SkinWriter::SkinWriter (const DefaultSkin& s, const SkinPainter& painter) : skin (s), p (painter) {}

// The picture draws in design pixels, and scaling the context makes one description serve both
// resolutions. For example, a 40x40 picture gives an 80x80 image at resolution 2. The image starts
// cleared to transparent.
juce::Image SkinWriter::render (const DefaultSkin::Picture& picture, int resolution) const
{
    juce::Image image (juce::Image::ARGB, picture.width * resolution, picture.height * resolution, true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale ((float) resolution));
    picture.draw (g);
    return image;
}

bool SkinWriter::writePng (const juce::Image& image, const juce::File& file)
{
    // FileOutputStream appends to an existing file, so the old one is deleted first to avoid
    // writing after its bytes.
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (! out.openedOk())
        return false;
    juce::PNGImageFormat png;
    // The comma expression flushes only after the encoder succeeds, then reports whether the
    // stream saw any error.
    return png.writeImageToStream (image, out) && (out.flush(), out.getStatus().wasOk());
}

juce::String SkinWriter::createLayoutXml() const
{
    juce::XmlElement root ("thudlayout");
    root.setAttribute ("version", "1.0.0");
    for (auto& e : skin.getEntries())
    {
        auto* comp = root.createNewChildElement ("comp");
        comp->setAttribute ("name", e.name);
        if (e.source.isNotEmpty())
            comp->setAttribute ("source", e.source);
        // Position attributes are written only for entries with a positive width; SkinPreviewTree
        // skips entries whose width is not positive.
        if (e.w > 0)
        {
            comp->setAttribute ("x", e.x);
            comp->setAttribute ("y", e.y);
            comp->setAttribute ("w", e.w);
            comp->setAttribute ("h", e.h);
        }
        if (e.hasDisabledImages)
            comp->setAttribute ("hasDisabledImages", "1");
        // Extra attributes are copied verbatim after the standard ones, so an extra key with the
        // same name replaces the earlier value.
        for (auto& key : e.extra.getAllKeys())
            comp->setAttribute (key, e.extra[key]);
    }
    return root.toString (juce::XmlElement::TextFormat().withoutHeader());
}

bool SkinWriter::writeSkin (const juce::File& folder, const juce::Array<juce::File>& fontFolders) const
{
    if (! folder.createDirectory())
        return false;

    for (auto& picture : skin.getPictures())
    {
        // Pictures without the skin flag are left out here; writeBuiltIns handles those marked
        // builtIn.
        if (! picture.skin)
            continue;
        if (! writePng (render (picture, 1), folder.getChildFile (picture.file))
            || ! writePng (render (picture, 2), folder.getChildFile (doubleName (picture.file))))
            return false;
    }

    const auto xml = createLayoutXml();
    // Identical XML is written under both layout names.
    if (! folder.getChildFile ("layout.xml").replaceWithText (xml) || ! folder.getChildFile ("layout@2.xml").replaceWithText (xml))
        return false;

    // Each font is taken from the first folder in fontFolders that holds its source name and
    // copied under its skin name. The search stops at that folder even if the copy fails. A font
    // found nowhere, or a failed copy, fails the whole write.
    for (auto& font : DefaultSkin::getFontFiles())
    {
        bool copied = false;
        for (auto& from : fontFolders)
            if (from.getChildFile (font.sourceName).existsAsFile())
            {
                copied = from.getChildFile (font.sourceName).copyFileTo (folder.getChildFile (font.skinName));
                break;
            }
        if (! copied)
            return false;
    }
    return true;
}

bool SkinWriter::writeBuiltIns (const juce::File& folder) const
{
    if (! folder.createDirectory())
        return false;

    // The PNG files, and the same bytes as a source file the plug-in compiles.
    juce::String arrays, lookups;
    int index = 0;
    // The lambda reads a file just written and appends two pieces: an array named picture<index>
    // holding its bytes as decimals, 24 per line, and a strcmp branch that returns that array. The
    // index ties the two together, so it is increased only after both are appended. It returns
    // false when the file cannot be read.
    auto embed = [&] (const juce::File& file) {
        juce::MemoryBlock data;
        if (! file.loadFileAsData (data))
            return false;
        juce::MemoryOutputStream bytes;
        for (size_t i = 0; i < data.getSize(); ++i)
            bytes << (int) static_cast<const unsigned char*> (data.getData())[i] << (i % 24 == 23 ? ",\n" : ",");
        arrays << "const unsigned char picture" << index << "[] = {\n"
               << bytes.toString() << "\n};\n";
        lookups << "    if (std::strcmp (fileName, \"" << file.getFileName() << "\") == 0) { size = sizeof (picture"
                << index << "); return picture" << index << "; }\n";
        ++index;
        return true;
    };

    for (auto& picture : skin.getPictures())
        if (picture.builtIn)
        {
            const auto single = folder.getChildFile (picture.file);
            const auto twin = folder.getChildFile (doubleName (picture.file));
            // The PNGs must be on disk before embed reads them back. Only the single-resolution
            // file is embedded, except for about.png, whose double-resolution twin is embedded as
            // well.
            if (! writePng (render (picture, 1), single) || ! writePng (render (picture, 2), twin)
                || ! embed (single) || (picture.file == "about.png" && ! embed (twin)))
                return false;
        }

    juce::String source;
    // The generated find compares the requested name against each embedded file name in turn. It
    // returns the bytes and their size, or nullptr with size 0 for any other name.
    source << "// Written by thud_skin_generator: the built-in pictures as PNG bytes.\n"
           << "#include \"BuiltInPicturesData.h\"\n#include <cstring>\n\nnamespace\n{\n"
           << arrays << "}\n\n"
           << "const unsigned char* BuiltInPicturesData::find (const char* fileName, size_t& size)\n{\n"
           << lookups << "    size = 0;\n    return nullptr;\n}\n";
    const auto file = folder.getChildFile ("BuiltInPicturesData.cpp");
    if (file.existsAsFile() && file.loadFileAsString() == source)
        return true;   // unchanged: keeps the plug-in from relinking
    return file.replaceWithText (source);
}

void SkinWriter::drawPreview (juce::Graphics& g, const DefaultSkin::Picture& picture, const juce::Image& image, int resolution,
                              juce::Rectangle<float> target, float value, int row) const
{
    // Frames are stacked vertically and columns sit side by side; only the first column is drawn
    // here. The image is already at the target resolution, so fw and fh are image pixels.
    const int fw = image.getWidth() / picture.columns;
    const int fh = image.getHeight() / picture.frames;
    // A 101-frame strip is picked by value, so 0.62 gives frame 62. Any other picture is picked by
    // row, clamped into 0..frames-1.
    const int frame = picture.frames == 101 ? juce::roundToInt (value * 100.0f) : juce::jlimit (0, picture.frames - 1, row);
    juce::ignoreUnused (resolution);
    g.drawImage (image, target.getX(), target.getY(), target.getWidth(), target.getHeight(), 0, frame * fh, fw, fh);
}

juce::Image SkinWriter::composite (int resolution, View view) const
{
    const auto* background = skin.findPicture ("background.png");
    // The composite starts as the rendered background, and the controls are drawn over it with no
    // transform. Positions are therefore multiplied by s before drawing.
    auto image = render (*background, resolution);
    juce::Graphics g (image);
    const float s = (float) resolution;

    // The other view swaps the equaliser panel in for the envelope and the render
    // section in for the compressor.
    static const juce::StringArray swappedOut { "curvePresetTitle", "saveCurveButton", "maxPitchSlider", "maxTimeSlider",
                                                "maxPitchSliderBackground", "maxTimeSliderBackground",
                                                "compressorBackground", "compressorThresholdFader", "compressorRatioKnob",
                                                "compressorAttackKnob", "compressorReleaseKnob", "compressorMakeUpKnob" };
    // In the equaliser-and-render view only the swapped-out controls are dropped, so the render
    // section, which is otherwise hidden at first, appears. The main and settings views drop the
    // entries hidden at first.
    auto shown = [view] (const juce::String& name) {
        if (view == View::equaliserAndRender)
            return ! swappedOut.contains (name);
        return ! hiddenAtFirst (name);
    };

    auto drawAt = [&] (const juce::String& file, juce::Rectangle<float> bounds, int row) {
        if (const auto* picture = skin.findPicture (file))
            drawPreview (g, *picture, render (*picture, resolution), resolution, bounds * s, 0.0f, row);
    };

    // Knobs at their preview value, faders at 40 % of their travel, the demonstration switches on.
    auto pictures = [this] (const juce::String& file, int r) {
        // Supplies SkinComposite with a picture rendered at the resolution it asks for, or a null
        // image when the skin has no such file.
        const auto* picture = skin.findPicture (file);
        return picture != nullptr ? render (*picture, r) : juce::Image();
    };
    auto states = [&] (const DefaultSkin::Entry& e) -> std::optional<SkinComposite::State> {
        if (! shown (e.name))
            return std::nullopt;
        // Caps are drawn at 0.4 of their travel whatever their preview value; other controls use
        // the entry's own preview value. Entries not shown in this view get no state.
        const bool isCap = SkinComposite::shapeOf (e, skin.findPicture (e.source)) == SkinComposite::Shape::cap;
        return SkinComposite::State { isCap ? 0.4f : e.previewValue, shownOn (e.name), false };
    };
    SkinComposite::drawControls (g, skin, pictures, resolution, states);

    if (view == View::equaliserAndRender)
    {
        // The equaliser panel and its band strips, laid out as the panel lays them out.
        drawAt ("eqComponent.png", { 31.0f, 105.0f, 740.0f, 317.0f }, 0);
        const char* buttons[] = { "lowShelfButton.png", "lowMidButton.png", "hiMidButton.png", "hiShelfButton.png" };
        const char* texts[] = { "lowShelfText.png", "lowMidText.png", "hiMidText.png", "hiShelfText.png" };
        for (int b = 0; b < 4; ++b)
        {
            // Strips are 168 apart, starting 71 from the panel's left edge at 31, and the last
            // band sits 10 further right: band 0 at 102, band 3 at 31 + 81 + 504 = 616. The y
            // offset is round(0.66 x 317 + 20) = 229, so y = 334 and h = 323 - 229 = 94. That
            // places buttons 33 below y and texts 9 below y.
            const float x = 31.0f + (b == 3 ? 81.0f : 71.0f) + 168.0f * (float) b;
            const float y = 105.0f + (float) juce::roundToInt (0.66f * 317.0f + 20.0f);
            const float h = 317.0f + 6.0f - (y - 105.0f);
            // The first three bands use frame row 1; the high shelf uses row 0.
            const int row = b < 3 ? 1 : 0;
            drawAt (buttons[b], { x + 15.0f, y + (float) juce::roundToInt (0.3f * h + 5.0f), 28.0f, 18.0f }, row);
            drawAt (texts[b], { x + 84.0f - 48.0f, y + (float) juce::roundToInt (0.1f * h), 96.0f, 14.0f }, row);
        }
    }
    else if (view == View::settings)
    {
        // Settings entries outside the editor are positioned relative to the settings window's
        // corner at 29, 73. Names containing Stereo, Medium or NewAlgo use frame row 1; the others
        // use row 0.
        drawAt ("settingsWindow.png", { 29.0f, 73.0f, 744.0f, 376.0f }, 0);
        for (auto& e : skin.getEntries())
            if (e.source.isNotEmpty() && e.w > 0 && ! e.inEditor && e.name.startsWith ("settings"))
                drawAt (e.source, juce::Rectangle<float> ((float) e.x, (float) e.y, (float) e.w, (float) e.h).translated (29.0f, 73.0f),
                        e.name.contains ("Stereo") || e.name.contains ("Medium") || e.name.contains ("NewAlgo") ? 1 : 0);
    }
    return image;
}

juce::Image SkinWriter::contactSheet (int resolution) const
{
    // Cells in rows; a strip shows its first, centre and last frame, a two-state
    // picture both states, every column of frames side by side.
    struct Cell
    {
        const DefaultSkin::Picture* picture;
        int w, h;
    };
    std::vector<Cell> cells;
    for (auto& picture : skin.getPictures())
    {
        if (picture.file == "background.png")
            continue;
        // Each cell is as wide as its caption, at 5 per character plus 50, or as wide as its
        // frames with 6-pixel gaps, whichever is larger. A 101-frame strip shows 3 frames. For a
        // one-column 40x40 knob with a 14-character name, the frames need (40 + 6) x 3 = 138
        // against a caption of 120, so the cell is 138 wide and 68 tall.
        const int fw = picture.width / picture.columns, fh = picture.height / picture.frames;
        const int shown = picture.frames == 101 ? 3 : picture.frames;
        const int w = juce::jmax (picture.file.length() * 5 + 50, (fw + 6) * shown * picture.columns);
        cells.push_back ({ &picture, w, fh + 28 });
    }

    const int sheetWidth = 1200;
    int x = 12, y = 40, rowHeight = 0;
    std::vector<juce::Point<int>> positions;
    for (auto& c : cells)
    {
        // Cells are placed left to right with 12-pixel gaps and wrap when one would pass the
        // 12-pixel right margin. Each row is as tall as its tallest cell.
        if (x + c.w > sheetWidth - 12)
        {
            x = 12;
            y += rowHeight + 12;
            rowHeight = 0;
        }
        positions.push_back ({ x, y });
        x += c.w + 12;
        rowHeight = juce::jmax (rowHeight, c.h);
    }
    const int sheetHeight = y + rowHeight + 12;

    // The layout is worked out in design pixels, and the whole sheet is then scaled by the
    // resolution.
    juce::Image sheet (juce::Image::ARGB, sheetWidth * resolution, sheetHeight * resolution, true, juce::SoftwareImageType());
    juce::Graphics g (sheet);
    const float s = (float) resolution;
    g.addTransform (juce::AffineTransform::scale (s));
    p.windowBackground (g, { 0.0f, 0.0f, (float) sheetWidth, (float) sheetHeight });
    p.sectionTitle (g, juce::String (ProductIdentity::name).toUpperCase() + "  -  DEFAULT SKIN CONTACT SHEET", 12.0f, 12.0f);

    for (size_t i = 0; i < cells.size(); ++i)
    {
        auto& picture = *cells[i].picture;
        const auto image = render (picture, resolution);
        const auto at = positions[i].toFloat();
        p.label (g, picture.file + "  " + juce::String (picture.width) + "x" + juce::String (picture.height),
                 { at.x, at.y, (float) cells[i].w + 60.0f, 12.0f }, juce::Colour (SkinPainter::labelGrey),
                 juce::Justification::centredLeft, 9.0f);
        const int fw = picture.width / picture.columns, fh = picture.height / picture.frames;
        std::vector<int> frames;
        if (picture.frames == 101)
            frames = { 0, 50, 100 };
        else
            for (int k = 0; k < picture.frames; ++k)
                frames.push_back (k);

        // cx advances by the frame width plus a 6-pixel gap through every column and every chosen
        // frame, so all columns' frames line up in one row.
        float cx = at.x;
        for (int column = 0; column < picture.columns; ++column)
            for (int frame : frames)
            {
                g.drawImage (image, juce::roundToInt (cx * s), juce::roundToInt ((at.y + 16.0f) * s), fw * resolution, fh * resolution,
                             column * fw * resolution, frame * fh * resolution, fw * resolution, fh * resolution);
                cx += (float) fw + 6.0f;
            }
    }
    return sheet;
}

bool SkinWriter::writeReviewSheets (const juce::File& folder) const
{
    if (! folder.createDirectory())
        return false;
    // Each of the four review sheets is written at 100 and 200 percent, and the first failed write
    // stops the rest.
    for (int resolution : { 1, 2 })
    {
        const auto suffix = resolution == 1 ? juce::String ("100") : juce::String ("200");
        if (! writePng (contactSheet (resolution), folder.getChildFile ("contact-sheet-" + suffix + ".png"))
            || ! writePng (composite (resolution, View::main), folder.getChildFile ("editor-" + suffix + ".png"))
            || ! writePng (composite (resolution, View::equaliserAndRender), folder.getChildFile ("editor-equaliser-render-" + suffix + ".png"))
            || ! writePng (composite (resolution, View::settings), folder.getChildFile ("editor-settings-" + suffix + ".png")))
            return false;
    }
    return true;
}

// The skin is read back from skinFolder, so writeSkin must already have written it there. A new
// look-and-feel and tree are built for each resolution, and the look-and-feel is detached from the
// tree once the snapshot has been taken.
bool SkinWriter::writeSkinnedPreview (const juce::File& skinFolder, const juce::File& folder)
{
    for (int resolution : { 1, 2 })
    {
        const float scale = (float) resolution;
        ThudLookAndFeel lookAndFeel;
        lookAndFeel.scale = scale;
        SkinPreviewTree tree (skinFolder.getChildFile ("layout.xml"));
        tree.setLookAndFeel (&lookAndFeel);

        bool isDouble = false;
        tree.background = loadSkinImage (skinFolder.getChildFile ("background.png"), resolution > 1, isDouble);
        // When loadSkinImage reports a double-resolution picture, its size is halved back to
        // design pixels before the scale is applied. For example, a 3200-wide @2 background at
        // scale 2 gives a tree 3200 wide.
        tree.setSize (juce::roundToInt ((float) tree.background.getWidth() * scale * (isDouble ? 0.5f : 1.0f)),
                      juce::roundToInt ((float) tree.background.getHeight() * scale * (isDouble ? 0.5f : 1.0f)));
        applySkinLayout (tree, skinFolder.getChildFile ("layout.xml"), resolution > 1, scale, false);
        // Preview states are set after the layout is applied, so the snapshot shows the review
        // states.
        tree.setPreviewStates();

        // The snapshot uses scale 1.0 because the tree is already sized in output pixels.
        const auto snapshot = tree.createComponentSnapshot (tree.getLocalBounds(), true, 1.0f);
        tree.setLookAndFeel (nullptr);
        if (! writePng (snapshot, folder.getChildFile ("editor-skinned-" + juce::String (resolution * 100) + ".png")))
            return false;
    }
    return true;
}
