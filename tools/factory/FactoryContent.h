#pragma once

#include "engine/EnvelopeNode.h"

#include <juce_core/juce_core.h>

#include <vector>

/**
    The factory content library, made from the tables in FactoryContent.cpp:
    click samples, sub files, envelope curves, equaliser settings and the
    presets, each levelled by rendering and measuring its hit. The
    output folder takes the layout of the plug-in's data folder
    ("Clicks/Factory/<category>/...", "Subs/Factory/<category>/...", and so
    on, and "Licences/Fonts"), so installing is a copy of the tree.

    The presets come from FactoryPresetTable: each is written by a processor of
    its own, played (FactoryHitRenderer) and given the output gain that brings
    it to the library's common loudness below the true-peak ceiling.

    Call from the message thread, or from a worker thread while the message
    thread runs: writing waits for the instance's background worker (click
    files, envelope tables).
*/
struct FactoryContent
{
    /** Writes the whole library below the folder, the licences of the fonts the plug-in
        embeds included; false when a file could not be written. */
    static bool write (const juce::File& outputFolder);

    /** Writes the content files alone: clicks, subs, curves and equaliser settings, no presets. */
    static bool writeContentFiles (const juce::File& outputFolder);

    /** Copies a library written by write() into the data folder, replacing the factory files
        of the same names. Nothing outside the library's own files is touched. */
    static bool install (const juce::File& libraryFolder, const juce::File& dataFolder);

private:
    static bool writeClicks (const juce::File& root);
    static bool writeSubs (const juce::File& root);
    static bool writeCurves (const juce::File& root);
    static bool writeEqs (const juce::File& root);
    static bool writeCurve (const std::vector<EnvelopeNode>& nodes, const juce::File& file);
    static bool writePresets (const juce::File& outputFolder);
    static bool writeFontLicences (const juce::File& root);
    static bool writeDocument (const juce::XmlElement& document, const juce::File& file);
};
