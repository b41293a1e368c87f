// Files dropped on the editor, the rendered hit's export and the copies of the
// user's clicks made before a preset save.
#include <gtest/gtest.h>

#include "GUI/editor/EditorTestSupport.h"
#include "GUI/editor/ExportFileName.h"
#include "GUI/editor/Thud2Editor.h"
#include "engine/SynthTestRig.h"
#include "presets/PluginPresetManager.h"
#include "processor/Thud2AudioProcessor.h"
#include "support/FolderContents.h"
#include "support/FrozenSound.h"
#include "support/HeldWorker.h"
#include "support/HostileFiles.h"
#include "support/RendererWaitTestSeam.h"
#include "support/SignalAnalysis.h"
#include "support/TestEnvironment.h"

using namespace thud::test;

namespace
{

juce::AudioBuffer<float> sine (double frequency, int numSamples = 4800)
{
    // 4800 samples at 48 kHz is 0.1 s of sine at amplitude 0.8, kept in one channel.
    const auto samples = makeSine (frequency, 0.8, numSamples, 48000.0);
    juce::AudioBuffer<float> buffer (1, numSamples);
    buffer.copyFrom (0, 0, samples.data(), numSamples);
    return buffer;
}

bool writeSineWav (const juce::File& file, double frequency)
{
    // The && skips writing when the folder cannot be made; false means either step failed.
    return file.getParentDirectory().createDirectory() && writeTestWav (file, sine (frequency), 48000.0);
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    // A file that cannot be read gives an empty block.
    file.loadFileAsData (block);
    return block;
}

/** Ticks on the message thread every few milliseconds for as long as the thread is free,
    counting the ticks that find the whole-hit display showing that a hit renders. */
struct RenderingProbe : private juce::Timer
{
    // A 5 ms timer; it ticks only while the message thread is free, so a rising count shows the
    // thread was not blocked by the render.
    explicit RenderingProbe (ThudWholeWaveformDisplay& d) : display (d) { startTimer (5); }
    ~RenderingProbe() override { stopTimer(); }

    void timerCallback() override
    {
        if (display.isRendering())
            ++ticksWhileRendering;
    }

    ThudWholeWaveformDisplay& display;
    // Atomic because the timer writes it on the message thread while the test thread reads it.
    std::atomic<int> ticksWhileRendering { 0 };
};

/** A press of the mouse on a component, as the window delivers it. */
void press (juce::Component& component)
{
    const auto now = juce::Time::getCurrentTime();
    // A one-click press at the component's origin with no modifiers, using the current time for
    // both the event and the press. mouseDown is called directly, with no hit testing by the
    // desktop.
    component.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0, 0, 0, 0,
                                           &component, &component, now, {}, now, 1, false));
}

double wavRate (const juce::File& file)
{
    juce::WavAudioFormat wav;
    // With true, the reader deletes the stream if opening fails and owns it otherwise, so the
    // released pointer is never leaked.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    // 0.0 for a file that does not read as a WAV or holds no samples.
    return reader != nullptr && reader->lengthInSamples > 0 ? reader->sampleRate : 0.0;
}

/** A processor with the Default skin installed and an editor on it; files from
        "outside" live in a folder of their own beside the data folder. */
struct EditorDropsExportTest : public ::testing::Test
{
    void SetUp() override
    {
        processor = makeProcessorWithDefaultSkin();
        // Leftovers from an earlier run are removed before the editor opens, so they cannot count
        // as this test's files.
        outside().deleteRecursively();
        userClicks().deleteRecursively();
        openEditor (editor, *processor);
    }

    void TearDown() override
    {
        // The editor goes first, on the message thread, and the flush then runs whatever it queued
        // before the processor is destroyed.
        onMessageThread ([this] { editor.reset(); });
        TestEnvironment::flushMessageThread();
        // Taken while the processor still exists, since both paths come from it.
        const auto copies = userClicks();
        const auto inLibrary = libraryClick();
        processor.reset();
        inLibrary.deleteFile();
        inLibrary.getParentDirectory().deleteFile();   // only when it is empty
        outside().deleteRecursively();
        copies.deleteRecursively();
        copies.deleteFile();
    }

    static juce::File outside() { return TestEnvironment::getHome().getChildFile ("outside-drops"); }
    juce::File userClicks() const { return processor->getClicksFolder().getChildFile ("User/User Clicks"); }
    juce::File libraryClick() const { return processor->getClicksFolder().getChildFile ("Factory/Kicks/lib.wav"); }
    // Null when no child of that name is a ThudSavePresetComp.
    ThudSavePresetComp* savePanel() { return dynamic_cast<ThudSavePresetComp*> (editor->findChild ("savePresetBackground")); }
    juce::String slotPath (int slot) { return processor->getClickFiles()[slot]; }

    // The centre of the slot's drop overlay, used as the drop point; read on the message thread,
    // where the editor lives.
    juce::Point<int> overlayCentre (int slot)
    {
        juce::Point<int> p;
        onMessageThread ([&] { p = editor->getContentFiles().getDropOverlay (slot).getBounds().getCentre(); });
        return p;
    }

    void waitForClicks()
    {
        // Waits for every click layer to finish loading its sample; an ASSERT here ends only this
        // helper.
        for (int i = 0; i < Thud2Editor::numClickLayers; ++i)
            ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return ! processor->getClick (i)->isLoading(); }));
    }

    /** Until the window shows the hit it renders, or has given up on it. */
    void waitForRender()
    {
        ASSERT_TRUE (TestEnvironment::waitUntil ([this] { return ! onMessageThread ([this] { return editor->getContentFiles().isRenderingHit(); }); }));
    }

    /** RENDER, and the wait for its end. */
    void renderAndWait()
    {
        onMessageThread ([this] { editor->getContentFiles().renderWholeHit(); });
        waitForRender();
    }

    /** The message the window shows (empty when it shows none), which is then closed. */
    juce::String takeMessage()
    {
        juce::String text;
        onMessageThread ([&] {
            auto& info = editor->getOverlays().getInfoBox();
            text = info.isVisible() ? info.getMessage() : juce::String();
            info.setVisible (false);
        });
        return text;
    }

    /** Drags the files over the point and drops them there, as the window does. */
    void dragAndDrop (const juce::StringArray& files, juce::Point<int> at)
    {
        onMessageThread ([&] {
            // A window never sends enter, move or drop for files the editor is not interested in,
            // so neither does this.
            if (! editor->isInterestedInFileDrag (files))
                return;
            editor->fileDragEnter (files, at.x, at.y);
            editor->fileDragMove (files, at.x, at.y);
            editor->filesDropped (files, at.x, at.y);
        });
    }

    std::unique_ptr<Thud2AudioProcessor> processor;
    std::unique_ptr<Thud2Editor> editor;
};

