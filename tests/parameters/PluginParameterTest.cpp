/*
 * Tests the float, int and bool parameters through their PluginParameter base. It covers how real
 * values map to the normalised 0..1 range the host sees, which writes reach the plugin's own
 * listeners and the host's, and how text is written and parsed. It also covers how skews and undo
 * treat values already set. Each test builds its parameters on the stack and calls them directly,
 * so no processor or message thread takes part. RecordingListener and HostListener record what
 * each listener interface receives, so tests can check both sides.
 */
#include <gtest/gtest.h>

#include "parameters/BoolParameter.h"
#include "parameters/FloatParameter.h"
#include "parameters/IntParameter.h"

#include <clocale>
#include <locale>

namespace
{
// Counts value and default notifications separately and keeps the last real and normalised pair,
// so a test can tell a default change from a value change and check one value on both scales.
struct RecordingListener : PluginParameter::Listener
{
    void parameterValueChanged (PluginParameter*, double real, double normalised) override
    {
        ++valueCalls;
        lastReal = real;
        lastNormalised = normalised;
    }

    void parameterDefaultChanged (PluginParameter*, double, double) override { ++defaultCalls; }

    int valueCalls = 0, defaultCalls = 0;
    double lastReal = 0, lastNormalised = 0;
};

// Records, in order, every normalised value the host-side interface is told of; the undo test
// compares the whole sequence to see that undo and redo each report their value.
struct HostListener : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float v) override { values.add (v); }
    void parameterGestureChanged (int, bool) override {}
    juce::Array<float> values;
};
}

TEST (PluginParameter, NormalisedDefaultsFollowTheRealRange)
{
    // With the default at the top of -61..0 dB, the normalised default is (0 - -61) / 61 = 1; the
    // int parameter puts its default 9 at 9 / 120 = 0.075.
    FloatParameter gain ("outGain", "Output Gain", -61.0f, 0.0f, 0.0f, "dB");
    IntParameter key ("rendererKey", "Render Key", 120, 9);
    BoolParameter on ("eqOnOff", "EQ on/off", true);

    EXPECT_FLOAT_EQ (gain.getDefaultValue(), 1.0f);
    EXPECT_FLOAT_EQ (gain.getValue(), 1.0f);
    EXPECT_FLOAT_EQ (key.getDefaultValue(), 9.0f / 120.0f);
    EXPECT_EQ (key.getIntValue(), 9);
    EXPECT_FLOAT_EQ (on.getValue(), 1.0f);
}

TEST (PluginParameter, ListenersHearOnlyRealChanges)
{
    FloatParameter f ("f", "F", 0.0f, 1.0f, 0.5f);
    IntParameter i ("i", "I", 4, 2);
    BoolParameter b ("b", "B", false);
    RecordingListener lf, li, lb;
    f.addListener (&lf);
    i.addListener (&li);
    b.addListener (&lb);

    f.setValue (0.5f + 5.0e-9f);   // within 1e-8: no change
    // The int parameter with maximum 4 starts at 2, normalised 0.5, so this write lands on the
    // step it already holds and must stay silent.
    i.setValue (0.5f);
    b.setValue (0.5f);   // 0.5 stays off
    EXPECT_EQ (lf.valueCalls + li.valueCalls + lb.valueCalls, 0);
    EXPECT_FALSE (b.isOn());

    f.setValue (0.75f);
    // 0.51 is just above one half, which the test expects to switch the bool on and notify once.
    b.setValue (0.51f);
    EXPECT_EQ (lf.valueCalls, 1);
    EXPECT_DOUBLE_EQ (lf.lastReal, 0.75);
    EXPECT_TRUE (b.isOn());
    EXPECT_EQ (lb.valueCalls, 1);

    f.removeListener (&lf);
    f.setValue (0.1f);
    EXPECT_EQ (lf.valueCalls, 1);
}

