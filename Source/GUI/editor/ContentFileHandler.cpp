/*
 * Carries the editor's content-file work to the processor: loading clicks, subs, curves, equaliser
 * files and presets, saving them through the overlay panels, taking drops on the window, and
 * rendering and exporting the whole hit. Answers from dialogs, menus and panels arrive later in
 * callbacks, which call the same setters (setClickFile, setSubFile, loadCurvePreset,
 * loadEqPreset); each of these ends by telling the Window through contentFilesChanged. Every
 * preset save first runs collectUserClicks, so the saved slot paths lie inside the Clicks folder.
 * A Timer polls the rendering: renderWholeHit starts it, timerCallback reads the renderer's
 * progress, and renderingEnded resets the rendering and exportWhenRendered flags they share.
 */
#include "GUI/editor/ContentFileHandler.h"

#include "GUI/editor/ExportFileName.h"
#include "ProductIdentity.h"
#include "presets/PluginPresetManager.h"
#include "files/BoundedXmlReader.h"
#include "files/FileCopy.h"
#include "files/FileSafety.h"
#include "files/SafeFileWriter.h"
#include "processor/Thud2AudioProcessor.h"

namespace
{
/** The drop overlays' colours, slot by slot. */
const juce::Colour dropOverlayColours[ContentFileHandler::numClickSlots] { juce::Colour (0xffffff00), juce::Colour (0xff008000),
                                                                           juce::Colour (0xffff0000) };

/** Exported hits are a few seconds long: anything far larger is not one. */
constexpr size_t maxExportBytes = 64 * 1024 * 1024;

/** An open dialog starts in a folder, never at a name that is no file (a missing Desktop
    would be offered as the file to open): the folder, or the nearest one above it that exists. */
juce::File nearestExistingFolder (const juce::File& folder)
{
    // Climbs one parent at a time. For /a/b/c where only /a exists, the result is /a.
    auto existing = folder;

    // The loop stops at an empty File, at an existing folder, or at a root, whose parent is
    // itself; the last stop keeps the loop from running forever.
    while (existing != juce::File() && ! existing.isDirectory() && existing.getParentDirectory() != existing)
        existing = existing.getParentDirectory();

    // The home folder is used when even the top of the climb is no folder, as for an empty File.
    return existing.isDirectory() ? existing : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

bool isSampleFile (const juce::File& file)
{
    // The same four extensions the click chooser's pattern offers in chooseClickFile.
    return file.hasFileExtension (".wav;.aif;.wave;.aiff");
}

/** Whether a click layer would play the file, asked of its header as the layer's loader asks it. */
bool isPlayableSample (const juce::File& file)
{
    // Two checks, cheapest first: a header read, then a full format reader that must report at
    // least one playable frame.
    if (! FileSafety::isRegularFile (file))
        return false;

    {
        // The inner scope closes this stream before the format reader opens the same file.
        juce::FileInputStream in (file);
        juce::HeapBlock<char> header (ThudClick::headerBytes);
        // got is -1 when the file cannot be opened. A file shorter than headerBytes passes only
        // the bytes it has, so an empty file gives 0 and is refused.
        const auto got = in.openedOk() ? in.read (header, (int) ThudClick::headerBytes) : -1;

        if (got <= 0 || ! ThudClick::hasPlayableHeader (header, (size_t) got))
            return false;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    // A format none of the basic readers know gives a null reader, which counts as not playable.
    return reader != nullptr && ThudClick::getPlayableFrames (*reader, file.getSize()) > 0;
}
}

ContentFileHandler::ContentFileHandler (Thud2AudioProcessor& p, juce::Component& component, Window& w, OverlayManager& o)
    : processor (p),
      presetManager (p.getPresetManager()),
      windowComponent (component),
      window (w),
      overlays (o)
{
    // Without a sub file the name keeps its "Sine" default from the header.
    if (processor.getSubFilePath().getFileName().isNotEmpty())
        subName = processor.getSubFilePath().getFileNameWithoutExtension();

    // Save starts out aimed at the preset the processor already has, so the first Save asks about
    // overwriting that file.
    pendingSaveTarget = presetManager.getCurrentPresetFile();

    // All three save panels report to saveFileChosen, which tells them apart by address.
    for (auto* panel : { &overlays.getSaveCurvePanel(), &overlays.getSaveEqPanel(), &overlays.getSavePresetPanel() })
        panel->addListener (this);
    overlays.getConfirmOverwrite().addChangeListener (this);
    // The lambda captures this; the destructor clears it so the panel cannot call into a handler
    // that is gone.
    overlays.getSettingsPanel().onCacheCleared = [this] (const RenderedHitsFolder::Cleared& cleared) {
        renderedHitsCleared (cleared);
    };
}

ContentFileHandler::~ContentFileHandler()
{
    // The timer is stopped first, so no poll runs while members are being destroyed.
    stopTimer();

    // Pending steps are cancelled because their callbacks capture this (see stepClickFile and
    // stepSubFile).
    for (int slot = 0; slot < ProductParameters::numClickLayers; ++slot)
        processor.getClicksContentsLists (slot).cancelPendingStep();

    processor.getSubsContentsLists().cancelPendingStep();
    overlays.getConfirmOverwrite().removeChangeListener (this);
    overlays.getSettingsPanel().onCacheCleared = nullptr;
}

//==============================================================================
void ContentFileHandler::setClickFile (int slot, const juce::String& path)
{
    // The order matters: the processor takes the file first, so the window rereads the new path
    // when it hears contentFilesChanged.
    processor.setClickFile (slot, path);
    processor.presetSoundChanged();
    window.contentFilesChanged (Kind::clicks);
}

void ContentFileHandler::setClickFileIfValid (int slot, const juce::String& path)
{
    // An empty path is refused here, although setClickFile takes one to empty the slot. A path to
    // a file that does not exist still passes.
    if (path.isNotEmpty() && ! juce::File (path).isDirectory())
        setClickFile (slot, path);
}

void ContentFileHandler::setSubFile (const juce::String& path)
{
    const juce::File file (path);

    // Short-circuit: an empty path never reaches loadSubsFile. Both failures only reset the shown
    // name and tell the window nothing.
    if (path.isEmpty() || ! processor.loadSubsFile (file))
    {
        subName = "Sine";
        return;
    }

    // Loading sets the sub parameters, whose listener flags the sub modified: it is not.
    processor.setSubModified (false);
    subName = file.getFileNameWithoutExtension();
    window.contentFilesChanged (Kind::subs);
    processor.presetSoundChanged();
}

void ContentFileHandler::readSubName()
{
    const auto subFile = processor.getSubFilePath();
    // Same rule as the constructor, except that a missing sub file here resets the name to "Sine"
    // rather than keeping the old one.
    subName = subFile.getFileName().isEmpty() ? juce::String ("Sine") : subFile.getFileNameWithoutExtension();
}

void ContentFileHandler::stepClickFile (int slot, int step)
{
    const auto path = processor.getClickFile (slot);
    // A relative or empty path gives stepFrom an empty File to step from.
    const auto current = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();

    // No neighbour at all (an empty library) keeps the click instead of emptying the slot.
    processor.getClicksContentsLists (slot).stepFrom (current, step, [this, slot] (const juce::File& next) {
        // The callback goes through setClickFileIfValid, so a folder or an empty path offered as
        // the neighbour leaves the slot as it is.
        setClickFileIfValid (slot, next.getFullPathName());
    });
}

void ContentFileHandler::stepSubFile (int step)
{
    processor.getSubsContentsLists().stepFrom (processor.getSubFilePath(), step, [this] (const juce::File& next) {
        // Subs take only an existing file; anything else leaves the current sub in place.
        if (next.existsAsFile())
            setSubFile (next.getFullPathName());
    });
}

void ContentFileHandler::contentFileChosen (Kind kind, int slot, const juce::File& file)
{
    // slot matters only for clicks; the other kinds ignore it.
    switch (kind)
    {
        case Kind::presets: presetManager.loadPreset (file); break;
        case Kind::subs: setSubFile (file.getFullPathName()); break;
        case Kind::curves: loadCurvePreset (file); break;
        case Kind::eqs: loadEqPreset (file); break;
        case Kind::clicks: setClickFile (slot, file.getFullPathName()); break;
    }
}

juce::PopupMenu ContentFileHandler::makeClickSlotMenu()
{
    juce::PopupMenu menu;
    menu.addItem (1, "Remove click");
    return menu;
}

void ContentFileHandler::showClickSlotMenu (int slot, juce::Component& button)
{
    auto menu = makeClickSlotMenu();
    menu.setLookAndFeel (&windowComponent.getLookAndFeel());

    // The handler lives as long as its window.
    juce::Component::SafePointer<juce::Component> alive (&windowComponent);
    // The menu is asynchronous, so the window may be gone when it answers; alive, which becomes
    // null when the window is deleted, guards the call to this.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&button),
                        [this, alive, slot] (int result) {
                            if (alive != nullptr)
                                clickSlotMenuItemChosen (slot, result);
                        });
}

void ContentFileHandler::clickSlotMenuItemChosen (int slot, int result)
{
    // The range check keeps a stray slot out of the processor. The empty path goes straight to
    // setClickFile, because setClickFileIfValid would refuse it.
    if (result == 1 && juce::isPositiveAndBelow (slot, numClickSlots))
        setClickFile (slot, {});
}

void ContentFileHandler::chooseClickFile (int slot)
{
    // List 0 serves every slot, because clickFileChosen records the folder in all three lists.
    auto& recent = processor.getClicksContentsLists (0).getRecentFiles();
    const auto lastFolder = recent.getNumFiles() > 0 ? recent.getFile (0) : juce::File();

    AsyncFileChooser::Request request;
    request.title = "Loading a click file";
    // A remembered folder that no longer exists falls back to the click library.
    request.initialFileOrDirectory = lastFolder.isDirectory() ? lastFolder : processor.getClicksFolder();
    request.patterns = "*.wav;*.aif;*.wave;*.aiff";
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    fileChooser.launch (request, [this, slot] (const juce::File& file) { clickFileChosen (slot, file); });
}

void ContentFileHandler::clickFileChosen (int slot, const juce::File& file)
{
    // An empty File is the chooser's answer to a cancel.
    if (file == juce::File())
        return;

    setClickFileIfValid (slot, file.getFullPathName());

    // The chosen file's folder is recorded even when setClickFileIfValid refused the path.
    for (int i = 0; i < numClickSlots; ++i)
        processor.getClicksContentsLists (i).addRecentFile (file.getParentDirectory());
}

void ContentFileHandler::loadPresetFromFile()
{
    AsyncFileChooser::Request request;
    request.title = "Load Preset";
    // Begins on the Desktop (the header's default), then follows the last chosen file's folder.
    request.initialFileOrDirectory = nearestExistingFolder (presetSourceFolder);
    request.patterns = "*" + presetManager.getFileExtension();
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    fileChooser.launch (request, [this] (const juce::File& file) {
        // The folder is remembered before the import, so it holds even when the file is later
        // loaded from somewhere else.
        if (file != juce::File())
            presetSourceFolder = file.getParentDirectory();

        importPresetFile (file);
    });
}

void ContentFileHandler::loadMidiMapFromFile()
{
    AsyncFileChooser::Request request;
    request.title = "Load MIDI Learn Mapping";
    request.initialFileOrDirectory = nearestExistingFolder (midiMapFolder);
    request.patterns = "*.xml";
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    fileChooser.launch (request, [this] (const juce::File& file) {
        if (file == juce::File())
            return;

        // Remembered even when the import below fails, unlike the save, which remembers a folder
        // only on success.
        midiMapFolder = file.getParentDirectory();

        if (! processor.getMidiLearn().importFromFile (file))
            overlays.showMessage ("\"" + file.getFileName() + "\" is not a MIDI learn mapping.");
    });
}

void ContentFileHandler::saveMidiMapToFile()
{
    AsyncFileChooser::Request request;
    request.title = "Save MIDI Learn Mapping";
    request.initialFileOrDirectory = midiMapFolder.getChildFile ("MIDI Learn Mapping.xml");
    request.patterns = "*.xml";
    request.flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
        | juce::FileBrowserComponent::warnAboutOverwriting;

    fileChooser.launch (request, [this] (const juce::File& file) {
        if (file == juce::File())
            return;

        // A failed export keeps the previous folder.
        if (processor.getMidiLearn().exportToFile (file))
            midiMapFolder = file.getParentDirectory();
        else
            overlays.showMessage ("The mapping could not be saved to \"" + file.getFullPathName() + "\".");
    });
}

void ContentFileHandler::importPresetFile (const juce::File& chosen)
{
    if (chosen == juce::File())
        return;

    const auto factoryFolder = presetManager.getFactoryFolder();

    // Anything anywhere below the Factory folder loads in place; nothing is copied.
    if (chosen.isAChildOf (factoryFolder))
    {
        presetManager.loadPreset (chosen);
        return;
    }

    const auto importFolder = factoryFolder.getChildFile ("User");

    // A file that already is the import folder's file of that name (path compared ignoring case)
    // or that does not exist loads as given, so a file is never copied onto itself.
    if (importFolder.getChildFile (chosen.getFileName()).getFullPathName().equalsIgnoreCase (chosen.getFullPathName())
        || ! chosen.exists())
    {
        presetManager.loadPreset (chosen);
        return;
    }

    // Never over an earlier import (perhaps saved over since): the same bytes are used again,
    // other bytes get a fresh name. Without the import folder the file loads where it is.
    const auto copy = importFolder.isDirectory()
        ? FileCopy::copyWithoutReplacing (chosen, importFolder.getChildFile (chosen.getFileName()),
                                          BoundedXmlReader::maxDocumentBytes)
        : juce::File();
    // An empty copy (no import folder, or a failed copy) falls back to the chosen file.
    presetManager.loadPreset (copy != juce::File() ? copy : chosen);
}

void ContentFileHandler::loadCurvePreset (const juce::File& file)
{
    // Curves always load into the window's selected source; a source without an envelope ignores
    // the file.
    const auto slot = window.getSelectedSource();
    if (processor.getCurveSlotEnvelope (slot) == nullptr)
        return;

    // A file that does not parse still becomes the slot's file (the equaliser's the same): the label shows what was picked.
    processor.loadCurveFile (slot, file);
    // Path and modified flag are set after loading, so the loaded curve counts as unmodified.
    processor.setCurveFilePath (slot, file);
    processor.setCurveModified (slot, false);
    window.contentFilesChanged (Kind::curves);
}

void ContentFileHandler::loadEqPreset (const juce::File& file)
{
    // Same order as loadCurvePreset: load, record the path, clear the modified flag, then tell the
    // window.
    processor.loadEqFile (file);
    processor.setEqFilePath (file);
    processor.setEqModified (false);
    window.contentFilesChanged (Kind::eqs);
}

//==============================================================================
bool ContentFileHandler::isLibraryPreset (const juce::File& file) const
{
    // Example: presets/Kicks/Big is a library preset; presets/User/... and files below
    // Factory/User are not.
    return file.isAChildOf (presetManager.getPresetsFolder()) && ! file.isAChildOf (presetManager.getUserFolder())
        && ! file.isAChildOf (presetManager.getFactoryFolder().getChildFile ("User"));
}

void ContentFileHandler::savePreset()
{
    auto& panel = overlays.getSavePresetPanel();

    // A library preset is never overwritten. For .../Kicks/Big the panel offers the name "Big" in
    // the user folder's "Kicks".
    if (isLibraryPreset (pendingSaveTarget))
    {
        // As SAVE AS, with the preset's name and category offered in the user's library.
        panel.setCategoryFolder (presetManager.getUserFolder().getChildFile (pendingSaveTarget.getParentDirectory().getFileName()));
        panel.offerName (pendingSaveTarget.getFileNameWithoutExtension());
        overlays.show (panel);
    }
    else if (pendingSaveTarget.existsAsFile())
    {
        auto& question = overlays.getConfirmOverwrite();
        question.setQuestion (ConfirmOverwriteComponent::questionFor (pendingSaveTarget, presetManager.getPresetsFolder()));
        overlays.show (question);
    }
    else
    {
        // No file yet, as for a preset never saved: the plain save panel.
        overlays.show (panel);
    }
}

void ContentFileHandler::saveContentFile (ThudSavePresetComp& panel, const juce::File& file)
{
    // Panels are told apart by address; whatever is not the curve panel is written as an equaliser
    // file.
    const bool isCurve = &panel == &overlays.getSaveCurvePanel();
    const auto slot = window.getSelectedSource();

    // A failed write loads nothing: labels and paths stay as they were.
    if (! (isCurve ? processor.saveCurveFile (slot, file) : processor.saveEqFile (file)))
        return;

    if (isCurve)
    {
        // The list is refreshed before loading, so the browsers already list the new file when the
        // window hears of it.
        processor.getCurvesContentsLists().refreshAll();
        loadCurvePreset (file);
    }
    else
    {
        processor.getEqsContentsLists().refreshAll();
        loadEqPreset (file);
    }
}

void ContentFileHandler::saveFileChosen (ThudSavePresetComp* panel, const juce::File& file)
{
    if (panel == nullptr)
        return;

    // The panel is hidden before the write, whether or not the write succeeds.
    panel->setVisible (false);

    if (panel != &overlays.getSavePresetPanel())
    {
        saveContentFile (*panel, file);
        return;
    }

    // Clicks are collected before the write, so the preset stores their paths inside the library.
    collectUserClicks();

    if (presetManager.savePreset (file))
    {
        // The modified flag and current file change only on success; the preset list is refreshed
        // either way.
        presetManager.setModified (false);
        presetManager.setCurrentPresetFile (file);
        processor.updateHostDisplay();
    }

    processor.getPresetsContentsLists().refreshAll();
}

void ContentFileHandler::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto& confirmOverwrite = overlays.getConfirmOverwrite();
    // The question is hidden whatever was answered.
    confirmOverwrite.setVisible (false);