/** Prepared for rendering: the frozen sound, every envelope's first table drawn. */
struct EditorRenderTest : public EditorDropsExportTest
{
    void SetUp() override
    {
        // Each step below builds on the previous one: the prepare at 48 kHz gives a working rate
        // and FrozenSound sets the sound. The wait then lasts until the first entry of each of the
        // five envelope tables reads 0.5 within 1e-6, so the render sees the drawn tables.
        EditorDropsExportTest::SetUp();
        processor->prepareToPlay (48000.0, 512);
        FrozenSound::apply (*processor);
        ASSERT_TRUE (TestEnvironment::waitUntil ([this] {
            for (auto* envelope : { &processor->getSubPitchEnvelope(), &processor->getSubAmpEnvelope(), processor->getClickAmpEnvelope (0),
                                    processor->getClickAmpEnvelope (1), processor->getClickAmpEnvelope (2) })
                if (std::abs (envelope->getTable()[0] - 0.5f) > 1.0e-6f)
                    return false;
            return true;
        }));
    }

    /** Lets the engine take the parameters, then renders through the editor's button. */
    juce::AudioBuffer<float> renderThroughTheEditor()
    {
        waitForClicks();
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        // Eight blocks of 512 samples, 4096 in all, let the engine take up the parameters before
        // the render.
        for (int i = 0; i < 8; ++i)
            processor->processBlock (block, midi);

        renderAndWait();
        // The renderer's last hit as a buffer, for comparing sounds directly.
        return processor->getRenderer().getLastHit();
    }

    ThudWholeWaveformDisplay& display()
    {
        return *dynamic_cast<ThudWholeWaveformDisplay*> (editor->findChild ("thudWholeWaveformDisplay"));
    }

    /** A probe ticking on the message thread, made and deleted there. */
    std::shared_ptr<RenderingProbe> makeProbe()
    {
        std::shared_ptr<RenderingProbe> probe;
        // The deleter posts the delete to the message thread, so the timer is stopped and
        // destroyed there even when the last pointer dies on the test thread.
        onMessageThread ([&] { probe.reset (new RenderingProbe (display()), [] (RenderingProbe* p) { juce::MessageManager::callAsync ([p] { delete p; }); }); });
        return probe;
    }

    juce::File exportFile()
    {
        juce::File f;
        onMessageThread ([&] { f = editor->getContentFiles().getExportFile(); });
        return f;
    }
};

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Infinity for a shape mismatch, so any tolerance check fails.
    if (a.getNumSamples() != b.getNumSamples() || a.getNumChannels() != b.getNumChannels())
        return std::numeric_limits<float>::infinity();

    float largest = 0.0f;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return largest;
}
}

//==============================================================================
TEST_F (EditorDropsExportTest, DraggingLightsTheOverlaysOfSamplesOnly)
{
    const auto wav = outside().getChildFile ("kick.wav");
    const auto preset = outside().getChildFile ("Some.preset");
    // A file in the system temp folder, to show that such files are treated like any other.
    const auto temporary = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("drops/hit.wav");
    for (const auto& f : { wav, preset, temporary })
    {
        ASSERT_TRUE (f.getParentDirectory().createDirectory());
        // The content "x" is enough: by the rows below, interest and lighting depend on the
        // extension, in any case, and even KICK.AIFF, which is never written, is accepted.
        ASSERT_TRUE (f.replaceWithText ("x"));
    }

    struct Row
    {
        juce::String path;
        int overPointOf;
        bool interested;
        int lit;
    };   // lit: -2 none, -1 all faint, k slot k strong
    const Row rows[] {
        { wav.getFullPathName(), 0, true, 0 },
        { wav.getFullPathName(), 2, true, 2 },
        { outside().getChildFile ("KICK.AIFF").getFullPathName(), 1, true, 1 },
        { wav.getFullPathName(), -1, true, -1 },   // over no overlay
        { preset.getFullPathName(), 1, true, -2 },
        { temporary.getFullPathName(), 1, true, 1 },   // the temporary folder is a folder like any other
        { outside().getChildFile ("notes.txt").getFullPathName(), 1, false, -2 },
        { juce::String(), 1, false, -2 },
    };

    // The fill colours of slots 0..2; the slot under the point is drawn at alpha 0.5, the others
    // at 0.25.
    const juce::Colour colours[] { juce::Colour (0xffffff00), juce::Colour (0xff008000), juce::Colour (0xffff0000) };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.path + " over " + juce::String (row.overPointOf));
        // The point (5, 5) lies over no overlay, so all overlays light faintly and none is
        // highlighted.
        const auto at = row.overPointOf >= 0 ? overlayCentre (row.overPointOf) : juce::Point<int> (5, 5);
        const juce::StringArray files (row.path);

        onMessageThread ([&] {
            EXPECT_EQ (editor->isInterestedInFileDrag (files), row.interested);
            if (! row.interested)
                return;

            editor->fileDragEnter (files, at.x, at.y);
            editor->fileDragMove (files, at.x, at.y);

            for (int i = 0; i < Thud2Editor::numClickLayers; ++i)
            {
                auto& overlay = editor->getContentFiles().getDropOverlay (i);
                // With -2, a preset or a refused file, every overlay stays fully transparent.
                if (row.lit == -2)
                {
                    EXPECT_TRUE (overlay.getFillColour().isTransparent());
                    EXPECT_TRUE (overlay.getTextColour().isTransparent());
                    continue;
                }
                EXPECT_EQ (overlay.getFillColour(), colours[i].withAlpha (i == row.lit ? 0.5f : 0.25f));
                EXPECT_EQ (overlay.getTextColour(), juce::Colours::white);
            }
            // The highlighted index is -1 both when nothing is lit and when all are faint.
            EXPECT_EQ (editor->getContentFiles().getHighlightedDropOverlay(), row.lit >= 0 ? row.lit : -1);

            // Leaving the window puts every overlay back to transparent.
            editor->fileDragExit (files);
            EXPECT_EQ (editor->getContentFiles().getHighlightedDropOverlay(), -1);
            for (int i = 0; i < Thud2Editor::numClickLayers; ++i)
            {
                EXPECT_TRUE (editor->getContentFiles().getDropOverlay (i).getFillColour().isTransparent());
                EXPECT_TRUE (editor->getContentFiles().getDropOverlay (i).getTextColour().isTransparent());
            }
        });
    }
}

