/*
 * Describes the default skin as two lists. Pictures each have a file name, a size and a draw
 * function that runs later through the skin painter. Entries each have a component name, an
 * optional source file, a rectangle and flags. The constructor runs the build steps in a fixed
 * order, each adding entries and pictures. The knob, button, toggle and fader helpers make a strip
 * picture and its entry together, while panels, wells and labels are queued as draw functions that
 * the background picture replays. Pictures are keyed by file name, so controls that produce the
 * same name share the first picture made for it.
 */
#include "DefaultSkin.h"
#include "ProductIdentity.h"

using Rect = juce::Rectangle<int>;
using RectF = juce::Rectangle<float>;
using State = SkinPainter::ButtonState;

namespace
{
// Builds a colour from a packed 0xAARRGGBB value.
juce::Colour col (juce::uint32 c) { return juce::Colour (c); }
RectF f (Rect r) { return r.toFloat(); }
const juce::Colour accentLit = juce::Colour (0xff5fa3b6);   // the accent lifted for lit states on black
}

// The background entry is added before any build step, so it leads the entry list.
DefaultSkin::DefaultSkin (const SkinPainter& painter) : p (painter)
{
    // The editor background comes first in the layout file.
    addEntry ("background", "background.png", {}, false);
    // The build steps add entries in this order, so the list runs: editor, equaliser view,
    // settings, dialogs, browsers, online parts, built-ins, fonts and colours.
    buildEditor();
    buildEqPanel();
    buildSettings();
    buildDialogs();
    buildBrowsers();
    buildOnline();
    buildBuiltIns();
    buildFontsAndColours();

    // The draw function reads panels and decorations only when the picture is drawn, by then every
    // build step has filled them. Panels are painted first, so wells, labels and rules land on top
    // of them.
    addPicture ("background.png", editorWidth, editorHeight, [this] (juce::Graphics& g) {
        p.windowBackground (g, { 0.0f, 0.0f, (float) editorWidth, (float) editorHeight });
        for (auto& d : panels)
            d (g);
        for (auto& d : decorations)
            d (g);
    });
}

// A linear search by file name; null when no picture has that name.
const DefaultSkin::Picture* DefaultSkin::findPicture (const juce::String& file) const
{
    for (auto& picture : pictures)
        if (picture.file == file)
            return &picture;
    return nullptr;
}

// Names the four font files, each pair giving the same name twice. The font entries in
// buildFontsAndColours use the same names.
std::vector<DefaultSkin::FontFile> DefaultSkin::getFontFiles()
{
    return { { "DejaVuSansCondensed-Bold.ttf", "DejaVuSansCondensed-Bold.ttf" },
             { "DejaVuSansCondensed.ttf", "DejaVuSansCondensed.ttf" },
             { "texgyreadventor-regular.otf", "texgyreadventor-regular.otf" },
             { "texgyreadventor-bold.otf", "texgyreadventor-bold.otf" } };
}

// A file name that already exists returns that picture untouched, and the new size and draw
// function are dropped. This is what lets equal knob, cap and button names share one picture, so a
// name must never be reused for a different drawing.
DefaultSkin::Picture& DefaultSkin::addPicture (const juce::String& file, int w, int h, std::function<void (juce::Graphics&)> draw)
{
    for (auto& picture : pictures)
        if (picture.file == file)
            return picture;
    Picture picture;
    picture.file = file;
    picture.width = w;
    picture.height = h;
    picture.draw = std::move (draw);
    pictures.push_back (std::move (picture));
    return pictures.back();
}

// An empty rectangle leaves the entry's position and size as they are on a fresh entry. Entries
// keep the order of the calls.
DefaultSkin::Entry& DefaultSkin::addEntry (const juce::String& name, const juce::String& source, Rect bounds, bool inEditor)
{
    Entry e;
    e.name = name;
    e.source = source;
    if (! bounds.isEmpty())
    {
        e.x = bounds.getX();
        e.y = bounds.getY();
        e.w = bounds.getWidth();
        e.h = bounds.getHeight();
    }
    e.inEditor = inEditor;
    entries.push_back (e);
    return entries.back();
}

//==============================================================================
juce::String DefaultSkin::knobStrip (int size, juce::Colour colour, bool bipolar, bool disabledColumn, const juce::String& tag)
{
    // The name carries every input that changes the drawing. Size 28 with tag T and no options
    // gives "knob28T.png"; "Centre" is added for bipolar and "Disabled" for a second column.
    const auto file = "knob" + juce::String (size) + tag + (bipolar ? "Centre" : "") + (disabledColumn ? "Disabled" : "") + ".png";
    // Holds 101 frames stacked downwards for the values 0.00 to 1.00 in steps of 0.01. A second
    // column, when asked for, repeats them drawn with the disabled flag. A 36 px strip is 36 ×
    // 3636, or 72 × 3636 with that column.
    auto& picture = addPicture (file, size * (disabledColumn ? 2 : 1), size * 101, [this, size, colour, bipolar, disabledColumn] (juce::Graphics& g) {
        for (int column = 0; column < (disabledColumn ? 2 : 1); ++column)
            for (int frame = 0; frame <= 100; ++frame)
            {
                // Saving state and clipping to the cell keeps each frame's drawing out of its
                // neighbours.
                const juce::Graphics::ScopedSaveState state (g);
                const auto cell = Rect (column * size, frame * size, size, size);
                g.reduceClipRegion (cell);
                p.knob (g, cell.toFloat(), (float) frame / 100.0f, bipolar, colour, column == 1);
            }
    });
    // Frames and columns are set even when the picture already existed. They agree with the first
    // picture because the name fixes both.
    picture.frames = 101;
    picture.columns = disabledColumn ? 2 : 1;
    return file;
}

juce::String DefaultSkin::buttonStrip (const juce::String& file, int w, int h, const juce::String& text, bool overFrames, float textHeight)
{
    // Rows are normal then pressed. With overFrames, the columns are plain then mouse-over. A 48 ×
    // 18 button with over frames is a 96 × 36 picture.
    auto& picture = addPicture (file, w * (overFrames ? 2 : 1), h * 2, [this, w, h, text, overFrames, textHeight] (juce::Graphics& g) {
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < (overFrames ? 2 : 1); ++column)
            {
                const auto state = row == 0 ? (column == 0 ? State::normal : State::over)
                                            : (column == 0 ? State::pressed : State::pressedOver);
                p.buttonFace (g, RectF ((float) (column * w), (float) (row * h), (float) w, (float) h), state, text,
                              col (0xffc9ced3), textHeight);
            }
    });
    picture.frames = 2;
    picture.columns = overFrames ? 2 : 1;
    return file;
}

juce::String DefaultSkin::toggleStrip (const juce::String& file, int w, int h, const juce::String& text, juce::Colour colour, bool led)
{
    // Two stacked faces at the button's full size, drawn first with false and then with true, with
    // no mouse-over column.
    auto& picture = addPicture (file, w, h * 2, [this, w, h, text, colour, led] (juce::Graphics& g) {
        p.toggleFace (g, RectF (0.0f, 0.0f, (float) w, (float) h), false, text, colour, led);
        p.toggleFace (g, RectF (0.0f, (float) h, (float) w, (float) h), true, text, colour, led);
    });
    picture.frames = 2;
    return file;
}

juce::String DefaultSkin::faderCap (const juce::String& file, int w, int h, juce::Colour index, bool vertical)
{
    // Keyed by file name only, so the caller's name must encode orientation and colour.
    addPicture (file, w, h, [this, w, h, index, vertical] (juce::Graphics& g) {
        p.faderCap (g, RectF (0.0f, 0.0f, (float) w, (float) h), index, vertical);
    });
    return file;
}

void DefaultSkin::knob (const juce::String& name, int x, int y, int size, juce::Colour colour, bool bipolar,
                        const juce::String& label, bool disabledColumn)
{
    // The tag is the colour's hex digits without the first two, upper-cased. For an opaque colour
    // that strips the alpha byte, so knobs of one colour, size and kind share a strip.
    const auto tag = juce::String::toHexString ((int) colour.getARGB()).substring (2).toUpperCase();
    auto& e = addEntry (name, knobStrip (size, colour, bipolar, disabledColumn, tag), { x, y, size, size });
    e.hasDisabledImages = disabledColumn;
    // The value shown in the skin's preview: centred for bipolar knobs, 0.62 for the rest.
    e.previewValue = bipolar ? 0.5f : 0.62f;
    // The label is 20 px wider than the knob, centred under it and one pixel below its bottom.
    if (label.isNotEmpty())
        labelAt (label, { x - 10, y + size + 1, size + 20, 11 });
}

void DefaultSkin::button (const juce::String& name, Rect r, const juce::String& text, bool overFrames)
{
    // The picture takes the control's name plus ".png", so each button's strip is sized to its own
    // rectangle.
    addEntry (name, buttonStrip (name + ".png", r.getWidth(), r.getHeight(), text, overFrames), r);
}

