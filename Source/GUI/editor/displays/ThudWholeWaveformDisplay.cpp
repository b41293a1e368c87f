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

void ThudWholeWaveformDisplay::setRendering (bool isRendering)
{
    if (rendering != isRendering)
    {
        rendering = isRendering;
        repaint();
    }
}

void ThudWholeWaveformDisplay::setTextHeight (float height)
{
    if (textHeight != height)
    {
        textHeight = height;
        repaint();
    }
}

void ThudWholeWaveformDisplay::paint (juce::Graphics& g)
{
    const auto length = thumbnail.getTotalLength();

    // While a new hit renders, the one it replaces stays faint behind the word.
    if (length > 0.0)
    {
        g.setColour (rendering ? colour.withMultipliedAlpha (0.3f) : colour);
        thumbnail.drawChannel (g, getLocalBounds(), 0.0, length, 0, 1.0f);
    }

    if (rendering)
    {
        // The skin's lettering for the displays' words, as "LENGTH" and "PITCH" are drawn.
        g.setColour (colour);
        g.setFont (fonts.getFont (EmbeddedTypefaces::numberFont, textHeight).withExtraKerningFactor (0.06f));
        g.drawText (renderingText, getLocalBounds(), juce::Justification::centred, false);
    }
}

void ThudWholeWaveformDisplay::mouseDown (const juce::MouseEvent&)
{
    if (rendering)
    {
        editor.dragWhileRendering();
        return;
    }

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
