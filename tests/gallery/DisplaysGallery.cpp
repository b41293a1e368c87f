// Renders the editor's displays over the Default skin's pictures at interface
// scale 1 and 2 into PNG files:  thud_displays_gallery <output folder>
//  - the sub pitch frame over the sub waveform, node labels on;
//  - the amplitude frame of click 1 over its thumbnail at 100 % and 400 % zoom;
//  - the equaliser panel with four active bands;
//  - the sub pitch and amplitude frames of the factory presets "Click Stack" and
//    "Sub Glide", node labels on, where the labels are crowded.
#include "GUI/editor/EqComponent.h"
#include "GUI/editor/displays/ClickThumbnail.h"
#include "GUI/editor/displays/PitchEnvelopeComponent.h"
#include "GUI/editor/displays/ThudDisplayEnvComp.h"
#include "GUI/editor/displays/ThudSubWaveDisplay.h"
#include "GUI/kit/ThudLookAndFeel.h"
#include "engine/MasterEq.h"
#include "engine/ThudClick.h"
#include "engine/ThudSub.h"
#include "engine/ThudSynth.h"
#include "parameters/ProductParameters.h"
#include "processor/Thud2AudioProcessor.h"
#include "support/TestEnvironment.h"
#include "FactoryPresetTable.h"

#include <iostream>

namespace
{
// The skin folder path comes from the THUD_DEFAULT_SKIN_DIR macro.
const juce::File skinFolder (THUD_DEFAULT_SKIN_DIR);
// Rectangles in the coordinates of the scale-1 background. At scale 2, frameArea becomes (26, 210,
// 1490, 728).
const juce::Rectangle<int> frameArea (13, 105, 745, 364), eqArea (31, 105, 740, 317);

juce::Image skinPicture (const juce::String& name, float scale)
{
    const auto file = skinFolder.getChildFile (scale > 1.0f ? name.replace (".png", "@2.png") : name);
    return juce::ImageFileFormat::loadFrom (file);
}

/** The skin's editor background under an area, at the scale. */
juce::Image backgroundUnder (juce::Rectangle<int> area, float scale)
{
    const auto background = skinPicture ("background.png", scale);
    // The clip rectangle is scaled to match the picture loaded for that scale, so the clipped part
    // lies under the same design area.
    return background.getClippedImage ((area.toFloat() * scale).toNearestInt());
}

// Paints c over a copy of backdrop. The Graphics object is scoped so it is destroyed before the
// image is encoded. The component is painted from its own origin, which is why callers set its
// bounds with a zero origin and the same size as the clipped backdrop.
bool writePicture (const juce::Image& backdrop, juce::Component& c, const juce::File& file)
{
    juce::Image image = backdrop.createCopy();
    {
        juce::Graphics g (image);
        c.paintEntireComponent (g, true);
    }

    file.deleteFile();
    juce::FileOutputStream out (file);
    const auto ok = out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
    std::cout << file.getFullPathName() << (ok ? "" : " FAILED") << "\n";
    return ok;
}

/** Waits, without a message loop, until a condition holds. */
bool waitFor (std::function<bool()> condition)
{
    return thud::test::TestEnvironment::waitUntil (std::move (condition));
}

// The first and last entries become the envelope's end levels through resetNodes, and the inner
// entries are added as nodes. The first entry's curve is never used.
bool setNodes (ThudEnvelope& envelope, const std::vector<EnvelopeNode>& list)
{
    envelope.resetNodes (list.front().y, list.back().y);
    // Three entries add only the middle node, and four entries add two.
    for (size_t i = 1; i + 1 < list.size(); ++i)
        envelope.addNode (list[i].x, list[i].y, list[i].curve);
    // Index size − 1 is the last node. Its curve is set separately because resetNodes takes only
    // the end levels.
    envelope.setNodeCurve ((int) list.size() - 1, list.back().curve);

    const auto last = list.back().y;
    // Returns once the envelope's table starts and ends within 1e-4 of the first and last levels,
    // or returns false if waitUntil gives up.
    return waitFor ([&] { const auto t = envelope.getTable(); return std::abs (t[t.size() - 1] - last) < 1e-4f && std::abs (t[0] - list.front().y) < 1e-4f; });
}

/** The shared overlay: every page fills it. */
struct Overlay : public juce::Component
{
    void resized() override
    {
        // Every child is stretched to the overlay's full area whenever it is resized.
        for (auto* child : getChildren())
            child->setBounds (getLocalBounds());
    }
};

/** A short click: a noise burst over a falling sine, written as a WAV file. */
juce::File writeClickSample()
{
    const auto file = thud::test::TestEnvironment::getHome().getChildFile ("gallery-click.wav");
    juce::WavAudioFormat wav;
    // The writer makes a mono, 24-bit file at 48 kHz. The buffer's 48000 samples are one second of
    // sound.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 24, {}, 0));
    juce::AudioBuffer<float> buffer (1, 48000);
    // The fixed seed gives the same noise on every run, so the pictures do not change between
    // runs.
    juce::Random random (7);
    double phase = 0.0;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto t = i / 48000.0;
        // The frequency starts at 180 + 2600 = 2780 Hz and falls toward 180 Hz with a time
        // constant of 1/60 s. Phase is summed sample by sample, so the sweep has no jumps.
        phase += juce::MathConstants<double>::twoPi * (180.0 + 2600.0 * std::exp (-t * 60.0)) / 48000.0;
        const auto body = std::sin (phase) * std::exp (-t * 9.0);
        // The noise decays with a time constant of 1/45 s, much faster than the body's 1/9 s, so
        // it sounds only at the start.
        const auto noise = (random.nextFloat() * 2.0f - 1.0f) * std::exp (-t * 45.0);
        buffer.setSample (0, i, (float) (0.75 * body + 0.5 * noise));
    }

