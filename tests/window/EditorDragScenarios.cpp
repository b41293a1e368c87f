// The editor on a real (virtual) display. A click sample is dragged over the
// window by another X client (thud_xdnd_drag_source, the file drag-and-drop
// protocol as a file manager speaks it) and dropped on the second slot. Then real
// pointer events from xdotool render the hit, export it through the chooser's answer and press on the
// whole-hit display, which starts the system's drag of the file. A second X client
// (XdndProbe) then looks at the drag as a drop target would: the editor's window
// owns the drag-and-drop selection and hands out the exported file's URI.
// Last, without the test's answer, the export opens a chooser titled
// "Export the rendered hit" (JUCE's own, when zenity and kdialog are missing), which goes
// with the editor. Meanwhile a third client keeps some traffic going to the window,
// as a desktop does (XEventNudger says why).
//
//   run_under_xvfb.sh thud_editor_drag_scenarios
#include "GUI/editor/ContentFileHandler.h"
#include "GUI/editor/ExportFileName.h"
#include "GUI/editor/Thud2Editor.h"
#include "window/ScenarioScript.h"
#include "window/WindowProgram.h"
#include "window/XEventNudger.h"
#include "window/XdndProbe.h"
#include "processor/Thud2AudioProcessor.h"

#include <cstdlib>
#include <iostream>

namespace
{
using thud::test::ScenarioScript;

/** xdotool, run without a shell; the step after it waits for it to end. */
class Pointer
{
public:
    // Replaces any earlier process object with a fresh xdotool, its arguments passed as they are;
    // gives false if it does not start. Steps wait for finished before the next run.
    bool run (const juce::StringArray& arguments)
    {
        process = std::make_unique<juce::ChildProcess>();
        juce::StringArray command ("xdotool");
        command.addArray (arguments);
        return process->start (command, 0);
    }

    // True before the first run as well, so a wait placed before any command does not hang.
    bool finished() const { return process == nullptr || ! process->isRunning(); }

    // With --sync xdotool ends only after the pointer has moved, so finished then marks the move
    // as done.
    bool moveTo (juce::Point<int> p)
    {
        return run ({ "mousemove", "--sync", juce::String (p.x), juce::String (p.y) });
    }

private:
    std::unique_ptr<juce::ChildProcess> process;
};

// Splits PATH on colons, skips relative folders and looks for a file with the program's name; an
// empty or unset PATH gives false.
bool onPath (const juce::String& program)
{
    for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
        if (juce::File::isAbsolutePath (folder) && juce::File (folder).getChildFile (program).existsAsFile())
            return true;
    return false;
}

// JUCE's own chooser opens as a top-level FileChooserDialogBox, so it is found among the desktop's
// components by its name.
juce::FileChooserDialogBox* findChooserDialog (const juce::String& title)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)))
            if (dialog->getName() == title)
                return dialog;
    return nullptr;
}

//==============================================================================
class Scenarios
{
public:
    // Builds the editor in a real window and queues the four phases in order; nothing runs until
    // run is called. Each step gives false while what it waits for has not happened yet.
    Scenarios()
    {
        // Copies the built Default skin into the processor's GUI folder when that folder holds no
        // layout.xml, so the editor draws the skin the skin tests check.
        const auto installed = processor.getGuiFolder().getChildFile ("Default");
        if (! installed.getChildFile ("layout.xml").existsAsFile())
            juce::File (THUD_DEFAULT_SKIN_DIR).copyDirectoryTo (installed);

        processor.prepareToPlay (48000.0, 512);
        editor = std::make_unique<Thud2Editor> (processor);

        window.setUsingNativeTitleBar (true);
        // The window sizes itself to the editor but does not own it; realChooser can then delete
        // the editor while the window stays.
        window.setContentNonOwned (editor.get(), true);
        window.setTopLeftPosition (0, 0);
        window.setVisible (true);
        window.toFront (true);

        dropIn();
        renderAndExport();
        dragOut();
        realChooser();
    }

    // The window lets go of the editor before it is deleted, then the export folder and the
    // renderer's files are removed.
    ~Scenarios()
    {
        window.clearContentComponent();
        editor.reset();
        exports.deleteRecursively();
        processor.getRenderer().deleteWrittenFiles();
    }

