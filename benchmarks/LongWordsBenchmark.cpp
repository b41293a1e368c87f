// The longest texts the news and update popups keep, as one unbroken word each: a
// change log of 100 000 characters in the update popup, and five announcements
// with 5 000-character descriptions in the news panel. Each iteration sets the
// text, lays it out and draws the popup once, as the editor does when it opens;
// the target is well under 50 ms.
//   bash tests/window/run_under_xvfb.sh build/benchmarks/thud_benchmarks --benchmark_filter='UpdatePopup|NewsPanel'

#include <benchmark/benchmark.h>

#include "GUI/online/NewsFeedComponent.h"
#include "online/UpdateChecker.h"
#include "GUI/online/UpdateComponent.h"

namespace
{
juce::String oneWord (int length)
{
    return juce::String::repeatedString ("x", length);
}

void drawOnce (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
}

void UpdatePopupLongestChangeLog (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    const auto text = oneWord (UpdateChecker::maxChangeLogLength);

    for (auto _ : state)
    {
        UpdateComponent popup;
        popup.setSize (900, 600);
        popup.setChangeLogText (text);
        drawOnce (popup);
        benchmark::DoNotOptimize (popup.getChangeLogBox().getTextHeight());
    }
}
BENCHMARK (UpdatePopupLongestChangeLog)->Unit (benchmark::kMillisecond)->Iterations (10);

void NewsPanelLongestDescriptions (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    juce::Array<Announcement> announcements;

    for (int id = 1; id <= 5; ++id)
    {
        auto* element = new juce::DynamicObject();
        element->setProperty ("id", id);
        element->setProperty ("title", "Announcement " + juce::String (id));
        element->setProperty ("description", oneWord (Announcement::maxDescriptionLength));
        element->setProperty ("date", "2026-11-02T10:00:00Z");
        announcements.add (Announcement (juce::var (element)));
    }

    for (auto _ : state)
    {
        NewsFeedComponent panel;
        panel.setSize (420, 700);

        for (const auto& announcement : announcements)
            panel.addAnnouncement (announcement);

        // Where the panel's animation takes the rows, at once.
        for (int i = 0; i < panel.getNumRows(); ++i)
            panel.getRow (i)->setBounds (6, 30 + 125 * i, 408, 120);

        drawOnce (panel);
    }
}
BENCHMARK (NewsPanelLongestDescriptions)->Unit (benchmark::kMillisecond)->Iterations (10);
}
