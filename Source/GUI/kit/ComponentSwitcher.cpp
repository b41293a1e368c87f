/*
 * Keeps owned pages as hidden children, each sized to the switcher's full bounds when added and on
 * every resize. Null pages are ignored.
 */
#include "GUI/kit/ComponentSwitcher.h"

ComponentSwitcher::~ComponentSwitcher()
{
    pages.clear();
}

void ComponentSwitcher::addComponent (juce::Component* page)
{
    if (page == nullptr)
        return;

    pages.add (page);
    addChildComponent (page);
    page->setBounds (getLocalBounds());
}

void ComponentSwitcher::resized()
{
    for (auto* page : pages)
        page->setBounds (getLocalBounds());
}
