/*
 * Keeps four band strips in step with the equaliser parameters and turns strip edits into undoable
 * parameter writes. Each strip has an agreed snapshot. update, run by a 40 ms timer, copies
 * parameter values into a strip only while the strip still matches that snapshot, then takes a new
 * snapshot. Strip change messages reach changeListenerCallback, which writes the band at once
 * during a started edit, or else wraps a lone change in beginEdit and endEdit. editingBand allows
 * one band in edit at a time, and endEdit writes the strip before it closes that band's gestures.
 */
#include "GUI/editor/EqComponent.h"

#include "GUI/kit/ThudLookAndFeel.h"
#include "processor/EqParameters.h"

EqComponent::EqComponent (EqParameters& e, juce::UndoManager* u)
    : ImageBasedComponent ("eqComponent"), eq (e), undoManager (u), graph (e, u)
{
    for (int b = 0; b < EqParameters::numBands; ++b)
    {
        strips[(size_t) b] = std::make_unique<OneFilterControlComp>();
        auto& strip = *strips[(size_t) b];
        strip.setColour (EqGraph::bandColours[b]);
        strip.onEditStarted = [this, b] { beginEdit (b); };
        strip.onEditEnded = [this, b] { endEdit (b); };
        strip.addChangeListener (this);
        addAndMakeVisible (strip);
        // Taken before the first update so its guard matches and lets the parameters through; left
        // at its zero defaults, a strip showing other values would never be refreshed.
        agreed[(size_t) b] = getStripValues (b);
    }

    addAndMakeVisible (graph);
    // Fills the strips now instead of waiting for the first tick.
    update();
    startTimer (40);
}

EqComponent::~EqComponent()
{
    // Closes an open edit so its last value is written and its host gestures end.
    if (editingBand >= 0)
        endEdit (editingBand);

    for (auto& strip : strips)
        strip->removeChangeListener (this);
}

void EqComponent::setBandButtonImages (const juce::Array<juce::Image>& images, bool isDouble)
{
    // At most four images are used; with fewer, the remaining strips keep theirs.
    for (int i = 0; i < juce::jmin (images.size(), 4); ++i)
        strips[(size_t) i]->setBandImage (images[i], isDouble);
}

void EqComponent::setBandTextImages (const juce::Array<juce::Image>& images, bool isDouble)
{
    for (int i = 0; i < juce::jmin (images.size(), 4); ++i)
        strips[(size_t) i]->setTextImage (images[i], isDouble);
}

void EqComponent::resized()
{
    if (auto* laf = dynamic_cast<ThudLookAndFeel*> (&getLookAndFeel()))
        scale = laf->scale;

    const auto s = scale;
    const auto w = (float) getWidth(), h = (float) getHeight();
    graph.setBounds (juce::Rectangle<float> (53.0f * s, 0.0f, w - 53.0f * s, 251.0f * s).toNearestInt());

    for (int i = 0; i < 4; ++i)
    {
        // Strips are 168 units wide starting at 71 units, and the last is shifted 10 more: at
        // scale 1 their left edges are 71, 239, 407 and 585.
        const auto x = (i == 3 ? 81.0f : 71.0f) * s + (float) i * 168.0f * s;
        const auto y = 0.66f * h + 20.0f * s;
        // Top at two thirds of the height plus 20 units, bottom 6 units past the panel: for h =
        // 400 at scale 1, y = 284 and the height is 122.
        strips[(size_t) i]->setBounds (juce::Rectangle<float> (x, y, 168.0f * s, h + 6.0f * s - y).toNearestInt());
    }
}

//==============================================================================
EqComponent::StripValues EqComponent::getStripValues (int band) const
{
    const auto& strip = *strips[(size_t) band];
    return { strip.getFrequency(), strip.getQ(), strip.getGainDb(), strip.isBandBypassed() };
}

