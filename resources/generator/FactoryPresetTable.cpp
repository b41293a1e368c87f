/*
 * Holds the factory presets as one static array of rows and hands it out as a pointer range. Each
 * content file path is spelled once as a named constant and shared by the rows that use it, so
 * renaming a file means changing one line. Each row gives a preset path, the parameters it
 * changes, up to three click layers, a sub with its two curves, one amp curve per click slot and
 * an equaliser file.
 */
#include "FactoryPresetTable.h"

#include <iterator>

namespace
{
    // These are click samples below "Clicks", grouped by subfolder. The extension is part of each
    // name and must match the stored file, which is why ".wav", ".aiff" and ".aif" all appear.
    constexpr const char* felt = "Factory/Beater/Felt Beater.wav";
    constexpr const char* wood = "Factory/Beater/Wood Beater.wav";
    constexpr const char* plastic = "Factory/Beater/Plastic Beater.aiff";
    constexpr const char* hard = "Factory/Beater/Hard Beater.wav";
    constexpr const char* mallet = "Factory/Beater/Soft Mallet.aiff";
    // Noise clicks fill the same click slots as the beater ones, and any of them can sit in any of
    // the three layers.
    constexpr const char* air = "Factory/Noise/Air Burst.wav";
    constexpr const char* dust = "Factory/Noise/Dust Tick.aiff";
    constexpr const char* snap = "Factory/Noise/Snap.wav";
    constexpr const char* thump = "Factory/Noise/Dark Thump.aif";
    constexpr const char* hiss = "Factory/Noise/Hiss Tail.wav";
    // Tonal clicks are used in the same way, mostly as a second layer under a beater.
    constexpr const char* sine = "Factory/Tonal/Sine Tick.wav";
    constexpr const char* blip = "Factory/Tonal/Blip.aiff";
    constexpr const char* zap = "Factory/Tonal/Zap.wav";
    constexpr const char* knock = "Factory/Tonal/Knock.aiff";
    constexpr const char* metal = "Factory/Tonal/Metal Tick.wav";

    // These are sub files below "Subs". Every row names exactly one of these five.
    constexpr const char* pure = "Factory/Basic/Pure Sine.subs";
    constexpr const char* warm = "Factory/Basic/Warm.subs";
    constexpr const char* odd = "Factory/Basic/Odd.subs";
    // The membrane subs sit in their own subfolder but fill the same sub slot.
    constexpr const char* head = "Factory/Membrane/Drum Head.subs";
    constexpr const char* skin = "Factory/Membrane/Tight Skin.subs";

    // These are curve files below "Curves". The Amp curves fill the sub amp slot and the click amp
    // slots.
    constexpr const char* punchy = "Factory/Amp/Punchy.curve";
    constexpr const char* longTail = "Factory/Amp/Long Tail.curve";
    constexpr const char* shortAmp = "Factory/Amp/Short.curve";
    // The Pitch curves are used only in the sub pitch slot.
    constexpr const char* classic = "Factory/Pitch/Classic Drop.curve";
    constexpr const char* fast = "Factory/Pitch/Fast Drop.curve";
    constexpr const char* glide = "Factory/Pitch/Slow Glide.curve";

    // These are equaliser files below "EQs". Every row names one of these four, so no row leaves
    // the eq slot empty.
    constexpr const char* flat = "Factory/Basic/Flat.eq";
    constexpr const char* airEq = "Factory/Basic/Air.eq";
    constexpr const char* subBoost = "Factory/Shape/Sub Boost.eq";
    constexpr const char* scoop = "Factory/Shape/Scoop.eq";

