/*
 * Lists the category folders under the user folder, scanned on a low-priority thread, so that one
 * can be chosen, and lets a form create a new folder. The remembered choice, chosenCategory, is
 * the answer OK reports. The list itself is only a view of it: a rescan can clear its selection,
 * and the 100 ms timer selects the remembered folder again. The plus button opens the create form
 * in a call-out box. When that form reports a new folder, the list is refreshed and the new folder
 * becomes the choice. Closing the form detaches it first, so nothing from it calls back.
 */
#include "GUI/editor/CategoriesBrowserComponent.h"

#include "BuiltInPictures.h"
#include "presets/ContentFiles.h"
#include "GUI/editor/EditorLayout.h"
#include "GUI/editor/SkinLayout.h"
#include "GUI/editor/ThudSavePresetComp.h"

CategoriesBrowserComponent::CategoriesBrowserComponent (const juce::File& userFolder, const EditorLayout* layout)
    : okButton ("categoriesBrowserOkButton", BuiltInPictures::saveButton(), true),
      cancelButton ("categoriesBrowserCancelButton", BuiltInPictures::cancelButton(), true),
      plusButton ("categoriesBrowserPlusButton", BuiltInPictures::plusButton(), true),
      skinState (layout)
{
    // The member filter matches directories only (an empty file pattern, "*" for folders), and the
    // member thread does the scanning.
    folderList = std::make_unique<juce::DirectoryContentsList> (&filter, thread);
    // Lists the folder's subfolders but not its files.
    folderList->setDirectory (userFolder, true, false);

    list = std::make_unique<juce::FileListComponent> (*folderList);
    list->addListener (this);
    addAndMakeVisible (*list);

    for (auto* b : { &okButton, &cancelButton, &plusButton })
    {
        addAndMakeVisible (b);
        b->addListener (this);
    }

    // Started only once the list and its listener are in place.
    thread.startThread (juce::Thread::Priority::low);
    // The timer puts the remembered choice back into the list after each rescan.
    startTimer (100);
}

CategoriesBrowserComponent::~CategoriesBrowserComponent()
{
    // The destructor's order matters: the form is detached first, and the timer stops before the
    // list it reads is destroyed. The list goes before the contents it shows, and the scanning
    // thread stops last, with up to ten seconds to finish.
    closeCreateForm();
    stopTimer();
    list->removeListener (this);
    list.reset();
    folderList.reset();
    thread.stopThread (10000);
}

void CategoriesBrowserComponent::closeCreateForm()
{
    if (createForm != nullptr)
        createForm->removeListener (this);

    // The box belongs to JUCE's modal manager, which deletes it later.
    if (auto* box = createBox.getComponent())
    {
        // The box outlives this component in the modal manager, so it must not keep pointing at
        // this component's look-and-feel.
        box->setLookAndFeel (nullptr);
        box->exitModalState (0);
        box->setVisible (false);
    }

    // Clearing both pointers lets openCreateForm open a new form.
    createBox = nullptr;
    createForm = nullptr;
}

void CategoriesBrowserComponent::resized()
{
    const auto s = skinState != nullptr ? skinState->getScale() : 1.0f;
    // Rows are 22 design pixels high, scaled, and never less than 1.
    list->setRowHeight (juce::jmax (1, juce::roundToInt (22.0f * s)));

    // Design coordinates times the skin scale, rounded outward. At s = 1.5, the list's y 70.5 and
    // bottom 265.5 become y 70 and height 196.
    auto rect = [s] (float x, float y, float w, float h) {
        return juce::Rectangle<float> (x * s, y * s, w * s, h * s).getSmallestIntegerContainer();
    };

    list->setBounds (rect (24, 47, 154, 130));
    okButton.setBounds (rect (22, 187, 72, 18));
    cancelButton.setBounds (rect (107, 187, 72, 18));
    plusButton.setBounds (rect (168, 15, 11, 11));
}

void CategoriesBrowserComponent::selectionChanged()
{
    // A rescan empties the list for a moment; what the user chose stays chosen.
    if (folderList->isStillLoading())
        return;

    // Only a finished scan may change the choice.
    chosenCategory = list->getSelectedFile (0);
}

void CategoriesBrowserComponent::timerCallback()
{
    // Nothing to do while the list already shows the choice. If the folder is not listed yet, the
    // next tick tries again.
    if (ContentFiles::isSameFile (list->getSelectedFile (0), chosenCategory))
        return;

    for (int i = 0; i < folderList->getNumFiles(); ++i)
    {
        if (ContentFiles::isSameFile (folderList->getFile (i), chosenCategory))
        {
            list->selectRow (i);
            return;
        }
    }
}

void CategoriesBrowserComponent::buttonClicked (juce::Button* button)
{
    if (button == &plusButton)
    {
        openCreateForm();
    }
    else if (button == &okButton)
    {
        // The change message goes out before the box is closed.
        sendChangeMessage();
        dismissOwnBox();
    }
    else if (button == &cancelButton)
    {
        dismissOwnBox();
    }
}

void CategoriesBrowserComponent::dismissOwnBox()
{
    // Does nothing when the component is not inside a call-out box.
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}

void CategoriesBrowserComponent::categoryCreated (CreateCategoryComponent* form, const juce::File& folder)
{
    // Only a folder that exists is rescanned for and chosen. The timer selects it once the rescan
    // lists it.
    if (folder.isDirectory())
    {
        folderList->refresh();
        chosenCategory = folder;
    }

    if (form != nullptr)
        if (auto* box = form->findParentComponentOfClass<juce::CallOutBox>())
            box->dismiss();
}

void CategoriesBrowserComponent::openCreateForm()
{
    // One create form at a time.
    if (createBox != nullptr)
        return;

    // The new category goes into the folder this list shows.
    auto form = std::make_unique<CreateCategoryComponent> (folderList->getDirectory());
    form->setName ("createCategoryBackground");

    if (skinState != nullptr)
    {
        const juce::File layoutFile (skinState->getLayoutFilePath());
        applySkinImageToComponent (*form, layoutFile, skinState->isHiDpi(), skinState->getScale());
        applySkinLayout (*form, layoutFile, skinState->isHiDpi(), skinState->getScale(), false);
    }

    form->addListener (this);
    createForm = form.get();

    // The form's box is centred over the save panel when there is one, else over this component.
    juce::Component* parent = findParentComponentOfClass<ThudSavePresetComp>();
    if (parent == nullptr)
        parent = this;

    const auto pointAt = parent->getLocalArea (this, plusButton.getBounds());
    const auto fw = form->getWidth(), fh = form->getHeight();
    const auto area = parent->getLocalBounds();

    auto& box = juce::CallOutBox::launchAsynchronously (std::move (form), pointAt, parent);
    box.setArrowSize (0.0f);
    box.setLookAndFeel (&getLookAndFeel());
    // Centred, 5 pixels above the middle: for a 400 × 300 parent and a 200 × 100 form, x = 200 −
    // 100 = 100 and y = 150 − 5 − 50 = 95.
    box.updatePosition (pointAt, { area.getX() + area.getWidth() / 2 - fw / 2, area.getY() + area.getHeight() / 2 - 5 - fh / 2, fw, fh });
    // A SafePointer, which becomes null when the modal manager deletes the box.
    createBox = &box;
}
