#pragma once

#include "FactoryLibraryCheck.h"

/**
    The review pages of the factory library: the table of measured figures and
    a contact sheet with the waveform and a log-frequency spectrogram of every
    preset's hit. Message thread (it draws with the framework's graphics).
*/
struct FactoryContactSheet
{
    static bool writeTable (const juce::String& table, const juce::File& file);
    static bool writeSheet (const std::vector<FactoryLibraryCheck::Entry>& entries, const juce::File& file);
};
