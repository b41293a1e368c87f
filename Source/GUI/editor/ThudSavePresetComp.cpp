/*
 * The save panel's behaviour: a name box, a category button that opens a categories browser in a
 * call-out box, Save and Cancel buttons, a refusal label and an overwrite question laid over the
 * whole panel. Saving, by button or Return, turns the typed name into a file in the current
 * category through fileForName. A name that makes no file sets the refusal text, an existing file
 * raises the overlay, and any other file goes straight to the listeners. The overlay and the
 * browser both answer through changeListenerCallback: a confirmed overwrite reports the kept
 * chosenFile, and a browser selection becomes the category.
 */
#include "GUI/editor/ThudSavePresetComp.h"
#include "GUI/kit/ListenerCalls.h"

#include "BuiltInPictures.h"
#include "GUI/editor/CategoriesBrowserComponent.h"
#include "GUI/editor/EditorLayout.h"
#include "GUI/editor/SkinLayout.h"
#include "GUI/kit/ThudLookAndFeel.h"

namespace
{
// Design pixels become component pixels through this factor; a look-and-feel that is not a
// ThudLookAndFeel counts as scale 1.
float interfaceScale (juce::Component& c)
{
    auto* thud = dynamic_cast<ThudLookAndFeel*> (&c.getLookAndFeel());
    return thud != nullptr ? thud->scale : 1.0f;
}
}

ThudSavePresetComp::ThudSavePresetComp (const juce::File& user, const juce::String& ext,
                                        const juce::String& defaultCategory, const EditorLayout* layout)
    : skinState (layout),
      userFolder (user),
      extension (ext),
      saveButton ("SavePresetCompSaveButton", BuiltInPictures::saveButton(), true),
      cancelButton ("SavePresetCompCancelButton", BuiltInPictures::cancelButton(), true)
{
    // The folder is made here so that the button names a folder that exists; a failure is not
    // checked, and save() tries again.
    const auto folder = userFolder.getChildFile (defaultCategory);
    folder.createDirectory();
    setCategoryFolder (folder);

    addAndMakeVisible (background);
    addAndMakeVisible (saveButton);
    addAndMakeVisible (cancelButton);

    nameBox.setOpaque (false);
    nameBox.setSelectAllWhenFocused (true);
    nameBox.onReturnKey = [this] { save(); };
    nameBox.onEscapeKey = [this] { setVisible (false); };
    // Any edit clears an earlier refusal, so the message only stands for the name it was about.
    nameBox.onTextChange = [this] { refusal.setText ({}, juce::dontSendNotification); };
    addAndMakeVisible (nameBox);
    addAndMakeVisible (categoryButton);

    refusal.setName ("saveNameRefusal");
    refusal.setJustificationType (juce::Justification::centred);
    refusal.setColour (juce::Label::textColourId, juce::Colour (0xffe8a35a));
    refusal.setInterceptsMouseClicks (false, false);
    // A long message is squeezed to 70 % of its width before it is cut short.
    refusal.setMinimumHorizontalScale (0.7f);
    addAndMakeVisible (refusal);

    // The keys go to the name box (Return, Escape); those it leaves reach the panel.
    saveButton.setWantsKeyboardFocus (false);
    cancelButton.setWantsKeyboardFocus (false);
    categoryButton.setWantsKeyboardFocus (false);

    saveButton.addListener (this);
    cancelButton.addListener (this);
    categoryButton.addListener (this);

    overwriteOverlay.setName ("confirmOverwriteComponent");
    // The overlay starts hidden; only save() shows it, and only when the file already exists.
    addChildComponent (overwriteOverlay);
    overwriteOverlay.addChangeListener (this);
}

ThudSavePresetComp::~ThudSavePresetComp()
{
    overwriteOverlay.removeChangeListener (this);

    // The categories browser's box belongs to JUCE's modal manager: close it so
    // that nothing in it calls back into this panel or its look-and-feel.
    if (auto* browser = getCategoriesBrowser())
    {
        browser->removeChangeListener (this);
        browser->closeCreateForm();
    }

    if (auto* box = categoriesBox.getComponent())
    {
        // The box was given this panel's look-and-feel in openCategoriesBrowser; it is dropped
        // before the box is dismissed, because the box may outlive the panel.
        box->setLookAndFeel (nullptr);
        box->exitModalState (0);
        box->setVisible (false);
    }
}

CategoriesBrowserComponent* ThudSavePresetComp::getCategoriesBrowser() const
{
    // Both the SafePointer and the cast give null once the box has deleted the browser.
    return dynamic_cast<CategoriesBrowserComponent*> (categoriesBrowser.getComponent());
}