    if (! confirmOverwrite.isConfirmed())
        return;

    // The question was asked about this file: one of the library is not written even so.
    if (isLibraryPreset (pendingSaveTarget))
        return;

    collectUserClicks();

    // Writes to pendingSaveTarget. The current preset file is left as it is, because the question
    // concerned that file.
    if (presetManager.savePreset (pendingSaveTarget))
    {
        presetManager.setModified (false);
        processor.updateHostDisplay();
    }
}

void ContentFileHandler::collectUserClicks()
{
    const auto clicksFolder = processor.getClicksFolder();
    const auto targetFolder = clicksFolder.getChildFile ("User/User Clicks");
    bool copied = false;

    for (int i = 0; i < numClickSlots; ++i)
    {
        const auto path = processor.getClickFile (i);

        // Empty slots and paths that FileSafety rejects as path text are skipped.
        if (path.isEmpty() || ! FileSafety::isUsablePathText (path))
            continue;

        const juce::File file (path);

        // Clicks already inside the library, and anything that is not a regular file, stay where
        // they are.
        if (FileSafety::isInside (file, clicksFolder) || ! FileSafety::isRegularFile (file))
            continue;

        const auto target = targetFolder.getChildFile (file.getFileName());

        // A folder that cannot be made, or one that a link leads out of the library, keeps the slot as it is.
        if (! targetFolder.createDirectory() || ! FileSafety::isInside (target, clicksFolder))
            continue;

        // The copy may get a different name from target; its own path is what the slot stores.
        const auto copy = FileCopy::copyWithoutReplacing (file, target, ThudClick::maximumFileBytes);

        if (copy == juce::File())
            continue;

        copied = true;
        setClickFile (i, copy.getFullPathName());
    }

    // The click lists are refreshed only when a copy was made, so they show the new files.
    if (copied)
        for (int i = 0; i < numClickSlots; ++i)
            processor.getClicksContentsLists (i).refreshAll();
}