void DefaultSkin::toggle (const juce::String& name, Rect r, const juce::String& text, juce::Colour colour, bool led)
{
    addEntry (name, toggleStrip (name + ".png", r.getWidth(), r.getHeight(), text, colour, led), r);
}

void DefaultSkin::fader (const juce::String& name, Rect r, juce::Colour index, const juce::String& label, bool ticks)
{
    // A fader taller than it is wide is vertical. The cap spans the slot's width and is 12 px
    // along the travel, so clickGainFader's 20 × 84 rectangle gives a 20 × 12 cap named from
    // "faderCapV" and its colour.
    const bool vertical = r.getHeight() > r.getWidth();
    const auto capFile = faderCap ("faderCap" + juce::String (vertical ? "V" : "H")
                                       + juce::String::toHexString ((int) index.getARGB()).substring (2).toUpperCase() + ".png",
                                   vertical ? r.getWidth() : 12, vertical ? 12 : r.getHeight(), index, vertical);
    addEntry (name, capFile, r);
    // The slot is painted on the editor background, and the fader's own entry carries only the
    // cap.
    decorations.push_back ([this, r, vertical, ticks] (juce::Graphics& g) { p.faderSlot (g, f (r), 12.0f, vertical, ticks); });
    if (label.isNotEmpty())
        labelAt (label, { r.getCentreX() - 24, r.getBottom() + 2, 48, 11 });
}

void DefaultSkin::readoutFader (const juce::String& name, Rect r, int capLength)
{
    const bool vertical = r.getHeight() > r.getWidth();
    // The cap is as wide as the slot across the travel and capLength along it. maxTimeSlider's 210
    // × 22 rectangle with 110 gives a 110 × 22 cap named "readoutCapH110.png".
    const auto w = vertical ? r.getWidth() : capLength, h = vertical ? capLength : r.getHeight();
    // The name holds only orientation and length, so two readouts that match in both share the
    // first one's cross size.
    const auto file = "readoutCap" + juce::String (vertical ? "V" : "H") + juce::String (capLength) + ".png";
    addPicture (file, w, h, [this, w, h] (juce::Graphics& g) {
        const auto area = RectF (0.0f, 0.0f, (float) w, (float) h).reduced (0.5f);
        p.well (g, area);
        g.setColour (col (SkinPainter::lightGrey).withAlpha (0.35f));
        g.drawRoundedRectangle (area, 2.0f, 1.0f);
    });
    // The slot is the readout's own picture, not the background's: the editor hides it
    // with the readout (in the equaliser view).
    addPicture (name + "Background.png", r.getWidth(), r.getHeight(), [this, r, vertical, capLength] (juce::Graphics& g) {
        p.faderSlot (g, f (r.withZeroOrigin()), (float) capLength, vertical, false);
    });
    // The background entry goes in before the readout's own, so it comes first in the list.
    addEntry (name + "Background", name + "Background.png", r);
    addEntry (name, file, r);
}

void DefaultSkin::wellOnly (const juce::String& name, Rect r)
{
    // The entry has no picture. Its well is drawn on the background, grown by a pixel, so the rim
    // surrounds the component's rectangle.
    addEntry (name, {}, r);
    decorations.push_back ([this, r] (juce::Graphics& g) { p.well (g, f (r).expanded (1.0f)); });
}

void DefaultSkin::meter (const juce::String& name, Rect r)
{
    addEntry (name, {}, r);
    // Unlike wellOnly, the meter's well is drawn at exactly the rectangle's size.
    decorations.push_back ([this, r] (juce::Graphics& g) { p.meterWell (g, f (r), false); });
}

void DefaultSkin::labelAt (const juce::String& text, Rect r, juce::Justification j)
{
    // Labels are decorations, so they are drawn onto the background after every panel.
    decorations.push_back ([this, text, r, j] (juce::Graphics& g) { p.label (g, text, f (r), col (SkinPainter::labelGrey), j); });
}

void DefaultSkin::panel (Rect r, const juce::String& title)
{
    // A title sits 8 px in and 5 px down from the panel's corner, with its rule 25 px below the
    // panel's top. An untitled panel draws neither.
    panels.push_back ([this, r, title] (juce::Graphics& g) {
        p.panel (g, f (r));
        if (title.isNotEmpty())
        {
            p.sectionTitle (g, title, (float) r.getX() + 8.0f, (float) r.getY() + 5.0f);
            p.headerRule (g, (float) r.getX() + 1.0f, (float) r.getY() + 25.0f, (float) r.getWidth() - 2.0f);
        }
    });
}

