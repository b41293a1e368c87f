#pragma once

#include "GUI/editor/ConfirmOverwriteComponent.h"
#include "GUI/kit/StripImageButton.h"

class EditorLayout;
class CategoriesBrowserComponent;

/**
    The panel in which the user names a file and picks the category folder to
    save it in (presets, curves or equaliser settings). It reports the file
    through Listener::saveFileChosen, after asking before an existing file is
    replaced; it writes nothing but category folders. A name that would not
    make a file inside the category (empty, only dots, or starting with a dot)
    is refused: nothing is reported, the panel says why under the category
    and the name box keeps the focus. Shown, the panel gives the name box the
    keyboard focus: Return saves, Escape cancels; the question before a
    replace names the file and takes the keys while it is shown.

    Threads: message thread only. The skin state must outlive the panel.
*/
class ThudSavePresetComp : public juce::Component,
                           public juce::Button::Listener,
                           public juce::ChangeListener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void saveFileChosen (ThudSavePresetComp* panel, const juce::File& file) = 0;
    };

    /** extension: with or without its dot ("preset", ".preset"). The default category
        folder is created when missing. */
    ThudSavePresetComp (const juce::File& userFolder, const juce::String& extension,
                        const juce::String& defaultCategory, const EditorLayout* skinState);
    ~ThudSavePresetComp() override;

    void setCategoryFolder (const juce::File& folder);
    juce::File getCategoryFolder() const { return categoryFolder; }

    void setBackgroundImage (const juce::Image& image, bool doubleResolution);

    void addListener (Listener*);
    void removeListener (Listener*);

    /** The file a name makes in a category, or an empty file for a name that makes none there. */
    static juce::File fileForName (const juce::File& categoryFolder, const juce::String& name,
                                   const juce::String& extension);
    /** Why a name makes no file (shown in the panel), or an empty text for a name that does. */
    static juce::String refusalFor (const juce::String& name);
    /** What the panel says now about the name: empty unless a save was refused. */
    juce::String getRefusal() const { return refusal.getText(); }

    /** Puts a name into the name box, as if typed. */
    void offerName (const juce::String& name);

    //==============================================================================
    void visibilityChanged() override;
    void lookAndFeelChanged() override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    bool keyPressed (const juce::KeyPress&) override;

    juce::ImageComponent& getBackground() noexcept { return background; }
    StripImageButton& getSaveButton() noexcept { return saveButton; }
    StripImageButton& getCancelButton() noexcept { return cancelButton; }
    juce::TextEditor& getNameBox() noexcept { return nameBox; }
    juce::TextButton& getCategoryButton() noexcept { return categoryButton; }
    ConfirmOverwriteComponent& getOverwriteOverlay() noexcept { return overwriteOverlay; }
    /** The open categories browser's call-out box, or null. */
    juce::CallOutBox* getCategoriesBox() const { return categoriesBox.getComponent(); }
    CategoriesBrowserComponent* getCategoriesBrowser() const;

private:
    void openCategoriesBrowser();
    void callListeners (const juce::File& file);
    void save();

    juce::Array<Listener*> listeners;
    const EditorLayout* skinState;
    juce::File userFolder;
    juce::String extension;
    juce::File chosenFile;
    juce::ImageComponent background;
    juce::Component::SafePointer<juce::CallOutBox> categoriesBox;
    juce::Component::SafePointer<juce::Component> categoriesBrowser;
    StripImageButton saveButton, cancelButton;
    juce::TextEditor nameBox;
    juce::Label refusal;
    juce::TextButton categoryButton { "categoryNameButton" };
    juce::File categoryFolder;
    ConfirmOverwriteComponent overwriteOverlay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThudSavePresetComp)
};
