/*
 * Styles JUCE's file chooser dialog from a small palette. The constructor assigns colour ids for
 * windows, lists, path and filename boxes, combo boxes, text editors, buttons and scroll bars, and
 * the overrides draw those parts flat. layoutFileBrowserComponent puts an optional preview in the
 * right third, the path box and the up button on top, the filename box at the bottom and the list
 * between them. Rows show an icon and the name, and wide file rows add size and date columns.
 * Fonts come from plainFont, the condensed embedded typeface, except the header title.
 */
#include "GUI/editor/FileChooserLookAndFeel.h"

namespace
{
// The palette is built once from the class's ARGB constants and shared by the helpers below.
const juce::Colour panelColour (FileChooserLookAndFeel::panelArgb), wellColour (FileChooserLookAndFeel::wellArgb),
    textColour (FileChooserLookAndFeel::textArgb), dimTextColour (FileChooserLookAndFeel::dimTextArgb),
    frameColour (FileChooserLookAndFeel::frameArgb);

// In pixels: the height of a control row, the spacing, and the space kept left of the filename
// box.
constexpr int controlsHeight = 24, gap = 6, labelWidth = 44;

/** The parent-folder button: an upward arrow in a framed square, lit under the mouse. */
class GoUpButton : public juce::Button
{
public:
    explicit GoUpButton (juce::Colour accentColour) : juce::Button ("up"), accent (accentColour) {}

    void paintButton (juce::Graphics& g, bool isMouseOver, bool isDown) override
    {
        const auto area = getLocalBounds().toFloat();
        // Lit only when enabled and hovered or pressed; a press gives the stronger fill.
        const auto lit = isEnabled() && (isMouseOver || isDown);

        g.setColour (lit ? accent.withAlpha (isDown ? 0.8f : 0.55f) : wellColour);
        g.fillRect (area);
        g.setColour (lit ? accent.brighter (0.3f) : frameColour);
        g.drawRect (area, 1.0f);

        // The arrow's length is half the smaller side, centred: in a 24 px square it runs from 6
        // px below the centre to 6 px above, with a head 9.6 px wide.
        const auto size = juce::jmin (area.getWidth(), area.getHeight()) * 0.5f;
        const auto c = area.getCentre();
        juce::Path arrow;
        arrow.addArrow ({ c.x, c.y + size / 2.0f, c.x, c.y - size / 2.0f }, size * 0.22f, size * 0.8f, size * 0.5f);
        // A disabled button keeps its well colour and shows the arrow at 35% alpha.
        g.setColour ((lit ? juce::Colour (0xfff5f5f5) : textColour).withAlpha (isEnabled() ? 1.0f : 0.35f));
        g.fillPath (arrow);
    }

private:
    juce::Colour accent;
};

void drawFolderIcon (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour)
{
    // removeFromTop shrinks r, so the tab is the top 22% at 45% width and the body is the rest;
    // drawing the tab at twice its height joins it to the body.
    const auto tab = r.removeFromTop (r.getHeight() * 0.22f).withWidth (r.getWidth() * 0.45f);
    g.setColour (colour);
    g.fillRoundedRectangle (tab.withHeight (tab.getHeight() * 2.0f), 1.5f);
    g.fillRoundedRectangle (r, 1.5f);
}

void drawFileIcon (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour)
{
    // The page is 78% as wide as it is tall, centred, with its top right corner cut at 35% of the
    // width.
    r = r.withSizeKeepingCentre (r.getHeight() * 0.78f, r.getHeight());
    const auto fold = r.getWidth() * 0.35f;
    juce::Path page;
    page.startNewSubPath (r.getX(), r.getY());
    page.lineTo (r.getRight() - fold, r.getY());
    page.lineTo (r.getRight(), r.getY() + fold);
    page.lineTo (r.getRight(), r.getBottom());
    page.lineTo (r.getX(), r.getBottom());
    page.closeSubPath();
    g.setColour (colour);
    g.strokePath (page, juce::PathStrokeType (1.2f));
}
}