TEST (PluginParameter, OutOfRangeAndNonFiniteValuesAreRefusedOrClamped)
{
    FloatParameter f ("f", "F", 0.0f, 100.0f, 50.0f);
    RecordingListener l;
    f.addListener (&l);

    // NaN and infinity are refused for both the value and the default: each stays at 0.5, the
    // normalised place of 50 in 0..100, and no default notification follows.
    for (auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        f.setValue (bad);
        f.setDefaultValue (bad);
        EXPECT_FLOAT_EQ (f.getValue(), 0.5f);
        EXPECT_FLOAT_EQ (f.getDefaultValue(), 0.5f);
    }

    // Finite values outside 0..1 are clamped rather than refused: 3 becomes 1 and -2 becomes 0.
    f.setValue (3.0f);
    EXPECT_FLOAT_EQ (f.getValue(), 1.0f);
    f.setValue (-2.0f);
    EXPECT_FLOAT_EQ (f.getValue(), 0.0f);
    EXPECT_FLOAT_EQ (f.getValueForText ("nan"), 0.0f);   // refused: keeps the current value
    // Text is read as a real value, so 1000 lies above the maximum 100 and clamps to normalised 1.
    EXPECT_FLOAT_EQ (f.getValueForText ("1000"), 1.0f);
    EXPECT_EQ (l.defaultCalls, 0);
}

TEST (PluginParameter, IntegerRoundingIsTiesToEven)
{
    // A 0..2 range has three steps; 0.25 maps to real 0.5, which ties to the even 0, and 0.75 maps
    // to 1.5, which ties up to the even 2.
    IntParameter p ("p", "P", 2, 0);
    EXPECT_EQ (p.getNumSteps(), 3);
    EXPECT_FLOAT_EQ (p.convertFrom0to1 (0.25f), 0.0f);
    EXPECT_FLOAT_EQ (p.convertFrom0to1 (0.75f), 2.0f);
    p.setValue (0.75f);
    EXPECT_EQ (p.getIntValue(), 2);

    const struct
    {
        double in, out;
    } cases[] = { { 0.5, 0 }, { 1.5, 2 }, { 2.5, 2 }, { -0.5, 0 }, { -1.5, -2 }, { 2.4, 2 }, { 2.6, 3 } };

    // Ties go to the even neighbour for both signs (1.5 and 2.5 to 2, -1.5 to -2), while values
    // off the half, such as 2.4 and 2.6, round to the nearest.
    for (auto c : cases)
        EXPECT_EQ (PluginParameter::roundHalfEven (c.in), c.out) << c.in;
}

TEST (PluginParameter, TextsFollowDecimalsLabelsAndMaps)
{
    // A labelled float shows two decimals unless changed; clearDecimals gives six significant
    // digits with e-notation for large values; setDecimals(1) gives one decimal. A text set with
    // setTextForValue replaces the number and label, an unlabelled float or unmapped int keeps a
    // trailing space, and an unnamed bool prints a bare digit.
    FloatParameter db ("g", "G", -25.0f, 25.0f, 0.0f, "dB");
    FloatParameter ms ("t", "T", 0.0f, 2000000.0f, 3000.0f, "ms");
    ms.clearDecimals();
    FloatParameter unlabelled ("u", "U", 0.0f, 1.0f, 0.5f);
    FloatParameter one ("o", "O", 0.0f, 10.0f, 2.5f, "x");
    one.setDecimals (1);
    IntParameter algo ("a", "A", 3, 0);
    algo.setTextForValue (2, "WAVE");
    BoolParameter plain ("b", "B", false);
    BoolParameter named ("n", "N", false);
    named.setTextForValue (1, "bypassed");

    const struct
    {
        PluginParameter* p;
        float real;
        const char* text;
    } cases[] = {
        { &db, 12.5f, "12.50 dB" },
        { &ms, 3000.0f, "3000 ms" },
        { &ms, 1234567.0f, "1.23457e+06 ms" },
        { &unlabelled, 0.25f, "0.25 " },
        { &one, 2.5f, "2.5 x" },
        { &algo, 2.0f, "WAVE" },
        { &algo, 1.0f, "1 " },
        { &plain, 1.0f, "1" },
        { &plain, 0.0f, "0" },
        { &named, 1.0f, "bypassed" },
    };

    // Each case converts the real value to normalised first, so the text is asked for at the same
    // point a host would ask; 100 is the maximum length passed.
    for (auto c : cases)
        EXPECT_EQ (c.p->getText (c.p->convertTo0to1 (c.real), 100), juce::String (c.text)) << c.text;

    // With a length of 6, the short name "G" comes back whole and "Filter 1 Q" comes back as its
    // first six characters.
    EXPECT_EQ (db.getName (6), juce::String ("G"));
    EXPECT_EQ (FloatParameter ("x", "Filter 1 Q", 0, 1, 0).getName (6), juce::String ("Filter"));
}