//==============================================================================
bool ContentFileHandler::isInterestedInFileDrag (const juce::StringArray& files) const
{
    // Only files[0] is looked at, and it must be an absolute path.
    if (files.isEmpty() || ! FileSafety::isUsablePathText (files[0]) || ! juce::File::isAbsolutePath (files[0]))
        return false;

    const juce::File file (files[0]);

    // The window's own rendered hit, dragged out of the waveform display, must not land
    // back in a slot on the way out; any other file is welcome from wherever it lies.
    if (processor.getRenderer().getWrittenFiles().contains (file.getFullPathName()))
        return false;

    return isSampleFile (file) || file.hasFileExtension (presetManager.getFileExtension());
}

void ContentFileHandler::fileDragMove (const juce::StringArray& files, int x, int y)
{
    // A preset drag lights no overlay.
    if (files.isEmpty() || juce::File (files[0]).hasFileExtension (presetManager.getFileExtension()))
        return;

    // The highlight is reset, then set to the overlay containing the point; if several contain it,
    // the last one wins.
    highlightedDropOverlay = -1;

    for (int i = 0; i < numClickSlots; ++i)
        if (dropOverlays[i].getBounds().contains (x, y))
            highlightedDropOverlay = i;

    for (int i = 0; i < numClickSlots; ++i)
    {
        // The highlighted overlay gets alpha 0.5, the others 0.25, each in its own slot colour.
        const auto fill = dropOverlayColours[i].withAlpha (i == highlightedDropOverlay ? 0.5f : 0.25f);

        // setColours is called only when a colour differs, so moving within one overlay changes
        // nothing.
        if (dropOverlays[i].getFillColour() != fill || dropOverlays[i].getTextColour() != juce::Colours::white)
            dropOverlays[i].setColours (fill, juce::Colours::white);
    }
}