    // The writer is destroyed when the function returns, which finishes the file before the click
    // reads it.
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    return file;
}

juce::String suffix (float scale) { return scale > 1.0f ? "-200.png" : "-100.png"; }
}

int main (int argc, char** argv)
{
    // Done before anything else, so every user folder used later is redirected.
    thud::test::TestEnvironment::redirectUserFolders();

    if (argc < 2)
    {
        std::cerr << "usage: thud_displays_gallery <output folder>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceInit;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    if (! skinFolder.getChildFile ("background.png").existsAsFile())
    {
        std::cerr << "no Default skin at " << skinFolder.getFullPathName() << "\n";
        return 1;
    }

    Thud2AudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    // The sub through its parameters, which it follows (the harmonics master scales the
    // partials above the first).
    const auto& params = processor.getProductParameters();
    // Converts a real value into the parameter's 0..1 range and sets it the way the host would.
    const auto setReal = [] (PluginParameter& p, float value) { p.setValueNotifyingHost (p.convertTo0to1 (value)); };
    const float levels[] = { 1.0f, 0.42f, 0.2f, 0.1f, 0.05f, 0.0f, 0.0f, 0.0f };
    setReal (*params.subHarmoMaster, 1.0f);
    for (int k = 0; k < ThudSub::numPartials; ++k)
        setReal (*params.subHarmo[k], levels[k]);
    setReal (*params.maxEnvTime, 600.0f);
    setReal (*params.subPitch, 0.0f);
    auto& maxPitch = *params.maxEnvPitch;
    // Maximum pitch 20000 matches the 20..20000 value range given to the first pitch frame below.
    setReal (maxPitch, 20000.0f);

    // && short-circuits here, so if one envelope fails, the ones after it are not set.
    bool ok = setNodes (processor.getSubPitchEnvelope(), { { 0.0f, 0.52f, 0.0f }, { 0.2f, 0.33f, 0.45f }, { 1.0f, 0.24f, 0.2f } })
        && setNodes (processor.getSubAmpEnvelope(), { { 0.0f, 1.0f, 0.0f }, { 0.55f, 0.62f, -0.3f }, { 1.0f, 0.0f, 0.4f } })
        && setNodes (*processor.getClickAmpEnvelope (0), { { 0.0f, 1.0f, 0.0f }, { 0.3f, 0.5f, 0.5f }, { 0.7f, 0.12f, 0.3f }, { 1.0f, 0.0f, 0.0f } });

    auto& click = *processor.getClick (0);
    click.setStart (0.0f);
    click.setLengthFraction (1.0f);
    // 600 ms matches the 0.6 s time range of the click frames.
    click.setLengthMs (600.0f);
    click.setPitch (1.0f);
    click.setFile (writeClickSample().getFullPathName());
    // The file loads asynchronously, so the code waits until a sample exists and loading has
    // finished.
    ok = waitFor ([&] { return click.getSample() != nullptr && ! click.isLoading(); }) && ok;

    auto& eq = processor.getEq();
    // The output chain's EQ is prepared at the same 48 kHz as the processor.
    processor.getOutputChain().getEq().prepare (48000.0f);
    const struct
    {
        float hz, db, q;
    } bands[] = { { 80, 4.5f, 0.7f }, { 320, -6.0f, 1.6f }, { 2400, 5.0f, 2.2f }, { 9000, 3.5f, 0.7f } };
    for (int b = 0; b < 4; ++b)
    {
        eq.setBandFreq (b, bands[b].hz);
        // Gains are linear. For example, 4.5 dB gives 10^0.225 ≈ 1.68, and −6 dB gives about 0.50.
        eq.setBandGain (b, std::pow (10.0f, bands[b].db / 20.0f));
        eq.setBandQ (b, bands[b].q);
        eq.setBandBypassed (b, false);
    }

    // One cache serves every thumbnail in both scale passes and holds up to 10 entries.
    juce::AudioThumbnailCache cache (10);

    for (auto scale : { 1.0f, 2.0f })
    {
        // A fresh look-and-feel for each scale. Its colours are read after the scale is set.
        ThudLookAndFeel laf;
        laf.scale = scale;
        const auto blue = laf.findColour (ThudLookAndFeel::blueColourId), yellow = laf.findColour (ThudLookAndFeel::yellowColourId);

        {
            Overlay overlay;
            ThudSubWaveDisplay wave (processor);
            wave.setColour (blue.darker (0.3f));
            overlay.addAndMakeVisible (wave);

            PitchEnvelopeComponent editor (processor.getSubPitchEnvelope(), processor.getEnvelopeParameters (processor.getSubPitchEnvelope()),
                                           &processor.getUndoManager());
            editor.setShowNodeLabels (true);
            ThudDisplayEnvComp frame (editor, &overlay);
            frame.setLookAndFeel (&laf);
            // The scaled frame area moved to the origin. The frame then matches, pixel for pixel,
            // the backdrop that backgroundUnder clips.
            frame.setBounds ((frameArea.toFloat() * scale).toNearestInt().withZeroOrigin());
            frame.setValueRange (20.0f, 20000.0f);
            frame.setTimeRange (0.0f, 0.6f);
            frame.setTempo (48000.0, 120.0, 4, 4);
            frame.setEnvelopeHighlightColour (blue);
            frame.setVisible (true);
            wave.update();

            // The readout of a pointer resting over the second node.
            const auto pointer = editor.nodeToPixels (0.2f, 0.33f);
            const auto now = juce::Time::getCurrentTime();
            // A synthetic pointer move over the frame at that position, with the editor as the
            // event component, so the node's readout is painted.
            frame.mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pointer, {}, 1.0f, 0, 0, 0, 0,
                                               &editor, &editor, now, pointer, now, 0, false));
            ok = writePicture (backgroundUnder (frameArea, scale), frame, folder.getChildFile ("pitch-frame-sub" + suffix (scale))) && ok;
            // The look-and-feel is detached before the frame is destroyed at the end of the block.
            frame.setLookAndFeel (nullptr);
        }

        for (auto zoom : { 1.0f, 4.0f })
        {
            Overlay overlay;
            ClickThumbnail thumb (cache, click, *processor.getClickAmpEnvelope (0));
            thumb.setColour (yellow.withAlpha (0.6f));
            thumb.setTimeSpan (0.6f);
            overlay.addAndMakeVisible (thumb);

            EnvelopeComponent editor (*processor.getClickAmpEnvelope (0), processor.getEnvelopeParameters (*processor.getClickAmpEnvelope (0)),
                                      &processor.getUndoManager());
            ThudDisplayEnvComp frame (editor, &overlay);
            frame.setLookAndFeel (&laf);
            frame.setBounds ((frameArea.toFloat() * scale).toNearestInt().withZeroOrigin());
            frame.setTimeRange (0.0f, 0.6f);
            frame.setTempo (48000.0, 120.0, 4, 4);
            frame.setEnvelopeHighlightColour (yellow);
            frame.setVisible (true);

            // Only the 400 % picture is centred. Pressing and releasing on the second node of the
            // click envelope comes before the zoom slider is set to 400 synchronously.
            if (zoom > 1.0f)
            {
                // Centre on the second node, as after pressing it.
                const auto node = editor.nodeToPixels (0.3f, 0.5f);
                editor.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), node, juce::ModifierKeys::leftButtonModifier,
                                                    1.0f, 0, 0, 0, 0, &editor, &editor, juce::Time::getCurrentTime(), node, juce::Time::getCurrentTime(), 1, false));
                editor.mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), node, {}, 1.0f, 0, 0, 0, 0,
                                                  &editor, &editor, juce::Time::getCurrentTime(), node, juce::Time::getCurrentTime(), 1, false));
                frame.getHorizontalZoomer().getSlider().setValue (zoom * 100.0f, juce::sendNotificationSync);
            }

            // For example, zoom 4 at scale 2 gives "click-frame-zoom400-200.png".
            const auto name = juce::String ("click-frame-zoom") + juce::String (juce::roundToInt (zoom * 100.0f));
            ok = writePicture (backgroundUnder (frameArea, scale), frame, folder.getChildFile (name + suffix (scale))) && ok;
            frame.setLookAndFeel (nullptr);
        }

        {
            EqComponent panel (eq, &processor.getUndoManager());
            panel.setLookAndFeel (&laf);
            const auto doubled = scale > 1.0f;
            // doubled tells the panel that these pictures are at twice the design resolution.
            panel.setImage (skinPicture ("eqComponent.png", scale), doubled, scale);
            juce::Array<juce::Image> buttons, texts;
            for (auto name : { "lowShelf", "lowMid", "hiMid", "hiShelf" })
            {
                buttons.add (skinPicture (juce::String (name) + "Button.png", scale));
                texts.add (skinPicture (juce::String (name) + "Text.png", scale));
            }
            panel.setBandButtonImages (buttons, doubled);
            panel.setBandTextImages (texts, doubled);
            panel.setBounds ((eqArea.toFloat() * scale).toNearestInt().withZeroOrigin());
            panel.update();
            // The panel and its graph are both updated after the bounds are set, so the curve is
            // drawn for the final size.
            panel.getGraph().update();
            ok = writePicture (backgroundUnder (eqArea, scale), panel, folder.getChildFile ("eq-panel" + suffix (scale))) && ok;
            panel.setLookAndFeel (nullptr);
        }
    }

    // Last, as they change the sub's curves and its maximum pitch.
    for (auto scale : { 1.0f, 2.0f })
    {
        ThudLookAndFeel laf;
        laf.scale = scale;
        const auto blue = laf.findColour (ThudLookAndFeel::blueColourId);

        for (auto presetName : { "Click Stack", "Sub Glide" })
        {
            // Presets are looked up by name. A missing preset marks the run as failed, and the
            // loop continues with the next name.
            const auto preset = std::find_if (FactoryPresetTable::begin(), FactoryPresetTable::end(),
                                              [presetName] (const FactoryPreset& p) { return p.getName() == presetName; });
            if (preset == FactoryPresetTable::end())
            {
                ok = false;
                continue;
            }

            for (const bool isPitch : { true, false })
            {
                auto& envelope = isPitch ? processor.getSubPitchEnvelope() : processor.getSubAmpEnvelope();
                // The preset's nodes replace the sub envelope's nodes, and the maximum pitch
                // follows the preset too, so the value range below fits the curve.
                ok = setNodes (envelope, isPitch ? preset->shape.pitchNodes() : preset->shape.ampNodes()) && ok;
                maxPitch.setValueNotifyingHost (maxPitch.convertTo0to1 (preset->shape.maxPitch()));

                Overlay overlay;
                ThudSubWaveDisplay wave (processor);
                wave.setColour (blue.darker (0.3f));
                overlay.addAndMakeVisible (wave);

                std::unique_ptr<EnvelopeComponent> editor;
                if (isPitch)
                    editor = std::make_unique<PitchEnvelopeComponent> (envelope, processor.getEnvelopeParameters (envelope), &processor.getUndoManager());
                else
                    editor = std::make_unique<EnvelopeComponent> (envelope, processor.getEnvelopeParameters (envelope), &processor.getUndoManager());
                editor->setShowNodeLabels (true);
                ThudDisplayEnvComp frame (*editor, &overlay);
                frame.setLookAndFeel (&laf);
                frame.setBounds ((frameArea.toFloat() * scale).toNearestInt().withZeroOrigin());
                // Only pitch frames get a value range, which runs from 20 Hz to the preset's
                // maximum pitch.
                if (isPitch)
                    frame.setValueRange (20.0f, preset->shape.maxPitch());
                // The length in milliseconds becomes seconds. For example, 600 ms gives a range of
                // 0 to 0.6 s.
                frame.setTimeRange (0.0f, preset->shape.lengthMs * 0.001f);
                frame.setTempo (48000.0, 120.0, 4, 4);
                frame.setEnvelopeHighlightColour (blue);
                frame.setVisible (true);
                wave.update();

                // For example, "Sub Glide" as an amplitude frame at scale 2 becomes
                // "amp-frame-sub-glide-200.png".
                const auto name = juce::String (isPitch ? "pitch" : "amp") + "-frame-" + juce::String (presetName).toLowerCase().replace (" ", "-");
                ok = writePicture (backgroundUnder (frameArea, scale), frame, folder.getChildFile (name + suffix (scale))) && ok;
                frame.setLookAndFeel (nullptr);
            }
        }
    }

    // Returns 0 only when every envelope settled, the click loaded, both presets were found and
    // every picture was written.
    return ok ? 0 : 1;
}
