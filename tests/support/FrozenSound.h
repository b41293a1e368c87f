/*
 * Holds a fixed table of parameter IDs with normalised values and copies it onto any processor.
 * apply() walks the processor's parameters and, for each one that has an ID, scans the whole
 * table, setting the value on every matching entry and counting each set. Parameters without an
 * ID, or that the table does not name, keep the values they had. Entries that name no parameter
 * are skipped without notice, so the returned count falls short of the table's size when IDs in
 * the table and the processor have drifted apart.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace thud::test
{
/**
    The sound the whole-plug-in benchmark and the output reference play: every
    parameter's normalised value as the plug-in's defaults stood when the reference
    was rendered (one sine partial, the diode distortion on both buses at half mix,
    the equaliser on). Kept here so that new defaults or factory presets move neither
    the benchmark's figure nor the reference. Header-only: the benchmarks use it too.
*/
struct FrozenSound
{
    /* One table entry: the ID a parameter must report, and the normalised value (0 to 1) handed to
       its setValue(). */
    struct Value
    {
        /* Compared with getParameterID() by exact string equality, so spelling and case must
           match. */
        const char* parameterID;
        /* Passed as it stands to setValue(), so it is the parameter's normalised position, not a
           value in the parameter's own units. */
        float normalisedValue;
    };

