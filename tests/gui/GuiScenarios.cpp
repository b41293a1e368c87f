// Runs the browsers on a real display, inside a JUCE application (JUCE installs
// its X error handlers only for applications): keyboard focus and the arrow keys,
// a double click that closes the call-out box, a click outside that closes the
// categories browser. Events go in through the window's peer, as the X events do.
//
//   run_under_xvfb.sh thud_gui_scenarios
#include "GUI/editor/CategoriesBrowserComponent.h"
#include "GUI/editor/ThudPresetBrowserComponent.h"
#include "GUI/editor/ThudPresetsComponentsLookAndFeel.h"
#include "GUI/editor/ThudSavePresetComp.h"

#include <iostream>

namespace
{
/** Steps run one after another from a timer; a step answers true when it is done,
    false to be asked again on the next tick (up to its time-out). */
class Script : private juce::Timer
{
public:
    using Step = std::function<bool()>;

    // Steps run in the order they were added, each with its own time-out, which defaults to 3 s.
    void then (const juce::String& what, Step step, int timeoutMs = 3000)
    {
        steps.push_back ({ what, std::move (step), timeoutMs });
    }

    // A failed check is counted and printed but does not stop the script.
    void check (bool condition, const juce::String& what)
    {
        std::cout << (condition ? "  ok    " : "  FAIL  ") << what << std::endl;
        failures += condition ? 0 : 1;
    }

    // The timer ticks every 15 ms. whenDone gets the failure count once, after the last step.
    void run (std::function<void (int failures)> whenDone)
    {
        finished = std::move (whenDone);
        startTimer (15);
    }

private:
    struct Entry { juce::String what; Step step; int timeoutMs; };
    std::vector<Entry> steps;
    size_t current = 0;
    // A value of 0 means the current step has not been timed yet; its first tick sets this value.
    juce::uint32 started = 0;
    int failures = 0;
    std::function<void (int)> finished;

    void timerCallback() override
    {
        if (current >= steps.size())
        {
            stopTimer();
            finished (failures);
            return;
        }

        auto& entry = steps[current];
        const auto now = juce::Time::getMillisecondCounter();
        if (started == 0)
            started = now;

        // A step is called again on every tick until it answers true.
        if (entry.step())
        {
            std::cout << "  done  " << entry.what << std::endl;
            ++current;
            started = 0;
        }
        else if (now - started > (juce::uint32) entry.timeoutMs)
        {
            check (false, entry.what + " (timed out)");
            ++current;
            started = 0;
        }
    }
};

juce::Image plain (int w, int h, juce::Colour c)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), c);
    return image;
}

void write (const juce::File& f)
{
    f.getParentDirectory().createDirectory();
    // The parent folders are made first, so nested preset paths can be written into a fresh
    // folder.
    f.replaceWithText ("<Thud2/>");
}

/** Sends a left click (or two, as a double click) at a point of a component through its peer. */
void click (juce::Component& target, juce::Point<int> local, int clicks = 1)
{
    // The target must already be on the desktop inside a window with a peer.
    auto* peer = target.getPeer();
    jassert (peer != nullptr);
    // The point is turned into the peer component's coordinates, the space the peer's mouse events
    // use.
    const auto pos = peer->getComponent().getLocalPoint (&target, local).toFloat();
    auto time = juce::Time::currentTimeMillis();
    using Source = juce::MouseInputSource;

    // A move with no buttons comes first, so the mouse is already over the point. Each click is
    // then a press and a release 20 ms apart: two clicks put events at +20, +40, +60 and +80 ms,
    // close enough together to count as a double click.
    peer->handleMouseEvent (Source::InputSourceType::mouse, pos, {}, Source::defaultPressure, Source::defaultOrientation, time);
    for (int i = 0; i < clicks; ++i)
    {
        peer->handleMouseEvent (Source::InputSourceType::mouse, pos, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                Source::defaultPressure, Source::defaultOrientation, time += 20);
        peer->handleMouseEvent (Source::InputSourceType::mouse, pos, {}, Source::defaultPressure, Source::defaultOrientation, time += 20);
    }
}

