/*
 * Exercises the update popup and its look-and-feel on the message thread. PopupLookAndFeel is
 * checked for its colours, its text-button font and its outline-only button drawing.
 * UpdateComponent is checked for its layout, which places fixed offsets, scaled, from a background
 * picture or a drawn panel centred in the component. Each of its three buttons must hide the popup
 * and then tell every listener its one choice; only "update now" launches the update page, through
 * an injected opener. The change-log box must be read-only and replace its text without notifying
 * listeners.
 */
#include <gtest/gtest.h>

#include "GUI/kit/KitTestSupport.h"
#include "GUI/online/PopupLookAndFeel.h"
#include "GUI/online/UpdateComponent.h"
#include "online/WebService.h"
#include "support/LaunchLog.h"

using thud::test::TestEnvironment;
using thud::test::LaunchLog;
using thud::test::mouseEvent;

namespace
{
// One reported choice as three flags; the equality lets a test compare a recorded call with an
// expected row.
struct Choice
{
    bool updateNow, remindLater, skip;
    bool operator== (const Choice& o) const { return updateNow == o.updateNow && remindLater == o.remindLater && skip == o.skip; }
};

struct ChoiceRecorder : UpdateComponent::Listener
{
    std::vector<Choice> choices;
    // Records whether the popup was still visible at the moment it notified, so a test can require
    // that hiding happens before listeners run.
    bool wasVisibleWhenTold = true;

    void updatePopupClosed (UpdateComponent& popup, bool updateNow, bool remindLater, bool skip) override
    {
        wasVisibleWhenTold = popup.isVisible();
        choices.push_back ({ updateNow, remindLater, skip });
    }
};

// Drives a click by sending a press and a release at (2, 2), a point inside the button, straight
// to its handlers through the juce::Component base, with no real mouse involved.
void clickPopupButton (juce::Button& button)
{
    const juce::Point<float> centre (2.0f, 2.0f);
    static_cast<juce::Component&> (button).mouseDown (mouseEvent (button, centre));
    static_cast<juce::Component&> (button).mouseUp (mouseEvent (button, centre, juce::ModifierKeys(), centre));
}

// An opaque picture of one colour, used as the background so the popup takes its size from it.
juce::Image picture (int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), juce::Colour (0xff203040));
    return image;
}
}

TEST (PopupLookAndFeel, ColoursAndTextButtonFont)
{
    TestEnvironment::runOnMessageThread ([] {
        PopupLookAndFeel lf;
        // Expected colour for each id; a failure prints the id in hex to show which entry differs.
        const std::pair<int, juce::uint32> colours[] = {
            { juce::TextButton::buttonColourId, 0xff407382 },
            { juce::TextButton::buttonOnColourId, 0xff407382 },
            { juce::Label::textColourId, 0xffd3d3d3 },
            { juce::TextEditor::outlineColourId, 0x00000000 },
            { juce::TextEditor::focusedOutlineColourId, 0x00000000 },
            { juce::TextEditor::backgroundColourId, 0x00000000 },
            { juce::TextEditor::highlightColourId, 0xfff5f5f5 },
            { juce::TextEditor::highlightedTextColourId, 0xff000000 },
            { juce::CaretComponent::caretColourId, 0xfff5f5f5 },
            { juce::TextEditor::textColourId, 0xfff5f5f5 },
            { juce::HyperlinkButton::textColourId, 0xff407382 },
            { juce::PopupMenu::highlightedBackgroundColourId, 0xff407382 },   // from the product's table
        };

        for (const auto& [id, argb] : colours)
            EXPECT_EQ (lf.findColour (id), juce::Colour (argb)) << std::hex << id;

        juce::TextButton button ("b");
        // Button heights paired with expected font heights. The values fit 0.6 times the height
        // capped at 15, so 18 gives 10.8 while 25, 30 and 60 all give 15.
        for (const auto& [height, fontHeight] : { std::pair<int, float> { 18, 10.8f }, { 25, 15.0f }, { 30, 15.0f }, { 60, 15.0f } })
        {
            const auto font = lf.getTextButtonFont (button, height);
            EXPECT_FLOAT_EQ (font.getHeight(), fontHeight) << height;
            EXPECT_FALSE (font.isBold() || font.isItalic());
        }
    });
}

