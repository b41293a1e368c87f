#pragma once

#include "GUI/editor/EqGraph.h"
#include "GUI/editor/OneFilterControlComp.h"
#include "GUI/kit/ImageBasedComponent.h"

#include <array>

class EqParameters;

/**
    The equaliser panel ("eqComponent"): the response graph and one control
    strip per band over the skin's background picture. It keeps no settings of
    its own: the strips follow the parameters every 40 ms, and every edit of a
    strip writes all four parameters of its band through the undo manager; a
    drag, a typed value, an arrow click or a switch click is one undo
    transaction framed by the band's host gestures.

    A strip's edit reaches the panel by a queued change message, so a refresh
    may come between the two: a strip that no longer shows what it last agreed
    on with its parameters holds such an edit, and the refresh leaves it alone
    until the message has written it.

    Threads: message thread only.
*/
class EqComponent : public ImageBasedComponent,
                    private juce::ChangeListener,
                    private juce::Timer
{
public:
    EqComponent (EqParameters& eq, juce::UndoManager* undoManager);
    ~EqComponent() override;

    void setBandButtonImages (const juce::Array<juce::Image>& images, bool doubleResolution);
    void setBandTextImages (const juce::Array<juce::Image>& images, bool doubleResolution);

    OneFilterControlComp& getStrip (int band) noexcept { return *strips[(size_t) band]; }
    EqGraph& getGraph() noexcept { return graph; }

    /** Sets every strip from the parameters (the timer's step), except a strip
        whose edit is still on its way to them. */
    void update();

    void resized() override;

private:
    /** What a strip shows, as the parameters are compared with it. */
    struct StripValues
    {
        float frequency = 0.0f, q = 0.0f, gainDb = 0.0f;
        bool bypassed = false;

        bool operator== (const StripValues& o) const noexcept
        {
            return frequency == o.frequency && q == o.q && gainDb == o.gainDb && bypassed == o.bypassed;
        }
        bool operator!= (const StripValues& o) const noexcept { return ! operator== (o); }
    };

    StripValues getStripValues (int band) const;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override { update(); }

    /** Writes the strip's four values into its band's parameters; false when all were equal. */
    bool writeBand (int band);
    void beginEdit (int band);
    void endEdit (int band);

    EqParameters& eq;
    juce::UndoManager* undoManager;
    std::array<std::unique_ptr<OneFilterControlComp>, 4> strips;
    EqGraph graph;
    float scale = 1.0f;
    int editingBand = -1;
    /** Per band, what its strip showed when it last agreed with the parameters. */
    std::array<StripValues, 4> agreed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqComponent)
};