TEST_F (EditorDropsExportTest, ASampleLoadsIntoTheSlotItIsDroppedOnAndARefusalSaysWhy)
{
    const auto wav = outside().getChildFile ("Low Kick.wav");
    ASSERT_TRUE (writeSineWav (wav, 100.0));
    const auto temporary = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("drops/Temp Kick.wav");
    ASSERT_TRUE (writeSineWav (temporary, 100.0));
    const auto notASample = outside().getChildFile ("Notes.wav");
    // A .wav name over text: it is accepted while dragging and refused only when dropped, once the
    // file is read.
    ASSERT_TRUE (notASample.replaceWithText ("these are notes, not a sample"));
    const auto before = processor->getClickFiles();

    // Cleared so the check below shows that a refused drop does not mark the preset modified.
    onMessageThread ([&] { processor->getPresetManager().setModified (false); });

    // Refused, each with its reason: beside the slots, and a file no layer can play.
    dragAndDrop (juce::StringArray (wav.getFullPathName()), { 5, 5 });
    EXPECT_EQ (takeMessage(), ContentFileHandler::dropOutsideSlotsMessage);
    dragAndDrop (juce::StringArray (notASample.getFullPathName()), overlayCentre (1));
    EXPECT_EQ (takeMessage(), "\"Notes.wav\" is no sample a click layer can play.");
    EXPECT_EQ (processor->getClickFiles(), before);
    EXPECT_FALSE (processor->getPresetManager().isModified());

    // Taken from anywhere, the temporary folder included; only the first file counts.
    dragAndDrop (juce::StringArray (temporary.getFullPathName()), overlayCentre (0));
    // Only the first file counts; second.wav is never written, and it never needs to be.
    dragAndDrop (juce::StringArray (wav.getFullPathName(), outside().getChildFile ("second.wav").getFullPathName()), overlayCentre (2));
    waitForClicks();

    EXPECT_EQ (takeMessage(), "");
    EXPECT_EQ (slotPath (0), temporary.getFullPathName());
    EXPECT_EQ (slotPath (2), wav.getFullPathName());
    EXPECT_EQ (slotPath (1), before[1]);
    EXPECT_NE (processor->getClick (2)->getSample(), nullptr);
    onMessageThread ([&] {
        // The slot's button shows the file name without its extension.
        EXPECT_EQ (dynamic_cast<juce::Button*> (editor->findChild ("clickComboBox2"))->getButtonText(), "Low Kick");
        EXPECT_TRUE (processor->getPresetManager().isModified());
        EXPECT_EQ (editor->getContentFiles().getHighlightedDropOverlay(), -1);
        for (int i = 0; i < Thud2Editor::numClickLayers; ++i)
            EXPECT_TRUE (editor->getContentFiles().getDropOverlay (i).getFillColour().isTransparent());
    });
    // TearDown does not remove the temp folder's drops folder, so it is removed here.
    temporary.getParentDirectory().deleteRecursively();
}

TEST_F (EditorDropsExportTest, APresetLoadsWhereverItIsDropped)
{
    auto& manager = processor->getPresetManager();
    auto& gain = *processor->getProductParameters().outGain;

    int n = 0;
    // One point outside every slot and one over slot 1; a preset loads at either.
    for (const auto at : { juce::Point<int> (5, 5), overlayCentre (1) })
    {
        SCOPED_TRACE (n);
        const auto preset = outside().getChildFile ("Dropped " + juce::String (n) + ".preset");
        // The values are 0.25 for the first pass and 0.75 for the second, each different from the
        // 0.9 set after saving.
        const auto value = 0.25f + 0.5f * (float) n++;

        onMessageThread ([&] {
            gain.setValueNotifyingHost (value);
            ASSERT_TRUE (preset.getParentDirectory().createDirectory());
            ASSERT_TRUE (manager.savePreset (preset));
            // Moving the gain and clearing the current preset make the load visible in both checks
            // below.
            gain.setValueNotifyingHost (0.9f);
            manager.setCurrentPresetFile ({});
        });

        dragAndDrop (juce::StringArray (preset.getFullPathName()), at);

        EXPECT_EQ (manager.getCurrentPresetFile(), preset);
        EXPECT_FLOAT_EQ (gain.getValue(), value);
        onMessageThread ([&] {
            EXPECT_EQ (editor->getPresetName(), preset.getFileNameWithoutExtension());
            for (int i = 0; i < Thud2Editor::numClickLayers; ++i)
                EXPECT_TRUE (editor->getContentFiles().getDropOverlay (i).getFillColour().isTransparent());
        });
    }
}

