/*
 * Tests for the joystick pad's geometry, its mouse and position handling, its two-way link with a
 * pair of float parameters, and the keyboard component's key layout. The geometry test checks
 * mappings between the unit disc and the unit square, each followed by the reverse mapping, and
 * checks the clamps. The controller tests show the following behaviour. Drags land on the round
 * face. Listeners hear of a drag later, but they hear of a synchronous setPosition at once. A
 * parameter written off the message thread reaches the pad only through handlePendingUpdate.
 */
#include <gtest/gtest.h>

#include "GUI/kit/JoystickAttachment.h"
#include "GUI/kit/JoystickGeometry.h"
#include "GUI/kit/KitTestSupport.h"
#include "GUI/kit/TavorKeyboardComponent.h"
#include "parameters/FloatParameter.h"
#include "support/ParameterOwnerProcessor.h"

#include <thread>

using namespace thud::test;

namespace
{
// Counts joystickMoved callbacks, so a test can tell an immediate notification from a deferred
// one.
struct MoveCounter : public JoystickController::Listener
{
    void joystickMoved (JoystickController*) override { ++count; }
    int count = 0;
};

// The count is atomic because setValue is also called from a plain std::thread, not only from the
// message thread.
struct ValueCounter : public PluginParameter::Listener
{
    void parameterValueChanged (PluginParameter*, double, double) override { ++count; }
    std::atomic<int> count { 0 };
};
}

TEST (JoystickGeometry, MapsBetweenDiscAndSquare)
{
    struct Case
    {
        const char* name;
        juce::Point<float> in, out;
    };
    // (r, r) with r = sqrt(0.5) has length 1, so it is the point on the rim at 45 degrees. The
    // square's corner (1, 1) maps onto it.
    const auto r = std::sqrt (0.5f);

    const Case discToSquare[] = {
        { "centre", { 0, 0 }, { 0, 0 } },
        { "rim corner", { r, r }, { 1, 1 } },
        { "rim left", { -1, 0 }, { -1, 0 } },
        { "rim lower right", { r, -r }, { 1, -1 } },
    };

    // Each case goes disc to square and back again, so each mapping is also checked as the inverse
    // of the other.
    for (const auto& c : discToSquare)
    {
        const auto p = JoystickGeometry::discToSquare (c.in.x, c.in.y);
        EXPECT_NEAR (p.x, c.out.x, 1.0e-3f) << c.name;
        EXPECT_NEAR (p.y, c.out.y, 1.0e-3f) << c.name;

        const auto back = JoystickGeometry::squareToDisc (p.x, p.y);
        EXPECT_NEAR (back.x, c.in.x, 1.0e-3f) << c.name;
        EXPECT_NEAR (back.y, c.in.y, 1.0e-3f) << c.name;
    }

    // (3, 4) has length 5, so clamping divides it down to (0.6, 0.8). A point already inside the
    // disc, like (0.3, -0.2), comes back unchanged.
    const auto pulled = JoystickGeometry::clampToDisc (3.0f, 4.0f);
    EXPECT_NEAR (pulled.x, 0.6f, 1.0e-6f);
    EXPECT_NEAR (pulled.y, 0.8f, 1.0e-6f);
    EXPECT_EQ (JoystickGeometry::clampToDisc (0.3f, -0.2f), juce::Point<float> (0.3f, -0.2f));
    EXPECT_EQ (JoystickGeometry::clampToSquare (1.5f, -2.0f), juce::Point<float> (1.0f, -1.0f));
    // The mapping from 0..1 to -1..1 is 2v - 1. So 0 gives -1 and 0.75 gives 0.5.
    EXPECT_EQ (JoystickGeometry::toJoystickRange (0.0f, 0.75f), juce::Point<float> (-1.0f, 0.5f));
    // A NaN coordinate becomes 0 rather than passing NaN on, while the other coordinate is kept.
    EXPECT_EQ (JoystickGeometry::clampToSquare (std::nanf (""), 0.5f), juce::Point<float> (0.0f, 0.5f));
}

TEST (JoystickController, DragsOntoTheRimAndLimitsPositions)
{
    TestEnvironment::runOnMessageThread ([] {
        JoystickController pad;
        MoveCounter moves;
        pad.addListener (&moves);
        pad.setSize (100, 100);

        // The drag point (150, -50) on a 100 x 100 pad is (+100, -100) from the centre, up and to
        // the right and beyond the rim. It ends at (1, 1), so the pad's y grows upward on screen.
        pad.mouseDrag (mouseEvent (pad, { 150, -50 }, juce::ModifierKeys::leftButtonModifier, { 50, 50 }, 1, true));
        EXPECT_NEAR (pad.getPosition().x, 1.0f, 1.0e-3f);
        EXPECT_NEAR (pad.getPosition().y, 1.0f, 1.0e-3f);
        EXPECT_EQ (moves.count, 0) << "listeners hear of a drag asynchronously";

        // Out-of-range values are clamped to the square first, so (1.5, -2) is stored as (1, -1).
        pad.setPosition (1.5f, -2.0f, juce::sendNotificationSync);
        EXPECT_EQ (pad.getPosition(), juce::Point<float> (1.0f, -1.0f));
        EXPECT_EQ (moves.count, 1);

        pad.setPosition (1.0f, -1.0f, juce::sendNotificationSync);
        EXPECT_EQ (moves.count, 1) << "an unchanged position tells nobody";

        EXPECT_TRUE (pad.hitTest (50, 50));
        EXPECT_FALSE (pad.hitTest (2, 2)) << "only the round face takes the mouse";

        // With a zero size there is nothing to divide by. The drag must still leave a finite
        // position and handle centre.
        pad.setSize (0, 0);
        pad.mouseDrag (mouseEvent (pad, { 5, 5 }, juce::ModifierKeys::leftButtonModifier, {}, 1, true));
        EXPECT_TRUE (std::isfinite (pad.getPosition().x));
        EXPECT_TRUE (std::isfinite (pad.getHandleCentre().x));
        pad.removeListener (&moves);
    });
}

