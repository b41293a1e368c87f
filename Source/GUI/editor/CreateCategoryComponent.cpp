/*
 * Lets the user name a new folder under a given parent and reports the result to listeners. Save
 * turns the typed name into a folder through folderForName, creates it and calls listeners with
 * it, while cancel calls them with an empty file. A name that makes no folder keeps the form open.
 * Layout uses design coordinates multiplied by the ThudLookAndFeel scale, and a look-and-feel
 * change re-colours the text and redoes that layout.
 */
#include "GUI/editor/CreateCategoryComponent.h"
#include "GUI/kit/ListenerCalls.h"

#include "BuiltInPictures.h"
#include "GUI/kit/ThudLookAndFeel.h"

CreateCategoryComponent::CreateCategoryComponent (const juce::File& parent)
    : saveButton ("createCategorySaveButton", BuiltInPictures::saveButton(), true),
      cancelButton ("createCategoryCancelButton", BuiltInPictures::cancelButton(), true),
      parentFolder (parent)
{
    nameBox.setOpaque (false);
    nameBox.setSelectAllWhenFocused (true);
    nameBox.setText ("New Category", false);
    addAndMakeVisible (nameBox);
    addAndMakeVisible (saveButton);
    addAndMakeVisible (cancelButton);
    saveButton.addListener (this);
    cancelButton.addListener (this);
}

CreateCategoryComponent::~CreateCategoryComponent() = default;

void CreateCategoryComponent::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void CreateCategoryComponent::removeListener (Listener* listener)
{
    listeners.removeAllInstancesOf (listener);
}

juce::File CreateCategoryComponent::folderForName (const juce::File& parent, const juce::String& name)
{
    // "" and ".." would name the user folder itself or its parent.
    const auto legal = juce::File::createLegalFileName (name);

    // containsOnly catches "." and ".." after createLegalFileName has stripped characters such as
    // "/".
    if (legal.isEmpty() || legal.containsOnly ("."))
        return {};

    const auto folder = parent.getChildFile (legal);
    // Refuses any name that would still land somewhere other than directly inside the parent.
    return folder.getParentDirectory() == parent ? folder : juce::File();
}

void CreateCategoryComponent::buttonClicked (juce::Button* button)
{
    if (button == &saveButton)
    {
        const auto folder = folderForName (parentFolder, nameBox.getText());

        if (folder == juce::File())
        {
            // Focus can only be grabbed while the box is on screen.
            if (nameBox.isShowing())
                nameBox.grabKeyboardFocus();
            return;
        }

        folder.createDirectory();
        callListeners (folder);
    }
    else if (button == &cancelButton)
    {
        callListeners ({});
    }
}

void CreateCategoryComponent::callListeners (const juce::File& folder)
{
    callListenersWhileAlive (*this, listeners, [this, &folder] (Listener& l) { l.categoryCreated (this, folder); });
}

void CreateCategoryComponent::resized()
{
    auto* thud = dynamic_cast<ThudLookAndFeel*> (&getLookAndFeel());
    // Without a ThudLookAndFeel the design coordinates are used at scale 1.
    const auto s = thud != nullptr ? thud->scale : 1.0f;

    if (thud != nullptr)
        nameBox.applyFontToAllText (thud->getPopupMenuFont());

    auto rect = [s] (float x, float y, float w, float h) {
        // Example at scale 1.5: the name box (137, 65, 151, 22) becomes (205.5, 97.5, 226.5, 33)
        // and is rounded outward to (205, 97, 227, 34).
        return juce::Rectangle<float> (x * s, y * s, w * s, h * s).getSmallestIntegerContainer();
    };

    nameBox.setBounds (rect (137, 65, 151, 22));
    saveButton.setBounds (rect (85, 107, 72, 18));
    cancelButton.setBounds (rect (175, 107, 72, 18));
}

void CreateCategoryComponent::lookAndFeelChanged()
{
    const auto colour = findColour (juce::TextEditor::textColourId);
    nameBox.setColour (juce::TextEditor::textColourId, colour);
    // Text already typed keeps its old colour unless it is recoloured here.
    nameBox.applyColourToAllText (colour);
    // Reapplies the font and the scale of the new look-and-feel.
    resized();
}
