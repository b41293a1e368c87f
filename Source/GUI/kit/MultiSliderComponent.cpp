/*
 * Shows a row of vertical bar sliders that are edited by sweeping the mouse across them. The
 * component takes all clicks itself, turns the mouse height into a bar value and tells its
 * listeners of each bar's edit as started, value changed and ended. The ended call for the bar
 * under the mouse waits in pendingDragEnd until the mouse reaches another bar, is released, or the
 * component is destroyed. Each listener walk stops once a listener has deleted the component.
 */
#include "GUI/kit/MultiSliderComponent.h"

#include <cmath>

MultiSliderComponent::MultiSliderComponent()
{
    // Children take no clicks, so every mouse event over a bar arrives here.
    setInterceptsMouseClicks (true, false);
    setOpaque (false);

    for (int i = 0; i < count; ++i)
    {
        auto* bar = bars.add (new juce::Slider());
        bar->setRange (minimum, maximum, 0.0);
        bar->setSliderStyle (juce::Slider::LinearBarVertical);
        bar->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        bar->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (bar);
    }
}

MultiSliderComponent::~MultiSliderComponent()
{
    // Listeners always get the ended call of an edit left open.
    if (pendingDragEnd != nullptr)
    {
        // Moving the pending end out first leaves the member empty while listeners run.
        auto pending = std::move (pendingDragEnd);

        for (int i = listeners.size(); --i >= 0;)
        {
            listeners.getUnchecked (i)->multiSliderDragEnded (pending->component, pending->slider, pending->index);
            i = juce::jmin (i, listeners.size());
        }
    }

    bars.clear();
}

void MultiSliderComponent::addListener (Listener* l)
{
    if (l != nullptr)
        listeners.addIfNotAlreadyThere (l);
}

void MultiSliderComponent::removeListener (Listener* l)
{
    listeners.removeFirstMatchingValue (l);
}

void MultiSliderComponent::setRange (float newMinimum, float newMaximum, double step)
{
    minimum = newMinimum;
    maximum = newMaximum;

    for (auto* bar : bars)
        bar->setRange (minimum, maximum, step);
}

void MultiSliderComponent::setValue (int index, double value)
{
    auto* bar = bars[index];

    // bar is null for an index out of range, and an equal value is skipped before clamping.
    if (bar == nullptr || value == bar->getValue())
        return;

    bar->setValue (juce::jlimit ((double) minimum, (double) maximum, value), juce::sendNotificationAsync);
    repaint();
}

int MultiSliderComponent::getSliderIndexAt (float x) const
{
    // If count were 8 and width 160, columns would be 20 wide: x 45 gives 2, x 500 gives 7 and a
    // negative x gives 0.
    const auto columnWidth = (float) getWidth() / (float) count;

    if (! std::isfinite (x))
        return 0;

    // With no width, the point falls to the first or last bar by its sign.
    if (! (columnWidth > 0.0f))
        return x <= 0.0f ? 0 : count - 1;

    return (int) juce::jlimit (0.0f, (float) (count - 1), x / columnWidth);
}

juce::Slider* MultiSliderComponent::getSliderAt (float x) const
{
    return bars[getSliderIndexAt (x)];
}

void MultiSliderComponent::setBarFromHeight (int index, float y)
{
    const auto height = (float) getHeight();
    // The top edge gives the maximum: height 100 and y 25 in a 0..1 range give 0.75. index must
    // name a valid bar.
    const auto proportion = height > 0.0f ? (height - y) / height : 0.0f;
    const auto value = proportion * (maximum - minimum) + minimum;

    bars[index]->setValue ((double) value, juce::sendNotificationAsync);
}

void MultiSliderComponent::sendValueChanged (int index)
{
    auto* bar = bars[index];

    for (int i = listeners.size(); --i >= 0;)
    {
        listeners.getUnchecked (i)->multiSliderValueChanged (this, bar, index);
        i = juce::jmin (i, listeners.size());
    }
}

bool MultiSliderComponent::sendDragStarted (int index)
{
    juce::WeakReference<MultiSliderComponent> self (this);
    auto* bar = bars[index];

    for (int i = listeners.size(); --i >= 0;)
    {
        listeners.getUnchecked (i)->multiSliderDragStarted (this, bar, index);

        // A listener deleted the component, and false tells the caller to stop touching it.
        if (self == nullptr)
            return false;

        i = juce::jmin (i, listeners.size());
    }

    return true;
}

bool MultiSliderComponent::finishPendingDragEnd()
{
    if (pendingDragEnd == nullptr)
        return true;

    // Taken out before the calls, so a nested finish during them finds nothing and sends no second
    // end.
    auto pending = std::move (pendingDragEnd);
    juce::WeakReference<MultiSliderComponent> self (this);

    for (int i = listeners.size(); --i >= 0;)
    {
        listeners.getUnchecked (i)->multiSliderDragEnded (pending->component, pending->slider, pending->index);

        if (self == nullptr)
            return false;

        i = juce::jmin (i, listeners.size());
    }

    return true;
}