    void run (std::function<void (int)> done) { script.run (std::move (done)); }

private:
    // The processor is declared first, so the editor, which is built from it, is destroyed before
    // it.
    Thud2AudioProcessor processor;
    std::unique_ptr<Thud2Editor> editor;
    juce::DocumentWindow window { "Thud 2", juce::Colours::black, 0 };
    ScenarioScript script;
    Pointer pointer;
    thud::test::XdndProbe probe;
    thud::test::XEventNudger nudger;
    juce::File exports = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("exports");
    // The file the export's chooser was asked to start from, recorded by the test's launcher.
    juce::File proposed;
    juce::File dropped = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("drops/Dropped Kick.wav");
    juce::ChildProcess dragSource;
    // The drag source holds the file over the window until this file exists.
    juce::File dropTrigger = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("drops/drop-now");
    // Set by a message queued after the second drag source ends; its arrival means the drop has
    // reached the editor.
    bool dropDelivered = false;

    // Finds an editor control by name; callers take its screen bounds or compare it with the
    // component under the mouse.
    juce::Component& child (const juce::String& name)
    {
        auto* c = editor->findChild (name);
        jassert (c != nullptr);
        return *c;
    }

    // The rendered hit's file, which the export step proposes a name from and the drag offers.
    juce::File exportFile() { return editor->getContentFiles().getExportFile(); }

    /** Moves the pointer onto a control and waits until the window has seen it there, so
        that a press never reaches a window that has not yet taken the move (a tooltip
        left where the pointer rested would take the press, and let it fall through to
        the desktop). */
    void pointAtStep (const juce::String& name)
    {
        script.then ("move the pointer onto " + name, [this, name] {
            script.check (pointer.moveTo (child (name).getScreenBounds().getCentre()), "xdotool moves to " + name);
            return true;
        });
        script.then ("the window sees the pointer over " + name, [this, name] {
            auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
            // The component under the pointer may be an inner part of the control, so any
            // descendant counts.
            return pointer.finished() && under != nullptr && (under == &child (name) || child (name).isParentOf (under));
        });
    }

    // Points, clicks and then waits for xdotool to end, so the next step never starts another
    // command over a running one.
    void clickStep (const juce::String& what, const juce::String& name)
    {
        pointAtStep (name);
        script.then (what, [this, name] {
            script.check (pointer.run ({ "click", "1" }), "xdotool clicks " + name);
            return true;
        });
        script.then ("the click has been sent", [this] { return pointer.finished(); });
    }

    void dropIn()
    {
        // Waits until the window has a native peer and the editor has a width, then keeps events
        // flowing to that X window's handle.
        script.then ("the editor is on screen", [this] {
            if (! window.isShowing() || window.getPeer() == nullptr || editor->getWidth() <= 0)
                return false;
            nudger.keepNudging ((unsigned long) (juce::pointer_sized_uint) window.getPeer()->getNativeHandle());
            return true;
        });

        script.then ("another client drags a click sample over the second slot and drops it", [this] {
            dropped.getParentDirectory().createDirectory();
            // Half a second of mono audio at 48 kHz: a sine of 0.0235 radians per sample (about
            // 180 Hz) decaying with a 2000-sample time constant.
            juce::AudioBuffer<float> click (1, 24000);
            for (int i = 0; i < click.getNumSamples(); ++i)
                click.setSample (0, i, 0.6f * std::exp (-(float) i / 2000.0f) * std::sin (0.0235f * (float) i));
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (dropped.createOutputStream().release(), 48000.0, 1, 16, {}, 0));
            script.check (writer != nullptr && writer->writeFromAudioSampleBuffer (click, 0, click.getNumSamples()), "the sample is written");
            // Deleting the writer finishes the WAV file before the drag source reads it.
            writer.reset();

            // Overlay 1 is the second slot; the drop point is its centre on screen.
            const auto at = editor->getContentFiles().getDropOverlay (1).getScreenBounds().getCentre();
            const auto windowId = (juce::pointer_sized_uint) window.getPeer()->getNativeHandle();
            // The source holds the file over the window until the hover has been looked at.
            dropTrigger.deleteFile();
            script.check (dragSource.start (juce::StringArray { THUD_XDND_DRAG_SOURCE, "--drop-when", dropTrigger.getFullPathName(),
                                                                juce::String (windowId), juce::String (at.x), juce::String (at.y),
                                                                dropped.getFullPathName() },
                                            0),
                          "the drag source starts");
            return true;
        });

        // The hovered slot shows green at half alpha, the other two yellow and red at a quarter;
        // only after checking that is the source told to drop.
        script.then ("while the file hovers, the three overlays light, the second strongest", [this] {
            if (editor->getContentFiles().getHighlightedDropOverlay() != 1)
                return false;
            script.check (editor->getContentFiles().getDropOverlay (1).getFillColour() == juce::Colour (0xff008000).withAlpha (0.5f)
                              && editor->getContentFiles().getDropOverlay (0).getFillColour() == juce::Colour (0xffffff00).withAlpha (0.25f)
                              && editor->getContentFiles().getDropOverlay (2).getFillColour() == juce::Colour (0xffff0000).withAlpha (0.25f),
                          "the overlays' colours");
            script.check (dropTrigger.create().wasOk(), "the source is told to drop");
            return true;
        });

