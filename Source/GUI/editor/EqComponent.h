#pragma once

#include "GUI/editor/EqGraph.h"
#include "GUI/editor/OneFilterControlComp.h"
#include "GUI/kit/ImageBasedComponent.h"

#include <array>

class MasterEq;

/**
    The equaliser panel ("eqComponent"): the response graph and one control
    strip per band over the skin's background picture. It keeps no settings of
    its own: the strips follow the parameters every 40 ms, and every edit of a
    strip writes all four parameters of its band through the undo manager; a
    drag, a typed value, an arrow click or a switch click is one undo
    transaction framed by the band's host gestures.

    Threads: message thread only.
*/
class EqComponent : public ImageBasedComponent,
                    private juce::ChangeListener,
                    private juce::Timer
{
public:
    EqComponent (MasterEq& eq, juce::UndoManager* undoManager);
    ~EqComponent() override;

    void setBandButtonImages (const juce::Array<juce::Image>& images, bool doubleResolution);
    void setBandTextImages (const juce::Array<juce::Image>& images, bool doubleResolution);

    OneFilterControlComp& getStrip (int band) noexcept      { return *strips[(size_t) band]; }
    EqGraph& getGraph() noexcept                            { return graph; }

    /** Sets every strip from the parameters (the timer's step). */
    void update();

    void resized() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override                   { update(); }

    /** Writes the strip's four values into its band's parameters; false when all were equal. */
    bool writeBand (int band);
    void beginEdit (int band);
    void endEdit (int band);

    MasterEq& eq;
    juce::UndoManager* undoManager;
    std::array<std::unique_ptr<OneFilterControlComp>, 4> strips;
    EqGraph graph;
    float scale = 1.0f;
    int editingBand = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqComponent)
};