//==============================================================================
void MultiSliderComponent::mouseMove (const juce::MouseEvent& e)
{
    const auto local = e.getEventRelativeTo (this);

    if (auto* bar = getSliderAt ((float) juce::roundToInt (local.position.x)))
        bar->mouseMove (local.getEventRelativeTo (bar));
}

void MultiSliderComponent::mouseDown (const juce::MouseEvent& e)
{
    // An edit left open from earlier is ended first.
    if (! finishPendingDragEnd())
        return;

    if (! isEnabled())
        return;

    const auto local = e.getEventRelativeTo (this);
    const auto index = getSliderIndexAt ((float) juce::roundToInt (local.position.x));

    currentBar = index;
    lastY = (float) juce::roundToInt (local.position.y);

    // Recorded before the start is sent, so the destructor still sends the end if a listener
    // deletes the component during the start.
    pendingDragEnd.reset (new PendingDragEnd { this, bars[index], index });

    if (! sendDragStarted (index))
        return;

    setBarFromHeight (index, lastY);
    sendValueChanged (index);
    repaint();
}

void MultiSliderComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled() || currentBar < 0)
        return;

    const auto local = e.getEventRelativeTo (this);
    const auto b = getSliderIndexAt (local.position.x);
    const auto y = local.position.y;
    const auto c = currentBar;

    // The bar last edited gets a mouse-up before another bar takes over.
    if (auto* editing = bars[c])
        editing->mouseUp (local.getEventRelativeTo (editing));

    juce::WeakReference<MultiSliderComponent> self (this);

    // One bar's edit: started, value, ended, for a bar the mouse skipped over.
    auto fillIn = [&] (int i, float yi) {
        if (! sendDragStarted (i))
            return false;

        setBarFromHeight (i, yi);
        sendValueChanged (i);

        if (self == nullptr)
            return false;

        for (int l = listeners.size(); --l >= 0;)
        {
            listeners.getUnchecked (l)->multiSliderDragEnded (this, bars[i], i);

            if (self == nullptr)
                return false;

            l = juce::jmin (l, listeners.size());
        }

        return true;
    };

    if (b != c)
    {
        // On entering another bar, the new bar's end is held in place of the old one. Its start is
        // sent first, then the old bar's end.
        auto previous = std::move (pendingDragEnd);
        pendingDragEnd.reset (new PendingDragEnd { this, bars[b], b });

        if (! sendDragStarted (b))
            return;

        if (previous != nullptr)
        {
            for (int l = listeners.size(); --l >= 0;)
            {
                listeners.getUnchecked (l)->multiSliderDragEnded (previous->component, previous->slider, previous->index);

                if (self == nullptr)
                    return;

                l = juce::jmin (l, listeners.size());
            }
        }
    }

    // Gives a linear height between the last point and the current one. With c 2 at y 10 and b 5
    // at y 40, bar 3 gets y 20 and bar 4 gets y 30.
    auto interpolated = [&] (int i) { return (float) (i - c) * (y - lastY) / (float) (b - c) + lastY; };

    // Only bars strictly between c and b are filled, walking from c towards b.
    if (b > c + 1)
    {
        for (int i = c + 1; i < b; ++i)
            if (! fillIn (i, interpolated (i)))
                return;
    }
    else if (b < c - 1)
    {
        for (int i = c - 1; i > b; --i)
            if (! fillIn (i, interpolated (i)))
                return;
    }

    setBarFromHeight (b, y);
    sendValueChanged (b);

    if (self == nullptr)
        return;

    // The drag state moves on only while the component still exists.
    currentBar = b;
    lastY = y;
    repaint();
}

void MultiSliderComponent::mouseUp (const juce::MouseEvent&)
{
    currentBar = -1;
    // Sends the held end of the last bar edited.
    finishPendingDragEnd();
}

void MultiSliderComponent::paint (juce::Graphics& g)
{
    // Other look-and-feels draw nothing here, and the bars draw themselves.
    if (auto* lf = dynamic_cast<TavorLookAndFeelMethods*> (&getLookAndFeel()))
        lf->drawMultiSliderBackground (g, *this);
}

void MultiSliderComponent::resized()
{
    float gap = 1.0f;

    if (auto* lf = dynamic_cast<TavorLookAndFeelMethods*> (&getLookAndFeel()))
        gap = lf->getMultiSliderBarGap (*this);

    const auto w = (float) getWidth() / (float) count;

    // If count were 8, width 160 and gap 1 would put bar i at 20 i with a width of 19. A gap wider
    // than a column gives width 0.
    for (int i = 0; i < count; ++i)
        bars[i]->setBounds (juce::roundToInt (w * (float) i), 0, juce::jmax (0, juce::roundToInt (w - gap)), getHeight());
}

void MultiSliderComponent::colourChanged()
{
    // A look-and-feel without the kit's colours leaves the background transparent.
    const auto known = isColourSpecified (backgroundColourId) || getLookAndFeel().isColourSpecified (backgroundColourId);
    // The component is opaque only when the colour is specified here or in the look-and-feel and
    // has full alpha.
    setOpaque (known && findColour (backgroundColourId).isOpaque());
}