TEST (JoystickAttachment, AParameterChangeOffTheMessageThreadArrivesOnceWithoutWriteBack)
{
    ParameterOwnerProcessor processor;
    // Both parameters run 0..1 with 0.5 as the default. The attachment maps them onto the pad's
    // -1..1 axes.
    auto* x = PluginParameter::createFor<FloatParameter> (processor, "x", "X", 0.0f, 1.0f, 0.5f);
    auto* y = PluginParameter::createFor<FloatParameter> (processor, "y", "Y", 0.0f, 1.0f, 0.5f);

    std::unique_ptr<JoystickController> pad;
    std::unique_ptr<JoystickAttachment> attachment;
    MoveCounter moves;
    ValueCounter xWrites;

    TestEnvironment::runOnMessageThread ([&] {
        pad = std::make_unique<JoystickController>();
        pad->setSize (100, 100);
        pad->addListener (&moves);
        attachment = std::make_unique<JoystickAttachment> (*pad, *x, *y);
        x->addListener (&xWrites);
    });

    // This writes from a thread that is not the message thread, the way an audio callback would.
    std::thread audio ([&] { x->setValue (1.0f); y->setValue (0.0f); });
    audio.join();
    EXPECT_EQ (xWrites.count, 1);

    TestEnvironment::runOnMessageThread ([&] {
        // The pad still shows its default (0, 0) until the message thread handles the pending
        // update.
        EXPECT_EQ (pad->getPosition(), juce::Point<float> (0.0f, 0.0f)) << "not touched off the message thread";
        EXPECT_TRUE (attachment->isUpdatePending());
        attachment->handlePendingUpdate();
        // The same 2v - 1 mapping applies: x = 1 gives 1 and y = 0 gives -1.
        EXPECT_EQ (pad->getPosition(), juce::Point<float> (1.0f, -1.0f));
        EXPECT_EQ (moves.count, 1);
        attachment->handlePendingUpdate();
        EXPECT_EQ (moves.count, 1) << "one update";
    });

    EXPECT_EQ (xWrites.count, 1) << "the pad's own call wrote nothing back";
    EXPECT_FLOAT_EQ (x->getValue(), 1.0f);

    // Moving the pad by hand writes both parameters.
    TestEnvironment::runOnMessageThread ([&] {
        // The reverse mapping is (p + 1) / 2. So pad x = 0 writes 0.5, and pad y = 0.5 writes
        // 0.75.
        pad->setPosition (0.0f, 0.5f, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (x->getValue(), 0.5f);
        EXPECT_FLOAT_EQ (y->getValue(), 0.75f);

        x->removeListener (&xWrites);
        // This late write leaves an update pending. The attachment is then destroyed before the
        // pad it refers to.
        std::thread late ([&] { x->setValue (0.1f); });
        late.join();
        attachment.reset();   // a pending update dies with it
        pad.reset();
    });
}

TEST (TavorKeyboardComponent, KeyPositionsAndImageWidths)
{
    TestEnvironment::runOnMessageThread ([] {
        juce::MidiKeyboardState state;
        TavorKeyboardComponent keys (state, juce::MidiKeyboardComponent::horizontalKeyboard);

        const juce::Image black (juce::Image::ARGB, 24, 60, true);
        // Black keys use the first image for the width shown in the existing note, 6 on each side
        // of a key's centre.
        keys.setBlackKeyImages (black, black, black, true, 1.0f);   // half width 24 x 0.25 = 6

        juce::Array<juce::Image> whites;
        for (int i = 0; i < 7; ++i)
            whites.add (juce::Image (juce::Image::ARGB, 40, 200, true));
        // Seven white images, one for each white key in an octave.
        keys.setWhiteKeyImages (whites, true, 1.0f);
        // The 40-pixel-wide white images give a key width of 20.
        EXPECT_FLOAT_EQ (keys.getKeyWidth(), 20.0f);

        // For note 60, five octaves of seven white keys at 20 each come before it: 5 x 7 x 20 =
        // 700.
        EXPECT_EQ (keys.getKeyRange (60, 20.0f), juce::Range<float> (700.0f, 720.0f));
        // A black key's width is twice its half width: 2 x 6 = 12.
        EXPECT_EQ (keys.getKeyRange (63, 20.0f), juce::Range<float> (735.0f, 747.0f)) << "D sharp centred at 741";
        // Adding the half width to the start gives C sharp's centre, at 719.
        EXPECT_EQ (keys.getKeyRange (61, 20.0f).getStart() + 6.0f, 719.0f);
        // B is the seventh white key of the octave, so it starts 6 x 20 after 700.
        EXPECT_EQ (keys.getKeyRange (71, 20.0f).getStart(), 820.0f);

        // An empty first-key image must not stop the component from painting its full width.
        keys.setFirstKeyImage ({});
        keys.setSize (400, 60);
        const auto shot = keys.createComponentSnapshot (keys.getLocalBounds(), true, 1.0f);
        EXPECT_EQ (shot.getWidth(), 400);
    });
}