TEST_F (EditorDropsExportTest, AHostilePresetDroppedWritesNothingOutsideTheContentFolders)
{
    const auto home = TestEnvironment::getHome();
    const auto victim = home.getChildFile ("victim/evil.wav");
    // A relative path that climbs out of the clicks folder; it must never exist after the load.
    const auto escape = processor->getClicksFolder().getChildFile ("../../../escape.wav");
    juce::MemoryBlock wav;
    {
        const auto source = outside().getChildFile ("source.wav");
        ASSERT_TRUE (writeSineWav (source, 200.0));
        // The WAV bytes are embedded in the preset and the source is deleted, so the preset holds
        // the only copy.
        wav = bytesOf (source);
        ASSERT_TRUE (source.deleteFile());
    }

    juce::XmlElement state ("Thud2");
    // Three click paths: an absolute path under the home, a relative path that climbs out, and one
    // that starts in Factory and then climbs out. Each slot also carries embedded data.
    state.setAttribute ("clicksFiles", victim.getFullPathName() + ";../../../escape.wav;Factory/../../../../escape2.wav");
    for (int i = 0; i < 3; ++i)
        state.createNewChildElement ("clickFile" + juce::String (i))->setAttribute ("data", wav.toBase64Encoding());
    // A sub path to a file that does not exist under the home.
    state.setAttribute ("subFilePath", home.getChildFile ("victim/evil.subs").getFullPathName());
    const auto preset = outside().getChildFile ("hostile.preset");
    ASSERT_TRUE (outside().createDirectory());
    ASSERT_TRUE (preset.replaceWithText (state.toString()));

    // The folders where new files may appear after the drop.
    const auto contentFolders = { processor->getClicksFolder(), processor->getSubsFolder(), processor->getCurvesFolder(),
                                  processor->getEqsFolder(), processor->getPresetManager().getPresetsFolder() };
    // Everything under the home before the drop; any path added later must lie inside a content
    // folder.
    const auto before = everythingBelow (home);

    dragAndDrop (juce::StringArray (preset.getFullPathName()), overlayCentre (0));
    waitForClicks();

    EXPECT_EQ (processor->getPresetManager().getCurrentPresetFile(), preset);
    EXPECT_FALSE (victim.exists());
    EXPECT_FALSE (victim.getParentDirectory().exists());
    EXPECT_FALSE (escape.exists());

    for (const auto& path : everythingBelow (home))
    {
        if (before.contains (path))
            continue;
        const auto file = home.getChildFile (path);
        // The global properties file may also be written.
        bool inside = file == processor->getGlobalProperties().getFile();
        for (const auto& folder : contentFolders)
            inside = inside || file == folder || file.isAChildOf (folder);
        EXPECT_TRUE (inside) << path;
    }

    // the slots play the embedded copies, written into the library
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_TRUE (juce::File (slotPath (i)).isAChildOf (processor->getClicksFolder())) << slotPath (i);
    }
}

//==============================================================================
TEST_F (EditorDropsExportTest, UserClicksAreCopiedIntoTheLibraryWithoutReplacingAnything)
{
    // Three files named kick.wav: two with equal bytes in different folders and one with other
    // bytes, plus a click already inside the library.
    const auto first = outside().getChildFile ("one/kick.wav");
    const auto sameBytes = outside().getChildFile ("two/kick.wav");
    const auto otherBytes = outside().getChildFile ("three/kick.wav");
    ASSERT_TRUE (writeSineWav (first, 100.0));
    ASSERT_TRUE (sameBytes.getParentDirectory().createDirectory() && first.copyFileTo (sameBytes));
    ASSERT_TRUE (writeSineWav (otherBytes, 300.0));
    const auto inLibrary = libraryClick();
    ASSERT_TRUE (writeSineWav (inLibrary, 150.0));

    onMessageThread ([&] {
        editor->getContentFiles().setClickFile (0, first.getFullPathName());
        editor->getContentFiles().setClickFile (1, inLibrary.getFullPathName());
        // An empty slot stays empty, and nothing is copied for it.
        editor->getContentFiles().setClickFile (2, {});
        editor->getContentFiles().collectUserClicks();
    });

    // The copy keeps the source's file name under User/User Clicks.
    const auto copy = userClicks().getChildFile ("kick.wav");
    EXPECT_EQ (slotPath (0), copy.getFullPathName());
    EXPECT_EQ (bytesOf (copy), bytesOf (first));
    EXPECT_TRUE (first.existsAsFile());
    EXPECT_EQ (slotPath (1), inLibrary.getFullPathName());   // already in the library: left alone
    EXPECT_EQ (slotPath (2), juce::String());
    onMessageThread ([&] { EXPECT_EQ (dynamic_cast<juce::Button*> (editor->findChild ("clickComboBox0"))->getButtonText(), "kick"); });

    // the same name with the same bytes: the copy is used again
    onMessageThread ([&] { editor->getContentFiles().setClickFile (1, sameBytes.getFullPathName()); editor->getContentFiles().collectUserClicks(); });
    // The same name with equal bytes reuses the existing copy, so there is still one file.
    EXPECT_EQ (slotPath (1), copy.getFullPathName());
    EXPECT_EQ (everythingBelow (userClicks()), juce::StringArray ("kick.wav"));

    // the same name with other bytes: a fresh name, the first copy kept as it was
    onMessageThread ([&] { editor->getContentFiles().setClickFile (2, otherBytes.getFullPathName()); editor->getContentFiles().collectUserClicks(); });
    // The same name with other bytes gets the suffix " (2)", and the first copy is left untouched.
    EXPECT_EQ (slotPath (2), userClicks().getChildFile ("kick (2).wav").getFullPathName());
    EXPECT_EQ (bytesOf (userClicks().getChildFile ("kick (2).wav")), bytesOf (otherBytes));
    EXPECT_EQ (bytesOf (copy), bytesOf (first));
    EXPECT_EQ (everythingBelow (userClicks()), juce::StringArray ("kick (2).wav", "kick.wav"));
}