//==============================================================================
void ThudSavePresetComp::setCategoryFolder (const juce::File& folder)
{
    categoryFolder = folder;
    categoryButton.setButtonText (folder.getFileName());
}

void ThudSavePresetComp::setBackgroundImage (const juce::Image& image, bool doubleResolution)
{
    // Only a different image is set and repainted, but the size and layout are redone on every
    // call because the scale may have changed.
    if (image != background.getImage())
    {
        background.setImage (image);
        repaint();
    }

    auto s = interfaceScale (*this);
    // A double-resolution picture is drawn at half its pixel size: a 640x360 image at scale 1.5
    // gives s = 0.75 and a 480x270 background.
    if (doubleResolution)
        s *= 0.5f;

    background.setSize (juce::roundToInt ((float) image.getWidth() * s), juce::roundToInt ((float) image.getHeight() * s));
    resized();
}

void ThudSavePresetComp::addListener (Listener* listener)
{
    // Null is ignored, and a listener already present is not added twice.
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void ThudSavePresetComp::removeListener (Listener* listener)
{
    listeners.removeAllInstancesOf (listener);
}

void ThudSavePresetComp::callListeners (const juce::File& file)
{
    callListenersWhileAlive (*this, listeners, [this, &file] (Listener& l) { l.saveFileChosen (this, file); });
}

juce::String ThudSavePresetComp::refusalFor (const juce::String& name)
{
    // The checks run in order: a blank typed name, then a name whose legal form is blank, then a
    // leading dot. For example ".drums" gets the dot message.
    const auto legal = juce::File::createLegalFileName (name);

    if (name.trim().isEmpty())
        return "Type a name to save under.";

    if (legal.trim().isEmpty())
        return "\"" + name + "\" holds no letter a file name can have.";

    if (legal.startsWithChar ('.'))
        return "A name cannot begin with a dot: the file would be hidden.";

    return {};
}

void ThudSavePresetComp::offerName (const juce::String& name)
{
    nameBox.setText (name, juce::dontSendNotification);
    refusal.setText ({}, juce::dontSendNotification);
}

juce::File ThudSavePresetComp::fileForName (const juce::File& category, const juce::String& name, const juce::String& ext)
{
    // "" would name the category folder itself, ".." the user folder, and a name
    // starting with a dot a hidden file: none of them shows in the category. Nor
    // does a name of spaces alone read as one in a list.
    const auto legal = juce::File::createLegalFileName (name);

    // A name of dots alone, such as "..", and one of spaces alone both make no file.
    if (legal.trim().isEmpty() || legal.containsOnly ("."))
        return {};

    // withFileExtension replaces an extension the name already has, so "kick.v2" becomes "kick"
    // with the panel's extension.
    const auto file = category.getChildFile (legal).withFileExtension (ext);

    // The file must lie directly inside the category and its whole name must not start with a dot.
    if (file.getParentDirectory() != category || file.getFileName().startsWithChar ('.'))
        return {};

    return file;
}

//==============================================================================
void ThudSavePresetComp::buttonClicked (juce::Button* button)
{
    if (button == &cancelButton)
    {
        setVisible (false);
    }
    else if (button == &categoryButton)
    {
        openCategoriesBrowser();
    }
    else if (button == &saveButton)
    {
        save();
    }
}

void ThudSavePresetComp::save()
{
    const auto file = fileForName (categoryFolder, nameBox.getText(), extension);

    if (file == juce::File())
    {
        // refusalFor can return empty for a name that fileForName still rejects, so a general
        // message stands in for that case.
        const auto why = refusalFor (nameBox.getText());
        refusal.setText (why.isNotEmpty() ? why : juce::String ("This name makes no file in the category."),
                         juce::dontSendNotification);

        // Keyboard focus can only move to a component that is on screen.
        if (nameBox.isShowing())
            nameBox.grabKeyboardFocus();
        return;
    }

    // Kept because the overwrite answer arrives later, in changeListenerCallback, which reports
    // this file.
    chosenFile = file;

    // The category offered may have gone since it was made or chosen: made again, so that
    // the preset lands where the panel says (a folder that cannot be made fails the write).
    if (! categoryFolder.isDirectory())
        categoryFolder.createDirectory();

    if (chosenFile.existsAsFile())
    {
        overwriteOverlay.setQuestion (ConfirmOverwriteComponent::questionFor (chosenFile, userFolder.getParentDirectory()));
        overwriteOverlay.setVisible (true);
        // The overlay takes the keyboard focus only when it is actually showing.
        overwriteOverlay.toFront (overwriteOverlay.isShowing());
    }
    else
    {
        callListeners (chosenFile);
    }
}

void ThudSavePresetComp::openCategoriesBrowser()
{
    // Only one browser box is open at a time; the SafePointer turns null when the box goes, which
    // allows the next open.
    if (categoriesBox != nullptr)
        return;

    auto browser = std::make_unique<CategoriesBrowserComponent> (userFolder, skinState);
    browser->setName ("categoriesBrowser");

    if (skinState != nullptr)
    {
        const juce::File layoutFile (skinState->getLayoutFilePath());
        applySkinImageToComponent (*browser, layoutFile, skinState->isHiDpi(), skinState->getScale());
        applySkinLayout (*browser, layoutFile, skinState->isHiDpi(), skinState->getScale(), false);
    }

    browser->addChangeListener (this);
    // The raw pointer is taken before ownership moves into the box.
    categoriesBrowser = browser.get();

    const auto b = categoryButton.getBounds();
    const auto w = browser->getWidth(), h = browser->getHeight();

    auto& box = juce::CallOutBox::launchAsynchronously (std::move (browser), b, this);
    box.setArrowSize (0.0f);
    // The box sits 10 px left of the button and 4 px above its bottom edge, at the browser's size.
    // A button at (142, 103, 151, 22) gives a top-left of (132, 121).
    box.updatePosition (b, { b.getX() - 10, b.getY() + b.getHeight() - 4, w, h });
    box.setLookAndFeel (&getLookAndFeel());
    categoriesBox = &box;
}

void ThudSavePresetComp::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &overwriteOverlay)
    {
        overwriteOverlay.setVisible (false);

        // Yes reports the kept file; No returns the focus to the name box so that the name can be
        // changed.
        if (overwriteOverlay.isConfirmed())
            callListeners (chosenFile);
        else if (nameBox.isShowing())
            nameBox.grabKeyboardFocus();
    }
    else if (auto* browser = getCategoriesBrowser(); browser != nullptr && source == browser)
    {
        // OK without a selection keeps the category the panel has.
        const auto chosen = browser->getSelectedCategory();

        // An empty file means nothing was selected in the browser.
        if (chosen != juce::File())
            setCategoryFolder (chosen);
    }
}

