#include "GUI/editor/displays/ThudWholeWaveformDisplay.h"
#include "files/FileUri.h"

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
    if (file == juce::File())
        thumbnail.clear();
    else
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

    // Handed over as a "file:" address, which goes into the drag's text/uri-list as it is:
    // a bare path would go in unescaped, and drop targets refuse a space in an address.
    if (file.getFullPathName().isNotEmpty() && file.existsAsFile())
        startExternalFileDrag (juce::StringArray (FileUri::fromPath (file.getFullPathName())));
}

void ThudWholeWaveformDisplay::startExternalFileDrag (const juce::StringArray& files)
{
    performExternalDragDropOfFiles (files, true, this);
}