bool pressKey (juce::Component& anyInWindow, int keyCode)
{
    auto* peer = anyInWindow.getPeer();
    // This returns false when there is no peer, or when no component takes the key.
    return peer != nullptr && peer->handleKeyPress (juce::KeyPress (keyCode));
}

//==============================================================================
class Scenarios
{
public:
    Scenarios()
    {
        window.setUsingNativeTitleBar (true);
        content.setSize (900, 700);
        // The content is a member, so the window shows it without owning it.
        window.setContentNonOwned (&content, true);
        window.setTopLeftPosition (20, 20);
        window.setVisible (true);
        window.toFront (true);

        for (auto path : { "Factory/Analog/A1.preset", "Factory/Analog/A2.preset", "Factory/Analog/A3.preset",
                           "Factory/Deep/D1.preset", "User/Mine/U1.preset" })
            write (root.getChildFile (path));

        // The lists object is reference-counted; its factory folder is the Factory subfolder of
        // the temporary preset tree.
        lists = new ThudPresetsBrowserContentsLists ("*.preset");
        lists->setFactoryFolder (root.getChildFile ("Factory"));

        // The browser steps are queued before the categories steps, and nothing runs until run
        // starts the timer.
        browserScenario();
        categoriesScenario();
    }

    ~Scenarios()
    {
        // A call-out box still open belongs to the modal manager: close it, do not delete it.
        if (box != nullptr)
        {
            box->setLookAndFeel (nullptr);
            box->exitModalState (0);
        }
        // The panel goes before the content is cleared, and the temporary preset tree is deleted
        // last.
        panel.reset();
        window.clearContentComponent();
        lists = nullptr;
        base.deleteRecursively();
    }

    void run (std::function<void (int)> done) { script.run (std::move (done)); }

private:
    // A child name that does not exist yet gives each run a fresh folder.
    juce::File base = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("gui", {}, false);
    juce::File root = base.getChildFile ("presets");
    ThudPresetsComponentsLookAndFeel lf;
    juce::Component content;
    juce::DocumentWindow window { "Thud 2 browsers", juce::Colours::black, juce::DocumentWindow::closeButton };
    ThudPresetsBrowserContentsLists::Ptr lists;
    Script script;

    // These SafePointers become null once their components are deleted, which the final browser
    // step waits for.
    juce::Component::SafePointer<juce::CallOutBox> box;
    juce::Component::SafePointer<ThudPresetBrowserComponent> browser;
    std::unique_ptr<ThudSavePresetComp> panel;

    void categoriesScenario()
    {
        script.then ("open a save panel", [this]
        {
            root.getChildFile ("User/Bright").createDirectory();
            panel = std::make_unique<ThudSavePresetComp> (root.getChildFile ("User"), ".preset", "User Presets", nullptr);
            panel->setName ("savePresetBackground");
            panel->setLookAndFeel (&lf);
            content.addAndMakeVisible (*panel);
            panel->setBounds (content.getLocalBounds());
            // A plain dark background of 320 x 195 stands in for the skin picture the panel would
            // otherwise draw on.
            panel->setBackgroundImage (plain (320, 195, juce::Colour (0xff202427)), false);
            return true;
        });

        script.then ("click the category button", [this]
        {
            auto& button = panel->getCategoryButton();
            click (button, button.getLocalBounds().getCentre());
            return true;
        });

        script.then ("the categories browser opens", [this] { return panel->getCategoriesBox() != nullptr && panel->getCategoriesBrowser() != nullptr; });

        script.then ("click outside the categories browser", [this]
        {
            // This clicks near the bottom-left corner of the content, away from where the
            // categories browser opens.
            click (content, { 5, content.getHeight() - 5 });
            return true;
        });

        script.then ("the click outside closes the categories browser", [this]
        {
            return panel->getCategoriesBox() == nullptr && panel->getCategoriesBrowser() == nullptr;
        });

        script.then ("the category is kept", [this]
        {
            script.check (panel->getCategoryButton().getButtonText() == "User Presets", "the category button still names the default category");
            // The panel is detached and destroyed inside the step, so the destructor has no panel
            // left to remove.
            panel->setLookAndFeel (nullptr);
            panel.reset();
            return true;
        });
    }

