#pragma once

#include "GUI/editor/displays/ThudAudioThumbnail.h"

/**
    The whole rendered hit, drawn from the WAV file the offline renderer wrote,
    and the handle for dragging that file out: pressing the mouse on it starts
    an external drag of the file.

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
    };

    ThudWholeWaveformDisplay (ExportFileSource& editor, juce::AudioThumbnailCache& cache);
    ~ThudWholeWaveformDisplay() override;

    /** Shows a new rendered file (its time is left out of the thumbnail's hash); an empty file shows none. */
    void setFile (const juce::File& file);

    ThudAudioThumbnail& getThumbnail() noexcept { return thumbnail; }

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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThudWholeWaveformDisplay)
};