//==============================================================================
void DefaultSkin::buildEditor()
{
    const auto accent = accentLit;
    const auto blue = SkinPainter::layerColour (3);

    // Top bar.
    panels.push_back ([this] (juce::Graphics& g) {
        p.panel (g, { -4.0f, -4.0f, (float) editorWidth + 8.0f, 68.0f });
        g.setFont (p.title (30.0f).withExtraKerningFactor (0.04f));
        g.setColour (col (0xffe9ecef));
        g.drawText ("THUD", RectF (18.0f, 8.0f, 90.0f, 34.0f), juce::Justification::centredLeft, false);
        g.setColour (accentLit);
        g.drawText ("2", RectF (106.0f, 8.0f, 30.0f, 34.0f), juce::Justification::centredLeft, false);
        p.label (g, "BASS DRUM SYNTHESIZER", { 19.0f, 42.0f, 140.0f, 11.0f }, col (SkinPainter::dimGrey), juce::Justification::centredLeft);

        g.setFont (p.title (12.0f).withExtraKerningFactor (0.18f));
        g.setColour (col (0xffc2c7cc));
        g.drawText ("TAVOR QUILLON", RectF (930.0f, 18.0f, 134.0f, 14.0f), juce::Justification::centredRight, false);
        g.setColour (accentLit);
        g.fillRect (1034.0f, 37.0f, 30.0f, 2.0f);
    });

    button ("undoButton", { 170, 12, 48, 18 }, "UNDO");
    button ("redoButton", { 222, 12, 48, 18 }, "REDO");
    labelAt ("VELOCITY", { 170, 36, 52, 18 }, juce::Justification::centredLeft);
    wellOnly ("velocityFader", { 224, 38, 150, 14 });

    // Preset block: fixed rectangles of the editor.
    decorations.push_back ([this] (juce::Graphics& g) {
        // The outer well surrounds the whole preset block. The inner one is exactly the preset
        // combo box's rectangle added below.
        p.well (g, { 445.0f, 6.0f, 290.0f, 52.0f });
        p.well (g, RectF (487.0f, 11.0f, 206.0f, 24.0f));
    });
    addEntry ("presetComboBox2018", {}, { 487, 11, 206, 24 });
    button ("resetButton2018", { 449, 9, 38, 28 }, "INIT", false);
    button ("previousPresetButton2018", { 693, 9, 20, 28 }, juce::String::fromUTF8 ("\xe2\x97\x80"), false);
    button ("nextPresetButton2018", { 711, 9, 20, 28 }, juce::String::fromUTF8 ("\xe2\x96\xb6"), false);
    button ("mainMenuButton2018", { 449, 35, 20, 18 }, juce::String::fromUTF8 ("\xe2\x89\xa1"));
    button ("savePresetButton2018", { 485, 35, 52, 18 }, "SAVE");
    button ("saveAsPresetButton2018", { 535, 35, 70, 18 }, "SAVE AS");
    button ("settingsButton2018", { 603, 35, 71, 18 }, "SETTINGS");
    button ("helpButton2018", { 672, 35, 59, 18 }, "HELP");

    toggle ("gateButton", { 752, 12, 56, 18 }, "GATE", accent);
    toggle ("portaSlideButton", { 752, 36, 56, 18 }, "GLIDE", accent);
    // A 28 px accent knob makes the same strip name as the compressor's knobs further down, so
    // they share one picture.
    knob ("portaTimeKnob", 822, 10, 28, accent, false, {});
    labelAt ("TIME", { 852, 17, 40, 14 }, juce::Justification::centredLeft);

    // Envelope source row.
    const char* sources[] = { "SUB PITCH", "SUB AMP", "CLICK 1", "CLICK 2", "CLICK 3" };
    // Sub pitch and sub amp take the sub's colour (layer 3), and clicks 1 to 3 take layers 0 to 2.
    // The buttons are 96 px wide every 100 px, from x 13 to 509.
    const int sourceLayer[] = { 3, 3, 0, 1, 2 };
    for (int n = 0; n < 5; ++n)
        toggle ("sourceButton" + juce::String (n), { 13 + 100 * n, 74, 96, 22 }, sources[n], SkinPainter::layerColour (sourceLayer[n]));
    labelAt ("WAVES", { 514, 74, 44, 22 }, juce::Justification::centredRight);
    const char* waves[] = { "SUB", "1", "2", "3" };
    // Button 0 is the sub (layer 3) and buttons 1 to 3 take layers 0 to 2. At 49 px apart they run
    // from x 562 to 754.
    for (int k = 0; k < 4; ++k)
        toggle ("waveformButton" + juce::String (k), { 562 + 49 * k, 74, 45, 22 }, waves[k], SkinPainter::layerColour (k == 0 ? 3 : k - 1));

    // Envelope area: the frames and the equaliser panel share it.
    decorations.push_back ([this] (juce::Graphics& g) { p.well (g, RectF (12.0f, 104.0f, 747.0f, 366.0f)); });
    // The four amplitude envelopes and the pitch envelope share one rectangle, one pixel inside
    // the well on every side.
    for (int k = 0; k < 4; ++k)
        addEntry ("thudDisplayAmpEnvComps" + juce::String (k), {}, { 13, 105, 745, 364 });
    addEntry ("thudDisplayPitchEnvComp", {}, { 13, 105, 745, 364 });
    // The zoomers get neither a picture nor a rectangle here.
    addEntry ("verticalZoomer", {}, {}, false);
    addEntry ("horizontalZoomer", {}, {}, false);
    // Beside the envelope, clear of the equaliser panel that reaches x 771 when shown.
    readoutFader ("maxPitchSlider", { 773, 105, 14, 364 }, 100);

    // Curve bar under the envelope area.
    addPicture ("curvePresetTitle.png", 44, 22, [this] (juce::Graphics& g) { p.label (g, "CURVE", { 0.0f, 0.0f, 44.0f, 22.0f }, col (SkinPainter::labelGrey), juce::Justification::centredLeft); });
    // Each title picture is exactly the 44 × 22 slot it occupies.
    addPicture ("eqPresetTitle.png", 44, 22, [this] (juce::Graphics& g) { p.label (g, "EQ", { 0.0f, 0.0f, 44.0f, 22.0f }, col (SkinPainter::labelGrey), juce::Justification::centredLeft); });
    // The curve and EQ titles, combo boxes and save buttons come in pairs on the same rectangles.
    // Only the curve combo box draws a well, and that well also lies under the EQ combo box.
    addEntry ("curvePresetTitle", "curvePresetTitle.png", { 13, 474, 44, 22 });
    addEntry ("eqPresetTitle", "eqPresetTitle.png", { 13, 474, 44, 22 });
    wellOnly ("curvePresetCombobox", { 57, 474, 156, 22 });
    addEntry ("eqPresetCombobox", {}, { 57, 474, 156, 22 });
    button ("saveCurveButton", { 217, 474, 44, 22 }, "SAVE");
    button ("saveEqButton", { 217, 474, 44, 22 }, "SAVE");
    button ("resetEqCurveButton", { 265, 474, 50, 22 }, "RESET");
    readoutFader ("maxTimeSlider", { 330, 474, 210, 22 }, 110);
    toggle ("snapButton", { 562, 474, 54, 22 }, "SNAP", accent);
    toggle ("tagsButton", { 620, 474, 54, 22 }, "TAGS", accent);

    // Click layers, one strip each around the drop overlays.
    for (int i = 0; i < 3; ++i)
    {
        // The strips are 130 px tall every 134 px, starting at y 68, 202 and 336. The last ends at
        // 466, four pixels above the sub panel at 470.
        const int y0 = 68 + 134 * i;
        const auto colour = SkinPainter::layerColour (i);
        const auto n = juce::String (i);
        panel ({ 790, y0, 282, 130 }, {});
        decorations.push_back ([this, y0, colour, i] (juce::Graphics& g) {
            g.setColour (colour);
            g.fillRect (791.0f, (float) y0 + 6.0f, 3.0f, 18.0f);
            p.label (g, "CLICK " + juce::String (i + 1), { 798.0f, (float) y0 + 4.0f, 46.0f, 18.0f }, colour.brighter (0.1f), juce::Justification::centredLeft, 10.0f);
            p.headerRule (g, 791.0f, (float) y0 + 26.0f, 280.0f);
        });
        wellOnly ("clickComboBox" + n, { 846, y0 + 4, 126, 18 });
        button ("previousClickButton" + n, { 976, y0 + 4, 18, 18 }, juce::String::fromUTF8 ("\xe2\x97\x80"), false);
        button ("nextClickButton" + n, { 996, y0 + 4, 18, 18 }, juce::String::fromUTF8 ("\xe2\x96\xb6"), false);
        button ("loadClickButton" + n, { 1018, y0 + 4, 46, 18 }, "LOAD", false);

        knob ("clickPitchKnob" + n, 800, y0 + 32, 36, colour, true, "PITCH");
        knob ("clickLengthKnob" + n, 846, y0 + 32, 36, colour, false, "LENGTH");
        knob ("clickStartKnob" + n, 892, y0 + 32, 36, colour, false, "START");
        knob ("clickToneKnob" + n, 938, y0 + 32, 36, colour, false, "TONE");
        // The smaller pan knob is 4 px lower, so its 28 px face shares the centre line y0 + 50
        // with the 36 px knobs.
        knob ("clickPanKnob" + n, 982, y0 + 36, 28, colour, true, "PAN");

        // The per-layer buttons take the layer index as a suffix, and the sub's buttons use 3,
        // which matches its colour index.
        toggle ("muteButton" + n, { 800, y0 + 96, 24, 18 }, "M", col (0xffd9a441), false);
        toggle ("soloButton" + n, { 828, y0 + 96, 24, 18 }, "S", col (0xff6fc3d9), false);
        toggle ("phaseButton" + n, { 856, y0 + 96, 24, 18 }, juce::String::fromUTF8 ("\xc3\x98"), col (0xffc9ced3), false);
        toggle ("keytrackButton" + n, { 884, y0 + 96, 36, 18 }, "KEY", colour, false);

        fader ("clickGainFader" + n, { 1020, y0 + 30, 20, 84 }, colour, "GAIN");
        meter ("clickMeter" + n, { 1050, y0 + 32, 6, 80 });
    }

    // Sub.
    {
        panel ({ 790, 470, 282, 162 }, {});
        decorations.push_back ([this, blue] (juce::Graphics& g) {
            g.setColour (blue);
            g.fillRect (791.0f, 476.0f, 3.0f, 18.0f);
            p.label (g, "SUB", { 798.0f, 474.0f, 40.0f, 18.0f }, blue.brighter (0.1f), juce::Justification::centredLeft, 10.0f);
            p.headerRule (g, 791.0f, 496.0f, 280.0f);
        });
        wellOnly ("subComboBox", { 846, 474, 126, 18 });
        button ("previousSubButton", { 976, 474, 18, 18 }, juce::String::fromUTF8 ("\xe2\x97\x80"), false);
        button ("nextSubButton", { 996, 474, 18, 18 }, juce::String::fromUTF8 ("\xe2\x96\xb6"), false);
        toggle ("subHarmonicsLockButton", { 1018, 474, 46, 18 }, "LOCK", blue, false);

        knob ("subPitchKnob", 800, 502, 36, blue, true, "PITCH");
        knob ("subHarmonicsKnob", 846, 502, 36, blue, false, "HARMONICS");
        // As with the click pan knobs, 4 px lower keeps the centre at y 520 in line with the 36 px
        // knobs.
        knob ("subPanKnob", 896, 506, 28, blue, true, "PAN");
        wellOnly ("subDisplay", { 960, 502, 32, 26 });
        labelAt ("SHAPE", { 952, 541, 48, 11 });

        wellOnly ("subHarmonicsMultiSlider", { 800, 562, 150, 48 });
        labelAt ("PARTIALS", { 800, 612, 150, 11 });
        toggle ("muteButton3", { 962, 562, 24, 18 }, "M", col (0xffd9a441), false);
        toggle ("soloButton3", { 990, 562, 24, 18 }, "S", col (0xff6fc3d9), false);
        toggle ("phaseButton3", { 962, 586, 24, 18 }, juce::String::fromUTF8 ("\xc3\x98"), col (0xffc9ced3), false);
        toggle ("keytrackButton3", { 990, 586, 24, 18 }, "KEY", blue, false);

        fader ("subGainFader", { 1020, 502, 20, 106 }, blue, "GAIN");
        meter ("subMeter", { 1050, 504, 6, 102 });
    }

    // Distortion.
    panel ({ 13, 504, 214, 128 }, "DISTORTION");
    toggle ("distoOnOffButton", { 183, 508, 36, 16 }, "ON", accent, false);
    wellOnly ("distoTypeComboBox", { 21, 534, 96, 18 });
    toggle ("distSubButton", { 123, 534, 40, 18 }, "SUB", blue, false);
    toggle ("distClicksButton", { 167, 534, 52, 18 }, "CLICKS", SkinPainter::layerColour (0), false);
    knob ("driveAmountKnob", 21, 564, 36, accent, false, "DRIVE");
    knob ("distDistKnob", 71, 564, 36, accent, false, "AMOUNT");
    knob ("distToneKnob", 121, 564, 36, accent, false, "TONE");
    knob ("distMixKnob", 171, 564, 36, accent, false, "MIX");

    // Equaliser knobs.
    panel ({ 233, 504, 190, 128 }, "EQUALISER");
    toggle ("eqOnOffButton", { 379, 508, 36, 16 }, "ON", accent, false);
    button ("eqEditButton", { 241, 534, 64, 18 }, "EDIT CURVE");
    const char* bandNames[] = { "LOW", "LO MID", "HI MID", "HIGH" };
    const char* bandKnobs[] = { "lowEqKnob", "lowMidEqKnob", "highMidEqKnob", "highEqKnob" };
    // The band knobs are bipolar and carry a disabled column, so each band colour gets its own
    // two-column strip.
    for (int b = 0; b < 4; ++b)
        knob (bandKnobs[b], 241 + 44 * b, 564, 36, SkinPainter::bandColour (b), true, bandNames[b], true);

    // Compressor and render sections share one panel.
    panel ({ 429, 504, 200, 128 }, {});
    toggle ("showCompressorSectionButton", { 437, 508, 58, 16 }, "COMPRESS", accent, false);
    toggle ("showRenderSectionButton", { 499, 508, 54, 16 }, "RENDER", accent, false);
    toggle ("compressorOnOffButton", { 585, 508, 36, 16 }, "ON", accent, false);
    // This rule sits under the section toggles. The compressor and render pictures both fill the
    // 198 × 100 area below it at (430, 531).
    decorations.push_back ([this] (juce::Graphics& g) { p.headerRule (g, 430.0f, 529.0f, 198.0f); });

    addPicture ("compressorBackground.png", 198, 100, [this] (juce::Graphics& g) {
        // Origin at (430, 531) of the editor.
        auto at = [] (int x, int y, int w, int h) { return RectF ((float) (x - 430), (float) (y - 531), (float) w, (float) h); };
        p.faderSlot (g, at (437, 536, 20, 84), 12.0f, true);
        p.meterWell (g, at (463, 538, 4, 80), false);
        p.meterWell (g, at (470, 538, 4, 80), false);
        p.label (g, "THRESH", at (431, 620, 50, 10));
        const char* names[] = { "RATIO", "ATTACK", "RELEASE", "GAIN" };
        // Each label is 36 px wide starting at 477 + 36k, centred on the 28 px knob at 481 + 36k.
        for (int k = 0; k < 4; ++k)
            p.label (g, names[k], at (477 + 36 * k, 569, 36, 11));
        p.meterWell (g, at (483, 594, 134, 8), false);
        p.label (g, "GAIN REDUCTION", at (483, 606, 134, 11));
    });
    addEntry ("compressorBackground", "compressorBackground.png", { 430, 531, 198, 100 });
    // This is the same name the limiter ceiling fader builds (vertical, 20 px wide, accent
    // colour), so one cap picture serves both.
    addEntry ("compressorThresholdFader", faderCap ("faderCapV" + juce::String::toHexString ((int) accent.getARGB()).substring (2).toUpperCase() + ".png", 20, 12, accent, true),
              { 437, 536, 20, 84 });
    addEntry ("compressorMeterL", {}, { 463, 538, 4, 80 });
    addEntry ("compressorMeterR", {}, { 470, 538, 4, 80 });
    const char* compKnobs[] = { "compressorRatioKnob", "compressorAttackKnob", "compressorReleaseKnob", "compressorMakeUpKnob" };
    for (int k = 0; k < 4; ++k)
    {
        // These knobs are added directly rather than through knob(). They therefore get no label
        // decoration, since their labels are in the compressor picture, and their preview value is
        // set here.
        auto& e = addEntry (compKnobs[k], knobStrip (28, accent, false, false, juce::String::toHexString ((int) accent.getARGB()).substring (2).toUpperCase()),
                            { 481 + 36 * k, 540, 28, 28 });
        e.previewValue = 0.4f;
    }
    addEntry ("compressorReductionMeter", {}, { 483, 594, 134, 8 });

    addPicture ("renderBackground.png", 198, 100, [this] (juce::Graphics& g) {
        auto at = [] (int x, int y, int w, int h) { return RectF ((float) (x - 430), (float) (y - 531), (float) w, (float) h); };
        // Wells grown by a pixel around the key and velocity boxes and the waveform display,
        // matching the entries below.
        p.well (g, at (437, 540, 56, 18).expanded (1.0f));
        p.label (g, "NOTE", at (437, 560, 56, 11));
        p.well (g, at (437, 578, 56, 18).expanded (1.0f));
        p.label (g, "VELOCITY", at (437, 598, 56, 11));
        p.well (g, at (501, 538, 120, 60).expanded (1.0f));
    });
    addEntry ("renderBackground", "renderBackground.png", { 430, 531, 198, 100 });
    addEntry ("rendererKeySlider", {}, { 437, 540, 56, 18 });
    addEntry ("rendererVelocitySlider", {}, { 437, 578, 56, 18 });
    addEntry ("thudWholeWaveformDisplay", {}, { 501, 538, 120, 60 });
    // Both render buttons use their generated strips, with mouse-over frames, as the entries'
    // sources.
    addEntry ("renderGenerateButton", buttonStrip ("renderGenerateButton.png", 58, 18, "RENDER", true), { 501, 604, 58, 18 });
    addEntry ("renderExportButton", buttonStrip ("renderExportButton.png", 58, 18, "EXPORT", true), { 563, 604, 58, 18 });

    // Output.
    panel ({ 635, 504, 145, 128 }, "OUTPUT");
    toggle ("limiterButton", { 726, 508, 46, 16 }, "LIMIT", accent, false);
    fader ("gainFader", { 645, 536, 20, 76 }, col (SkinPainter::lightGrey), "GAIN");
    fader ("limiterThresholdFader", { 681, 536, 20, 76 }, accent, "CEILING");
    meter ("limiterMeter", { 717, 538, 5, 72 });
    labelAt ("GR", { 710, 614, 20, 11 });
    meter ("masterMeterL", { 739, 538, 5, 72 });
    meter ("masterMeterR", { 748, 538, 5, 72 });
    labelAt ("L  R", { 730, 614, 32, 11 });
    decorations.push_back ([this] (juce::Graphics& g) {
        g.setColour (col (0xff3a3e44));
        // One tick per 10 dB from +10 down to -60 over the meters' 72 px, at y = round(538 + 72 ×
        // (10 - dB) / 70). That puts +10 at 538, 0 dB at 548 and -60 at 610. The 0 dB tick is 5 px
        // long and the others 3.
        for (int db = 10; db >= -60; db -= 10)
        {
            const float y = std::round (538.0f + 72.0f * (10.0f - (float) db) / 70.0f);
            g.fillRect (757.0f, y, db == 0 ? 5.0f : 3.0f, 1.0f);
        }
    });
}

