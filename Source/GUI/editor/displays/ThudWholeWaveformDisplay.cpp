#include "GUI/editor/displays/ThudWholeWaveformDisplay.h"

namespace
{
juce::AudioFormatManager& registered (juce::AudioFormatManager& manager)
{
    manager.registerBasicFormats();
    return manager;
}
}

ThudWholeWaveformDisplay::ThudWholeWaveformDisplay (ExportFileSource& e, juce::AudioThumbnailCache& cache)
    : editor (e), thumbnail (1, registered (formatManager), cache)
{
    thumbnail.addChangeListener (this);
}

ThudWholeWaveformDisplay::~ThudWholeWaveformDisplay()
{
    thumbnail.removeChangeListener (this);
}

void ThudWholeWaveformDisplay::setFile (const juce::File& file)
{
    thumbnail.setSource (new juce::FileInputSource (file, false));
    repaint();
}

void ThudWholeWaveformDisplay::paint (juce::Graphics& g)
{
    const auto length = thumbnail.getTotalLength();

    if (length > 0.0)
    {
        g.setColour (colour);
        thumbnail.drawChannel (g, getLocalBounds(), 0.0, length, 0, 1.0f);
    }
}

void ThudWholeWaveformDisplay::mouseDown (const juce::MouseEvent&)
{
    const auto file = editor.getExportFile();

    if (file.getFullPathName().isNotEmpty() && file.existsAsFile())
        startExternalFileDrag (juce::StringArray (file.getFullPathName()));
}

void ThudWholeWaveformDisplay::startExternalFileDrag (const juce::StringArray& files)
{
    performExternalDragDropOfFiles (files, true, this);
}
