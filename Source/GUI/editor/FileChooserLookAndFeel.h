#pragma once

#include "GUI/online/PopupLookAndFeel.h"

/**
    The look of the window's own file dialog (used where the desktop has no
    dialog of its own): the popups' dark panel, light grey text in the
    product's plain face, a title in its heading face, the accent colour for
    the selected row and the buttons, and a parent-folder button drawn as an
    arrow in a framed square beside the folder box.

    Everything is drawn at design size; the dialog is scaled as a whole.

    Threads: message thread only. It must outlive every component that uses it.
*/
class FileChooserLookAndFeel : public PopupLookAndFeel
{
public:
    FileChooserLookAndFeel();
    ~FileChooserLookAndFeel() override;

    static constexpr juce::uint32 panelArgb = 0xff1e2125, wellArgb = 0xff0a0b0d, textArgb = 0xffd3d3d3,
                                  dimTextArgb = 0xff8d939a, frameArgb = 0xff2e3339;

    juce::AttributedString createFileChooserHeaderText (const juce::String& title, const juce::String& instructions) override;
    juce::Button* createFileBrowserGoUpButton() override;
    void layoutFileBrowserComponent (juce::FileBrowserComponent&, juce::DirectoryContentsDisplayComponent*,
                                     juce::FilePreviewComponent*, juce::ComboBox* currentPathBox,
                                     juce::TextEditor* filenameBox, juce::Button* goUpButton) override;
    void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File&, const juce::String& filename,
                             juce::Image* icon, const juce::String& fileSizeDescription, const juce::String& fileTimeDescription,
                             bool isDirectory, bool isItemSelected, int itemIndex, juce::DirectoryContentsDisplayComponent&) override;

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawResizableFrame (juce::Graphics&, int w, int h, const juce::BorderSize<int>&) override;
    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;

private:
    juce::Font plainFont (float height) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileChooserLookAndFeel)
};