//==============================================================================
void DefaultSkin::buildEqPanel()
{
    // The equaliser view is one 740 × 317 picture. The graph, the level scale and the four band
    // strips are painted into it.
    addPicture ("eqComponent.png", 740, 317, [this] (juce::Graphics& g) {
        g.setColour (col (0xff0c0d10));
        g.fillRect (0, 0, 740, 317);
        // The graph's area with its level scale: 0 dB at 125, 4.2 px per dB.
        p.well (g, { 53.0f, 0.0f, 687.0f, 232.0f });
        for (int db = -25; db <= 25; db += 5)
        {
            // y = round(125 - dB × 4.2), so +25 lands at 20 and -25 at 230. The y < 230 test
            // leaves -25 without a line, though its label is still drawn. Labels go on 0 and on
            // ±5, ±15 and ±25.
            const float y = std::round (125.0f - (float) db / 5.0f * 21.0f);
            g.setColour (db == 0 ? col (0xff2c3035) : col (0xff16181b));
            if (y > 1.0f && y < 230.0f)
                g.fillRect (54.0f, y, 685.0f, 1.0f);
            if (std::abs (db) % 10 == 5 || db == 0)
                p.label (g, (db > 0 ? "+" : "") + juce::String (db), { 6.0f, y - 6.0f, 40.0f, 12.0f },
                         col (SkinPainter::labelGrey), juce::Justification::centredRight);
        }
        p.label (g, "dB", { 6.0f, 2.0f, 40.0f, 12.0f }, col (SkinPainter::dimGrey), juce::Justification::centredRight);

        // Band strips: x = 71 (81 for band 4) + 168 i, y = 0.66 h + 20.
        for (int i = 0; i < 4; ++i)
        {
            // Band 4 is shifted 10 px further right, giving x 71, 239, 407 and 585.
            const float x = (i == 3 ? 81.0f : 71.0f) + 168.0f * (float) i;
            // round(0.66 × 317 + 20) = 229 for every band, and the boxes below are placed from it.
            const float y = std::round (0.66f * 317.0f + 20.0f);
            // The width is at most 164 and is clipped so the strip ends at 739. The last band's
            // strip is 152 px.
            const auto strip = RectF (x + 2.0f, 235.0f, juce::jmin (164.0f, 739.0f - x - 2.0f), 82.0f);
            p.panel (g, strip);
            g.setColour (SkinPainter::bandColour (i));
            g.fillRect (strip.getX() + 4.0f, strip.getY() + 1.0f, strip.getWidth() - 8.0f, 2.0f);
            const float h = 94.0f, w = 168.0f;
            for (int b = 0; b < 3; ++b)
            {
                // Frequency, gain and Q boxes; the first two show their units.
                const float by = y + std::round (h * (0.3f + 0.2f * (float) b));
                p.well (g, { x + std::round (0.3f * w), by, std::round (0.5f * w), std::round (0.2f * h) - 1.0f });
                if (b == 2)
                    p.label (g, "Q", { x + 136.0f, by, 14.0f, std::round (0.2f * h) - 1.0f }, col (SkinPainter::labelGrey),
                             juce::Justification::centredLeft);
            }
        }
    });
    // Placed at (31, 105) over the envelope area, with inEditor false.
    addEntry ("eqComponent", "eqComponent.png", { 31, 105, 740, 317 }, false);

    // The band pictures the editor loads by file name.
    const char* buttonFiles[] = { "lowShelfButton.png", "lowMidButton.png", "hiMidButton.png", "hiShelfButton.png" };
    const char* textFiles[] = { "lowShelfText.png", "lowMidText.png", "hiMidText.png", "hiShelfText.png" };
    const char* texts[] = { "LOW SHELF", "LOW MID", "HIGH MID", "HIGH SHELF" };
    for (int b = 0; b < 4; ++b)
    {
        // Two 18 px rows: the shape in grey, then the same shape in the band's colour.
        auto& button = addPicture (buttonFiles[b], 28, 36, [this, b] (juce::Graphics& g) {
            for (int row = 0; row < 2; ++row)
            {
                const auto area = RectF (0.0f, 18.0f * (float) row, 28.0f, 18.0f).reduced (1.0f);
                p.well (g, area);
                const auto colour = row == 1 ? SkinPainter::bandColour (b) : col (0xff565b62);
                // The band's shape: shelves step, peaks bump.
                juce::Path shape;
                const auto r = area.reduced (4.0f, 4.0f);
                // Band 0 steps down from the left, band 3 steps up to the right, and the two
                // middle bands rise to a peak in the centre.
                if (b == 0)
                {
                    shape.startNewSubPath (r.getX(), r.getY() + 1.0f);
                    shape.cubicTo (r.getCentreX(), r.getY() + 1.0f, r.getCentreX(), r.getBottom() - 1.0f, r.getRight(), r.getBottom() - 1.0f);
                }
                else if (b == 3)
                {
                    shape.startNewSubPath (r.getX(), r.getBottom() - 1.0f);
                    shape.cubicTo (r.getCentreX(), r.getBottom() - 1.0f, r.getCentreX(), r.getY() + 1.0f, r.getRight(), r.getY() + 1.0f);
                }
                else
                {
                    shape.startNewSubPath (r.getX(), r.getBottom() - 1.0f);
                    shape.cubicTo (r.getCentreX() - 2.0f, r.getBottom() - 1.0f, r.getCentreX() - 3.0f, r.getY(), r.getCentreX(), r.getY());
                    shape.cubicTo (r.getCentreX() + 3.0f, r.getY(), r.getCentreX() + 2.0f, r.getBottom() - 1.0f, r.getRight(), r.getBottom() - 1.0f);
                }
                g.setColour (colour);
                g.strokePath (shape, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            }
        });
        button.frames = 2;
        // The band buttons are marked as skin files; the text pictures below are not.
        button.skin = true;

        // Two 14 px rows in the band's colour, the face drawn with false and then with true.
        auto& text = addPicture (textFiles[b], 96, 28, [this, b, t = juce::String (texts[b])] (juce::Graphics& g) {
            p.toggleFace (g, { 0.0f, 0.0f, 96.0f, 14.0f }, false, t, SkinPainter::bandColour (b), true, 9.0f);
            p.toggleFace (g, { 0.0f, 14.0f, 96.0f, 14.0f }, true, t, SkinPainter::bandColour (b), true, 9.0f);
        });
        text.frames = 2;
    }
}

//==============================================================================
void DefaultSkin::buildSettings()
{
    // The settings window is its own picture. The entries below place its children in its own
    // coordinates, not the editor's.
    addPicture ("settingsWindow.png", 744, 376, [this] (juce::Graphics& g) {
        p.panel (g, { 0.0f, 0.0f, 744.0f, 376.0f });
        g.setColour (col (0xff141619));
        g.fillRect (1.0f, 42.0f, 742.0f, 332.0f);
        p.sectionTitle (g, "SETTINGS", 20.0f, 13.0f);
        p.headerRule (g, 1.0f, 40.0f, 742.0f);
        p.label (g, "SKIN", { 216.0f, 14.0f, 40.0f, 16.0f }, col (SkinPainter::labelGrey), juce::Justification::centredRight);
        p.well (g, { 261.0f, 13.0f, 136.0f, 18.0f });
        // The CLOSE face is painted at the same rectangle as the settingsCloseButton entry.
        p.buttonFace (g, { 661.0f, 11.0f, 59.0f, 22.0f }, State::normal, "CLOSE");

        // group draws a panel with its title at the top left. option writes a choice's text 18 px
        // right of the 12 px toggle placed at the same x and y.
        auto group = [&] (RectF r, const juce::String& title) {
            p.panel (g, r);
            p.label (g, title, { r.getX() + 8.0f, r.getY() + 5.0f, r.getWidth() - 16.0f, 12.0f }, col (SkinPainter::lightGrey),
                     juce::Justification::centredLeft, 10.0f);
        };
        auto option = [&] (float x, float y, const juce::String& text) {
            p.label (g, text, { x + 18.0f, y - 2.0f, 80.0f, 16.0f }, col (0xffc4c9ce), juce::Justification::centredLeft, 10.0f);
        };

        group ({ 93.0f, 76.0f, 112.0f, 68.0f }, "PROCESSING");
        option (107.0f, 104.0f, "MONO");
        option (107.0f, 124.0f, "STEREO");

        group ({ 226.0f, 76.0f, 262.0f, 114.0f }, "LIMITER");
        p.label (g, "RELEASE", { 240.0f, 100.0f, 100.0f, 14.0f }, col (SkinPainter::labelGrey), juce::Justification::centredLeft);
        option (240.0f, 127.0f, "FAST");
        option (240.0f, 148.0f, "MEDIUM");
        option (240.0f, 169.0f, "SLOW");
        p.label (g, "LOOK-AHEAD", { 371.0f, 100.0f, 100.0f, 14.0f }, col (SkinPainter::labelGrey), juce::Justification::centredLeft);
        option (371.0f, 127.0f, "HIGH");
        option (371.0f, 148.0f, "MEDIUM");
        option (371.0f, 169.0f, "NONE");

        group ({ 577.0f, 76.0f, 146.0f, 68.0f }, "ENVELOPE CURVES");
        option (591.0f, 104.0f, "SMOOTH");
        option (591.0f, 124.0f, "LEGACY");

        // An untitled group whose INTERFACE heading is drawn separately above the size box.
        group ({ 18.0f, 150.0f, 187.0f, 44.0f }, {});
        p.label (g, "SIZE", { 26.0f, 167.0f, 46.0f, 16.0f }, col (0xffc4c9ce), juce::Justification::centredLeft, 10.0f);
        p.well (g, { 76.0f, 167.0f, 62.0f, 16.0f });
        p.label (g, "INTERFACE", { 26.0f, 154.0f, 120.0f, 12.0f }, col (SkinPainter::lightGrey), juce::Justification::centredLeft, 10.0f);

        group ({ 18.0f, 264.0f, 470.0f, 52.0f }, "RENDERED HITS");
        p.label (g, "Removes the hits rendered for drag and drop from the temporary folder.",
                 { 114.0f, 291.0f, 370.0f, 16.0f }, col (SkinPainter::labelGrey), juce::Justification::centredLeft, 10.0f);

        p.label (g, "Mono, stereo, skin and size apply to every open window.", { 20.0f, 346.0f, 500.0f, 14.0f },
                 col (SkinPainter::dimGrey), juce::Justification::centredLeft, 10.0f);
    });

    // The settings panel's children: same rectangles as its own layout.
    addEntry ("skinsComboBox", {}, { 262, 14, 134, 16 }, false);
    addEntry ("settingsCloseButton", {}, { 661, 11, 59, 22 }, false);
    addEntry ("sizeOptionComboBox", {}, {}, false);
    const std::pair<const char*, Rect> toggles[] = {
        { "settingsProcessingMonoButton", { 107, 104, 12, 12 } },
        { "settingsProcessingStereoButton", { 107, 124, 12, 12 } },
        { "settingsLimiterReleaseTimeFastButton", { 240, 127, 12, 12 } },
        { "settingsLimiterReleaseTimeMediumButton", { 240, 148, 12, 12 } },
        { "settingsLimiterReleaseTimeSlowButton", { 240, 169, 12, 12 } },
        { "settingsLimiterLookaheadHighButton", { 371, 127, 12, 12 } },
        { "settingsLimiterLookaheadMediumButton", { 371, 148, 12, 12 } },
        { "settingsLimiterLookaheadNoneButton", { 371, 169, 12, 12 } },
        { "settingsCurveNewAlgoButton", { 591, 104, 12, 12 } },
        { "settingsCurveLegacyButton", { 591, 124, 12, 12 } }
    };
    // All ten toggles name "settingsToggle.png", which buildBuiltIns makes later. addEntry stores
    // only the name, so the order does not matter.
    for (auto& t : toggles)
        addEntry (t.first, "settingsToggle.png", t.second, false);
    // The clear-cache button sits left of its explanation, which starts at x 114.
    addEntry ("settingsClearCacheButton", "settingsClearCacheButton.png", { 25, 291, 80, 16 }, false);
}

//==============================================================================
void DefaultSkin::buildDialogs()
{
    // Save panels: the name box at (137, 65), the category button at (142, 103), buttons at y 157.
    const std::pair<const char*, const char*> saves[] = { { "saveAsBg.png", "SAVE PRESET" },
                                                          { "saveCurveBG.png", "SAVE CURVE" },
                                                          { "saveEQPresetBG.png", "SAVE EQUALISER" } };
    // The three save dialogs are drawn alike apart from their title.
    for (auto& s : saves)
        addPicture (s.first, 320, 195, [this, t = juce::String (s.second)] (juce::Graphics& g) {
            p.panel (g, { 0.0f, 0.0f, 320.0f, 195.0f });
            p.sectionTitle (g, t, 20.0f, 14.0f);
            p.headerRule (g, 1.0f, 40.0f, 318.0f);
            p.label (g, "NAME", { 40.0f, 65.0f, 88.0f, 22.0f }, col (0xffc4c9ce), juce::Justification::centredRight, 10.0f);
            p.well (g, { 136.0f, 64.0f, 153.0f, 24.0f });
            p.label (g, "CATEGORY", { 40.0f, 103.0f, 92.0f, 22.0f }, col (0xffc4c9ce), juce::Justification::centredRight, 10.0f);
            p.well (g, { 141.0f, 102.0f, 153.0f, 24.0f });
            p.label (g, juce::String::fromUTF8 ("\xe2\x96\xbe"), { 276.0f, 103.0f, 16.0f, 22.0f }, col (SkinPainter::labelGrey));
        });

    // small draws 320 × 140 dialogs. With nameBox it draws a NAME well; otherwise it centres the
    // line in the body.
    auto small = [this] (const juce::String& file, const juce::String& title, const juce::String& line, bool nameBox) {
        addPicture (file, 320, 140, [this, title, line, nameBox] (juce::Graphics& g) {
            p.panel (g, { 0.0f, 0.0f, 320.0f, 140.0f });
            p.sectionTitle (g, title, 20.0f, 14.0f);
            p.headerRule (g, 1.0f, 40.0f, 318.0f);
            if (nameBox)
            {
                p.label (g, "NAME", { 40.0f, 65.0f, 88.0f, 22.0f }, col (0xffc4c9ce), juce::Justification::centredRight, 10.0f);
                p.well (g, { 136.0f, 64.0f, 153.0f, 24.0f });
            }
            else
                p.label (g, line, { 20.0f, 54.0f, 280.0f, 40.0f }, col (0xffc4c9ce), juce::Justification::centred, 11.0f);
        });
    };
    small ("createCategoryBackground.png", "NEW CATEGORY", {}, true);
    // The question itself (the file it would replace) is the overlay's own line of text.
    small ("confirmOverwriteComponent.png", "FILE EXISTS", {}, false);

    addPicture ("categoriesBrowser.png", 202, 215, [this] (juce::Graphics& g) {
        p.panel (g, { 0.0f, 0.0f, 202.0f, 215.0f });
        p.sectionTitle (g, "CATEGORY", 22.0f, 12.0f);
        p.label (g, "NEW", { 130.0f, 14.0f, 34.0f, 13.0f }, col (SkinPainter::labelGrey), juce::Justification::centredRight);
        p.headerRule (g, 1.0f, 36.0f, 200.0f);
        p.well (g, { 23.0f, 46.0f, 156.0f, 132.0f });
    });

    // None of these entries gets a rectangle. Some name files made later, at the end of this step
    // or in buildBuiltIns.
    addEntry ("categoriesBrowser", "categoriesBrowser.png", {}, false);
    addEntry ("createCategoryBackground", "createCategoryBackground.png", {}, false);
    addEntry ("confirmOverwriteComponent", "confirmOverwriteComponent.png", {}, false);
    addEntry ("saveConfirmOverwriteComponent", {}, {}, false);
    addEntry ("savePresetBackground", {}, {}, false);
    addEntry ("saveCurveBackground", {}, {}, false);
    addEntry ("saveEqBackground", {}, {}, false);
    addEntry ("categoryNameButton", {}, {}, false);
    addEntry ("SavePresetCompSaveButton", "saveButton.png", {}, false);
    addEntry ("SavePresetCompCancelButton", "cancelButton.png", {}, false);
    addEntry ("confirmSaveButton", "replaceButton.png", {}, false);
    addEntry ("confirmCancelButton", "cancelButton.png", {}, false);
    addEntry ("categoriesBrowserOkButton", "okButton.png", {}, false);
    addEntry ("categoriesBrowserCancelButton", "cancelButton.png", {}, false);
    addEntry ("categoriesBrowserPlusButton", "plusButton.png", {}, false);
    addEntry ("createCategorySaveButton", "saveButton.png", {}, false);
    addEntry ("createCategoryCancelButton", "cancelButton.png", {}, false);
    addEntry ("zoomerMinusButton", "zoomerMinusButton.png", {}, false);
    addEntry ("zoomerPlusButton", "zoomerPlusButton.png", {}, false);
    addEntry ("settingsPanel2018", {}, {}, false);

    // Made after the entries that name them, which works because addEntry records only the name.
    buttonStrip ("replaceButton.png", 72, 18, "REPLACE", true);
    buttonStrip ("okButton.png", 72, 18, "OK", true);
}

//==============================================================================
void DefaultSkin::buildBrowsers()
{
    // width and bankWidth are the browser's width without and with the bank list, and height
    // serves both.
    struct Browser
    {
        const char* name;
        const char* item;
        int width, bankWidth, height;
    };
    const Browser browsers[] = { { "presetsBrowser", "PRESET", 395, 540, 400 },
                                 { "clicksBrowser", "SAMPLE", 330, 466, 250 },
                                 { "subsBrowser", "SUB", 330, 466, 250 },
                                 { "curvesBrowser", "CURVE", 330, 466, 250 },
                                 { "eqsBrowser", "EQUALISER", 330, 466, 250 } };

    for (auto& b : browsers)
    {
        const juce::String name (b.name);
        // Two pictures per browser: "<name>Background.png" and "<name>BankBackground.png".
        for (int banks = 0; banks < 2; ++banks)
        {
            const int w = banks ? b.bankWidth : b.width;
            const int h = b.height;
            const auto file = name + (banks ? "BankBackground" : "Background") + ".png";
            addPicture (file, w, h, [this, name, w, h, banks, item = juce::String (b.item)] (juce::Graphics& g) {
                p.panel (g, { 0.0f, 0.0f, (float) w, (float) h });
                const bool presets = name == "presetsBrowser";
                // The presets browser puts its tabs at 23 instead of 17, so its rule falls at 50
                // instead of 44 and its lists start lower.
                const float tabsY = presets ? 23.0f : 17.0f;
                // Search box: the same rectangles as the browser's layout.
                RectF search;
                // At width 395 the presets search box is (249, 24, 115, 17). The clicks box
                // stretches from 232 to 15 px before the right edge, 83 px wide at 330 and 219 px
                // at 466.
                if (presets)
                    search = { (float) w - 146.0f, 24.0f, 115.0f, 17.0f };
                else if (name == "subsBrowser")
                    search = { (float) w - 130.0f, 18.0f, 115.0f, 17.0f };
                else if (name == "clicksBrowser")
                    search = { 232.0f, 18.0f, (float) w - 15.0f - 232.0f, 17.0f };
                else
                    search = { (float) w - 93.0f, 18.0f, 78.0f, 17.0f };
                p.well (g, search.expanded (1.0f));
                p.headerRule (g, 1.0f, tabsY + 17.0f + 10.0f, (float) w - 2.0f);

                const float top = presets ? 90.0f : 81.0f;
                // The preset lists reach to 40 px above the bottom: 400 - 130 = 270 px. The other
                // lists are 150 px, ending at 231.
                const float listH = presets ? (float) h - 40.0f - 90.0f : 150.0f;
                std::vector<std::pair<RectF, juce::String>> lists;
                // The subs browser never gets a bank list, so its bank picture repeats the
                // two-list layout at the wider size.
                if (presets)
                {
                    if (banks)
                        lists = { { { 28.0f, top, 130.0f, listH }, "BANK" }, { { 172.0f, top, 145.0f, listH }, "CATEGORY" }, { { 330.0f, top, 185.0f, listH }, item } };
                    else
                        lists = { { { 25.0f, top, 145.0f, listH }, "CATEGORY" }, { { 185.0f, top, 185.0f, listH }, item } };
                }
                else if (banks && name != "subsBrowser")
                    lists = { { { 16.0f, top, 130.0f, listH }, "BANK" }, { { 160.0f, top, 130.0f, listH }, "CATEGORY" }, { { 305.0f, top, 145.0f, listH }, item } };
                else
                    lists = { { { 20.0f, top, 130.0f, listH }, "CATEGORY" }, { { 166.0f, top, 145.0f, listH }, item } };

                for (auto& l : lists)
                {
                    // Each list's heading sits 16 px above its well.
                    p.label (g, l.second, { l.first.getX() + 2.0f, top - 16.0f, l.first.getWidth(), 12.0f },
                             col (SkinPainter::labelGrey), juce::Justification::centredLeft);
                    p.well (g, l.first.expanded (1.0f));
                }
            });
            addEntry (name + (banks ? "BankBackground" : "Background"), file, {}, false);
        }
    }

    addEntry ("browserFactoryButton", "browserFactoryButton.png", {}, false);
    addEntry ("browserUserButton", "browserUserButton.png", {}, false);
    addEntry ("browserDLCButton", "browserDLCButton.png", {}, false);
    addEntry ("browserRecentButton", "browserRecentButton.png", {}, false);
}

//==============================================================================
void DefaultSkin::buildOnline()
{
    // The order of faces in a 2 × 2 strip: index % 2 is the column and index / 2 the row.
    const State states[] = { State::normal, State::over, State::pressed, State::pressedOver };

    // The news buttons share the top bar's slot beside the menu button: a page
    // glyph, grey while there is nothing new, lit with a dot while news waits.
    // Rows: normal, pressed; no mouse-over column.
    auto newsButton = [this] (const juce::String& name, bool news) {
        // 20 × 36, with the normal face on top and the pressed face below. The glyph moves down a
        // pixel when pressed.
        auto& picture = addPicture (name + ".png", 20, 36, [this, news] (juce::Graphics& g) {
            for (int row = 0; row < 2; ++row)
            {
                const auto face = RectF (0.0f, 18.0f * (float) row, 20.0f, 18.0f);
                p.buttonFace (g, face, row == 0 ? State::normal : State::pressed, {});
                const auto ink = row == 1 ? col (0xff8fc6d4) : (news ? col (0xffeef1f3) : col (0xffa7adb3));
                const auto page = RectF (5.0f, face.getY() + 4.0f + (float) row, 10.0f, 10.0f);
                g.setColour (ink);
                g.drawRoundedRectangle (page.reduced (0.5f), 1.5f, 1.0f);
                for (int line = 0; line < 3; ++line)
                    g.fillRect (page.getX() + 2.0f, page.getY() + 2.0f + 2.0f * (float) line, line == 2 ? 4.0f : 6.0f, 1.0f);
                // The dot is centred on the page's top-right corner, as a 6 px disc in the outline
                // colour under a 4 px coloured one.
                if (news)
                {
                    const auto dot = juce::Point<float> (page.getRight(), page.getY());
                    g.setColour (col (SkinPainter::outline));
                    g.fillEllipse (RectF (6.0f, 6.0f).withCentre (dot));
                    g.setColour (col (0xffe06a70));
                    g.fillEllipse (RectF (4.0f, 4.0f).withCentre (dot));
                }
            }
        });
        picture.frames = 2;
        // Both news buttons take the same 20 × 18 slot at (467, 35).
        addEntry (name, name + ".png", { 467, 35, 20, 18 });
    };
    newsButton ("newsFeedButton", true);
    newsButton ("newsFeedClearedButton", false);

    // Shown in the top bar once a newer version was skipped; it opens the popup
    // again. Rows: normal, pressed.
    auto& still = addPicture ("updateStillAvailableButton.png", 84, 36, [this] (juce::Graphics& g) {
        for (int row = 0; row < 2; ++row)
        {
            const auto face = RectF (0.0f, 18.0f * (float) row, 84.0f, 18.0f);
            // The top row is drawn with the toggle's true state and the bottom with false. The LED
            // and the text move down a pixel in the bottom row.
            p.toggleFace (g, face, row == 0, {}, accentLit, false);
            p.led (g, { face.getX() + 9.0f, face.getCentreY() + (float) row }, 5.0f, true, accentLit);
            p.label (g, "NEW VERSION", face.withTrimmedLeft (14.0f).reduced (1.0f).translated (0.0f, (float) row),
                     row == 0 ? col (0xffeef1f3) : col (0xff8fc6d4));
        }
    });
    still.frames = 2;
    addEntry ("updateStillAvailableButton", "updateStillAvailableButton.png", { 280, 12, 84, 18 });

    // The update popup: title, what is offered, the change-log well and the
    // three choices, around the rectangles the popup lays out.
    addPicture ("updatePopupBackground.png", 334, 290, [this] (juce::Graphics& g) {
        p.panel (g, { 0.0f, 0.0f, 334.0f, 290.0f });
        g.setFont (p.title (17.0f).withExtraKerningFactor (0.06f));
        g.setColour (col (0xffe9ecef));
        g.drawText ("UPDATE AVAILABLE", RectF (24.0f, 20.0f, 286.0f, 24.0f), juce::Justification::centredLeft, false);
        g.setColour (accentLit);
        g.fillRect (25.0f, 48.0f, 28.0f, 2.0f);
        p.headerRule (g, 1.0f, 62.0f, 332.0f);

        p.label (g, "A newer version of " + juce::String (ProductIdentity::name) + " is ready to download.", { 27.0f, 72.0f, 280.0f, 16.0f },
                 col (0xffc4c9ce), juce::Justification::centredLeft, 11.0f);
        p.label (g, "Update now opens the download page.", { 27.0f, 89.0f, 280.0f, 14.0f },
                 col (SkinPainter::dimGrey), juce::Justification::centredLeft, 10.0f);
        p.label (g, "WHAT'S NEW", { 27.0f, 110.0f, 200.0f, 12.0f }, col (SkinPainter::labelGrey), juce::Justification::centredLeft);
        // The change-log well is grown by 3 px around (27, 128, 280, 96).
        p.well (g, RectF (27.0f, 128.0f, 280.0f, 96.0f).expanded (3.0f));
        p.headerRule (g, 1.0f, 238.0f, 332.0f);
    });
    addEntry ("updatePopupBackground", "updatePopupBackground.png", {}, false);

    // The popup's buttons: 72 and 102 x 18 frames, plain and mouse-over columns,
    // normal and pressed rows; the popup places them.
    buttonStrip ("skipUpdateButton.png", 72, 18, "SKIP VERSION", true);
    buttonStrip ("remindUpdateLaterButton.png", 102, 18, "REMIND ME LATER", true);
    // states is captured by copy, so the lambda keeps its own array after buildOnline returns. The
    // faces sit at (0, 0) normal, (72, 0) over, (0, 18) pressed and (72, 18) pressed-over.
    auto& now = addPicture ("updateNowButton.png", 144, 36, [this, states] (juce::Graphics& g) {
        for (int i = 0; i < 4; ++i)
        {
            const auto face = RectF ((float) (i % 2) * 72.0f, (float) (i / 2) * 18.0f, 72.0f, 18.0f);
            p.buttonFace (g, face, states[i], "UPDATE NOW", accentLit.brighter (0.3f));
            // The accent border is fainter on the normal face (alpha 0.7) than on the other three
            // (0.95).
            g.setColour (accentLit.withAlpha (i == 0 ? 0.7f : 0.95f));
            g.drawRoundedRectangle (face.reduced (1.5f), SkinPainter::radius - 1.0f, 1.0f);
        }
    });
    now.frames = 2;
    now.columns = 2;
    addEntry ("skipUpdateButton", "skipUpdateButton.png", {}, false);
    addEntry ("remindUpdateLaterButton", "remindUpdateLaterButton.png", {}, false);
    addEntry ("updateNowButton", "updateNowButton.png", {}, false);
}

//==============================================================================
void DefaultSkin::buildBuiltIns()
{
    // builtIn marks the picture as built in, sets its frames and columns, and returns its file
    // name.
    auto builtIn = [this] (const juce::String& file, int w, int h, std::function<void (juce::Graphics&)> draw, int frames, int columns) {
        auto& picture = addPicture (file, w, h, std::move (draw));
        picture.builtIn = true;
        picture.frames = frames;
        picture.columns = columns;
        return picture.file;
    };

    // Tabs are two 17 px rows, off then on. They are 47 px wide, except the 35 px DLC tab.
    auto tab = [this, builtIn] (const juce::String& file, int w, const juce::String& text) {
        builtIn (
            file, w, 34, [this, w, text] (juce::Graphics& g) {
                p.toggleFace (g, { 0.0f, 0.0f, (float) w, 17.0f }, false, text, accentLit, false, 9.0f);
                p.toggleFace (g, { 0.0f, 17.0f, (float) w, 17.0f }, true, text, accentLit, false, 9.0f);
            },
            2, 1);
    };
    tab ("browserFactoryButton.png", 47, "FACTORY");
    tab ("browserUserButton.png", 47, "USER");
    tab ("browserDLCButton.png", 35, "DLC");
    tab ("browserRecentButton.png", 47, "RECENT");

    // Added without a draw function and given one right after through pictures.back(). That is
    // this picture only because no earlier step adds the same file name.
    builtIn ("saveButton.png", 144, 36, {}, 2, 2);
    pictures.back().draw = [this] (juce::Graphics& g) {
        const State states[] = { State::normal, State::over, State::pressed, State::pressedOver };
        for (int i = 0; i < 4; ++i)
            p.buttonFace (g, { (float) (i % 2) * 72.0f, (float) (i / 2) * 18.0f, 72.0f, 18.0f }, states[i], "SAVE", accentLit.brighter (0.3f));
    };
    builtIn ("cancelButton.png", 144, 36, {}, 2, 2);
    pictures.back().draw = [this] (juce::Graphics& g) {
        const State states[] = { State::normal, State::over, State::pressed, State::pressedOver };
        for (int i = 0; i < 4; ++i)
            p.buttonFace (g, { (float) (i % 2) * 72.0f, (float) (i / 2) * 18.0f, 72.0f, 18.0f }, states[i], "CANCEL");
    };

    auto glyphButton = [this, builtIn] (const juce::String& file, bool plus) {
        builtIn (
            file, 22, 22, [this, plus] (juce::Graphics& g) {
                const State states[] = { State::normal, State::over, State::pressed, State::pressedOver };
                for (int i = 0; i < 4; ++i)
                {
                    // 22 × 22 holds four 11 × 11 faces: normal and over on the top row, pressed
                    // and pressed-over below.
                    const auto r = RectF ((float) (i % 2) * 11.0f, (float) (i / 2) * 11.0f, 11.0f, 11.0f);
                    p.buttonFace (g, r, states[i], {});
                    // Pressed faces share one ink, and the over and normal faces each have their
                    // own. Every face gets a 5 × 1 bar, and plus faces add a 1 × 5 bar.
                    g.setColour (i >= 2 ? juce::Colour (0xff8fc6d4) : (i == 1 ? juce::Colour (0xfff0f2f4) : juce::Colour (0xffc9ced3)));
                    const auto c = r.getCentre();
                    g.fillRect (RectF (5.0f, 1.0f).withCentre (c));
                    if (plus)
                        g.fillRect (RectF (1.0f, 5.0f).withCentre (c));
                }
            },
            2, 2);
    };
    glyphButton ("plusButton.png", true);
    glyphButton ("zoomerMinusButton.png", false);
    glyphButton ("zoomerPlusButton.png", true);

    builtIn (
        "settingsToggle.png", 12, 24, [this] (juce::Graphics& g) {
            for (int row = 0; row < 2; ++row)
            {
                const auto r = RectF (0.0f, 12.0f * (float) row, 12.0f, 12.0f);
                // Two 12 px rows: an empty well, then the same well with an inset accent fill.
                p.well (g, r.reduced (0.0f, 0.0f).withTrimmedBottom (1.0f));
                if (row == 1)
                {
                    g.setColour (accentLit.withAlpha (0.3f));
                    g.fillRoundedRectangle (r.reduced (2.0f).withTrimmedBottom (1.0f), 1.5f);
                    g.setColour (accentLit.brighter (0.4f));
                    g.fillRoundedRectangle (r.reduced (3.0f).withTrimmedBottom (1.0f), 1.0f);
                }
            }
        },
        2, 1);

    builtIn (
        "settingsClearCacheButton.png", 80, 32, [this] (juce::Graphics& g) {
            // The normal face sits above the pressed face, 16 px each.
            p.buttonFace (g, { 0.0f, 0.0f, 80.0f, 16.0f }, State::normal, "CLEAR CACHE");
            p.buttonFace (g, { 0.0f, 16.0f, 80.0f, 16.0f }, State::pressed, "CLEAR CACHE");
        },
        2, 1);

    // The about picture is built in, but it is marked as not being a skin file below.
    auto& about = addPicture ("about.png", 674, 228, [this] (juce::Graphics& g) {
        p.panel (g, { 0.0f, 0.0f, 674.0f, 228.0f });
        // A band of the four layer colours along the top.
        for (int k = 0; k < 4; ++k)
        {
            g.setColour (SkinPainter::layerColour (k));
            // Four 168 px bands from x 1 fill 672 px, up to the panel's right rim at 673.
            g.fillRect (1.0f + 168.0f * (float) k, 1.0f, k == 3 ? 168.0f : 168.0f, 3.0f);
        }
        g.setFont (p.title (64.0f).withExtraKerningFactor (0.02f));
        g.setColour (juce::Colour (0xffe9ecef));
        g.drawText ("THUD", RectF (32.0f, 34.0f, 200.0f, 70.0f), juce::Justification::centredLeft, false);
        g.setColour (accentLit);
        g.drawText ("2", RectF (218.0f, 34.0f, 60.0f, 70.0f), juce::Justification::centredLeft, false);
        p.label (g, "BASS DRUM SYNTHESIZER", { 36.0f, 104.0f, 300.0f, 14.0f }, juce::Colour (0xffc4c9ce), juce::Justification::centredLeft, 12.0f);

        g.setFont (p.title (15.0f).withExtraKerningFactor (0.2f));
        g.setColour (juce::Colour (0xffc2c7cc));
        g.drawText ("TAVOR QUILLON", RectF (36.0f, 150.0f, 300.0f, 18.0f), juce::Justification::centredLeft, false);
        g.setColour (accentLit);
        g.fillRect (36.0f, 172.0f, 44.0f, 2.0f);

        p.label (g, "Typefaces: DejaVu, TeX Gyre Adventor, Spleen.", { 36.0f, 190.0f, 400.0f, 12.0f },
                 juce::Colour (SkinPainter::dimGrey), juce::Justification::centredLeft, 10.0f);

        // A kick drum's hit: a falling sine in a decaying envelope, faint behind the title.
        juce::Path hit;
        for (int i = 0; i <= 320; ++i)
        {
            const float t = (float) i / 320.0f;
            // The phase advances 2.5t + 2.5(1 - e^-9t) cycles. The wave starts at 25 cycles per
            // unit of t, slows towards 2.5, and makes about 5 cycles across the 320 px.
            const float phase = 2.0f * juce::MathConstants<float>::pi * (2.5f * t + 2.5f * (1.0f - std::exp (-9.0f * t)));
            // The 26 px amplitude reaches 63 % within about 4 px through 1 - e^-80t. It then
            // decays by e^-3.5t to about 0.8 px at the right end, around the baseline y = 56.
            const float y = 56.0f - 26.0f * (1.0f - std::exp (-80.0f * t)) * std::exp (-3.5f * t) * std::sin (phase);
            if (i == 0)
                hit.startNewSubPath (330.0f, y);
            else
                hit.lineTo (330.0f + 320.0f * t, y);
        }
        g.setColour (accentLit.withAlpha (0.55f));
        g.strokePath (hit, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (juce::Colour (0xff2a2e33));
        g.fillRect (330.0f, 56.0f, 320.0f, 1.0f);

        p.label (g, "VERSION", { 526.0f, 90.0f, 120.0f, 12.0f }, juce::Colour (SkinPainter::dimGrey), juce::Justification::centredLeft, 9.0f);
        // The version line sits at (526, 106) on a clear, dark area.
        g.setColour (juce::Colour (0xff121417));
        // The patch covers (522, 104, 151, 19) and reaches the picture's right rim at 673.
        g.fillRect (522.0f, 104.0f, 151.0f, 19.0f);
        p.label (g, "Click anywhere to close", { 400.0f, 200.0f, 260.0f, 12.0f }, juce::Colour (SkinPainter::dimGrey),
                 juce::Justification::centredRight, 10.0f);
    });
    about.builtIn = true;
    about.skin = false;

    // Built-ins that are not also skin files.
    for (auto& picture : pictures)
        if (picture.file == "settingsToggle.png" || picture.file == "settingsClearCacheButton.png")
            picture.skin = true;
}

void DefaultSkin::buildFontsAndColours()
{
    // A font entry names its file as the source and stores the height under "height" as text.
    auto font = [this] (const char* name, const char* file, double height) {
        auto& e = addEntry (name, file, {}, false);
        e.extra.set ("height", juce::String (height));
    };
    font ("comboBoxFont", "DejaVuSansCondensed-Bold.ttf", 11.0);
    font ("popupMenuFont", "DejaVuSansCondensed.ttf", 13.0);
    font ("labelFont", "texgyreadventor-regular.otf", 11.0);
    font ("mainPresetFont", "texgyreadventor-bold.otf", 14.0);
    // The colour entry has no file, and its value is stored as a hex string under "colour".
    auto& colour = addEntry ("knobsTextColour", {}, {}, false);
    colour.extra.set ("colour", "0xFFD3D3D3");
}
