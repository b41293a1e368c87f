#pragma once

#include "DefaultSkin.h"

/**
    Writes the "Default" skin, the built-in pictures and the review sheets
    from a DefaultSkin description. Every picture is drawn twice from its
    description: at 1x and at 2x (the "@2" file), never scaled from a bitmap.

    Used on the generator's main thread only.
*/
class SkinWriter
{
public:
    SkinWriter (const DefaultSkin&, const SkinPainter&);

    /** Draws one picture at the given resolution (1 or 2). */
    juce::Image render (const DefaultSkin::Picture&, int resolution) const;

    /** The skin folder: pictures with their @2 twins, both layout files, the fonts. */
    bool writeSkin (const juce::File& folder, const juce::Array<juce::File>& fontFolders) const;
    /** The pictures the plug-in embeds. */
    bool writeBuiltIns (const juce::File& folder) const;
    /** The contact sheet and the editor composite at 100 % and 200 %. */
    bool writeReviewSheets (const juce::File& folder) const;

    juce::String createLayoutXml() const;

    /** Applies a written skin to a bare tree of the kit's controls, the way the editor
        does, and snapshots it at 100 % and 200 %. */
    static bool writeSkinnedPreview (const juce::File& skinFolder, const juce::File& folder);

private:
    const DefaultSkin& skin;
    const SkinPainter& p;

    static bool writePng (const juce::Image&, const juce::File&);
    juce::Image contactSheet (int resolution) const;
    enum class View
    {
        main,
        equaliserAndRender,
        settings
    };
    juce::Image composite (int resolution, View) const;
    void drawPreview (juce::Graphics&, const DefaultSkin::Picture&, const juce::Image&, int resolution,
                      juce::Rectangle<float> target, float value, int row) const;
};
