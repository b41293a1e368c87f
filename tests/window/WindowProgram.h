#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <iostream>
#include <memory>

namespace thud::test
{
/** The JUCE application a window program runs in (JUCE installs its X error
    handlers only for applications). What the program shows is made when the
    application starts and deleted when it shuts down.

    The shared code is built as a plug-in, so the application macro is not
    available here; run() does what it expands to. main() calls run() once; the
    rest is called on the message thread. */
class WindowProgram final : public juce::JUCEApplication
{
public:
    /** Makes what the program shows; it lives until the application shuts down. */
    using Start = std::function<std::shared_ptr<void>()>;

    static int run (int argc, char* argv[], const juce::String& programName, Start whenStarted)
    {
        name() = programName;
        start() = std::move (whenStarted);
        juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return new WindowProgram(); };
        return juce::JUCEApplicationBase::main (argc, (const char**) argv);
    }

    /** Ends the program with this exit code. */
    static void finish (int exitCode)
    {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->setApplicationReturnValue (exitCode);
        quit();
    }

    const juce::String getApplicationName() override { return name(); }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override { shown = start()(); }
    void shutdown() override { shown.reset(); }

private:
    std::shared_ptr<void> shown;

    static juce::String& name()
    {
        static juce::String n;
        return n;
    }
    static Start& start()
    {
        static Start s;
        return s;
    }
};

/** Runs a class of scenarios as a window program: `Scenarios` is made on the
    message thread, and its `run (whenDone)` calls back with the number of failed
    checks, which ends the program (exit code 1 when any failed). */
template <typename Scenarios>
int runScenarios (int argc, char* argv[], const juce::String& programName)
{
    return WindowProgram::run (argc, argv, programName, [] {
        auto scenarios = std::make_shared<Scenarios>();
        scenarios->run ([] (int failures) {
            std::cout << (failures == 0 ? "all scenarios passed" : juce::String (failures) + " checks failed") << std::endl;
            WindowProgram::finish (failures == 0 ? 0 : 1);
        });
        return std::shared_ptr<void> (scenarios);
    });
}
}
