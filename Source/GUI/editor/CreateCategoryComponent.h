#pragma once

#include "GUI/kit/ImageBasedComponent.h"
#include "GUI/kit/StripImageButton.h"

/**
    The small form that creates a category folder in the user library: a name
    box ("New Category") with a save and a cancel button. Save creates the
    folder and reports it; cancel reports an empty file. A name that would
    not make a folder inside the user library (empty, or only dots) is refused:
    the form stays as it is with the name box focused.

    Threads: message thread only.
*/
class CreateCategoryComponent : public ImageBasedComponent,
                                public juce::Button::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void categoryCreated (CreateCategoryComponent* form, const juce::File& folder) = 0;
    };

    explicit CreateCategoryComponent (const juce::File& parentFolder);
    ~CreateCategoryComponent() override;

    void addListener (Listener*);
    void removeListener (Listener*);

    /** The folder a name makes below the parent, or an empty file for a name that makes none. */
    static juce::File folderForName (const juce::File& parentFolder, const juce::String& name);

    void resized() override;
    void lookAndFeelChanged() override;
    void buttonClicked (juce::Button*) override;

    juce::TextEditor& getNameBox() noexcept { return nameBox; }
    StripImageButton& getSaveButton() noexcept { return saveButton; }
    StripImageButton& getCancelButton() noexcept { return cancelButton; }

private:
    void callListeners (const juce::File& folder);

    juce::Array<Listener*> listeners;
    juce::TextEditor nameBox;
    StripImageButton saveButton, cancelButton;
    juce::File parentFolder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CreateCategoryComponent)
};
