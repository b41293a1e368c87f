/*
 * Scans the GUI folder once at construction for skin folders and drives a button that pops up a
 * menu of them. The menu's asynchronous result comes back through menuItemChosen, which, like
 * setSelectedIndex, routes into setSelectedLayout. setSelectedLayout is the only place that
 * changes currentName and the button text, and the only place that notifies listeners. Menu item
 * ids are 1-based positions in skinNames.
 */
#include "GUI/editor/LayoutsComboBox.h"

#include "GUI/editor/EditorLayout.h"
#include "files/FileSafety.h"

namespace
{
// The box pointer arrives through ModalCallbackFunction::forComponent, which hands over null once
// the box has been deleted while the menu was open.
void layoutsMenuCallback (int result, LayoutsComboBox* box)
{
    if (box != nullptr)
        box->menuItemChosen (result);
}
}

LayoutsComboBox::LayoutsComboBox (const juce::File& guiFolder)
{
    addAndMakeVisible (button);
    button.addListener (this);
    menu.clear();
    skinNames.clear();

    if (guiFolder.isDirectory())
    {
        // Not recursive, and directories only: a skin is one direct sub-folder of the GUI folder.
        for (const auto& entry : juce::RangedDirectoryIterator (guiFolder, false, "*", juce::File::findDirectories))
        {
            const auto folder = entry.getFile();

            // Only skins the editor would load: a usable folder name and a layout that is a plain file.
            if (entry.isHidden() || EditorLayout::confineSkinName (folder.getFileName()) != folder.getFileName()
                || ! FileSafety::isRegularFile (folder.getChildFile ("layout.xml")))
                continue;

            skinNames.add (folder.getFileName());
            // The id is the new count, so item ids run 1..n and id minus one indexes skinNames.
            menu.addItem (skinNames.size(), folder.getFileName());
        }
    }

    // An empty name is never in skinNames, so this shows the base skin's name without telling any
    // listener.
    setSelectedLayout ({});
}

LayoutsComboBox::~LayoutsComboBox()
{
    button.removeListener (this);
}

void LayoutsComboBox::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void LayoutsComboBox::removeListener (Listener* listener)
{
    listeners.removeAllInstancesOf (listener);
}

void LayoutsComboBox::setSelectedLayout (const juce::String& name)
{
    if (skinNames.contains (name))
    {
        // Choosing the skin already shown notifies no one.
        if (name == currentName)
            return;

        button.setButtonText (name);
        currentName = name;

        // Last first, and the index kept in range, so a listener may remove itself.
        for (int i = listeners.size(); --i >= 0;)
        {
            // For example, with three listeners, if the call at index 2 removes two of them, the
            // next pass clamps i from 1 to 0 instead of reading past the end.
            i = juce::jmin (i, listeners.size() - 1);

            if (i >= 0)
                listeners.getUnchecked (i)->layoutChosen (this, name);
        }
        return;
    }

    // The editor wears the base skin for any name that is no skin.
    const juce::String baseSkin ("Default");

    // The fallback branch never notifies listeners, even when currentName changes to the base
    // skin.
    if (currentName != baseSkin)
    {
        button.setButtonText (baseSkin);
        currentName = baseSkin;
    }
}

void LayoutsComboBox::setSelectedIndex (int index)
{
    if (juce::isPositiveAndBelow (index, skinNames.size()))
        setSelectedLayout (skinNames[index]);
}

void LayoutsComboBox::menuItemChosen (int result)
{
    // A dismissed menu gives 0, which falls outside the range and so does nothing.
    if (result >= 1 && result <= skinNames.size())
        setSelectedLayout (skinNames[result - 1]);
}

void LayoutsComboBox::buttonClicked (juce::Button*)
{
    // The menu is at least as wide as the button, and its items are as tall as the button.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&button).withMinimumWidth (button.getWidth()).withStandardItemHeight (button.getHeight()),
                        juce::ModalCallbackFunction::forComponent (layoutsMenuCallback, this));
}

void LayoutsComboBox::resized()
{
    button.setBounds (getLocalBounds());
}

void LayoutsComboBox::colourChanged()
{
    // Only colours set on this component are copied to the inner button; unset ones keep the
    // button's look-and-feel defaults.
    for (auto id : { juce::TextButton::buttonColourId, juce::TextButton::buttonOnColourId,
                     juce::TextButton::textColourOffId, juce::TextButton::textColourOnId })
        if (isColourSpecified (id))
            button.setColour (id, findColour (id));

    repaint();
}