void ContentFileHandler::fileDragExit (const juce::StringArray& files)
{
    // Mirrors fileDragMove: a preset drag lit nothing, so there is nothing to clear.
    if (! files.isEmpty() && juce::File (files[0]).hasFileExtension (presetManager.getFileExtension()))
        return;

    highlightedDropOverlay = -1;

    for (auto& overlay : dropOverlays)
        if (! overlay.getFillColour().isTransparent() || ! overlay.getTextColour().isTransparent())
            overlay.setColours (juce::Colours::transparentBlack, juce::Colours::transparentBlack);
}

void ContentFileHandler::filesDropped (const juce::StringArray& files)
{
    // Drops are checked again with the same rule as the drag.
    if (! isInterestedInFileDrag (files))
        return;

    const juce::File file (files[0]);

    if (file.hasFileExtension (presetManager.getFileExtension()))
    {
        // A dropped preset goes straight to loadPreset, not through importPresetFile, so no copy
        // is made.
        presetManager.loadPreset (file);
        return;
    }

    // The slot must be read before fileDragExit, which resets highlightedDropOverlay to -1.
    const auto slot = highlightedDropOverlay;
    fileDragExit (files);

    if (slot < 0)
        overlays.showMessage (dropOutsideSlotsMessage);
    else if (! isPlayableSample (file))
        overlays.showMessage ("\"" + file.getFileName() + "\" is no sample a click layer can play.");
    else
        setClickFileIfValid (slot, files[0]);
}