        script.then ("the drop loads the sample into the second slot", [this] {
            if (dragSource.isRunning() || processor.getClickFiles()[1] != dropped.getFullPathName())
                return false;
            // An exit code of 0 is read as the window having told the source that the drop
            // finished.
            script.check (dragSource.getExitCode() == 0, "the window told the source the drop finished");
            script.check (processor.getClickFiles()[0].isEmpty() && processor.getClickFiles()[2].isEmpty(), "the other slots stay empty");
            script.check (editor->getContentFiles().getHighlightedDropOverlay() == -1 && editor->getContentFiles().getDropOverlay (1).getFillColour().isTransparent(),
                          "the overlays are clear again");
            return true;
        });

        // A second drag, from the temporary folder onto the first slot; with --drop the source
        // drops without waiting for a trigger.
        script.then ("drop a sample from the temporary folder on the first slot", [this] {
            const auto temporary = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Temp Kick.wav");
            script.check (dropped.copyFileTo (temporary), "the sample is copied into the temporary folder");
            const auto at = editor->getContentFiles().getDropOverlay (0).getScreenBounds().getCentre();
            const auto windowId = (juce::pointer_sized_uint) window.getPeer()->getNativeHandle();
            script.check (dragSource.start (juce::StringArray { THUD_XDND_DRAG_SOURCE, "--drop", juce::String (windowId),
                                                                juce::String (at.x), juce::String (at.y), temporary.getFullPathName() },
                                            0),
                          "the drag source starts");
            return true;
        });

        script.then ("the source ends", [this] {
            if (dragSource.isRunning())
                return false;
            script.check (dragSource.getExitCode() == 0, "the window told the source the drop finished");
            // The window told the source before it queued the drop for the editor: once a
            // message queued now arrives, the drop has arrived too.
            dropDelivered = false;
            // Queued after the source ended, this message runs after the drop the window queued
            // before telling the source.
            juce::MessageManager::callAsync ([this] { dropDelivered = true; });
            return true;
        });