    // Each row fills the FactoryPreset fields in declaration order: path, parameter pairs, three
    // clicks, sub, sub pitch curve, sub amp curve, three click amp curves, eq. In every row, a
    // click amp curve is given exactly in the slots that name a click, and "Sub Glide" leaves all
    // six of those slots empty. Choices and switches are also written as floats, such as distAlgo
    // from 0.0f to 3.0f and compressorOnOff 1.0f. A path may nest deeper than two folders, as the
    // DLC rows do.
    const FactoryPreset presets[] =
    {
        // path                         parameters
        //                              clicks                    sub   sub pitch, sub amp, click amps              eq
        { "Factory/Analog/default",     { { "subGain", -3.0f }, { "gainClick0", -6.0f }, { "maxEnvTime", 600.0f }, { "maxEnvPitch", 400.0f } },
                                        { felt, "", "" },          warm, classic, punchy,   { shortAmp, "", "" },    flat },
        { "Factory/Analog/Round",       { { "subGain", -2.0f }, { "gainClick0", -9.0f }, { "maxEnvTime", 800.0f }, { "maxEnvPitch", 300.0f }, { "subPitch", -2.0f } },
                                        { mallet, "", "" },        pure, glide, longTail,   { shortAmp, "", "" },    flat },
        { "Factory/Analog/Tape Kick",   { { "dist", 35.0f }, { "distAlgo", 3.0f }, { "driveAmount", 30.0f }, { "gainClick0", -4.0f }, { "maxEnvPitch", 500.0f }, { "outGain", -4.0f } },
                                        { wood, thump, "" },       warm, classic, punchy,   { shortAmp, shortAmp, "" }, subBoost },
        { "Factory/Analog/Soft Tube",   { { "dist", 25.0f }, { "distAlgo", 1.0f }, { "driveAmount", 20.0f }, { "distMix", 40.0f }, { "subGain", -4.0f }, { "outGain", -2.0f } },
                                        { felt, sine, "" },        odd,  classic, longTail, { shortAmp, shortAmp, "" }, flat },
        { "Factory/Analog/Dry Room",    { { "subGain", -5.0f }, { "gainClick0", -3.0f }, { "gainClick1", -12.0f }, { "maxEnvTime", 400.0f } },
                                        { wood, hiss, "" },        head, fast, shortAmp,    { shortAmp, longTail, "" }, flat },

        { "Factory/Punchy/Snappy",      { { "gainClick0", 0.0f }, { "gainClick1", -6.0f }, { "compressorOnOff", 1.0f }, { "compThreshold", -18.0f }, { "compRatio", 4.0f }, { "compAttack", 10.0f } },
                                        { hard, snap, "" },        warm, fast, punchy,      { shortAmp, shortAmp, "" }, scoop },
        { "Factory/Punchy/Tight",       { { "maxEnvTime", 250.0f }, { "gainClick0", -2.0f }, { "compressorOnOff", 1.0f }, { "compThreshold", -12.0f }, { "compRatio", 3.0f } },
                                        { plastic, dust, "" },     skin, fast, shortAmp,    { shortAmp, shortAmp, "" }, flat },
        { "Factory/Punchy/Knock Out",   { { "gainClick0", -1.0f }, { "pitchClick0", 3.0f }, { "limiterActive", 1.0f }, { "threshold", -3.0f } },
                                        { knock, hard, "" },       pure, classic, punchy,   { punchy, shortAmp, "" },  scoop },
        { "Factory/Punchy/Click Stack", { { "gainClick0", -3.0f }, { "gainClick1", -6.0f }, { "gainClick2", -9.0f }, { "panClick1", -20.0f }, { "panClick2", 20.0f }, { "outGain", -1.5f } },
                                        { hard, blip, air },       warm, fast, punchy,      { shortAmp, shortAmp, shortAmp }, airEq },

        { "Factory/Deep/Long Boom",     { { "maxEnvTime", 2500.0f }, { "maxEnvPitch", 200.0f }, { "subPitch", -5.0f }, { "gainClick0", -12.0f } },
                                        { mallet, "", "" },        pure, glide, longTail,   { longTail, "", "" },    subBoost },
        { "Factory/Deep/Sub Glide",     { { "slider", 1.0f }, { "portaTime", 120.0f }, { "maxEnvTime", 1800.0f }, { "subPitch", -7.0f } },
                                        { "", "", "" },            pure, glide, longTail,   { "", "", "" },          subBoost },
        { "Factory/Deep/Heavy Floor",   { { "maxEnvTime", 1500.0f }, { "subHarmoMaster", 0.4f }, { "gainClick0", -8.0f }, { "compressorOnOff", 1.0f }, { "compRatio", 2.0f } },
                                        { thump, "", "" },         head, classic, longTail, { shortAmp, "", "" },    subBoost },
        { "Factory/Deep/Dark Matter",   { { "maxEnvTime", 2000.0f }, { "maxEnvPitch", 150.0f }, { "subPitch", -9.0f }, { "dist", 15.0f }, { "distAlgo", 3.0f }, { "outGain", -3.5f } },
                                        { thump, hiss, "" },       warm, glide, longTail,   { longTail, longTail, "" }, flat },

        { "Factory/Distorted/Clipped",  { { "dist", 60.0f }, { "distAlgo", 0.0f }, { "driveAmount", 55.0f }, { "distMix", 80.0f }, { "outGain", -4.0f } },
                                        { hard, "", "" },          odd,  classic, punchy,   { shortAmp, "", "" },    scoop },
        { "Factory/Distorted/Tube Crunch", { { "dist", 70.0f }, { "distAlgo", 1.0f }, { "driveAmount", 65.0f }, { "distTone", 0.2f }, { "outGain", -3.5f } },
                                        { wood, snap, "" },        warm, fast, punchy,      { shortAmp, shortAmp, "" }, flat },
        { "Factory/Distorted/Folded",   { { "dist", 50.0f }, { "distAlgo", 2.0f }, { "driveAmount", 45.0f }, { "subHarmoMaster", 0.3f }, { "outGain", -8.0f } },
                                        { metal, "", "" },         skin, classic, punchy,   { shortAmp, "", "" },    airEq },
        { "Factory/Distorted/Saturated Tape", { { "dist", 80.0f }, { "distAlgo", 3.0f }, { "driveAmount", 75.0f }, { "distMix", 60.0f }, { "limiterActive", 1.0f } },
                                        { plastic, zap, "" },      head, fast, longTail,    { shortAmp, shortAmp, "" }, subBoost },

        { "DLC/Night Shift/Club/Warehouse", { { "maxEnvTime", 900.0f }, { "dist", 30.0f }, { "distAlgo", 1.0f }, { "compressorOnOff", 1.0f }, { "compThreshold", -15.0f }, { "outGain", -3.5f } },
                                        { hard, air, "" },         warm, classic, punchy,   { shortAmp, shortAmp, "" }, scoop },
        { "DLC/Night Shift/Club/Laser",  { { "gainClick0", -4.0f }, { "pitchClick0", 5.0f }, { "maxEnvPitch", 1200.0f }, { "outGain", -2.0f } },
                                        { zap, dust, "" },         pure, fast, shortAmp,    { shortAmp, shortAmp, "" }, airEq },
        { "DLC/Night Shift/Club/After Hours", { { "maxEnvTime", 1400.0f }, { "subPitch", -3.0f }, { "dist", 20.0f }, { "distAlgo", 3.0f }, { "outGain", -3.5f } },
                                        { felt, hiss, "" },        head, glide, longTail,   { shortAmp, longTail, "" }, subBoost },
    };
}

// This returns a pointer into an array with static storage, so the range stays valid for the whole
// run and the rows come back in table order.
const FactoryPreset* FactoryPresetTable::begin()    { return std::begin (presets); }
// This returns the pointer one past the last of the twenty rows.
const FactoryPreset* FactoryPresetTable::end()      { return std::end (presets); }
