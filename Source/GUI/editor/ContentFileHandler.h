#pragma once

#include "GUI/editor/AsyncFileChooser.h"
#include "GUI/editor/ContentBrowsers.h"
#include "GUI/editor/FileChooserLookAndFeel.h"
#include "GUI/editor/OverlayManager.h"
#include "GUI/editor/SimplePanel.h"
#include "GUI/editor/displays/ThudWholeWaveformDisplay.h"

class Thud2AudioProcessor;
class PluginPresetManager;
class ThudEnvelope;

/**
    The editor's content files: click samples, subs, curves and equaliser files
    loaded and saved, presets saved (after their clicks from outside the library
    are collected into it) and imported, samples and presets dropped on the
    window, the rendered hit made and exported, and the window's file chooser.

    Every file goes to the processor, and every path shown is read back from
    it: the click paths are the processor's alone. After a change the window
    hears contentFilesChanged() and shows the processor's files again.

    It owns the three drop overlays over the click slots; the editor adds them
    as its children and places them through placeDropOverlays().

    Threads: message thread only.
*/
class ContentFileHandler : private ThudSavePresetComp::Listener,
                           private juce::ChangeListener,
                           private juce::Timer,
                           public ThudWholeWaveformDisplay::ExportFileSource
{
public:
    static constexpr int numClickSlots = 3;
    using Kind = ContentBrowsers::Kind;

    /** What the handler asks of the window it serves. */
    struct Window
    {
        virtual ~Window() = default;
        /** The source whose envelope curve files load into and save from (0 sub pitch,
            1 sub amplitude, 2.. the clicks), and that envelope, null when there is none. */
        virtual int getSelectedSource() const = 0;
        virtual ThudEnvelope* getSelectedEnvelope() const = 0;
        /** Files of that kind changed in the processor: the window shows them again. */
        virtual void contentFilesChanged (Kind kind) = 0;
        /** A new rendered hit: the window shows it and its marker says it is current. An
            empty file: the hit shown is gone, so the window shows none and its marker says so. */
        virtual void hitRendered (const juce::File& hit) = 0;
        /** A rendering started (true) or ended (false): the window shows that it renders. */
        virtual void hitRendering (bool rendering) = 0;
    };

    ContentFileHandler (Thud2AudioProcessor& processor, juce::Component& windowComponent, Window& window,
                        OverlayManager& overlays);
    ~ContentFileHandler() override;

    //==============================================================================
    /** Gives the processor a click file for a slot (an empty path empties it) and marks the preset modified. */
    void setClickFile (int slot, const juce::String& path);
    /** setClickFile, only for a path that is not empty and not a folder. */
    void setClickFileIfValid (int slot, const juce::String& path);
    /** Reads a sub file; on success the preset is modified and the sub itself is not. */
    void setSubFile (const juce::String& path);
    /** The sub's name as the window shows it: the file's, or "Sine" without one (or after a failed load). */
    const juce::String& getSubName() const noexcept { return subName; }
    /** The sub's name again from the processor's sub file. */
    void readSubName();

    /** The neighbour in the slot's (the subs') library list, when there is one. */
    void stepClickFile (int slot, int step);
    void stepSubFile (int step);

    /** Loads a file picked in a content browser. */
    void contentFileChosen (Kind kind, int slot, const juce::File& file);

    /** The click slot button's right-click menu: "Remove click" (1), shown at the button. */
    static juce::PopupMenu makeClickSlotMenu();
    void showClickSlotMenu (int slot, juce::Component& button);
    /** The result of a slot's menu; 1 empties the slot, anything else does nothing. */
    void clickSlotMenuItemChosen (int slot, int result);

    /** "loadClickButton" i: asks for a click file, starting in the last folder a click came from,
        else the click library; clickFileChosen hears the answer. */
    void chooseClickFile (int slot);
    /** An empty file (cancelled) does nothing. */
    void clickFileChosen (int slot, const juce::File& file);
    /** The "Load Preset" command: asks for a preset file, starting in the folder the last one came
        from (the Desktop at first; the nearest folder above it that exists when it does not);
        importPresetFile hears the answer. */
    void loadPresetFromFile();
    /** Loads a preset chosen anywhere: in place inside the Factory library, else through a copy in
        its "User" folder (an identical copy is used again, a different one never replaced). */
    void importPresetFile (const juce::File& file);
    /** The MIDI-learn map's commands: ask for a file, then read or write it; a file that cannot
        be read as a map, or written, is reported in the message box. */
    void loadMidiMapFromFile();
    void saveMidiMapToFile();

    /** The chooser the window asks with (tests answer through its launcher). */
    AsyncFileChooser& getFileChooser() noexcept { return fileChooser; }

    /** Reads a curve file into the selected source's envelope, an equaliser file into the equaliser. */
    void loadCurvePreset (const juce::File& file);
    void loadEqPreset (const juce::File& file);

    //==============================================================================
    /** "Save": asks before saving over the preset's file (the question names it), else opens
        the save panel. A preset of the library (factory or add-on) is never saved over: the
        save panel opens with its name, in the user's category of the same name. */
    void savePreset();
    /** Whether a preset file belongs to the library the user does not write: below the
        presets folder, outside "User" and the import folder "Factory/User". */
    bool isLibraryPreset (const juce::File& file) const;
    const juce::File& getPendingSaveTarget() const noexcept { return pendingSaveTarget; }
    void setPendingSaveTarget (const juce::File& f) { pendingSaveTarget = f; }
    /** A save panel's answer: the preset, curve or equaliser file to write. */
    void saveFileChosen (ThudSavePresetComp*, const juce::File&) override;

    /** Before every preset save: each slot's click from outside the Clicks folder is
        copied into its "User/User Clicks" (never replacing a file there) and the slot
        moves to the copy. A slot whose copy cannot be made keeps its file. */
    void collectUserClicks();

    //==============================================================================
    /** Click samples and presets from any folder, except the hits this window rendered
        (dragged out of it). Only the first dragged file counts. */
    bool isInterestedInFileDrag (const juce::StringArray& files) const;
    /** A sample lights the three drop overlays, the one under (x, y) strongest. */
    void fileDragMove (const juce::StringArray& files, int x, int y);
    void fileDragExit (const juce::StringArray& files);
    /** A preset loads wherever it lands; a sample loads into the highlighted slot. A sample
        dropped beside the slots, or one no layer can play, is refused with a message. */
    void filesDropped (const juce::StringArray& files);
    static constexpr const char* dropOutsideSlotsMessage = "Drop a click sample on one of the three click slots.";
    SimplePanel& getDropOverlay (int slot) noexcept { return dropOverlays[slot]; }
    int getHighlightedDropOverlay() const noexcept { return highlightedDropOverlay; }
    void placeDropOverlays (float scale);

    //==============================================================================
    /** The export dialog's title. */
    static constexpr const char* exportTitle = "Export the rendered hit";

    /** Starts rendering the hit and returns: the window shows that it renders, then the
        hit once its file is there. A rendering that gives no file, or none within the
        renderer's bound, changes nothing but the message box, which says so. A rendering
        stopped by a new rate (a host preparing) starts again at that rate. */
    void renderWholeHit();
    /** True from renderWholeHit() until its hit is shown or the rendering has given up. */
    bool isRenderingHit() const noexcept { return rendering; }
    /** Renders the shown hit again when the processor's working rate is no longer the one it
        was rendered at (a host or an audio device gave one since). The window's timer calls it. */
    void followWorkingSampleRate();
    /** Asks where to export the rendered hit (through the file chooser) and copies it there; a
        copy that cannot be made, or no rendered hit, is reported in the message box and the
        folder is not remembered. While a hit renders, the question comes once it is there. */
    void exportRenderedHit();
    static constexpr const char* renderFailedMessage = "The hit could not be rendered: try RENDER again.";
    static constexpr const char* renderTooLongMessage = "The hit took too long to render: try RENDER again.";
    static constexpr const char* nothingToExportMessage = "No rendered hit to export yet: press RENDER first.";
    static constexpr const char* stillRenderingMessage = "The hit is still rendering: drag it out once it is drawn.";
    /** How often a running rendering is looked at. */
    static constexpr int renderPollMs = 10;
    const juce::File& getExportFolder() const noexcept { return exportFolder; }
    /** After the clear-cache button: a hit whose file went is no longer shown nor offered
        to drag, and the message box says what was cleared. */
    void renderedHitsCleared (const RenderedHitsFolder::Cleared& cleared);
    /** The message box's text for what clearing did. */
    static juce::String describeCleared (const RenderedHitsFolder::Cleared& cleared);
    juce::File getExportFile() override { return juce::File (lastExportedHit); }
    void dragWhileRendering() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    /** Looks at the rendering under way; shows its hit, or says why there is none, once it ends. */
    void timerCallback() override;
    void renderingEnded();
    /** Writes a curve or equaliser file chosen in its save panel, and loads it. */
    void saveContentFile (ThudSavePresetComp&, const juce::File&);
    void presetSaved();

    Thud2AudioProcessor& processor;
    PluginPresetManager& presetManager;
    juce::Component& windowComponent;
    Window& window;
    OverlayManager& overlays;

    FileChooserLookAndFeel chooserLookAndFeel;
    AsyncFileChooser fileChooser { &chooserLookAndFeel };
    SimplePanel dropOverlays[numClickSlots];
    int highlightedDropOverlay = -1;
    juce::String subName { "Sine" };
    juce::File pendingSaveTarget;
    juce::String lastExportedHit;
    double hitSampleRate = 0.0;   // the working rate the hit was rendered at
    bool rendering = false;       // a rendering asked for here, not yet shown nor given up
    double renderingRate = 0.0;   // the working rate it was asked for at
    bool exportWhenRendered = false;
    juce::File exportFolder { juce::File::getSpecialLocation (juce::File::userDocumentsDirectory) };
    juce::File presetSourceFolder { juce::File::getSpecialLocation (juce::File::userDesktopDirectory) };
    juce::File midiMapFolder { juce::File::getSpecialLocation (juce::File::userHomeDirectory) };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContentFileHandler)
};