    /* Values are stored as the normalised floats; order does not matter, because apply() scans the
       whole table for each parameter. */
    static constexpr Value values[] {
        { "filter1Q", 0.02437751 }, { "filter1Freq", 0.00125104259 }, { "filter1Gain", 0.5 }, { "filter1Bypass", 0 }, { "filter2Q", 0.02437751 }, { "filter2Freq", 0.00750625506 }, { "filter2Gain", 0.5 }, { "filter2Bypass", 0 }, { "filter3Q", 0.02437751 }, { "filter3Freq", 0.0408673882 }, { "filter3Gain", 0.5 }, { "filter3Bypass", 0 }, { "filter4Q", 0.02437751 }, { "filter4Freq", 0.207673058 }, { "filter4Gain", 0.5 }, { "filter4Bypass", 0 }, { "gate", 0 }, { "click0Keytrack", 0 }, { "click1Keytrack", 0 }, { "click2Keytrack", 0 }, { "subKeytrack", 0 }, { "limiterActive", 0 }, { "threshold", 1 }, { "limiterReleaseTime", 0 }, { "limiterLookahead", 0 }, { "curveAlgo", 0 }, { "outGain", 1 }, { "velocitySensitivity", 0 }, { "rendererKey", 0.075000003 }, { "rendererVelocity", 0.787401557 }, { "pitchClick0", 0.5 }, { "gainClick0", 0.800000012 }, { "panClick0", 0.5 }, { "startClick0", 0 }, { "lengthClick0", 1 }, { "toneClick0", 0.5 }, { "muteClick0", 0 }, { "soloClick0", 0 }, { "phaseClick0", 0 }, { "pitchClick1", 0.5 }, { "gainClick1", 0.800000012 }, { "panClick1", 0.5 }, { "startClick1", 0 }, { "lengthClick1", 1 }, { "toneClick1", 0.5 }, { "muteClick1", 0 }, { "soloClick1", 0 }, { "phaseClick1", 0 }, { "pitchClick2", 0.5 }, { "gainClick2", 0.800000012 }, { "panClick2", 0.5 }, { "startClick2", 0 }, { "lengthClick2", 1 }, { "toneClick2", 0.5 }, { "muteClick2", 0 }, { "soloClick2", 0 }, { "phaseClick2", 0 }, { "subPitch", 0.5 }, { "subHarmoMaster", 0 }, { "subHarmoLock", 0 }, { "subGain", 0.800000012 }, { "subPan", 0.5 }, { "maxEnvTime", 1 }, { "subHarmo0", 1 }, { "subHarmo1", 0 }, { "subHarmo2", 0 }, { "subHarmo3", 0 }, { "subHarmo4", 0 }, { "subHarmo5", 0 }, { "subHarmo6", 0 }, { "subHarmo7", 0 }, { "subFreqRatio0", 0 }, { "subFreqRatio1", 0.0101010101 }, { "subFreqRatio2", 0.0202020202 }, { "subFreqRatio3", 0.0303030312 }, { "subFreqRatio4", 0.0404040404 }, { "subFreqRatio5", 0.0505050495 }, { "subFreqRatio6", 0.0606060624 }, { "subFreqRatio7", 0.0707070678 }, { "muteSub", 0 }, { "soloSub", 0 }, { "invertPhaseSub", 0 }, { "maxEnvPitch", 1 }, { "dist", 0 }, { "distTone", 0.5 }, { "distMix", 0.5 }, { "clickDistoBypass", 0 }, { "subDistoBypass", 0 }, { "distAlgo", 0 }, { "driveAmount", 0 }, { "compressorOnOff", 0 }, { "compThreshold", 1 }, { "compRatio", 0 }, { "compAttack", 0.0658468753 }, { "compRelease", 0.025641026 }, { "compMakeup", 0 }, { "slider", 0 }, { "portaTime", 0 }, { "eqOnOff", 1 }, { "distoOnOff", 1 }, { "subPitchnode1X", 0 }, { "subPitchnode1Y", 0.5 }, { "subPitchnode2X", 1 }, { "subPitchnode2Y", 0 }, { "subPitchnode3X", 1 }, { "subPitchnode3Y", 0 }, { "subPitchnode4X", 1 }, { "subPitchnode4Y", 0 }, { "subPitchnode5X", 1 }, { "subPitchnode5Y", 0 }, { "subPitchnode6X", 1 }, { "subPitchnode6Y", 0 }, { "subPitchnode7X", 1 }, { "subPitchnode7Y", 0 }, { "subPitchnode8X", 1 }, { "subPitchnode8Y", 0 }, { "subAmpnode1X", 0 }, { "subAmpnode1Y", 0.5 }, { "subAmpnode2X", 1 }, { "subAmpnode2Y", 0 }, { "subAmpnode3X", 1 }, { "subAmpnode3Y", 0 }, { "subAmpnode4X", 1 }, { "subAmpnode4Y", 0 }, { "subAmpnode5X", 1 }, { "subAmpnode5Y", 0 }, { "subAmpnode6X", 1 }, { "subAmpnode6Y", 0 }, { "subAmpnode7X", 1 }, { "subAmpnode7Y", 0 }, { "subAmpnode8X", 1 }, { "subAmpnode8Y", 0 }, { "clickAmp1node1X", 0 }, { "clickAmp1node1Y", 0.5 }, { "clickAmp1node2X", 1 }, { "clickAmp1node2Y", 0 }, { "clickAmp1node3X", 1 }, { "clickAmp1node3Y", 0 }, { "clickAmp1node4X", 1 }, { "clickAmp1node4Y", 0 }, { "clickAmp1node5X", 1 }, { "clickAmp1node5Y", 0 }, { "clickAmp1node6X", 1 }, { "clickAmp1node6Y", 0 }, { "clickAmp1node7X", 1 }, { "clickAmp1node7Y", 0 }, { "clickAmp1node8X", 1 }, { "clickAmp1node8Y", 0 }, { "clickAmp2node1X", 0 }, { "clickAmp2node1Y", 0.5 }, { "clickAmp2node2X", 1 }, { "clickAmp2node2Y", 0 }, { "clickAmp2node3X", 1 }, { "clickAmp2node3Y", 0 }, { "clickAmp2node4X", 1 }, { "clickAmp2node4Y", 0 }, { "clickAmp2node5X", 1 }, { "clickAmp2node5Y", 0 }, { "clickAmp2node6X", 1 }, { "clickAmp2node6Y", 0 }, { "clickAmp2node7X", 1 }, { "clickAmp2node7Y", 0 }, { "clickAmp2node8X", 1 }, { "clickAmp2node8Y", 0 }, { "clickAmp3node1X", 0 }, { "clickAmp3node1Y", 0.5 }, { "clickAmp3node2X", 1 }, { "clickAmp3node2Y", 0 }, { "clickAmp3node3X", 1 }, { "clickAmp3node3Y", 0 }, { "clickAmp3node4X", 1 }, { "clickAmp3node4Y", 0 }, { "clickAmp3node5X", 1 }, { "clickAmp3node5Y", 0 }, { "clickAmp3node6X", 1 }, { "clickAmp3node6Y", 0 }, { "clickAmp3node7X", 1 }, { "clickAmp3node7Y", 0 }, { "clickAmp3node8X", 1 }, { "clickAmp3node8Y", 0 }
    };

    /** Sets every parameter of the processor that the table names; returns how many it set. */
    static int apply (juce::AudioProcessor& processor)
    {
        /* Counts sets, not distinct parameters: an ID listed twice would be set twice, counted
           twice, and the later entry's value would stay. */
        int set = 0;

        /* Parameters × entries comparisons; the inner loop does not stop at the first match. */
        for (auto* parameter : processor.getParameters())
            if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
                for (const auto& value : values)
                    if (withID->getParameterID() == value.parameterID)
                    {
                        /* setValue() changes the value directly without notifying the host, unlike
                           setValueNotifyingHost(). */
                        withID->setValue (value.normalisedValue);
                        ++set;
                    }

        /* Equals the table's size only when every entry found exactly one parameter. */
        return set;
    }
};
}