    void browserScenario()
    {
        script.then ("window is on screen", [this] { return window.isOnDesktop() && window.getPeer() != nullptr && window.isShowing(); });

        script.then ("open the browser in a call-out box", [this]
        {
            // The browser's ownership moves into the call-out box; only a SafePointer is kept
            // here.
            auto b = std::make_unique<ThudPresetBrowserComponent> (lists.get(), root, "presetsBrowser");
            b->getBackground().setImage (plain (395, 400, juce::Colour (0xff202427)), false, 1.0f);
            b->getBankBackground().setImage (plain (540, 400, juce::Colour (0xff202427)), false, 1.0f);
            b->setCurrentFile (root.getChildFile ("Factory/Analog/A1.preset"));
            browser = b.get();
            // The box points at the area (400, 10, 40, 20) of the content, and owns the browser
            // from here on.
            auto& callOut = juce::CallOutBox::launchAsynchronously (std::move (b), { 400, 10, 40, 20 }, &content);
            callOut.setLookAndFeel (&lf);
            callOut.setArrowSize (0.0f);
            box = &callOut;
            return true;
        });

        script.then ("the current item is selected", [this]
        {
            const auto current = root.getChildFile ("Factory/Analog/A1.preset");
            if (browser == nullptr)
                return false;
            // The step is finished once the first selected file is A1.
            if (browser->getItemsList().getSelectedFile (0) == current)
                return true;
            // The browser gives up on items still being scanned when its timer looks: ask again.
            if (! browser->isTimerRunning() && ! lists->isStillLoading())
                browser->setCurrentFile (current);
            return false;
        });

        script.then ("the items list has keyboard focus", [this]
        {
            return browser != nullptr && browser->getItemsList().hasKeyboardFocus (true);
        });

        script.then ("left arrow", [this]
        {
            // The key goes through the peer, so it reaches the component that has keyboard focus,
            // as a real key press would.
            script.check (pressKey (*browser, juce::KeyPress::leftKey), "left arrow is taken");
            script.check (browser->getItemsList().getNumSelectedRows() == 0, "left arrow clears the item selection");
            script.check (browser->getCategoriesList().hasKeyboardFocus (true), "left arrow moves focus to the categories");
            return true;
        });

        script.then ("right arrow", [this]
        {
            script.check (pressKey (*browser, juce::KeyPress::rightKey), "right arrow is taken");
            script.check (browser->getItemsList().getSelectedRow (0) == 0, "right arrow selects the first item");
            script.check (browser->getItemsList().hasKeyboardFocus (true), "right arrow moves focus to the items");
            return true;
        });

        script.then ("double click an item", [this]
        {
            auto& items = browser->getItemsList();
            // Row 1 is the second item; right arrow selected row 0, so double-clicking here tests
            // a different item.
            auto* row = items.getComponentForRowNumber (1);
            script.check (row != nullptr, "the second item has a row");
            if (row != nullptr)
                click (*row, { 10, row->getHeight() / 2 }, 2);
            return true;
        });

        // Both pointers go null only when the box and the browser it owns have been deleted.
        script.then ("the double click closes the call-out box", [this] { return box == nullptr && browser == nullptr; });
    }
};

//==============================================================================
class GuiScenariosApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override       { return "thud_gui_scenarios"; }
    const juce::String getApplicationVersion() override    { return "1"; }
    bool moreThanOneInstanceAllowed() override             { return true; }

    void initialise (const juce::String&) override
    {
        scenarios = std::make_unique<Scenarios>();
        scenarios->run ([this] (int failures)
        {
            std::cout << (failures == 0 ? "all scenarios passed" : juce::String (failures) + " checks failed") << std::endl;
            // The return value is set before quit, so the process exits with 0 only when every
            // check passed.
            setApplicationReturnValue (failures == 0 ? 0 : 1);
            quit();
        });
    }

    // The scenarios are destroyed on shutdown, while JUCE is still running, which closes any open
    // box and deletes the temporary files.
    void shutdown() override { scenarios.reset(); }

private:
    std::unique_ptr<Scenarios> scenarios;
};
}

// The shared code is built as a plug-in, so the application macro is not
// available here; this is what it expands to.
int main (int argc, char* argv[])
{
    // The factory is set before main runs, so JUCE creates this application when it starts.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return new GuiScenariosApplication(); };
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