TEST (PopupLookAndFeel, TextButtonIsAnOutlineThatFillsUnderTheMouse)
{
    TestEnvironment::runOnMessageThread ([] {
        PopupLookAndFeel lf;
        juce::TextButton button ("OK");
        button.setLookAndFeel (&lf);
        button.setSize (80, 20);

        juce::Image image (juce::Image::ARGB, 80, 20, true);
        {
            juce::Graphics g (image);
            // Neither highlighted nor down: pixel (0, 10) on the left edge must carry the button
            // colour while the centre (40, 10) stays fully transparent, so only an outline is
            // drawn.
            lf.drawButtonBackground (g, button, {}, false, false);
        }
        EXPECT_EQ (image.getPixelAt (0, 10), juce::Colour (0xff407382));
        EXPECT_EQ (image.getPixelAt (40, 10).getAlpha(), 0);

        image.clear (image.getBounds());
        {
            juce::Graphics g (image);
            // Highlighted, the centre is filled with the button colour as well.
            lf.drawButtonBackground (g, button, {}, true, false);
        }
        EXPECT_EQ (image.getPixelAt (40, 10), juce::Colour (0xff407382));

        // A disabled button does not fill.
        button.setEnabled (false);
        image.clear (image.getBounds());
        {
            juce::Graphics g (image);
            // Even when highlighted and down, a disabled button's centre stays transparent.
            lf.drawButtonBackground (g, button, {}, true, true);
        }
        EXPECT_EQ (image.getPixelAt (40, 10).getAlpha(), 0);
        // Detaches the look-and-feel so the button no longer refers to lf.
        button.setLookAndFeel (nullptr);
    });
}

TEST (UpdateComponent, ButtonsAndLogSitAtTheirPlacesAtScale1And15)
{
    TestEnvironment::runOnMessageThread ([] {
        PopupLookAndFeel lf;
        UpdateComponent popup;
        popup.setLookAndFeel (&lf);
        EXPECT_EQ (popup.getName(), "UpdateComponent");
        EXPECT_EQ (popup.getBackground().getName(), "updatePopupBackground");
        EXPECT_EQ (popup.getSkipButton().getName(), "skipUpdateButton");
        EXPECT_EQ (popup.getRemindLaterButton().getName(), "remindUpdateLaterButton");
        EXPECT_EQ (popup.getUpdateNowButton().getName(), "updateNowButton");

        // Scale 1: a 334 x 290 picture centred in a 1000 x 600 window.
        popup.getBackground().setImage (picture (334, 290), false, 1.0f);
        // The centring gives x = (1000 - 334) / 2 = 333 and y = (600 - 290) / 2 = 155. Each button
        // and the log box then sit at fixed offsets from that corner.
        popup.setBounds (0, 0, 1000, 600);
        // resized is called directly so the layout runs at once after the picture was set.
        popup.resized();
        const auto b = popup.getBackground().getBounds();
        EXPECT_EQ (b, juce::Rectangle<int> (333, 155, 334, 290));
        EXPECT_EQ (popup.getSkipButton().getBounds(), juce::Rectangle<int> (b.getX() + 24, b.getY() + 251, 72, 18));
        EXPECT_EQ (popup.getRemindLaterButton().getBounds(), juce::Rectangle<int> (b.getX() + 114, b.getY() + 251, 102, 18));
        EXPECT_EQ (popup.getUpdateNowButton().getBounds(), juce::Rectangle<int> (b.getX() + 238, b.getY() + 251, 72, 18));
        EXPECT_EQ (popup.getChangeLogBox().getBounds(), juce::Rectangle<int> (b.getX() + 27, b.getY() + 128, 280, 96));
        EXPECT_FLOAT_EQ (popup.getChangeLogBox().getFont().getHeight(), 12.0f);

        // Scale 1.5, from a double-resolution picture (halves round to even: 376.5 gives 376).
        popup.getBackground().setImage (picture (668, 580), true, 1.5f);
        // At 1.5 every offset and size is multiplied: 238 gives 357, 72 gives 108, 18 gives 27, 24
        // gives 36, 27 gives 40.5 rounded to 40, and the font height 12 gives 18.
        popup.resized();
        const auto c = popup.getBackground().getBounds();
        // 334 times 1.5 is 501.
        EXPECT_EQ (c.getWidth(), 501);
        EXPECT_EQ (popup.getUpdateNowButton().getBounds(), juce::Rectangle<int> (c.getX() + 357, c.getY() + 376, 108, 27));
        EXPECT_EQ (popup.getSkipButton().getBounds(), juce::Rectangle<int> (c.getX() + 36, c.getY() + 376, 108, 27));
        EXPECT_EQ (popup.getChangeLogBox().getBounds(), juce::Rectangle<int> (c.getX() + 40, c.getY() + 192, 420, 144));
        EXPECT_FLOAT_EQ (popup.getChangeLogBox().getFont().getHeight(), 18.0f);

        popup.setLookAndFeel (nullptr);
    });
}