TEST_F (EditorDropsExportTest, EverySaveCollectsTheClicksIntoThePresetItWrites)
{
    const auto folder = processor->getPresetManager().getUserFolder().getChildFile ("Drops");
    ASSERT_TRUE (folder.createDirectory());

    // through the save panel, and through the confirmed overwrite of the current preset
    const std::function<void (const juce::File&)> saves[] {
        [&] (const juce::File& preset) { editor->getContentFiles().saveFileChosen (savePanel(), preset); },
        [&] (const juce::File& preset) {
            // The target must exist for an overwrite; the pending target, the confirm button and a
            // synchronous change message then run the save in turn.
            preset.replaceWithText ("<Thud2/>");
            editor->getContentFiles().setPendingSaveTarget (preset);
            auto& box = editor->getOverlays().getConfirmOverwrite();
            box.setVisible (true);
            box.buttonClicked (&box.getConfirmButton());
            box.sendSynchronousChangeMessage();
        },
    };

    for (int n = 0; n < 2; ++n)
    {
        SCOPED_TRACE (n);
        const auto name = "Snap" + juce::String (n);
        const auto outsideClick = outside().getChildFile (name + ".wav");
        ASSERT_TRUE (writeSineWav (outsideClick, 440.0 * (n + 1)));
        const auto preset = folder.getChildFile ("Collected" + juce::String (n) + ".preset");

        onMessageThread ([&] { editor->getContentFiles().setClickFile (0, outsideClick.getFullPathName()); saves[n] (preset); });

        const auto document = juce::XmlDocument::parse (preset);
        ASSERT_NE (document, nullptr);
        // The preset written starts with the copy's path relative to the library, so the clicks
        // were collected before the preset was written.
        EXPECT_TRUE (document->getStringAttribute ("clicksFiles").startsWith ("User/User Clicks/" + name + ".wav"))
            << document->getStringAttribute ("clicksFiles");
        // Either way of saving leaves the preset unmodified.
        EXPECT_FALSE (processor->getPresetManager().isModified());
    }

    folder.deleteRecursively();
}

TEST_F (EditorDropsExportTest, AnUnwritableTargetFolderLeavesTheSlotAsItWas)
{
    const auto click = outside().getChildFile ("kick.wav");
    ASSERT_TRUE (writeSineWav (click, 100.0));
    const auto elsewhere = outside().getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());

    // Permissions do not bind the superuser: a file where the folder should be, and a link
    // that leads out of the library, stop a copy for everybody.
    const std::function<void()> blockers[] {
        // A plain file where the User Clicks folder belongs.
        [&] { userClicks().getParentDirectory().createDirectory(); userClicks().replaceWithText ("not a folder"); },
        [&] { userClicks().getParentDirectory().createDirectory(); elsewhere.createSymbolicLink (userClicks(), true); },
    };

    for (int b = 0; b < 2; ++b)
    {
        SCOPED_TRACE (b);
        // Clears whatever the previous blocker left at that path.
        userClicks().deleteRecursively();
        userClicks().deleteFile();
        blockers[b]();

        onMessageThread ([&] { editor->getContentFiles().setClickFile (0, click.getFullPathName()); editor->getContentFiles().collectUserClicks(); });
        // The copy fails, so the slot keeps pointing at the outside file.
        EXPECT_EQ (slotPath (0), click.getFullPathName());
        // Nothing was written through the link.
        EXPECT_EQ (everythingBelow (elsewhere), juce::StringArray());
    }

    userClicks().deleteFile();
}

TEST_F (EditorRenderTest, AnEarlierPresetStillSoundsTheSameAfterAClickOfItsNameChanged)
{
    const auto first = outside().getChildFile ("one/kick.wav");
    const auto second = outside().getChildFile ("two/kick.wav");
    // The same file name in two folders, 1 kHz in one and 3 kHz in the other.
    ASSERT_TRUE (writeSineWav (first, 1000.0));
    ASSERT_TRUE (writeSineWav (second, 3000.0));
    const auto folder = processor->getPresetManager().getUserFolder().getChildFile ("Drops");
    ASSERT_TRUE (folder.createDirectory());

    // Saving collects the first click as User Clicks/kick.wav; the second save below finds other
    // bytes under that name and makes kick (2).wav.
    onMessageThread ([&] { editor->getContentFiles().setClickFile (0, first.getFullPathName()); editor->getContentFiles().saveFileChosen (savePanel(), folder.getChildFile ("First.preset")); });
    const auto firstHit = renderThroughTheEditor();
    // More than 4800 samples, so the 4800-sample analysis below fits.
    ASSERT_GT (firstHit.getNumSamples(), 4800);

    onMessageThread ([&] { editor->getContentFiles().setClickFile (0, second.getFullPathName()); editor->getContentFiles().saveFileChosen (savePanel(), folder.getChildFile ("Second.preset")); });
    const auto secondHit = renderThroughTheEditor();
    EXPECT_EQ (slotPath (0), userClicks().getChildFile ("kick (2).wav").getFullPathName());

    // the two clicks are told apart by the hit: 1 kHz in the first, 3 kHz in the second
    const auto* a = firstHit.getReadPointer (0);
    const auto* b = secondHit.getReadPointer (0);
    // Each hit must carry its own frequency at over four times the other hit's amplitude there.
    EXPECT_GT (amplitudeAt (a, 4800, 1000.0, 48000.0), 4.0 * amplitudeAt (b, 4800, 1000.0, 48000.0));
    EXPECT_GT (amplitudeAt (b, 4800, 3000.0, 48000.0), 4.0 * amplitudeAt (a, 4800, 3000.0, 48000.0));

    onMessageThread ([&] { processor->getPresetManager().loadPreset (folder.getChildFile ("First.preset")); });
    // The first preset still points at kick.wav, which the second save did not replace.
    EXPECT_EQ (slotPath (0), userClicks().getChildFile ("kick.wav").getFullPathName());
    const auto again = renderThroughTheEditor();
    // The reloaded preset sounds the same to within 1e-6.
    EXPECT_LT (largestDifference (again, firstHit), 1.0e-6f);

    folder.deleteRecursively();
}

//==============================================================================
TEST (ExportFileNameTest, TheProposalDropsTheRenderTime)
{
    // By these rows, the proposal keeps the text before the last underscore and adds ".wav"; a
    // name with no underscore, or an empty one, gives ".wav".
    const std::pair<const char*, const char*> rows[] {
        { "default_C0_1700000000000.wav", "default_C0.wav" },
        { "My Kick_C#1_1700000000001.wav", "My Kick_C#1.wav" },
        { "a_b.wav", "a.wav" },
        { "hit.wav", ".wav" },
        { "_1700000000000.wav", ".wav" },
        { "", ".wav" },
    };

    for (const auto& [rendered, proposed] : rows)
        EXPECT_EQ (ExportFileName::initialName (rendered), proposed) << rendered;
}