        script.then ("the file from the temporary folder is taken", [this] {
            // Waits both for that message and for the first slot to name the copied file, whose
            // path ends in its name.
            if (! dropDelivered || ! processor.getClickFiles()[0].endsWith ("Temp Kick.wav"))
                return false;
            script.check (editor->getContentFiles().getHighlightedDropOverlay() == -1 && editor->getContentFiles().getDropOverlay (0).getFillColour().isTransparent(),
                          "no overlay lit");
            return true;
        });
    }

    void renderAndExport()
    {
        // The whole-hit display is shown only after the render section is opened.
        clickStep ("click the render section's toggle", "showRenderSectionButton");
        script.then ("the whole-hit display shows", [this] { return child ("thudWholeWaveformDisplay").isShowing(); });

        clickStep ("click Generate", "renderGenerateButton");
        // Waits for the rendered file to exist; the render marker must be gone by then.
        script.then ("a rendered hit exists", [this] {
            if (! exportFile().existsAsFile())
                return false;
            script.check (! editor->getRenderMarker().isVisible(), "the render marker is hidden");
            return true;
        });

        script.then ("answer the export's chooser with a file", [this] {
            exports.createDirectory();
            // Replaces the chooser with a launcher that records the proposed file and answers
            // Exported.wav at once, so no dialog opens.
            editor->getContentFiles().getFileChooser().setLauncher ([this] (const AsyncFileChooser::Request& request, AsyncFileChooser::Answer answer) {
                proposed = request.initialFileOrDirectory;
                answer (exports.getChildFile ("Exported.wav"));
            });
            return true;
        });
        clickStep ("click Export", "renderExportButton");

        script.then ("the exported WAV reads back complete", [this] {
            const auto target = exports.getChildFile ("Exported.wav");
            if (! target.existsAsFile())
                return false;

            // The chooser must have proposed the name ExportFileName derives from the rendered
            // file's name.
            script.check (proposed.getFileName() == ExportFileName::initialName (exportFile().getFileName()),
                          "the chooser proposed " + proposed.getFileName());

            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (target.createInputStream().release(), true));
            const auto hit = processor.getRenderer().getLastHit();
            // Length and channel count must match the hit exactly, so a file cut short fails here
            // before any samples are compared.
            script.check (reader != nullptr && (int) reader->lengthInSamples == hit.getNumSamples() && reader->numChannels == 2,
                          "every sample frame of the hit is in the file (" + juce::String (hit.getNumSamples()) + ")");

            if (reader != nullptr && hit.getNumSamples() > 0)
            {
                juce::AudioBuffer<float> read (2, hit.getNumSamples());
                reader->read (&read, 0, hit.getNumSamples(), 0, true, true);
                float largest = 0.0f, peak = 0.0f;
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < hit.getNumSamples(); ++i)
                    {
                        largest = std::max (largest, std::abs (read.getSample (ch, i) - hit.getSample (ch, i)));
                        peak = std::max (peak, std::abs (hit.getSample (ch, i)));
                    }
                script.check (peak > 0.01f, "the hit is not silent (peak " + juce::String (peak) + ")");
                // 1/32767 is about one 16-bit step: a sample of 0.5 must read back within about
                // 0.00003.
                script.check (largest <= 1.0f / 32767.0f, "the file holds the hit to 16 bits (largest difference " + juce::String (largest) + ")");
            }
            return true;
        });
    }

    void dragOut()
    {
        pointAtStep ("thudWholeWaveformDisplay");
        script.then ("press on the whole-hit display", [this] {
            // The probe must have reached the X display before the press, or its later questions
            // would have no one to ask.
            script.check (probe.isOpen(), "a second client reaches the display");
            script.check (pointer.run ({ "mousedown", "1" }), "xdotool presses the button");
            return true;
        });

        script.then ("the editor's window owns the drag-and-drop selection", [this] {
            auto* peer = window.getPeer();
            // Waits for xdotool to end and for the XdndSelection owner to be the editor's own
            // window ID.
            return pointer.finished() && peer != nullptr
                && probe.selectionOwner() == (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle();
        });

        script.then ("ask the drag for its files as a drop target does", [this] { probe.requestUriList(); return true; });

        script.then ("the drag offers the exported hit", [this] {
            std::string list;
            if (! probe.pollAnswer (list))
                return false;
            // A text/uri-list ends lines with CR LF, so both are separators and the empty pieces
            // are dropped.
            auto uris = juce::StringArray::fromTokens (juce::String (list), "\r\n", {});
            uris.removeEmptyStrings();
            // The hits' folder has spaces in its name: a text/uri-list carries them as "%20".
            const auto path = exportFile().getFullPathName();
            script.check (path.containsChar (' '), "the hit's path has a space to encode: " + path);
            script.check (uris == juce::StringArray ("file://" + path.replace ("%", "%25").replace (" ", "%20")),
                          "the list is " + uris.joinIntoString (" "));
            return true;
        });

        // The step's result is run's result, so it passes once xdotool has started the release.
        script.then ("release the button", [this] { return pointer.run ({ "mouseup", "1" }); });
        script.then ("the release has been sent", [this] { return pointer.finished(); });
    }

    void realChooser()
    {
        // With zenity or kdialog on the path JUCE opens those instead of its own dialog, which
        // findChooserDialog cannot see.
        if (onPath ("zenity") || onPath ("kdialog"))
        {
            script.then ("the system chooser is not looked at (zenity or kdialog installed)", [] { return true; });
            return;
        }

        script.then ("export without the test's answer", [this] {
            // Clearing the launcher sends the export to the chooser's normal launch path instead
            // of the test's answer.
            editor->getContentFiles().getFileChooser().setLauncher (nullptr);
            editor->getContentFiles().exportRenderedHit();
            return true;
        });

        script.then ("a chooser titled \"Export the rendered hit\" opens", [] { return findChooserDialog (ContentFileHandler::exportTitle) != nullptr; });

        // The window lets go of the editor before it is deleted while the chooser is still open.
        script.then ("close the editor with the chooser open", [this] {
            window.clearContentComponent();
            editor.reset();
            return true;
        });

        // Passes once no desktop component carries the export title any more.
        script.then ("the chooser went with the editor", [] { return findChooserDialog (ContentFileHandler::exportTitle) == nullptr; });
    }
};
}

// Sets TMPDIR to a tmp folder inside HOME, creating it, when HOME is set; then runs the scenarios
// under their program name.
int main (int argc, char* argv[])
{
    // A temporary folder of its own inside the run's home: a sample dropped from there is taken like any
    // other; the dropped sample lies beside it.
    if (const auto* home = std::getenv ("HOME"))
    {
        const auto tmp = std::string (home) + "/tmp";
        juce::File (tmp).createDirectory();
        ::setenv ("TMPDIR", tmp.c_str(), 1);
    }

    return thud::test::runScenarios<Scenarios> (argc, argv, "thud_editor_drag_scenarios");
}
