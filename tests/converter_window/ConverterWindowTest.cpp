// The converter's window on a real (virtual) display. This program is a JUCE
// application, as the converter is, so that JUCE sets up its X11 handling the
// same way. It chooses folders, runs "Convert !" with the progress window,
// checks the log and the files, takes a screenshot and quits with 0 on success.

#include "converter/MainContentComponent.h"
#include "converter/PresetConverter.h"
#include "converter/PresetLoaderApplication.h"
#include "converter/Thud1PresetWriter.h"
#include "ProductIdentity.h"

#include <cstdlib>
#include <functional>
#include <iostream>

using thud::test::OldClickLibrary;
using thud::test::Thud1PresetWriter;

namespace
{
// Drives the converter's main window through a fixed list of steps on a timer, so the message loop
// keeps running between them; expect only collects failures, and finish reports them once and sets
// the exit code.
class ConverterWindowTest : public juce::JUCEApplication, private juce::Timer
{
public:
    const juce::String getApplicationName() override { return "ConverterWindowTest"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override
    {
        // The command line, unquoted and trimmed, is the screenshot path; an empty one leaves
        // screenshot equal to juce::File(), which makes the screenshot steps pass at once.
        screenshot = juce::File (commandLine.unquoted().trim());

        // Never the user's folders, however the program is started.
        char pattern[] = "/tmp/thud-converter-window-XXXXXX";

        // mkdtemp replaces the XXXXXX in place, so pattern then holds the created folder's path,
        // used as HOME below.
        if (::mkdtemp (pattern) == nullptr)
            return fail ("no temporary folder");

        // HOME and the XDG variables are set before any folder is asked for, so the converter's
        // default folders and the data folder that makeFixtures writes into all resolve inside
        // this temporary home.
        home = juce::File (pattern);
        ::setenv ("HOME", pattern, 1);
        ::setenv ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        source = home.getChildFile ("Documents/Thud1 presets");
        destination = home.getChildFile ("Documents/Thud2 presets");

        // The fixtures write below the maker data folder but not under the plug-in's own name, so
        // the later check on that folder still tests only what opening the window does.
        makeFixtures();

        // The screenshots at 200 % are taken with THUD_TEST_SCALE=2 on a screen large enough.
        if (const auto* scale = std::getenv ("THUD_TEST_SCALE"))
            juce::Desktop::getInstance().setGlobalScaleFactor (juce::jlimit (1.0f, 4.0f, (float) std::atof (scale)));

        // Every step below relies on this window's content being a MainContentComponent.
        window = std::make_unique<PresetLoaderApplication::MainWindow> ("ThudPresetConverter");
        content = dynamic_cast<MainContentComponent*> (window->getContentComponent());

        if (content == nullptr)
            return fail ("the window has no converter content");

        // It proposes the plug-in's User presets and makes nothing there before a conversion.
        expect (content->getDestinationChooser().getCurrentFile() == PresetConverter::getDefaultThud2PresetsFolder(),
                "the destination is not the plug-in's User presets");
        expect (! PresetConverter::getDefaultThud2PresetsFolder().exists(), "opening the window made the User presets folder");
        expect (! PresetConverter::getMakerDataFolder().getChildFile (ProductIdentity::name).exists(),
                "opening the window made the plug-in's data folder");

        // Each findBox waits for the message box raised by the step before it, and each dismissBox
        // waits for that box's picture to finish.
        steps = {
            [this] { return checkChoosingFolders(); },
            [this] { return checkRevealButtons(); },
            [this] { return startConversion(); },
            [this] { return waitForConversion(); },
            [this] { return checkResult(); },
            [this] { return takeScreenshot(); },
            [this] { return waitForScreenshot(); },
            [this] { return refuseSecondConversion(); },
            [this] { return findBox ("error", "-error"); },
            [this] { return dismissBox(); },
            [this] { return failToShowFolder(); },
            [this] { return findBox (MainContentComponent::showFailedTitle, "-show-failed"); },
            [this] { return dismissBox(); },
            [this] { return closeWhileConverting(); },
            [this] { return finish(); },
        };

        // The timer polls every 50 ms; no step blocks, so the window keeps painting between them.
        startTimer (50);
    }

    // failingContent goes before the window, and the home folder is removed only when its path has
    // the mkdtemp prefix, so a run that never got a temporary folder deletes nothing.
    void shutdown() override
    {
        failingContent.reset();
        window.reset();

        if (home.getFullPathName().startsWith ("/tmp/thud-converter-window-"))
            home.deleteRecursively();
    }

    void systemRequestedQuit() override { quit(); }

private:
    /** Each step returns true when it is done; the timer moves on to the next. A step's
        time-out only ends a failing run: a loaded machine under a sanitizer is slow. */
    void timerCallback() override
    {
        // The counter is unsigned, so now - stepStarted stays right across a wrap.
        const auto now = juce::Time::getMillisecondCounter();

        // Zero means the current step has not been timed yet; the first tick stamps it and still
        // runs the step.
        if (stepStarted == 0)
            stepStarted = now;
        else if (now - stepStarted > 60000)
            return fail ("timed out in step " + juce::String (step));

        // Once step reaches the end of steps, further ticks do nothing.
        if (step < steps.size() && steps[step]())
        {
            ++step;
            // Resetting the stamp gives the next step its own full minute.
            stepStarted = 0;
        }
    }

    // Builds the source tree: three copies of one good preset at different depths, one whose click
    // names another category, one whose click has no file, and a text file that is no preset.
    void makeFixtures()
    {
        // The old click library where the converter looks for it by default.
        const auto clicks = PresetConverter::getMakerDataFolder().getChildFile ("Thud - Arlo Venn/Clicks");
        // Only Bass/Low01.wav is written, below Factory; the presets name it under its own
        // category, under "Snares", and name "Lost.wav", which has no file at all.
        OldClickLibrary::writeWav (clicks.getChildFile ("Factory/Bass/Low01.wav"), 100.0);

        Thud1PresetWriter kick;
        kick.clickName = "Bass:Low01.wav";
        // Each record writes four values, active flag, x, y and curve, so this fills values 258 to
        // 261 with 1, 0, 1, 0 and 262 to 265 with 1, 1, 0, 0.
        kick.record (258, 0.0f, 1.0f).record (262, 1.0f, 0.0f);
        kick.writeTo (source.getChildFile ("Kick.preset"));
        kick.writeTo (source.getChildFile ("Bank A/Deep Kick.preset"));
        kick.writeTo (source.getChildFile ("Deep/Nested/Long Kick.preset"));   // category "Deep - Nested"

        Thud1PresetWriter moved;
        moved.clickName = "Snares:Low01.wav";
        moved.writeTo (source.getChildFile ("Bank A/Moved Click.preset"));

        Thud1PresetWriter lost;
        lost.clickName = "Bass:Lost.wav";
        lost.writeTo (source.getChildFile ("Bank B/Lost Click.preset"));

        // The preset extension without the PHXF header: it must be reported and not written.
        source.getChildFile ("Bank B/Readme.preset").replaceWithText ("not a preset");
        // The destination exists from the start, so its reveal button can be enabled in the first
        // step.
        destination.createDirectory();
    }

    // The choosers notify synchronously, so button states can be checked right after each
    // setCurrentFile; a missing source must disable both its reveal button and Convert.
    bool checkChoosingFolders()
    {
        auto& sourceChooser = content->getSourceChooser();
        auto& destinationChooser = content->getDestinationChooser();

        sourceChooser.setCurrentFile (source.getChildFile ("missing"), true, juce::sendNotificationSync);
        destinationChooser.setCurrentFile (destination, true, juce::sendNotificationSync);
        expect (! content->getSourceRevealButton().isEnabled(), "source reveal button enabled for a missing folder");
        expect (content->getDestinationRevealButton().isEnabled(), "destination reveal button disabled");
        expect (! content->getConvertButton().isEnabled(), "convert button enabled with a missing folder");

        sourceChooser.setCurrentFile (source, true, juce::sendNotificationSync);
        expect (content->getSourceRevealButton().isEnabled(), "source reveal button disabled");
        expect (content->getConvertButton().isEnabled(), "convert button disabled with both folders chosen");
        return true;
    }

    /** The reveal buttons hand their folder to the desktop through the opener. */
    bool checkRevealButtons()
    {
        juce::StringArray launched;
        // The probe's opener only records each argument list, joined with "|", and reports
        // success, so no desktop program is launched.
        MainContentComponent probe (ExternalOpener ([&] (const juce::StringArray& arguments) {
            launched.add (arguments.joinIntoString ("|"));
            return true;
        }));

        probe.getSourceChooser().setCurrentFile (source, false, juce::sendNotificationSync);
        probe.getDestinationChooser().setCurrentFile (destination, false, juce::sendNotificationSync);
        probe.buttonClicked (&probe.getSourceRevealButton());
        probe.buttonClicked (&probe.getDestinationRevealButton());
        // Each button must pass xdg-open and its own folder's full path, source first.
        expect (launched == juce::StringArray ("xdg-open|" + source.getFullPathName(), "xdg-open|" + destination.getFullPathName()),
                "the reveal buttons opened " + launched.joinIntoString (", "));
        return true;
    }

    bool startConversion()
    {
        content->buttonClicked (&content->getConvertButton());
        // A small conversion may already have finished when buttonClicked returns, so a log
        // containing "done!" counts as started too.
        expect (content->isThreadRunning() || content->getLog().getText().contains ("done!"), "the conversion did not start");
        expect (content->getAlertWindow() != nullptr && content->getAlertWindow()->isCurrentlyModal(), "no progress window");
        expect (! content->getConvertButton().isEnabled(), "convert button enabled while converting");
        return true;
    }

    bool waitForConversion()
    {
        // Polled each tick until the worker thread has ended and the progress window is hidden.
        return ! content->isThreadRunning() && ! content->getAlertWindow()->isVisible();
    }

    bool checkResult()
    {
        const auto text = content->getLog().getText();
        // Printed so a failing run shows the whole log.
        std::cout << text << std::endl;

        // The log must begin with Bank A/Deep Kick.preset, not the top-level Kick.preset.
        expect (text.startsWith ("> converting Bank A/Deep Kick.preset..\n"), "the log starts elsewhere");
        expect (text.trimEnd().endsWith ("done!"), "the log does not end with done!");
        expect (text.contains ("Warning : Could not find file : "), "no warning for the moved click");
        // The lost click's warning must name a path inside the temporary home, and the log must
        // also carry the text that marks the click missing.
        expect (text.contains (juce::String (PresetConverter::clickNotFoundText) + home.getFullPathName()) && text.contains (PresetConverter::clickMarkedMissingText),
                "no warning for the lost click");
        expect (! text.contains ("ERROR"), "a written preset reported as an error");
        expect (text.contains (PresetConverter::notThud1Text), "the junk file is not reported");
        // Splitting into lines and joining with "\n" makes the check independent of the log's line
        // endings; a clean preset must be followed by one empty line.
        expect (juce::StringArray::fromLines (text).joinIntoString ("\n").contains ("> converting Kick.preset..\n\n"), "no empty line after a clean preset");

        // The top-level Kick.preset is expected under "Thud 1 Presets", and the nested one under a
        // category that joins its folders with " - "; each must parse as XML.
        for (auto path : { "Thud 1 Presets/Kick.preset", "Bank A/Deep Kick.preset", "Bank A/Moved Click.preset", "Bank B/Lost Click.preset",
                           "Deep - Nested/Long Kick.preset" })
            expect (juce::XmlDocument::parse (destination.getChildFile (path)) != nullptr, juce::String ("missing ") + path);

        expect (! destination.getChildFile ("Bank B/Readme.preset").exists(), "the junk file was written");
        expect (content->getConvertButton().isEnabled(), "convert button stays disabled");
        return true;
    }

    // Passes at once with no screenshot path, records a failure and moves on with no peer, and
    // returns false only while the window is not yet showing.
    bool takeScreenshot()
    {
        if (screenshot == juce::File())
            return true;

        auto* peer = window->getPeer();
        expect (peer != nullptr, "the window has no peer");

        if (peer == nullptr)
            return true;

        if (! window->isShowing())
            return false;

        peer->performAnyPendingRepaintsNow();   // on the screen before the picture is taken

        screenshot.deleteFile();
        // The native handle, printed as an unsigned number, is the window id that import takes
        // after -window.
        const auto id = juce::String ((juce::uint64) (juce::pointer_sized_uint) peer->getNativeHandle());
        // import runs alongside the application; waitForScreenshot polls it.
        expect (importer.start (juce::StringArray { "import", "-window", id, screenshot.getFullPathName() }), "import did not start");
        return true;
    }

    bool waitForScreenshot()
    {
        // With no screenshot path, or while import runs, this returns whether import has ended;
        // the size check comes only once import has ended and a path is set.
        if (screenshot == juce::File() || importer.isRunning())
            return ! importer.isRunning();

        // More than 1000 bytes tells a real picture from an empty or failed file.
        expect (screenshot.getSize() > 1000, "no screenshot written");
        return true;
    }

    bool refuseSecondConversion()
    {
        // The destination now holds the converted presets, so a second Convert must start no
        // thread; the next step looks for the "error" box this raises.
        content->buttonClicked (&content->getConvertButton());
        expect (! content->isThreadRunning(), "a second conversion into a full folder started");
        return true;
    }

    /** Finds the visible message box of that title and captures the screen with it. */
    bool findBox (const juce::String& title, const juce::String& suffix)
    {
        // Scans every top-level window for a visible alert with this title, returning false until
        // one appears.
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        {
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            {
                if (alert->getName() == title && alert->isVisible())
                {
                    // A SafePointer, so dismissBox sees null if the box has gone by then.
                    shownBox = alert;

                    if (auto* peer = alert->getPeer())
                        peer->performAnyPendingRepaintsNow();   // on the screen before the picture is taken

                    // The whole root window is captured next to the screenshot with the suffix
                    // added, so shot.png gives shot-error.png.
                    if (screenshot != juce::File())
                        importer.start (juce::StringArray { "import", "-window", "root",
                                                            screenshot.getSiblingFile (screenshot.getFileNameWithoutExtension() + suffix + ".png").getFullPathName() });
                    return true;
                }
            }
        }

        return false;   // the box appears asynchronously
    }

    bool dismissBox()
    {
        // The box stays up until its picture is done, so it is on screen when captured.
        if (importer.isRunning())
            return false;

        if (shownBox != nullptr)
            shownBox->exitModalState (0);

        shownBox = nullptr;
        return true;
    }

    /** "Show in Folder" with no program to show the folder says why in a message box. */
    bool failToShowFolder()
    {
        auto opener = ExternalOpener();
        // A program path that does not exist in the temporary home makes the destination reveal
        // fail, which raises the box the next step looks for.
        opener.setProgram (home.getChildFile ("no-xdg-open/xdg-open").getFullPathName());
        // Held as a member until shutdown, so the component that raised the box outlives it.
        failingContent = std::make_unique<MainContentComponent> (opener);
        failingContent->getSourceChooser().setCurrentFile (source, false, juce::sendNotificationSync);
        failingContent->getDestinationChooser().setCurrentFile (destination, false, juce::sendNotificationSync);
        failingContent->buttonClicked (&failingContent->getDestinationRevealButton());
        return true;
    }

    /** Closing the window in the middle of a run stops the worker before anything it writes to goes. */
    bool closeWhileConverting()
    {
        const auto many = home.getChildFile ("Documents/Many");
        Thud1PresetWriter lost;
        lost.clickName = "Bass:Lost.wav";

        // 300 presets with a missing click make a run long enough to still be going when the
        // window closes.
        for (int i = 0; i < 300; ++i)
            lost.writeTo (many.getChildFile ("p" + juce::String (i) + ".preset"));

        // An empty destination, since one already holding presets refuses to convert.
        const auto empty = home.getChildFile ("Documents/Empty");
        empty.createDirectory();
        content->getSourceChooser().setCurrentFile (many, true, juce::sendNotificationSync);
        content->getDestinationChooser().setCurrentFile (empty, true, juce::sendNotificationSync);
        content->buttonClicked (&content->getConvertButton());
        expect (content->isThreadRunning(), "the long run did not start");

        // content points into the window, so it is cleared before the window is destroyed.
        content = nullptr;
        window.reset();
        // Fewer than 300 files written shows the run ended early instead of finishing.
        expect (empty.findChildFiles (juce::File::findFiles, true).size() < 300, "the run was not stopped");
        return true;
    }

    // Prints PASSED or each failure on its own line, sets exit code 0 or 1, and stops the timer
    // before quitting so no later step runs.
    bool finish()
    {
        std::cout << (failures.isEmpty() ? "PASSED" : "FAILED:\n" + failures.joinIntoString ("\n")) << std::endl;
        setApplicationReturnValue (failures.isEmpty() ? 0 : 1);
        stopTimer();
        quit();
        return true;
    }

    void expect (bool condition, const juce::String& what)
    {
        if (! condition)
            failures.add (what);
    }

    // Ends the run at once whatever step is pending; from initialise, before the timer starts, it
    // still quits the application.
    void fail (const juce::String& why)
    {
        failures.add (why);
        finish();
    }

    juce::File home, source, destination;
    juce::File screenshot;
    std::unique_ptr<PresetLoaderApplication::MainWindow> window;
    // Not owned: points at the window's content, and is null after closeWhileConverting.
    MainContentComponent* content = nullptr;
    std::unique_ptr<MainContentComponent> failingContent;
    std::vector<std::function<bool()>> steps;
    // Index of the step to run on the next tick.
    size_t step = 0;
    // Millisecond counter when the current step first ran, or 0 before that.
    juce::uint32 stepStarted = 0;
    // The single import process, reused by takeScreenshot and findBox.
    juce::ChildProcess importer;
    juce::Component::SafePointer<juce::AlertWindow> shownBox;
    juce::StringArray failures;
};
}

// Makes ConverterWindowTest the JUCE application, so JUCE's start-up calls initialise with the
// command line.
START_JUCE_APPLICATION (ConverterWindowTest)
JUCE_MAIN_FUNCTION_DEFINITION
