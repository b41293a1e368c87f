#include "GUI/editor/AsyncFileChooser.h"

namespace
{
constexpr int dialogWidth = 620, dialogHeight = 480;
}

/** JUCE's dialog at the interface scale, as a window of its own scale: JUCE applies that scale
    to the drawing and to the mouse alike. (A transform on a window of its own is drawn, but the
    mouse finds its controls where they would be without it.) */
class AsyncFileChooser::ScaledDialogBox : public juce::FileChooserDialogBox
{
public:
    ScaledDialogBox (const juce::String& title, juce::FileBrowserComponent& browserToShow, bool warnAboutOverwriting,
                     juce::Colour background, float scaleToUse)
        : juce::FileChooserDialogBox (title, juce::String(), browserToShow, warnAboutOverwriting, background),
          scale (scaleToUse)
    {
    }

    float getDesktopScaleFactor() const override { return scale * juce::Desktop::getInstance().getGlobalScaleFactor(); }

private:
    const float scale;
};

//==============================================================================
void AsyncFileChooser::FocusTaker::start (juce::Component& dialogToFocus)
{
    dialog = &dialogToFocus;
    triesLeft = 40;   // two seconds: a window manager that has not mapped it by then never will
    startTimer (50);
}

void AsyncFileChooser::FocusTaker::timerCallback()
{
    auto* d = dialog.getComponent();

    if (d == nullptr || --triesLeft < 0)
    {
        stopTimer();
        return;
    }

    if (auto* peer = d->getPeer(); peer != nullptr && d->isShowing())
    {
        if (peer->isFocused())
            stopTimer();
        else
            d->toFront (true);
    }
}

//==============================================================================
AsyncFileChooser::AsyncFileChooser (juce::LookAndFeel* lookAndFeel)
    : dialogLookAndFeel (lookAndFeel)
{
}

AsyncFileChooser::~AsyncFileChooser()
{
    close();
}

void AsyncFileChooser::close()
{
    currentRequest.reset();
    focusTaker.stop();
    desktopDialog.close();   // its answer is never heard afterwards

    if (dialogBox != nullptr)
        dialogBox->exitModalState (0);

    dialogBox.reset();
    browser.reset();
    filter.reset();
    open = false;
}

juce::File AsyncFileChooser::existingStart (const juce::File& wanted)
{
    if (wanted == juce::File())
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    if (wanted.isDirectory() || wanted.getParentDirectory().isDirectory())
        return wanted;

    // A folder that is gone (a fresh home without Documents, a deleted recent folder):
    // the nearest one above it that exists, with the file name that was proposed.
    auto folder = wanted.getParentDirectory();

    while (! folder.isDirectory() && folder.getParentDirectory() != folder)
        folder = folder.getParentDirectory();

    if (! folder.isDirectory())
        folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    return wanted.hasFileExtension ({}) ? folder : folder.getChildFile (wanted.getFileName());
}

void AsyncFileChooser::launch (const Request& request, Answer onChosen)
{
    close();

    lastRequest = request;
    lastRequest.initialFileOrDirectory = existingStart (request.initialFileOrDirectory);
    currentRequest = std::make_shared<int> (0);
    open = true;

    std::weak_ptr<int> token (currentRequest);
    Answer answer = [this, token, onChosen = std::move (onChosen)] (const juce::File& file) {
        if (token.expired())
            return;

        open = false;
        currentRequest.reset();

        if (onChosen != nullptr)
            onChosen (file);
    };

    if (launcher != nullptr)
    {
        launcher (lastRequest, std::move (answer));
        return;
    }

    const auto program = useDesktopDialog ? DesktopFileDialog::findProgram() : juce::File();
    const DesktopFileDialog::Request desktopRequest { lastRequest.title, lastRequest.initialFileOrDirectory,
                                                      lastRequest.patterns, lastRequest.flags };

    if (program == juce::File() || ! desktopDialog.launch (program, desktopRequest, answer))
        showOwnDialog (lastRequest, std::move (answer));
}

void AsyncFileChooser::showOwnDialog (const Request& request, Answer answer)
{
    using Browser = juce::FileBrowserComponent;
    const auto selectsFiles = (request.flags & Browser::canSelectFiles) != 0;
    const auto selectsFolders = (request.flags & Browser::canSelectDirectories) != 0;
    const auto patterns = request.patterns.containsNonWhitespaceChars() ? request.patterns : juce::String ("*");

    filter = std::make_unique<juce::WildcardFileFilter> (selectsFiles ? patterns : juce::String(),
                                                         selectsFolders ? "*" : juce::String(), juce::String());
    browser = std::make_unique<Browser> (request.flags, request.initialFileOrDirectory, filter.get(), nullptr);

    auto* lookAndFeel = dialogLookAndFeel != nullptr ? dialogLookAndFeel : &juce::LookAndFeel::getDefaultLookAndFeel();
    browser->setLookAndFeel (lookAndFeel);

    // Laid out at design size and scaled as a whole, as the window is: text, rows and
    // buttons keep their proportions at every interface size.
    const auto s = juce::jlimit (0.5f, 4.0f, interfaceScale);
    dialogBox = std::make_unique<ScaledDialogBox> (request.title, *browser, (request.flags & Browser::warnAboutOverwriting) != 0,
                                                   lookAndFeel->findColour (juce::AlertWindow::backgroundColourId), s);
    dialogBox->setLookAndFeel (lookAndFeel);

    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr
        ? juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea
        : juce::Rectangle<int> (0, 0, 1280, 1024);
    const auto w = juce::jmin (dialogWidth, (int) ((float) area.getWidth() / s)),
               h = juce::jmin (dialogHeight, (int) ((float) area.getHeight() / s));
    dialogBox->setBounds ((int) (((float) area.getCentreX() - (float) w * s / 2.0f) / s),
                          (int) (((float) area.getCentreY() - (float) h * s / 2.0f) / s), w, h);

    std::weak_ptr<int> token (currentRequest);
    dialogBox->enterModalState (true, juce::ModalCallbackFunction::create ([this, token, answer] (int result) {
                                    if (token.expired())
                                        return;

                                    // Read, then closed, before the answer: it may start the next request.
                                    const auto file = result != 0 ? browser->getSelectedFile (0) : juce::File();
                                    focusTaker.stop();
                                    dialogBox.reset();
                                    browser.reset();
                                    filter.reset();
                                    answer (file);
                                }),
                                false);
    focusTaker.start (*dialogBox);
}