void ContentFileHandler::placeDropOverlays (float s)
{
    for (int i = 0; i < numClickSlots; ++i)
    {
        // Edges are floored and far edges ceiled, so the overlay covers every pixel it touches. At
        // s = 1.5: x = 1191, y = 138 + i·201, width 1599 − 1191 = 408, height 287 − 138 = 149.
        const auto x = (int) std::floor (794.0f * s);
        const auto y = (int) std::floor (92.0f * s) + i * (int) (134.0f * s);
        dropOverlays[i].setBounds (x, y, (int) std::ceil (794.0f * s + 272.0f * s) - x,
                                   (int) std::ceil (92.0f * s + 99.0f * s) - (int) std::floor (92.0f * s));
    }
}

//==============================================================================
void ContentFileHandler::renderWholeHit()
{
    // The message thread never waits for a rendering: it looks at it every few milliseconds.
    renderingRate = processor.getWorkingSampleRate();
    // Called again while a rendering runs (from the stopped case); the rate is reread and
    // rendering starts again, but the timer and the window are set up only once.
    processor.getRenderer().startRendering();

    if (! rendering)
    {
        rendering = true;
        window.hitRendering (true);
        startTimer (renderPollMs);
    }
}

void ContentFileHandler::timerCallback()
{
    juce::String path;

    // getProgress fills path with the hit's file once the rendering has finished.
    switch (processor.getRenderer().getProgress (path))
    {
        case ThudWholeSoundRenderer::Progress::rendering:
            return;

        case ThudWholeSoundRenderer::Progress::stopped:
            // A host prepared the plug-in meanwhile: the hit is rendered at its rate.
            renderWholeHit();
            return;

        case ThudWholeSoundRenderer::Progress::overdue:
            // Left to finish on its own; the next RENDER comes after it.
            renderingEnded();
            overlays.showMessage (renderTooLongMessage);
            return;

        case ThudWholeSoundRenderer::Progress::finished:
            break;
    }

    // Read first, because renderingEnded clears exportWhenRendered.
    const auto exportNow = exportWhenRendered;
    renderingEnded();

    // No file: the last hit stays shown and exportable, and the marker still says it is old.
    if (path.isEmpty())
    {
        overlays.showMessage (renderFailedMessage);
        return;
    }

    lastExportedHit = path;
    // Records the rate the rendering was asked at, not the current one, so a rate change during
    // rendering is caught by followWorkingSampleRate.
    hitSampleRate = renderingRate;
    window.hitRendered (juce::File (lastExportedHit));

    if (exportNow)
        exportRenderedHit();
}