TEST (PluginParameter, ValueForTextParsesTheLeadingNumber)
{
    FloatParameter percent ("p", "P", 0.0f, 100.0f, 0.0f, "%");
    IntParameter steps ("s", "S", 4, 0);
    BoolParameter flag ("b", "B", false);

    // Only the leading number counts, so a unit after it is ignored. The int parameter reads 3.9
    // as step 3 (0.75), not 4, and the bool turns on only above one half.
    EXPECT_FLOAT_EQ (percent.getValueForText ("50"), 0.5f);
    EXPECT_FLOAT_EQ (percent.getValueForText ("25 %"), 0.25f);
    EXPECT_FLOAT_EQ (steps.getValueForText ("3.9"), 0.75f);
    EXPECT_FLOAT_EQ (flag.getValueForText ("0.6"), 1.0f);
    EXPECT_FLOAT_EQ (flag.getValueForText ("0.5"), 0.0f);
}

TEST (PluginParameter, SkewForCentreKeepsTheRealDefault)
{
    // The expected skew 0.36863 equals ln 0.5 / ln ((500 - 50) / (3000 - 50)), the exponent that
    // puts real 500 at normalised 0.5.
    FloatParameter time ("maxEnvTime", "Max Time", 50.0f, 3000.0f, 3000.0f, "ms");
    RecordingListener l;
    time.addListener (&l);
    time.setSkewForCentre (500.0f);

    EXPECT_NEAR (time.getSkew(), 0.36863f, 1.0e-5f);
    EXPECT_NEAR (time.convertFrom0to1 (0.5f), 500.0f, 1.0e-3f);
    EXPECT_NEAR (time.convertFrom0to1 (time.getDefaultValue()), 3000.0f, 1.0e-3f);
    EXPECT_FLOAT_EQ (time.getValue(), time.getDefaultValue());
    EXPECT_EQ (l.defaultCalls, 0);   // 3000 is the maximum: normalised 1 either way
    EXPECT_EQ (l.valueCalls, 0);

    // A default of 1 ms is no endpoint, so the skew moves its normalised position; the test
    // expects one default notification and no value notification.
    FloatParameter attack ("compAttack", "Comp Attack", 0.1f, 500.0f, 1.0f, "ms");
    attack.addListener (&l);
    attack.setSkewForCentre (100.0f);
    EXPECT_NEAR (attack.getSkew(), 0.43046f, 1.0e-5f);
    EXPECT_NEAR (attack.convertFrom0to1 (attack.getDefaultValue()), 1.0f, 1.0e-5f);
    EXPECT_EQ (l.defaultCalls, 1);
    EXPECT_EQ (l.valueCalls, 0);
}

TEST (PluginParameter, UndoableChangesTellTheHostBothWays)
{
    FloatParameter p ("p", "P", 0.0f, 100.0f, 0.0f);
    HostListener host;
    // The qualified call reaches the host-side listener list rather than PluginParameter's own
    // addListener of the same name.
    p.juce::AudioProcessorParameter::addListener (&host);
    juce::UndoManager undo;

    undo.beginNewTransaction();
    p.setRealValueUndoable (50.0f, &undo);
    EXPECT_FLOAT_EQ (p.getValue(), 0.5f);
    ASSERT_TRUE (undo.undo());
    EXPECT_FLOAT_EQ (p.getValue(), 0.0f);
    ASSERT_TRUE (undo.redo());
    EXPECT_FLOAT_EQ (p.getValue(), 0.5f);

    // A null UndoManager still applies the value and tells the host, so the host hears 0.5, then 0
    // from undo, 0.5 from redo and finally 0.25.
    p.setValueUndoable (0.25f, nullptr);
    EXPECT_FLOAT_EQ (p.getValue(), 0.25f);
    EXPECT_EQ (host.values, juce::Array<float> ({ 0.5f, 0.0f, 0.5f, 0.25f }));
    p.juce::AudioProcessorParameter::removeListener (&host);
}