//==============================================================================
bool ThudSavePresetComp::keyPressed (const juce::KeyPress& key)
{
    // These are the keys the name box did not consume; returning false passes every other key up
    // to the parent.
    if (key == juce::KeyPress::escapeKey)
        setVisible (false);
    else if (key == juce::KeyPress::returnKey)
        save();
    else
        return false;

    return true;
}

void ThudSavePresetComp::visibilityChanged()
{
    // Hiding needs nothing. Showing clears the last refusal, lays out again and focuses the name
    // box.
    if (! isVisible())
        return;

    refusal.setText ({}, juce::dontSendNotification);
    resized();

    if (isShowing())
        nameBox.grabKeyboardFocus();
}

void ThudSavePresetComp::lookAndFeelChanged()
{
    overwriteOverlay.setLookAndFeel (&getLookAndFeel());
}

void ThudSavePresetComp::resized()
{
    const auto s = interfaceScale (*this);
    // Positions are design pixels from the background's top-left, times the scale. At s = 1.5 the
    // Save button lands at (bx+128, by+236) with a size of 108x27.
    auto px = [s] (int v) { return juce::roundToInt ((float) v * s); };

    if (auto* thud = dynamic_cast<ThudLookAndFeel*> (&getLookAndFeel()))
        nameBox.applyFontToAllText (thud->getPopupMenuFont());

    // The background is centred in the panel, and every child below follows its top-left corner.
    background.setCentrePosition (getWidth() / 2, getHeight() / 2);
    const auto bx = background.getX(), by = background.getY();

    saveButton.setBounds (bx + px (85), by + px (157), px (72), px (18));
    cancelButton.setBounds (bx + px (175), by + px (157), px (72), px (18));
    nameBox.setBounds (bx + px (137), by + px (65), px (151), px (22));
    categoryButton.setBounds (bx + px (142), by + px (103), px (151), px (22));
    refusal.setBounds (bx + px (20), by + px (130), px (280), px (20));
    refusal.setFont (refusal.getFont().withHeight (12.0f * s));
    // The overlay covers the whole panel, so it blocks the controls beneath it while it is shown.
    overwriteOverlay.setBounds (0, 0, getWidth(), getHeight());
}