TEST (UpdateComponent, WithoutSkinPicturesItDrawsItsOwnPanelAndButtonsAtTheInterfaceScale)
{
    TestEnvironment::runOnMessageThread ([] {
        for (const auto scale : { 1.0f, 2.0f })
        {
            PopupLookAndFeel lf;
            lf.scale = scale;
            UpdateComponent popup;
            popup.setLookAndFeel (&lf);
            // The component is sized by the scale so that the panel, scaled from 334 x 290, still
            // fits centred.
            popup.setBounds (0, 0, (int) (800 * scale), (int) (600 * scale));

            // No background picture is set, so the panel size comes from lf.scale alone.
            const auto b = popup.getBackground().getBounds();
            EXPECT_EQ (b.getWidth(), juce::roundToInt (334 * scale));
            EXPECT_EQ (b.getHeight(), juce::roundToInt (290 * scale));
            EXPECT_EQ (b.getCentre(), popup.getLocalBounds().getCentre());
            EXPECT_EQ (popup.getUpdateNowButton().getBounds(),
                       juce::Rectangle<int> (b.getX(), b.getY(), 0, 0)
                           .translated (juce::roundToInt (238 * scale), juce::roundToInt (251 * scale))
                           .withSize (juce::roundToInt (72 * scale), juce::roundToInt (18 * scale)));

            // The snapshot is taken at scale 1.0 so that pixel coordinates equal component
            // coordinates.
            const auto image = popup.createComponentSnapshot (popup.getLocalBounds(), true, 1.0f);
            EXPECT_EQ (image.getPixelAt (2, 2), juce::Colour (0xb3000000)) << scale;                                // the dimmed window
            // A point 5 * scale below the panel's top edge, at its middle, must be fully opaque.
            EXPECT_EQ (image.getPixelAt (b.getCentreX(), b.getY() + (int) (5 * scale)).getAlpha(), 255) << scale;   // the panel

            // Every button shows something: its frame in the button colour.
            for (auto* button : { &popup.getSkipButton(), &popup.getRemindLaterButton(), &popup.getUpdateNowButton() })
            {
                // The left edge of each button at its vertical centre lies on the drawn frame, and
                // a blue component above the red one is taken as the button colour.
                const auto pixel = image.getPixelAt (button->getX(), button->getBounds().getCentreY());
                EXPECT_GT (pixel.getBlue(), pixel.getRed()) << button->getName();
            }

            // A skin picture replaces the drawn face: frame (plain, normal) of a 2 x 2 strip.
            juce::Image strip (juce::Image::ARGB, 144, 36, true);
            // The top-left 72 x 18 cell gets one colour and the whole right half another, so the
            // button's centre can show the first colour only if the top-left frame is drawn.
            strip.clear ({ 0, 0, 72, 18 }, juce::Colour (0xff11ee22));
            strip.clear ({ 72, 0, 72, 36 }, juce::Colour (0xffee1122));
            popup.getUpdateNowButton().setImage (strip, false);
            const auto skinned = popup.createComponentSnapshot (popup.getLocalBounds(), true, 1.0f);
            EXPECT_EQ (skinned.getPixelAt (popup.getUpdateNowButton().getBounds().getCentreX(),
                                           popup.getUpdateNowButton().getBounds().getCentreY()),
                       juce::Colour (0xff11ee22))
                << scale;

            popup.setLookAndFeel (nullptr);
        }
    });
}

