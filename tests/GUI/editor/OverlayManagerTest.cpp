/*
 * Checks how the overlay manager shows, stacks and lays out the editor's covering panels. The
 * fixture builds a processor, an editor layout on a plain parent and the manager. It adds the six
 * panels as hidden children, then a visible later child above them, then the info box on top, as
 * the editor stacks them. Every step that touches components runs on the message thread. Teardown
 * removes the children before the manager and layout go, and destroys the processor last.
 */
#include <gtest/gtest.h>

#include "GUI/editor/EditorLayout.h"
#include "GUI/editor/OverlayManager.h"
#include "GUI/editor/ThudPresetsComponentsLookAndFeel.h"
#include "processor/Thud2AudioProcessor.h"
#include "support/TestEnvironment.h"

using namespace thud::test;

namespace
{
/** The panels on a parent, stacked as the editor stacks them: the settings panel under a later child. */
struct OverlayManagerTest : public ::testing::Test
{
    void SetUp() override
    {
        processor = std::make_unique<Thud2AudioProcessor>();
        // Components are made, parented and sized only on the message thread; the processor itself
        // is made outside it.
        TestEnvironment::runOnMessageThread ([this] {
            layout = std::make_unique<EditorLayout> (parent, processor->getCompanyName(), processor->getName());
            overlays = std::make_unique<OverlayManager> (*processor, *layout, lookAndFeel);
            // The panels are added hidden, in the order all() lists them, so the settings panel
            // ends up just below laterChild.
            for (auto* c : all())
                parent.addChildComponent (c);
            // Added after the panels, so a panel that is not brought to the front stays below it;
            // the front-order test compares indices against this.
            parent.addAndMakeVisible (laterChild);
            parent.addChildComponent (overlays->getInfoBox());
            parent.setSize (400, 300);
        });
    }

    void TearDown() override
    {
        // The children are detached first, then the manager before the layout it was given; the
        // processor, which both were built from, goes last.
        TestEnvironment::runOnMessageThread ([this] { parent.removeAllChildren(); overlays.reset(); layout.reset(); });
        processor.reset();
    }

    juce::Array<juce::Component*> all()
    {
        return { &overlays->getAboutBox(), &overlays->getSavePresetPanel(), &overlays->getSaveCurvePanel(),
                 &overlays->getSaveEqPanel(), &overlays->getConfirmOverwrite(), &overlays->getSettingsPanel() };
    }

    juce::Array<juce::Component*> visible()
    {
        // Gathers the panels that are visible now, in all() order with the info box last, so it
        // can be compared with a one-element array.
        juce::Array<juce::Component*> shown;
        for (auto* c : all())
            if (c->isVisible())
                shown.add (c);
        if (overlays->getInfoBox().isVisible())
            shown.add (&overlays->getInfoBox());
        return shown;
    }

    std::unique_ptr<Thud2AudioProcessor> processor;
    juce::Component parent, laterChild;
    ThudPresetsComponentsLookAndFeel lookAndFeel;
    std::unique_ptr<EditorLayout> layout;
    std::unique_ptr<OverlayManager> overlays;
};
}

TEST_F (OverlayManagerTest, ShowsOnePanelAtATime)
{
    TestEnvironment::runOnMessageThread ([this] {
        auto panels = all();
        panels.add (&overlays->getInfoBox());

        for (auto* panel : panels)
        {
            // typeid of the dereferenced panel gives its dynamic class, so a failure names the
            // panel's type even when its component name is empty.
            SCOPED_TRACE (panel->getName().toStdString() + " " + typeid (*panel).name());
            overlays->show (*panel);
            EXPECT_EQ (visible(), juce::Array<juce::Component*> { panel });
        }
    });
}

TEST_F (OverlayManagerTest, PanelsComeToTheFrontExceptTheSettingsPanel)
{
    TestEnvironment::runOnMessageThread ([this] {
        auto& settingsPanel = overlays->getSettingsPanel();
        // Taken before toggling, so the check below proves the toggle leaves the settings panel
        // where it was in the stack.
        const auto settingsIndex = parent.getIndexOfChildComponent (&settingsPanel);

        overlays->toggleSettings();
        EXPECT_TRUE (settingsPanel.isVisible());
        EXPECT_EQ (parent.getIndexOfChildComponent (&settingsPanel), settingsIndex);   // still under the later child
        overlays->toggleSettings();
        EXPECT_FALSE (settingsPanel.isVisible());

        overlays->show (overlays->getAboutBox());
        EXPECT_EQ (parent.getIndexOfChildComponent (&overlays->getAboutBox()), parent.getNumChildComponents() - 1);
        // The first call hides the open about box and reports it; the second finds it already
        // hidden and returns false.
        EXPECT_TRUE (overlays->hideAboutBox());
        EXPECT_FALSE (overlays->hideAboutBox());
    });
}

TEST_F (OverlayManagerTest, LaysOutTheCoveringPanelsOverTheWholeWindow)
{
    TestEnvironment::runOnMessageThread ([this] {
        const juce::Rectangle<int> settingsArea (29, 73, 744, 376);
        // An 800 x 600 window: every covering panel and the info box take all of it, while the
        // settings panel takes only the area passed in.
        overlays->layOut (800, 600, settingsArea);

        for (auto* c : all())
            if (c != &overlays->getSettingsPanel())
                EXPECT_EQ (c->getBounds(), juce::Rectangle<int> (0, 0, 800, 600)) << c->getName();
        EXPECT_EQ (overlays->getInfoBox().getBounds(), juce::Rectangle<int> (0, 0, 800, 600));
        EXPECT_EQ (overlays->getSettingsPanel().getBounds(), settingsArea);
    });
}
