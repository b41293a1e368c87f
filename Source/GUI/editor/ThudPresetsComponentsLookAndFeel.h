#pragma once

#include "GUI/kit/ThudLookAndFeel.h"

class RecentFilesListComponent;

/**
    The look-and-feel of the content browsers and of the save panels with their
    category browser, create form and overwrite overlay: transparent lists and
    text boxes with light grey text, a thin flat scrollbar, and file and
    recent-folder rows that show names without extensions or paths.

    Threads: message thread only. It must outlive every component that uses it.
*/
class ThudPresetsComponentsLookAndFeel : public ThudLookAndFeel
{
public:
    ThudPresetsComponentsLookAndFeel();
    ~ThudPresetsComponentsLookAndFeel() override;

    int getDefaultScrollbarWidth() override;

    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;

    void drawFileBrowserRow (juce::Graphics&, int width, int height,
                             const juce::File& file, const juce::String& filename, juce::Image* icon,
                             const juce::String& fileSizeDescription, const juce::String& fileTimeDescription,
                             bool isDirectory, bool isItemSelected, int itemIndex,
                             juce::DirectoryContentsDisplayComponent&) override;

    /** One row of a content list: the file's name without its extension, a folder's whole name. */
    void drawContentRow (juce::Graphics&, int width, int height, const juce::String& filename,
                         bool isDirectory, bool isItemSelected, juce::ListBox& list);

    /** The call-out boxes that hold the browsers: a dark frame with a soft shadow, no arrow. */
    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override;

    /** One row of the recent-folders list: the text is the folder's name, cut short
        with an ellipsis where it does not fit (never squeezed). */
    void drawRecentFileRow (RecentFilesListComponent* owner, juce::Graphics&, int width, int height,
                            const juce::String& text, bool isSelected);

    /** The text whole when it fits the width in the font, else its longest start
        (without trailing spaces) followed by "\u2026" that fits; only the ellipsis, or
        nothing, where even that is too wide. */
    static juce::String elideText (const juce::Font&, const juce::String& text, float width);

    /** Where a row's highlight and name end, from the row's right: 16 design pixels at the
        interface scale, less the list's visible vertical scrollbar. */
    int rightMargin (const juce::ListBox* list) const;

private:
    void drawRow (juce::Graphics&, int width, int height, const juce::String& filename, bool isDirectory,
                  bool isItemSelected, juce::Component* colourSource, const juce::ListBox* list);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThudPresetsComponentsLookAndFeel)
};