void ContentFileHandler::renderingEnded()
{
    stopTimer();
    rendering = false;
    exportWhenRendered = false;
    window.hitRendering (false);
}

void ContentFileHandler::followWorkingSampleRate()
{
    // Until a host or an audio device gives the plug-in a rate, hits are rendered at the
    // rate it works at meanwhile; the hit shown is rendered again at the new one, once.
    // A rendering under way is looked at when it ends.
    const auto rate = processor.getWorkingSampleRate();

    // Example: a hit rendered at 44100 Hz when the host prepares at 48000 Hz. The first call
    // records 48000 and renders again; later calls return here.
    if (rendering || lastExportedHit.isEmpty() || hitSampleRate == rate)
        return;

    // The rate is recorded before rendering, so a failed rendering is not retried on every tick.
    hitSampleRate = rate;
    renderWholeHit();
}

void ContentFileHandler::dragWhileRendering()
{
    overlays.showMessage (stillRenderingMessage);
}

void ContentFileHandler::renderedHitsCleared (const RenderedHitsFolder::Cleared& cleared)
{
    // The hit is forgotten only when its file is really gone; one another instance still holds
    // stays shown.
    if (lastExportedHit.isNotEmpty() && ! juce::File (lastExportedHit).existsAsFile())
    {
        lastExportedHit = {};
        window.hitRendered ({});
    }

    overlays.showMessage (describeCleared (cleared));
}