// Before any host or audio device prepares the plug-in (a Standalone app without a sound
// card), RENDER renders at the working rate and EXPORT exports that hit; the shown hit is
// rendered again at the rate that comes later. EXPORT with no hit yet says so.
TEST_F (EditorDropsExportTest, RenderAndExportWorkBeforeAnyPrepareAndFollowTheRateThatComes)
{
    ASSERT_FALSE (processor->isPrepared());
    const auto rateOf = [] (const juce::File& file) {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
        return reader != nullptr && reader->lengthInSamples > 0 ? reader->sampleRate : 0.0;
    };

    int asked = 0;
    onMessageThread ([&] {
        // The launcher replaces the real file chooser, so no dialog opens; it counts each request.
        editor->getContentFiles().getFileChooser().setLauncher ([&] (const AsyncFileChooser::Request&, AsyncFileChooser::Answer) { ++asked; });
        editor->getContentFiles().exportRenderedHit();
    });
    // With no hit yet, the chooser is not asked at all.
    EXPECT_EQ (asked, 0);
    EXPECT_EQ (takeMessage(), ContentFileHandler::nothingToExportMessage);

    juce::File hit;
    // Shown first, so the check below proves that a finished render hides it.
    onMessageThread ([&] { editor->getRenderMarker().setVisible (true); });
    renderAndWait();
    onMessageThread ([&] {
        EXPECT_FALSE (editor->getRenderMarker().isVisible());
        hit = editor->getContentFiles().getExportFile();
        editor->getContentFiles().exportRenderedHit();
    });
    // When unprepared, the hit is rendered at the processor's default rate.
    EXPECT_EQ (rateOf (hit), Thud2AudioProcessor::defaultSampleRate);
    EXPECT_EQ (asked, 1);
    EXPECT_EQ (takeMessage(), "");

    // The rate comes: the window's timer renders the shown hit again, once.
    processor->prepareToPlay (44100.0, 512);
    juce::File again;
    // Called directly, as the window's timer would call it.
    onMessageThread ([&] { editor->getContentFiles().followWorkingSampleRate(); });
    waitForRender();
    onMessageThread ([&] {
        again = editor->getContentFiles().getExportFile();
        // A second call at the same rate neither renders again nor changes the file.
        editor->getContentFiles().followWorkingSampleRate();
        EXPECT_FALSE (editor->getContentFiles().isRenderingHit());
        EXPECT_EQ (editor->getContentFiles().getExportFile(), again);
    });
    EXPECT_NE (again, hit);
    EXPECT_EQ (rateOf (again), 44100.0);
}

TEST_F (EditorRenderTest, AFailedRenderKeepsThePreviousHitAndTheMarker)
{
    renderThroughTheEditor();
    const auto hit = exportFile();
    ASSERT_TRUE (hit.existsAsFile());
    onMessageThread ([&] { EXPECT_FALSE (editor->getRenderMarker().isVisible()); editor->getRenderMarker().setVisible (true); });

    // The render folder becomes a file: the renderer reports no path.
    const auto renderFolder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto aside = renderFolder.getSiblingFile ("tmp-aside");
    ASSERT_TRUE (renderFolder.moveFileTo (aside));
    ASSERT_TRUE (renderFolder.replaceWithText ("not a folder"));
    renderAndWait();
    // The temp folder is put back at once, before any check can end the test.
    ASSERT_TRUE (renderFolder.deleteFile());
    ASSERT_TRUE (aside.moveFileTo (renderFolder));

    EXPECT_EQ (takeMessage(), ContentFileHandler::renderFailedMessage);
    EXPECT_EQ (exportFile(), hit);
    onMessageThread ([&] { EXPECT_TRUE (editor->getRenderMarker().isVisible()); });

    // and the previous hit is still the one exported
    const auto target = outside().getChildFile ("kept.wav");
    ASSERT_TRUE (outside().createDirectory());
    onMessageThread ([&] {
        // Answers every request at once with the target.
        editor->getContentFiles().getFileChooser().setLauncher ([&] (const AsyncFileChooser::Request&, AsyncFileChooser::Answer answer) { answer (target); });
        editor->getContentFiles().exportRenderedHit();
    });
    EXPECT_EQ (bytesOf (target), bytesOf (hit));
}