FileChooserLookAndFeel::FileChooserLookAndFeel()
{
    setColour (juce::ResizableWindow::backgroundColourId, panelColour);
    setColour (juce::AlertWindow::backgroundColourId, panelColour);
    setColour (juce::AlertWindow::textColourId, textColour);
    setColour (juce::AlertWindow::outlineColourId, frameColour);
    setColour (juce::FileChooserDialogBox::titleTextColourId, textColour);

    setColour (juce::ListBox::backgroundColourId, wellColour);
    setColour (juce::ListBox::outlineColourId, frameColour);
    setColour (juce::ListBox::textColourId, textColour);
    setColour (juce::DirectoryContentsDisplayComponent::highlightColourId, buttonColour);
    setColour (juce::DirectoryContentsDisplayComponent::textColourId, textColour);
    setColour (juce::DirectoryContentsDisplayComponent::highlightedTextColourId, juce::Colour (0xfff5f5f5));

    setColour (juce::FileBrowserComponent::currentPathBoxBackgroundColourId, wellColour);
    setColour (juce::FileBrowserComponent::currentPathBoxTextColourId, textColour);
    setColour (juce::FileBrowserComponent::currentPathBoxArrowColourId, textColour);
    setColour (juce::FileBrowserComponent::filenameBoxBackgroundColourId, wellColour);
    setColour (juce::FileBrowserComponent::filenameBoxTextColourId, textColour);

    setColour (juce::ComboBox::backgroundColourId, wellColour);
    setColour (juce::ComboBox::textColourId, textColour);
    setColour (juce::ComboBox::arrowColourId, textColour);
    setColour (juce::ComboBox::outlineColourId, frameColour);
    setColour (juce::Label::textColourId, textColour);
    setColour (juce::TextEditor::backgroundColourId, wellColour);
    setColour (juce::TextEditor::textColourId, textColour);
    setColour (juce::TextEditor::outlineColourId, frameColour);
    setColour (juce::TextEditor::focusedOutlineColourId, buttonColour);
    setColour (juce::TextEditor::highlightColourId, buttonColour);
    setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xfff5f5f5));
    setColour (juce::CaretComponent::caretColourId, textColour);
    setColour (juce::TextButton::textColourOffId, textColour);
    setColour (juce::TextButton::textColourOnId, juce::Colour (0xfff5f5f5));
    setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff4a5058));
    setColour (juce::TooltipWindow::backgroundColourId, panelColour);

    // Popup menus, such as the list of the path box, use the plain font.
    setPopupMenuFont (plainFont (15.0f));
}

FileChooserLookAndFeel::~FileChooserLookAndFeel() = default;

juce::Font FileChooserLookAndFeel::plainFont (float height) const
{
    return getFontSet().getFont (EmbeddedTypefaces::condensedFont, height);
}

juce::AttributedString FileChooserLookAndFeel::createFileChooserHeaderText (const juce::String& title,
                                                                            const juce::String& instructions)
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::centredLeft);
    // The title is upper-cased in the number typeface with extra kerning; the instructions go on a
    // second line, smaller and dimmer, and only when there are any.
    s.append (title.toUpperCase(), getFontSet().getFont (EmbeddedTypefaces::numberFont, 17.0f).withExtraKerningFactor (0.06f),
              findColour (juce::FileChooserDialogBox::titleTextColourId));

    if (instructions.isNotEmpty())
        s.append ("\n" + instructions, plainFont (13.0f), dimTextColour);

    return s;
}

juce::Button* FileChooserLookAndFeel::createFileBrowserGoUpButton()
{
    // A new button on each call, owned by the caller as the LookAndFeel contract requires.
    return new GoUpButton (buttonColour);
}

void FileChooserLookAndFeel::layoutFileBrowserComponent (juce::FileBrowserComponent& browser,
                                                         juce::DirectoryContentsDisplayComponent* list,
                                                         juce::FilePreviewComponent* preview, juce::ComboBox* pathBox,
                                                         juce::TextEditor* filenameBox, juce::Button* goUpButton)
{
    // Gaps at the sides only. For a 600 x 400 browser without a preview, the top row spans y 0-24,
    // with the up button at x 570-594 and the path box at 6-564. The list spans y 30-370, and the
    // filename box sits at y 376-400 from x 50.
    auto area = browser.getLocalBounds().reduced (gap, 0);

    if (preview != nullptr)
        preview->setBounds (area.removeFromRight (area.getWidth() / 3).withTrimmedLeft (gap));

    auto top = area.removeFromTop (controlsHeight);

    if (goUpButton != nullptr)
        goUpButton->setBounds (top.removeFromRight (controlsHeight));

    top.removeFromRight (gap);

    if (pathBox != nullptr)
        pathBox->setBounds (top);

    area.removeFromTop (gap);
    auto bottom = area.removeFromBottom (controlsHeight);
    area.removeFromBottom (gap);

    // The display interface is not itself a Component; the cast reaches the concrete list and
    // skips a null one.
    if (auto* listComponent = dynamic_cast<juce::Component*> (list))
        listComponent->setBounds (area);

    if (filenameBox != nullptr)
    {
        // labelWidth stays free on the left; the filename label is not placed here.
        filenameBox->setBounds (bottom.withTrimmedLeft (labelWidth));
        filenameBox->setFont (plainFont (15.0f));
        // Applies the font to text already in the box as well as to new typing.
        filenameBox->applyFontToAllText (plainFont (15.0f));
        filenameBox->setIndents (6, 4);
    }
}

void FileChooserLookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File&,
                                                 const juce::String& filename, juce::Image*, const juce::String& fileSize,
                                                 const juce::String& fileTime, bool isDirectory, bool isSelected, int,
                                                 juce::DirectoryContentsDisplayComponent&)
{
    if (isSelected)
    {
        g.setColour (buttonColour);
        g.fillRect (0, 0, width, height);
    }

    const auto h = (float) height;
    // The icon box is 6 px in, 70% of the row height wide and half of it tall, vertically centred.
    const auto iconArea = juce::Rectangle<float> (6.0f, h * 0.25f, h * 0.7f, h * 0.5f);
    const auto rowText = isSelected ? juce::Colour (0xfff5f5f5) : textColour;

    if (isDirectory)
        drawFolderIcon (g, iconArea, isSelected ? rowText : buttonColour.brighter (0.2f));
    else
        drawFileIcon (g, iconArea, isSelected ? rowText : dimTextColour);

    const auto x = juce::roundToInt (iconArea.getRight() + 8.0f);
    auto nameWidth = width - x - 6;

    // Size and date columns appear only on file rows wider than 420 px. At 500 px wide and 20 px
    // high, the name ends at 304, the size fills 310-362 and the date fills 370-492, both right
    // aligned.
    if (width > 420 && ! isDirectory)
    {
        const auto sizeX = juce::roundToInt ((float) width * 0.62f);
        const auto dateX = juce::roundToInt ((float) width * 0.74f);
        nameWidth = sizeX - x - 6;

        g.setFont (plainFont (h * 0.55f));
        g.setColour (isSelected ? rowText : dimTextColour);
        g.drawFittedText (fileSize, sizeX, 0, dateX - sizeX - 8, height, juce::Justification::centredRight, 1);
        g.drawFittedText (fileTime, dateX, 0, width - 8 - dateX, height, juce::Justification::centredRight, 1);
    }

    // The name is fitted to one line within its width.
    g.setFont (plainFont (h * 0.68f));
    g.setColour (rowText);
    g.drawFittedText (filename, x, 0, nameWidth, height, juce::Justification::centredLeft, 1);
}

juce::Font FileChooserLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // 62% of the button height, at most 16: a 20 px button gives 12.4 and a 30 px one gives 16.
    return plainFont (juce::jmin (0.62f * (float) buttonHeight, 16.0f));
}

void FileChooserLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int bx, int by, int bw, int bh,
                                           juce::ComboBox& box)
{
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRect (0, 0, width, height);
    // The outline takes the accent while the box or one of its children has keyboard focus.
    g.setColour (box.hasKeyboardFocus (true) ? buttonColour : box.findColour (juce::ComboBox::outlineColourId));
    g.drawRect (0, 0, width, height, 1);

    // A downward triangle centred in the arrow area, sized by 16% of that area's height.
    const auto cx = (float) bx + (float) bw * 0.5f, cy = (float) by + (float) bh * 0.5f, r = (float) bh * 0.16f;
    juce::Path arrow;
    arrow.addTriangle (cx - r * 1.3f, cy - r * 0.6f, cx + r * 1.3f, cy - r * 0.6f, cx, cy + r * 0.9f);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 1.0f : 0.35f));
    g.fillPath (arrow);
}

juce::Font FileChooserLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return plainFont (15.0f);
}

void FileChooserLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label leaves a square as wide as the box is high on the right for the arrow, and is
    // inset by 1 px.
    label.setBounds (1, 1, box.getWidth() - box.getHeight(), box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

juce::Font FileChooserLookAndFeel::getLabelFont (juce::Label&)
{
    return plainFont (15.0f);
}

void FileChooserLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRect (0, 0, width, height);
}

void FileChooserLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // The focused outline colour is the accent set in the constructor.
    g.setColour (editor.findColour (editor.hasKeyboardFocus (true) ? juce::TextEditor::focusedOutlineColourId
                                                                   : juce::TextEditor::outlineColourId));
    g.drawRect (0, 0, width, height, 1);
}

void FileChooserLookAndFeel::drawResizableFrame (juce::Graphics& g, int w, int h, const juce::BorderSize<int>&)
{
    // The border size is ignored; the frame is a 1 px rectangle in every case.
    g.setColour (frameColour);
    g.drawRect (0, 0, w, h, 1);
}

void FileChooserLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isDragging)
{
    g.setColour ((isMouseOver || isDragging) ? buttonColour : frameColour.brighter (0.3f));

    // Steps of 0.3, 0.6 and 0.9 give three diagonal lines, each from the bottom edge to the right
    // edge.
    for (float i = 0.3f; i < 1.0f; i += 0.3f)
        g.drawLine ((float) w * i, (float) h, (float) w, (float) h * i, 1.2f);
}
