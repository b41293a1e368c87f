#pragma once

#include "GUI/editor/displays/ThudAudioThumbnail.h"
#include "GUI/kit/FontSet.h"

/**
    The whole rendered hit, drawn from the WAV file the offline renderer wrote,
    and the handle for dragging that file out: pressing the mouse on it starts
    an external drag of the file.

    While a new hit renders it says so, over the previous hit drawn faintly; a
    press then starts no drag (the source says the hit is still rendering).

    Threads: message thread only; the thumbnail reads the file on the cache's thread.
*/
class ThudWholeWaveformDisplay : public juce::Component,
                                 public juce::DragAndDropContainer,
                                 private juce::ChangeListener
{
public:
    /** What the display needs from its editor: the file of the last rendered hit. */
    class ExportFileSource
    {
    public:
        virtual ~ExportFileSource() = default;
        /** The rendered hit's file; an empty path while there is none. */
        virtual juce::File getExportFile() = 0;
        /** A press while a new hit renders: say that it is still rendering. */
        virtual void dragWhileRendering() = 0;
    };

    /** The word shown while a hit renders. */
    static constexpr const char* renderingText = "RENDERING";

    ThudWholeWaveformDisplay (ExportFileSource& editor, juce::AudioThumbnailCache& cache);
    ~ThudWholeWaveformDisplay() override;

    /** Shows a new rendered file (its time is left out of the thumbnail's hash); an empty file shows none. */
    void setFile (const juce::File& file);

    ThudAudioThumbnail& getThumbnail() noexcept { return thumbnail; }

    /** Whether a new hit renders, and the height of the word that says so (the window's scale). */
    void setRendering (bool isRendering);
    bool isRendering() const noexcept { return rendering; }
    void setTextHeight (float height);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

protected:
    /** Starts the operating system's drag of the files, given as percent-encoded "file:"
        addresses (FileUri), moving allowed. */
    virtual void startExternalFileDrag (const juce::StringArray& files);

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { repaint(); }

    ExportFileSource& editor;
    juce::AudioFormatManager formatManager;
    ThudAudioThumbnail thumbnail;
    juce::Colour colour { 0xff58aecc };
    FontSet fonts;
    float textHeight = 13.0f;
    bool rendering = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThudWholeWaveformDisplay)
};
