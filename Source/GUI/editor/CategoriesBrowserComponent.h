#pragma once

#include "GUI/editor/CreateCategoryComponent.h"
#include "GUI/kit/ImageBasedComponent.h"
#include "GUI/kit/StripImageButton.h"

class EditorLayout;

/**
    The list of the user library's category folders that a save panel opens
    in a call-out box, scanned on its own thread "Presets Categories Browser"
    while it is open. OK sends a change message (the panel then reads
    getSelectedCategory()) and closes the box; cancel closes it; the plus
    button opens the form that creates a category.

    Threads: message thread only; the folders are scanned on the browser's
    thread. The skin state must outlive the browser.
*/
class CategoriesBrowserComponent : public ImageBasedComponent,
                                   public juce::ChangeBroadcaster,
                                   public juce::FileBrowserListener,
                                   public juce::Button::Listener,
                                   public CreateCategoryComponent::Listener,
                                   public juce::Timer
{
public:
    CategoriesBrowserComponent (const juce::File& userFolder, const EditorLayout* skinState);
    ~CategoriesBrowserComponent() override;

    /** The category chosen in the list (empty while none is). */
    juce::File getSelectedCategory() const { return chosenCategory; }

    /** Closes the create form's box if it is open; nothing of it calls back afterwards. */
    void closeCreateForm();

    void resized() override;
    void timerCallback() override;
    void buttonClicked (juce::Button*) override;

    void selectionChanged() override;
    void fileClicked (const juce::File&, const juce::MouseEvent&) override {}
    void fileDoubleClicked (const juce::File&) override {}
    void browserRootChanged (const juce::File&) override {}

    void categoryCreated (CreateCategoryComponent* form, const juce::File& folder) override;

    juce::FileListComponent& getList() noexcept { return *list; }
    juce::DirectoryContentsList& getFolderList() noexcept { return *folderList; }
    StripImageButton& getOkButton() noexcept { return okButton; }
    StripImageButton& getCancelButton() noexcept { return cancelButton; }
    StripImageButton& getPlusButton() noexcept { return plusButton; }
    /** The open create form's call-out box, or null. */
    juce::CallOutBox* getCreateCategoryBox() const { return createBox.getComponent(); }

private:
    void openCreateForm();
    void dismissOwnBox();

    juce::TimeSliceThread thread { "Presets Categories Browser" };
    juce::WildcardFileFilter filter { {}, "*", "categories" };
    std::unique_ptr<juce::DirectoryContentsList> folderList;
    std::unique_ptr<juce::FileListComponent> list;
    StripImageButton okButton, cancelButton, plusButton;
    juce::Component::SafePointer<juce::CallOutBox> createBox;
    juce::Component::SafePointer<CreateCategoryComponent> createForm;
    juce::File chosenCategory;
    const EditorLayout* skinState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CategoriesBrowserComponent)
};