TEST (PluginParameter, ListenerMayRemoveItselfDuringTheCall)
{
    FloatParameter p ("p", "P", 0.0f, 1.0f, 0.0f);

    // Each listener removes itself inside its first call; the second write must still reach c and
    // neither a nor b again, so removal during a notification may neither skip nor repeat another
    // listener.
    struct SelfRemoving : PluginParameter::Listener
    {
        void parameterValueChanged (PluginParameter* param, double, double) override
        {
            ++calls;
            param->removeListener (this);
        }
        int calls = 0;
    } a, b;

    RecordingListener c;
    p.addListener (&c);
    p.addListener (&a);
    p.addListener (&b);
    p.addListener (&b);   // no duplicates
    p.setValue (0.3f);
    p.setValue (0.6f);

    EXPECT_EQ (a.calls, 1);
    EXPECT_EQ (b.calls, 1);
    EXPECT_EQ (c.valueCalls, 2);
}

TEST (PluginParameter, TypedTextOutsideASkewedRangeClamps)
{
    // On a skewed range, typed text below the minimum, negative or far above the maximum reads as
    // 0 or 1; 100 on the attack range is its skew centre and reads 0.5.
    FloatParameter time ("maxEnvTime", "Max Time", 50.0f, 3000.0f, 3000.0f, "ms");
    time.setSkewForCentre (500.0f);
    FloatParameter attack ("compAttack", "Comp Attack", 0.1f, 500.0f, 1.0f, "ms");
    attack.setSkewForCentre (100.0f);

    const struct
    {
        FloatParameter* p;
        const char* text;
        float normalised;
    } cases[] = {
        { &time, "10", 0.0f },
        { &time, "-5", 0.0f },
        { &time, "50", 0.0f },
        { &time, "9000 ms", 1.0f },
        { &attack, "0", 0.0f },
        { &attack, "100", 0.5f },
        { &attack, "1e30", 1.0f },
    };

    for (auto c : cases)
        EXPECT_NEAR (c.p->getValueForText (c.text), c.normalised, 1.0e-5f) << c.text;
}

namespace
{
/** A C++ locale that writes and reads "12,50". */
struct CommaDecimals : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // Groups digits in threes with '.' between them, so both the decimal point and the separator
    // differ from the classic locale.
    std::string do_grouping() const override { return "\3"; }
};

/** Makes a comma-decimal locale global for C++ streams and, where the system has one, for C. */
struct CommaLocale
{
    // std::locale::global returns the old global locale, kept so the destructor can restore it;
    // the C side takes the first comma locale the system has, and if none exists only C++ streams
    // change.
    CommaLocale() : previous (std::locale::global (std::locale (std::locale::classic(), new CommaDecimals())))
    {
        for (const char* name : { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8" })
            if (std::setlocale (LC_NUMERIC, name) != nullptr)
                break;
    }

    ~CommaLocale()
    {
        std::locale::global (previous);
        // C's numeric locale goes back to "C" rather than to any earlier setting, which is not
        // saved.
        std::setlocale (LC_NUMERIC, "C");
    }

    std::locale previous;
};
}

TEST (PluginParameter, TextsIgnoreTheProcessLocale)
{
    FloatParameter db ("g", "G", -25.0f, 25.0f, 0.0f, "dB");
    FloatParameter ms ("t", "T", 0.0f, 2000000.0f, 3000.0f, "ms");
    ms.clearDecimals();

    // While the comma locale lives, texts still use '.' and e-notation, and a text written under
    // it reads back to the same normalised value.
    const CommaLocale comma;
    EXPECT_EQ (db.getText (db.convertTo0to1 (12.5f), 100), "12.50 dB");
    EXPECT_EQ (ms.getText (ms.convertTo0to1 (1234567.0f), 100), "1.23457e+06 ms");
    EXPECT_NEAR (db.getValueForText ("12.50 dB"), db.convertTo0to1 (12.5f), 1.0e-6f);
    EXPECT_NEAR (db.getValueForText (db.getText (db.convertTo0to1 (-7.25f), 100)), db.convertTo0to1 (-7.25f), 1.0e-6f);

    // A comma is no decimal point: "12,50" reads as 12.
    EXPECT_NEAR (db.getValueForText ("12,50"), db.convertTo0to1 (12.0f), 1.0e-6f);
}