TEST_F (EditorRenderTest, ExportProposesTheNameInTheLastFolderAndCopiesTheHitWhole)
{
    renderThroughTheEditor();
    const auto hit = exportFile();
    ASSERT_TRUE (hit.existsAsFile());

    // A fresh home has no Documents folder: the chooser starts in the nearest folder that exists.
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    // The Documents folder is deleted only after checking that it lies under the test home.
    ASSERT_TRUE (documents.isAChildOf (TestEnvironment::getHome()));
    ASSERT_TRUE (documents.deleteRecursively());

    juce::File proposed;
    std::function<void (const juce::File&)> answer;
    onMessageThread ([&] {
        // The export folder is still reported as Documents, though Documents is missing.
        EXPECT_EQ (editor->getContentFiles().getExportFolder(), documents);
        editor->getContentFiles().getFileChooser().setLauncher ([&] (const AsyncFileChooser::Request& r, AsyncFileChooser::Answer a) {
            EXPECT_EQ (r.title, "Export the rendered hit");
            proposed = r.initialFileOrDirectory;
            // The answer is kept so the test can give it later; each new request replaces it.
            answer = std::move (a);
        });
        editor->getContentFiles().exportRenderedHit();
    });
    // The proposed name is placed in Documents' parent, the nearest folder that exists.
    EXPECT_EQ (proposed, documents.getParentDirectory().getChildFile (ExportFileName::initialName (hit.getFileName())));
    ASSERT_TRUE (answer != nullptr);

    // a folder that is not there (typed into the chooser) writes nothing and says so
    const auto nowhere = outside().getChildFile ("gone/Export.wav");
    onMessageThread ([&] { answer (nowhere); });
    EXPECT_FALSE (nowhere.getParentDirectory().exists());
    EXPECT_EQ (takeMessage(), "The hit could not be exported to \"" + nowhere.getFullPathName() + "\".");
    onMessageThread ([&] {
        // A failed export does not move the export folder.
        EXPECT_EQ (editor->getContentFiles().getExportFolder(), documents);
        // A fresh request, whose answer the next step gives.
        editor->getContentFiles().exportRenderedHit();
    });

    // an existing file is replaced by the whole hit, and the next export starts in its folder
    const auto target = outside().getChildFile ("mine/Export.wav");
    ASSERT_TRUE (target.getParentDirectory().createDirectory());
    ASSERT_TRUE (target.replaceWithText ("the user's earlier file"));
    onMessageThread ([&] { answer (target); });
    EXPECT_EQ (bytesOf (target), bytesOf (hit));
    EXPECT_EQ (takeMessage(), "");
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (target.createInputStream().release(), true));
        ASSERT_NE (reader, nullptr);
        // The exported file has as many samples as the renderer's last hit.
        EXPECT_EQ ((int) reader->lengthInSamples, processor->getRenderer().getLastHit().getNumSamples());
    }

    onMessageThread ([&] {
        EXPECT_EQ (editor->getContentFiles().getExportFolder(), target.getParentDirectory());
        editor->getContentFiles().exportRenderedHit();
    });
    EXPECT_EQ (proposed.getParentDirectory(), target.getParentDirectory());

    // a copy that cannot be written whole (a full disk) leaves the earlier file as it was
    // (each answer below belongs to an export of its own: a request is answered once)
    ASSERT_TRUE (target.replaceWithText ("the user's earlier file"));
    {
        // While a file size limit of half the hit holds, the copy cannot be written whole; the
        // limit ends with this block.
        ScopedFileSizeLimit limit ((rlim_t) hit.getSize() / 2);
        onMessageThread ([&] { answer (target); });
    }
    EXPECT_EQ (target.loadFileAsString(), "the user's earlier file");
    EXPECT_EQ (takeMessage(), "The hit could not be exported to \"" + target.getFullPathName() + "\".");
    // No partial or extra file is left beside the target.
    EXPECT_EQ (everythingBelow (target.getParentDirectory()), juce::StringArray ("Export.wav"));

    // cancelling does nothing
    onMessageThread ([&] { editor->getContentFiles().exportRenderedHit(); });
    // An empty file is how the chooser reports cancelling.
    onMessageThread ([&] { answer (juce::File()); });
    EXPECT_EQ (target.loadFileAsString(), "the user's earlier file");
}

TEST_F (EditorRenderTest, AnAnswerAfterTheEditorIsGoneIsIgnored)
{
    renderThroughTheEditor();
    std::function<void (const juce::File&)> answer;
    onMessageThread ([&] {
        editor->getContentFiles().getFileChooser().setLauncher ([&] (const AsyncFileChooser::Request&, AsyncFileChooser::Answer a) { answer = std::move (a); });
        editor->getContentFiles().exportRenderedHit();
        // The editor is destroyed while its export request is still open.
        editor.reset();
    });
    ASSERT_TRUE (answer != nullptr);

    const auto target = outside().getChildFile ("late.wav");
    ASSERT_TRUE (outside().createDirectory());
    onMessageThread ([&] { answer (target); });
    // An answer that arrives after the editor is gone writes nothing.
    EXPECT_FALSE (target.exists());
}

TEST_F (EditorRenderTest, TheWindowsOwnHitDraggedOutIsNotTakenBackIntoASlot)
{
    renderThroughTheEditor();
    const auto hit = exportFile();
    ASSERT_TRUE (hit.existsAsFile());
    const auto before = processor->getClickFiles();

    // The editor refuses its own rendered hit, so the drop below stops at the interest check.
    onMessageThread ([&] { EXPECT_FALSE (editor->isInterestedInFileDrag (juce::StringArray (hit.getFullPathName()))); });
    dragAndDrop (juce::StringArray (hit.getFullPathName()), overlayCentre (0));

    // a copy of it elsewhere is a sample like any other
    const auto copy = outside().getChildFile ("My Hit.wav");
    // A copy of the hit outside the render folder loads like any sample.
    ASSERT_TRUE (outside().createDirectory() && hit.copyFileTo (copy));
    dragAndDrop (juce::StringArray (copy.getFullPathName()), overlayCentre (1));
    waitForClicks();

    EXPECT_EQ (slotPath (0), before[0]);
    EXPECT_EQ (slotPath (1), copy.getFullPathName());
}

TEST_F (EditorRenderTest, ACutRenderIsNeitherShownNorExportedAndACutHitNeverReplacesTheUsersFile)
{
    renderThroughTheEditor();
    const auto hit = exportFile();
    ASSERT_TRUE (hit.existsAsFile());
    const auto whole = bytesOf (hit);
    onMessageThread ([&] { editor->getRenderMarker().setVisible (true); });

    // The disk fills up before the end of the next render: the previous hit stays.
    {
        // A limit 1024 bytes below the hit's size stops the next render from writing its file
        // whole.
        ScopedFileSizeLimit limit ((rlim_t) hit.getSize() - 1024);
        renderAndWait();
    }
    // The previous hit is still the one offered.
    EXPECT_EQ (exportFile(), hit);
    onMessageThread ([&] { EXPECT_TRUE (editor->getRenderMarker().isVisible()); });

    // A hit file cut short since (by anything) is not copied over the user's file.
    const auto target = outside().getChildFile ("mine.wav");
    ASSERT_TRUE (outside().createDirectory());
    ASSERT_TRUE (target.replaceWithText ("the user's earlier file"));
    // The hit file is cut short in place, as anything outside the program could do.
    ASSERT_TRUE (hit.replaceWithData (whole.getData(), whole.getSize() - 1128));
    onMessageThread ([&] {
        editor->getContentFiles().getFileChooser().setLauncher ([&] (const AsyncFileChooser::Request&, AsyncFileChooser::Answer answer) { answer (target); });
        editor->getContentFiles().exportRenderedHit();
    });
    EXPECT_EQ (target.loadFileAsString(), "the user's earlier file");

    // the whole one is
    ASSERT_TRUE (hit.replaceWithData (whole.getData(), whole.getSize()));
    // Reuses the launcher set above, which answers with the same target again.
    onMessageThread ([&] { editor->getContentFiles().exportRenderedHit(); });
    EXPECT_EQ (bytesOf (target), whole);
}