TEST (UpdateComponent, EachButtonHidesThePopupAndReportsExactlyItsChoice)
{
    TestEnvironment::runOnMessageThread ([] {
        const auto host = "www.tavorquillon.example";
        const auto address = WebService::getUpdatePageAddress (host, "1.3.4");
        // Pins the address built from host and version, so the launch check below compares against
        // a known string.
        ASSERT_EQ (address, "https://www.tavorquillon.example/products/thud-2/update?version=1.3.4");

        struct Case
        {
            const char* name;
            Choice expected;
            bool launches;
        };
        // Each button by name, with the flags it must report and whether it launches the page;
        // every row sets exactly one flag.
        const Case cases[] = {
            { "skipUpdateButton", { false, false, true }, false },
            { "remindUpdateLaterButton", { false, true, false }, false },
            { "updateNowButton", { true, false, false }, true },
        };

        for (const auto& c : cases)
        {
            LaunchLog log;
            PopupLookAndFeel lf;
            // The popup gets the log's opener, so launches are recorded rather than run.
            UpdateComponent popup (log.opener());
            popup.setLookAndFeel (&lf);
            popup.setBounds (0, 0, 800, 600);
            popup.setUpdateUrl (address);
            ChoiceRecorder first, second;
            popup.addListener (&first);
            popup.addListener (&second);
            // A null listener is added on purpose; the popup must skip it and still notify both
            // real ones.
            popup.addListener (nullptr);
            popup.setVisible (true);

            juce::Button* button = nullptr;
            // Picks the button whose component name matches the row, so the row names also check
            // the buttons' names.
            for (auto* candidate : { &popup.getSkipButton(), &popup.getRemindLaterButton(), &popup.getUpdateNowButton() })
                if (candidate->getName() == c.name)
                    button = candidate;

            ASSERT_NE (button, nullptr);
            clickPopupButton (*button);

            EXPECT_FALSE (popup.isVisible()) << c.name;
            // Both listeners must be told exactly once, with the row's flags, and must already see
            // the popup hidden.
            for (auto* r : { &first, &second })
            {
                ASSERT_EQ (r->choices.size(), 1u) << c.name;
                EXPECT_TRUE (r->choices[0] == c.expected) << c.name;
                EXPECT_FALSE (r->wasVisibleWhenTold) << c.name;
            }

            if (c.launches)
            {
                ASSERT_EQ (log.launches.size(), 1u);
                // "Update now" must launch exactly one command: xdg-open with the address as its
                // only argument.
                EXPECT_EQ (log.launches[0], juce::StringArray (juce::String ("xdg-open"), juce::String (address)));
            }
            else
            {
                EXPECT_TRUE (log.launches.empty()) << c.name;
            }

            popup.setLookAndFeel (nullptr);
        }
    });
}

TEST (UpdateComponent, AnEmptyOrUnusableUpdateAddressOpensNothingButStillReportsUpdateNow)
{
    TestEnvironment::runOnMessageThread ([] {
        // An empty host, one with a space and one with shell characters; none of these may lead to
        // a launch.
        for (const auto& host : { juce::String(), juce::String ("bad host"), juce::String ("$(reboot)") })
        {
            LaunchLog log;
            UpdateComponent popup (log.opener());
            popup.setBounds (0, 0, 800, 600);
            popup.setUpdateUrl (WebService::getUpdatePageAddress (host, "1.3.4"));
            ChoiceRecorder recorder;
            popup.addListener (&recorder);
            popup.setVisible (true);

            clickPopupButton (popup.getUpdateNowButton());

            EXPECT_TRUE (log.launches.empty()) << host;
            EXPECT_FALSE (popup.isVisible());
            ASSERT_EQ (recorder.choices.size(), 1u);
            // "Update now" is still reported, and the popup still hides, even though nothing was
            // opened.
            EXPECT_TRUE (recorder.choices[0] == (Choice { true, false, false }));
        }
    });
}

TEST (UpdateComponent, ChangeLogBoxIsReadOnlyAndKeepsTheLastText)
{
    TestEnvironment::runOnMessageThread ([] {
        UpdateComponent popup;
        auto& box = popup.getChangeLogBox();
        EXPECT_TRUE (box.isReadOnly());
        EXPECT_TRUE (box.isMultiLine());
        // Besides being read-only, the box shows no caret and takes no keyboard focus.
        EXPECT_FALSE (box.isCaretVisible());
        EXPECT_FALSE (box.getWantsKeyboardFocus());
        EXPECT_EQ (box.findColour (juce::TextEditor::textColourId), juce::Colour (0xffd3d3d3));
        EXPECT_EQ (box.findColour (juce::TextEditor::backgroundColourId), juce::Colour (0x00000000));

        // Counts change notifications from the box.
        struct Changes : juce::TextEditor::Listener
        {
            int count = 0;
            void textEditorTextChanged (juce::TextEditor&) override { ++count; }
        } changes;
        box.addListener (&changes);

        // The first text uses CRLF line ends; the second replaces it whole, so only the last text
        // remains.
        popup.setChangeLogText ("1.3.5\r\n- Faster loading");
        popup.setChangeLogText ("1.3.6\n- Quieter clicks");
        EXPECT_EQ (popup.getChangeLogText(), "1.3.6\n- Quieter clicks");
        // Setting the text from code sends no textEditorTextChanged, so the box's listeners hear
        // nothing.
        EXPECT_EQ (changes.count, 0);
        box.removeListener (&changes);

        // Laid out again when shown.
        popup.setSize (800, 600);
        popup.getBackground().setImage (picture (334, 290), false, 1.0f);
        // Showing the popup lays it out again without an explicit resized call: (800 - 334) / 2 =
        // 233 and (600 - 290) / 2 = 155.
        popup.setVisible (true);
        EXPECT_EQ (popup.getBackground().getPosition(), juce::Point<int> (233, 155));
    });
}