void EqComponent::update()
{
    for (int b = 0; b < EqParameters::numBands; ++b)
    {
        // An edit whose change message is still queued would be lost under the parameters' older values.
        if (getStripValues (b) != agreed[(size_t) b])
            continue;

        auto& strip = *strips[(size_t) b];
        const auto frequency = eq.getFreqParameter (b)->getRealValue();
        const auto q = eq.getQParameter (b)->getRealValue();
        const auto gain = eq.getGainParameter (b)->getRealValue();
        const auto bypassed = eq.getBypassParameter (b)->isOn();

        // Compared as float, the precision the parameters give, so only fields that really differ
        // are set.
        if ((float) strip.getFrequency() != frequency) strip.setFrequency (frequency);
        if ((float) strip.getQ() != q) strip.setQ (q);
        if ((float) strip.getGainDb() != gain) strip.setGainDb (gain);
        if (strip.isBandBypassed() != bypassed) strip.setBandBypassed (bypassed);

        // A new snapshot so the next tick sees this strip as agreed.
        agreed[(size_t) b] = getStripValues (b);
    }
}

bool EqComponent::writeBand (int band)
{
    auto& strip = *strips[(size_t) band];
    // Snapshot first, so update resumes this band even when nothing needs writing.
    agreed[(size_t) band] = getStripValues (band);

    PluginParameter* parameters[] = { eq.getFreqParameter (band), eq.getQParameter (band),
                                      eq.getGainParameter (band), eq.getBypassParameter (band) };
    const float values[] = { parameters[0]->convertTo0to1 (strip.getFrequency()), parameters[1]->convertTo0to1 (strip.getQ()),
                             parameters[2]->convertTo0to1 (strip.getGainDb()), strip.isBandBypassed() ? 1.0f : 0.0f };

    // Compared in the parameters' normalised form; when all four are equal no write reaches the
    // undo manager.
    bool differs = false;
    for (int i = 0; i < 4; ++i)
        differs = differs || parameters[i]->getValue() != values[i];

    if (! differs)
        return false;

    for (int i = 0; i < 4; ++i)
        parameters[i]->setValueUndoable (values[i], undoManager);

    repaint();
    return true;
}

void EqComponent::beginEdit (int band)
{
    if (editingBand >= 0)
        endEdit (editingBand);

    // Starts a transaction so every write of this edit groups into one undo step.
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    editingBand = band;
    eq.getFreqParameter (band)->beginChangeGesture();
    eq.getQParameter (band)->beginChangeGesture();
    eq.getGainParameter (band)->beginChangeGesture();
    eq.getBypassParameter (band)->beginChangeGesture();
}

void EqComponent::endEdit (int band)
{
    // An end for a band not in edit does nothing, so an unmatched or repeated end is harmless.
    if (band != editingBand)
        return;

    // The strip's last change may still wait in the message queue: write it now.
    writeBand (band);
    // Cleared after the write and before the gestures close, so the write lands inside the
    // gestures.
    editingBand = -1;
    eq.getFreqParameter (band)->endChangeGesture();
    eq.getQParameter (band)->endChangeGesture();
    eq.getGainParameter (band)->endChangeGesture();
    eq.getBypassParameter (band)->endChangeGesture();
}

void EqComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    for (int b = 0; b < EqParameters::numBands; ++b)
    {
        if (source != strips[(size_t) b].get())
            continue;

        // During a drag or typed edit, each message writes into the transaction opened by
        // beginEdit.
        if (b == editingBand)
        {
            writeBand (b);
        }
        else
        {
            // An arrow click or a switch click: one step of its own.
            auto& strip = *strips[(size_t) b];
            const auto* freq = eq.getFreqParameter (b);
            // True when the strip already matches the parameters in normalised form; then only the
            // snapshot is refreshed, so update takes the band back.
            const auto unchanged = freq->getValue() == freq->convertTo0to1 (strip.getFrequency())
                && eq.getQParameter (b)->getValue() == eq.getQParameter (b)->convertTo0to1 (strip.getQ())
                && eq.getGainParameter (b)->getValue() == eq.getGainParameter (b)->convertTo0to1 (strip.getGainDb())
                && eq.getBypassParameter (b)->isOn() == strip.isBandBypassed();
            if (unchanged)
            {
                agreed[(size_t) b] = getStripValues (b);
            }
            else
            {
                // The pair opens a transaction and the gestures, and endEdit writes and closes
                // them; an edit open on another band is ended first.
                beginEdit (b);
                endEdit (b);
            }
        }
    }
}