//==============================================================================
// RENDER starts a rendering and returns: the window goes on (its timers tick) while the hit
// renders, which here waits behind other work; the display says it renders; EXPORT asks
// where to once the hit is there, and a press on the display says it is still rendering.
// Then the display fills with the hit.
TEST_F (EditorRenderTest, RenderReturnsAtOnceAndTheDisplayShowsItRendersUntilTheHitIsThere)
{
    waitForClicks();
    int asked = 0;
    juce::File proposed;
    onMessageThread ([&] {
        editor->getContentFiles().getFileChooser().setLauncher ([&] (const AsyncFileChooser::Request& request, AsyncFileChooser::Answer) {
            ++asked;
            proposed = request.initialFileOrDirectory;
        });
    });
    const auto probe = makeProbe();
    // Holding the worker makes the render wait, so the test can watch the window while the hit is
    // not yet there.
    HeldWorker held (processor->getWorker());
    ASSERT_TRUE (held.isHeld);

    // Posted to the message loop, so the test thread is free to watch the probe.
    juce::MessageManager::callAsync ([this] { editor->getContentFiles().renderWholeHit(); });
    // Ten ticks while rendering show that the message thread kept running and that the display
    // said it was rendering.
    ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return probe->ticksWhileRendering >= 10; }, 20000))
        << "the message thread runs on and the display shows that the hit renders";

    onMessageThread ([&] {
        // No hit is offered, and the display is empty, before the new file exists.
        EXPECT_EQ (editor->getContentFiles().getExportFile(), juce::File()) << "no hit before its file is there";
        EXPECT_EQ (display().getThumbnail().getTotalLength(), 0.0);
        editor->getContentFiles().exportRenderedHit();
        EXPECT_EQ (asked, 0) << "EXPORT waits for the hit";
        // Pressing the display while it renders gives the still-rendering message.
        press (display());
    });
    EXPECT_EQ (takeMessage(), ContentFileHandler::stillRenderingMessage);

    // Releasing the worker lets the waiting render finish.
    held.release();
    waitForRender();
    const auto hit = exportFile();
    EXPECT_TRUE (hit.existsAsFile());
    EXPECT_TRUE (TestEnvironment::waitUntil ([&] { return onMessageThread ([&] { return display().getThumbnail().getTotalLength() > 0.0; }); }))
        << "the display fills with the hit";
    onMessageThread ([&] {
        EXPECT_FALSE (display().isRendering());
        // The export request made while rendering was answered once the hit arrived.
        EXPECT_EQ (asked, 1) << "EXPORT's question came with the hit";
        // The proposed name comes from the new hit's file name.
        EXPECT_EQ (proposed.getFileName(), ExportFileName::initialName (hit.getFileName()));
    });
    EXPECT_EQ (takeMessage(), "");
}

// A host prepares at a new rate while a hit is shown: the window's timer renders it again at
// that rate without waiting for it; a second new rate while that rendering still waits stops
// it, and the hit comes at the latest rate, without a word of failure.
TEST_F (EditorRenderTest, ARateChangeRendersTheShownHitAgainWhileTheWindowGoesOn)
{
    renderThroughTheEditor();
    const auto first = exportFile();
    ASSERT_EQ (wavRate (first), 48000.0);
    const auto probe = makeProbe();
    HeldWorker held (processor->getWorker());
    ASSERT_TRUE (held.isHeld);

    // A new rate while a hit is shown starts a fresh render from the window's timer; the held
    // worker keeps it waiting.
    processor->prepareToPlay (44100.0, 512);
    ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return probe->ticksWhileRendering >= 10; }, 20000))
        << "the message thread runs on and the display shows that the hit renders";
    // The old hit stays until the new one exists.
    EXPECT_EQ (exportFile(), first) << "the hit shown stays until the new one is there";

    // A second rate while the first re-render still waits stops it; only the 96 kHz hit is
    // expected.
    processor->prepareToPlay (96000.0, 512);
    held.release();
    ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return wavRate (exportFile()) == 96000.0; }));
    waitForRender();
    // Stopping the superseded render shows no failure message.
    EXPECT_EQ (takeMessage(), "");
}

// The renderer's own bound, shortened: a rendering that cannot finish (the worker held by other
// work) is given up, the display no longer says it renders, the message box says so, and the
// hit shown stays. The late rendering is not shown; the next RENDER is.
TEST_F (EditorRenderTest, ARenderThatCannotFinishIsGivenUpAndTheWindowSaysSo)
{
    renderThroughTheEditor();
    const auto first = exportFile();
    ASSERT_TRUE (first.existsAsFile());

    {
        HeldWorker held (processor->getWorker());
        ASSERT_TRUE (held.isHeld);
        // Shortens the renderer's wait bound to 300, so the held worker makes the render give up.
        const RendererWaitTestSeam shortBound (300);

        const auto probe = makeProbe();
        juce::MessageManager::callAsync ([this] { editor->getContentFiles().renderWholeHit(); });
        // At least one tick while rendering shows that the display said so before the render gave
        // up.
        ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return probe->ticksWhileRendering > 0; }, 20000));
        waitForRender();

        EXPECT_EQ (takeMessage(), ContentFileHandler::renderTooLongMessage);
        EXPECT_EQ (exportFile(), first);
        onMessageThread ([&] { EXPECT_FALSE (display().isRendering()); });
    }

    // Leaving the block releases the worker; the late render then finishes in the renderer.
    ASSERT_TRUE (TestEnvironment::waitUntil ([this] { return ! processor->getRenderer().isRendering(); }));
    // The late result is not shown; the earlier hit stays.
    EXPECT_EQ (exportFile(), first) << "a rendering given up is not shown when it ends";
    renderAndWait();
    // A new render after that is shown as usual.
    EXPECT_NE (exportFile(), first);
    EXPECT_TRUE (exportFile().existsAsFile());
}