juce::String ContentFileHandler::describeCleared (const RenderedHitsFolder::Cleared& cleared)
{
    // Example: removed 2, inUse 1, failed 0 gives "Removed 2 rendered hits. Kept 1 rendered hit
    // that other open …instances still hold."
    const auto hits = [] (int n) { return n == 1 ? juce::String ("1 rendered hit") : juce::String (n) + " rendered hits"; };

    // All three counts zero is the one case with its own sentence.
    if (cleared.removed + cleared.inUse + cleared.failed == 0)
        return "There were no rendered hits to remove.";

    juce::StringArray sentences;
    sentences.add (cleared.removed > 0 ? "Removed " + hits (cleared.removed) + "." : juce::String ("No rendered hit was removed."));

    if (cleared.inUse > 0)
        sentences.add ("Kept " + hits (cleared.inUse) + " that other open " + ProductIdentity::name + " instances still hold.");

    if (cleared.failed > 0)
        sentences.add (hits (cleared.failed) + " could not be removed.");

    return sentences.joinIntoString (" ");
}

void ContentFileHandler::exportRenderedHit()
{
    if (rendering)
    {
        // Deferred: timerCallback exports once the hit is shown. A failed or overdue rendering
        // clears the request instead.
        exportWhenRendered = true;
        return;
    }

    const juce::File hit (lastExportedHit);

    if (lastExportedHit.isEmpty() || ! hit.existsAsFile())
    {
        overlays.showMessage (nothingToExportMessage);
        return;
    }

    const auto proposed = exportFolder.getChildFile (ExportFileName::initialName (hit.getFileName()));

    AsyncFileChooser::Request request;
    request.title = exportTitle;
    request.initialFileOrDirectory = proposed;
    request.patterns = "*.wav";
    request.flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
        | juce::FileBrowserComponent::warnAboutOverwriting;

    // The answer may come after a newer render: it exports the hit that was asked for.
    fileChooser.launch (request, [this, hit] (const juce::File& chosen) {
        if (chosen == juce::File())
            return;

        // Only a complete WAV ever replaces the user's file: one cut short since (a temporary
        // folder cleaned, a full disk) leaves the chosen file as it was.
        juce::MemoryBlock wav;

        // The whole file is read, up to 64 MiB, and must pass getWavDataBytes before anything is
        // written.
        if (! FileSafety::readRegularFile (hit, wav, maxExportBytes) || ThudWholeSoundRenderer::getWavDataBytes (wav) < 0)
        {
            overlays.showMessage ("The rendered hit cannot be read: render it again, then export.");
            return;
        }

        // Exporting onto the rendered file itself counts as done without writing. Either way the
        // folder is remembered only on success.
        if (chosen == hit || SafeFileWriter::write (chosen, wav, SafeFileWriter::Mode::replace))
            exportFolder = chosen.getParentDirectory();
        else
            overlays.showMessage ("The hit could not be exported to \"" + chosen.getFullPathName() + "\".");
    });
}
