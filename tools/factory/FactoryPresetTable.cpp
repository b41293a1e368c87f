/*
 * Holds the factory presets as data and turns each preset's kick shape into envelope nodes. A
 * KickShape gives a pitch curve, a fall from a start pitch over a drop time onto a body pitch that
 * glides to an end pitch, and an amplitude curve, a hold then a fall through -20 dB at a set time.
 * pitchNodes and ampNodes sample these onto a log-warped x axis that gives the start of the hit
 * most of the room. begin, end and rangesFor expose the presets and the per-category ranges
 * measured hits are checked against.
 */
#include "FactoryPresetTable.h"

#include <cmath>
#include <iterator>

//==============================================================================
double KickShape::pitchAt (double ms) const
{
    // For the default preset (start 230, body 56, drop 22, end 50, length 760 ms) at 22 ms: the
    // glide gives 56 * (50/56)^(22/760) ≈ 55.8 Hz and the drop adds 174 * e^-1 ≈ 64.0, about 119.8
    // Hz. At 0 ms the sum is exactly startHz; past lengthMs the glide stays at endHz and only the
    // drop term still decays.
    const auto body = bodyHz * std::pow ((double) endHz / bodyHz, juce::jlimit (0.0, 1.0, ms / lengthMs));
    return body + (startHz - bodyHz) * std::exp (-ms / dropMs);
}

namespace
{
/** The envelopes' x for a time in the hit. */
float xFor (double ms, double lengthMs)
{
    // Maps 0..lengthMs to 0..1 through log(1 + 59t) / log(60), with times outside clamped; at t =
    // 0.1, x is log(6.9) / log(60) ≈ 0.47, so the first tenth of the hit takes almost half the
    // axis.
    return (float) (std::log (1.0 + 59.0 * juce::jlimit (0.0, 1.0, ms / lengthMs)) / std::log (60.0));
}

void addNode (std::vector<EnvelopeNode>& nodes, double ms, double lengthMs, double y)
{
    const auto x = xFor (ms, lengthMs);

    // A node is added only past the last one's x, so times that land on or before it, such as
    // equal times or times clamped at lengthMs, are dropped; y is clamped to 0..1.
    if (nodes.empty() || x > nodes.back().x)
        nodes.push_back ({ x, (float) juce::jlimit (0.0, 1.0, y), 0.0f });
}
}

std::vector<EnvelopeNode> KickShape::pitchNodes() const
{
    // Denser where the pitch falls fast; the sub's law makes y the log of the pitch.
    const auto range = std::log (maxPitch() / 20.0);
    // y is log(pitch / 20) over log(maxPitch() / 20), so 20 Hz maps to 0, maxPitch() to 1, and
    // each octave takes the same height.
    const auto yAt = [&] (double ms) { return std::log (pitchAt (ms) / 20.0) / range; };
    std::vector<EnvelopeNode> nodes;

    // For the default preset these times are 0, 6.6, 22, 48.4, 110 and 342 ms; any at or past
    // lengthMs is skipped.
    for (auto ms : { 0.0, 0.3 * dropMs, 1.0 * dropMs, 2.2 * dropMs, 5.0 * dropMs, 0.45 * lengthMs })
        if (ms < lengthMs)
            addNode (nodes, ms, lengthMs, yAt (ms));

    // The last node is placed at x = 1 directly, outside addNode, so the curve always ends at the
    // pitch reached at lengthMs.
    nodes.push_back ({ 1.0f, (float) yAt (lengthMs), 0.0f });
    return nodes;
}

std::vector<EnvelopeNode> KickShape::ampNodes() const
{
    // Full level for the hold, then an exponential fall drawn through fixed steps in dB.
    std::vector<EnvelopeNode> nodes { { 0.0f, 1.0f, 0.0f } };

    // A zero hold adds no node, since its x would equal the first node's and addNode would drop it
    // anyway.
    if (holdMs > 0.0f)
        addNode (nodes, holdMs, lengthMs, 1.0);

    for (auto db : { 3.0, 8.0, 14.0, 20.0, 30.0 })
    {
        // The time is linear in dB, so the fall is a straight line in dB passing -20 dB at
        // decayMs: for the default preset (hold 8, decay 470) 3 dB lands at 77.3 ms, 20 dB at 470
        // ms and 30 dB at 701 ms.
        const auto ms = holdMs + (decayMs - holdMs) * db / 20.0;

        // Steps past 90 % of the length are left out; for the default preset 701 ms exceeds 684
        // ms, so the 30 dB node goes.
        if (ms < 0.9 * lengthMs)
            addNode (nodes, ms, lengthMs, std::pow (10.0, -db / 20.0));
    }

    // Ends at silence at x = 1, whatever level the last step reached.
    nodes.push_back ({ 1.0f, 0.0f, 0.0f });
    return nodes;
}

//==============================================================================
juce::String FactoryPreset::getName() const
{
    const auto name = juce::String (path).fromLastOccurrenceOf ("/", false, false);
    // Factory/Analog/default yields Default; any other last segment is used as it stands.
    return name == "default" ? juce::String ("Default") : name;
}

juce::String FactoryPreset::getCategory() const
{
    // The segment before the last one: DLC/Night Shift/Club/Warehouse gives Club.
    return juce::String (path).upToLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("/", false, false);
}

// The shape's curves are named after the preset, for example Factory/Pitch/Round.curve and
// Factory/Amp/Round.curve.
juce::String FactoryPreset::getSubPitchCurve() const { return "Factory/Pitch/" + getName() + ".curve"; }
juce::String FactoryPreset::getSubAmpCurve() const { return "Factory/Amp/" + getName() + ".curve"; }

bool FactoryPreset::tracksKeys() const
{
    // The first subKeytrack entry decides, tracking when above 0.5; presets without one, such as
    // Distorted/Clipped, count as not tracking.
    for (const auto& [id, value] : parameters)
        if (juce::String (id) == "subKeytrack")
            return value > 0.5f;

    return false;
}

//==============================================================================
namespace
{
// Click sample paths in a Factory/<category> layout, the one the library writes below Clicks; the
// file types vary between wav, aiff and aif.
constexpr const char* felt = "Factory/Beater/Felt Beater.wav";
constexpr const char* wood = "Factory/Beater/Wood Beater.wav";
constexpr const char* plastic = "Factory/Beater/Plastic Beater.aiff";
constexpr const char* hard = "Factory/Beater/Hard Beater.wav";
constexpr const char* mallet = "Factory/Beater/Soft Mallet.aiff";
constexpr const char* contact = "Factory/Beater/Contact.wav";
constexpr const char* air = "Factory/Noise/Air Burst.wav";
constexpr const char* dust = "Factory/Noise/Dust Tick.aiff";
constexpr const char* snap = "Factory/Noise/Snap.wav";
constexpr const char* thump = "Factory/Noise/Dark Thump.aif";
constexpr const char* hiss = "Factory/Noise/Hiss Tail.wav";
constexpr const char* sine = "Factory/Tonal/Sine Tick.wav";
constexpr const char* blip = "Factory/Tonal/Blip.aiff";
constexpr const char* zap = "Factory/Tonal/Zap.wav";
constexpr const char* knock = "Factory/Tonal/Knock.aiff";
constexpr const char* metal = "Factory/Tonal/Metal Tick.wav";

// Sub files, named in the same Factory/<category> layout.
constexpr const char* pure = "Factory/Basic/Pure Sine.subs";
constexpr const char* warm = "Factory/Basic/Warm.subs";
constexpr const char* odd = "Factory/Basic/Odd.subs";
constexpr const char* head = "Factory/Membrane/Drum Head.subs";
constexpr const char* skin = "Factory/Membrane/Tight Skin.subs";

// The one click amplitude curve; every preset pairs it with each click slot that holds a sample
// and leaves the other slots empty.
constexpr const char* open = "Factory/Amp/Open.curve";

constexpr const char* flat = "Factory/Basic/Flat.eq";
constexpr const char* airEq = "Factory/Basic/Air.eq";
constexpr const char* subBoost = "Factory/Shape/Sub Boost.eq";
// Twenty presets follow over five categories, one row each in the column order of the table's
// legend; Deep/Sub Glide alone has no clicks.
constexpr const char* scoop = "Factory/Shape/Scoop.eq";

// Clean presets switch the distortion stage off; every preset answers to velocity.
const FactoryPreset presets[] = {
    // path
    //   start Hz, body Hz, drop ms, end Hz, hold ms, -20 dB ms, length ms
    //   parameters
    //   clicks, sub, click amps, eq
    { "Factory/Analog/default",
      { 230.0f, 56.0f, 22.0f, 50.0f, 8.0f, 470.0f, 760.0f },
      { { "velocitySensitivity", 60.0f }, { "subKeytrack", 1.0f }, { "distoOnOff", 0.0f }, { "subGain", 2.0f }, { "gainClick0", -3.0f } },
      { felt, "", "" },
      warm,
      { open, "", "" },
      flat },
    { "Factory/Analog/Round",
      { 140.0f, 47.0f, 24.0f, 44.0f, 10.0f, 560.0f, 950.0f },
      { { "velocitySensitivity", 55.0f }, { "subKeytrack", 1.0f }, { "distoOnOff", 0.0f }, { "subGain", 3.0f }, { "gainClick0", -12.0f } },
      { mallet, "", "" },
      pure,
      { open, "", "" },
      flat },
    { "Factory/Analog/Tape Kick",
      { 260.0f, 54.0f, 20.0f, 48.0f, 5.0f, 480.0f, 800.0f },
      { { "velocitySensitivity", 60.0f }, { "subKeytrack", 1.0f }, { "dist", 20.0f }, { "distAlgo", 3.0f }, { "distMix", 60.0f }, { "gainClick0", -6.0f }, { "gainClick1", -10.0f } },
      { wood, thump, "" },
      warm,
      { open, open, "" },
      subBoost },
    { "Factory/Analog/Soft Tube",
      { 220.0f, 56.0f, 20.0f, 50.0f, 15.0f, 760.0f, 1150.0f },
      { { "velocitySensitivity", 50.0f }, { "subKeytrack", 1.0f }, { "dist", 30.0f }, { "distAlgo", 1.0f }, { "distMix", 60.0f }, { "subGain", 3.0f }, { "gainClick0", -6.0f }, { "gainClick1", -12.0f } },
      { felt, sine, "" },
      odd,
      { open, open, "" },
      flat },
    { "Factory/Analog/Dry Room",
      { 280.0f, 60.0f, 12.0f, 56.0f, 0.0f, 290.0f, 500.0f },
      { { "velocitySensitivity", 65.0f }, { "subKeytrack", 1.0f }, { "distoOnOff", 0.0f }, { "subGain", 2.0f }, { "gainClick0", 0.0f }, { "gainClick1", -3.0f } },
      { wood, contact, "" },
      head,
      { open, open, "" },
      flat },

    { "Factory/Punchy/Snappy",
      { 380.0f, 62.0f, 10.0f, 58.0f, 4.0f, 210.0f, 420.0f },
      { { "velocitySensitivity", 70.0f }, { "subKeytrack", 1.0f }, { "distoOnOff", 0.0f }, { "subGain", -8.0f }, { "gainClick0", 0.0f }, { "gainClick1", -4.0f }, { "limiterActive", 1.0f }, { "threshold", -5.0f } },
      { hard, snap, "" },
      warm,
      { open, open, "" },
      scoop },
    { "Factory/Punchy/Tight",
      { 320.0f, 64.0f, 8.0f, 60.0f, 4.0f, 165.0f, 320.0f },
      { { "velocitySensitivity", 70.0f }, { "subKeytrack", 1.0f }, { "distoOnOff", 0.0f }, { "subGain", -8.0f }, { "gainClick0", -4.0f }, { "gainClick1", -6.0f }, { "limiterActive", 1.0f }, { "threshold", -8.5f } },
      { contact, plastic, "" },
      skin,
      { open, open, "" },
      flat },
    { "Factory/Punchy/Knock Out",
      { 260.0f, 50.0f, 13.0f, 47.0f, 6.0f, 240.0f, 460.0f },
      { { "velocitySensitivity", 70.0f }, { "subKeytrack", 1.0f }, { "distoOnOff", 0.0f }, { "subGain", 3.0f }, { "gainClick0", 0.0f }, { "gainClick1", 3.0f } },
      { knock, hard, "" },
      pure,
      { open, open, "" },
      scoop },
    { "Factory/Punchy/Click Stack",
      { 420.0f, 56.0f, 11.0f, 52.0f, 3.0f, 320.0f, 560.0f },
      { { "velocitySensitivity", 75.0f }, { "subKeytrack", 1.0f }, { "distoOnOff", 0.0f }, { "subGain", -8.0f }, { "gainClick0", 0.0f }, { "gainClick1", -3.0f }, { "gainClick2", -5.0f }, { "panClick1", -20.0f }, { "panClick2", 20.0f }, { "limiterActive", 1.0f }, { "threshold", -7.0f } },
      { hard, blip, air },
      warm,
      { open, open, open },
      airEq },

    { "Factory/Deep/Long Boom",
      { 130.0f, 43.0f, 24.0f, 39.0f, 30.0f, 1200.0f, 2000.0f },
      { { "velocitySensitivity", 45.0f }, { "subKeytrack", 1.0f }, { "distoOnOff", 0.0f }, { "gainClick0", -14.0f } },
      { mallet, "", "" },
      pure,
      { open, "", "" },
      subBoost },
    { "Factory/Deep/Sub Glide",
      { 110.0f, 50.0f, 25.0f, 34.0f, 20.0f, 1000.0f, 1800.0f },
      { { "velocitySensitivity", 40.0f }, { "subKeytrack", 1.0f }, { "distoOnOff", 0.0f } },
      { "", "", "" },
      pure,
      { "", "", "" },
      subBoost },
    { "Factory/Deep/Heavy Floor",
      { 170.0f, 46.0f, 20.0f, 42.0f, 25.0f, 900.0f, 1600.0f },
      { { "velocitySensitivity", 50.0f }, { "subKeytrack", 1.0f }, { "distoOnOff", 0.0f }, { "subHarmoMaster", 0.15f }, { "gainClick0", -8.0f }, { "compressorOnOff", 1.0f }, { "compRatio", 2.0f }, { "compThreshold", -10.0f } },
      { thump, "", "" },
      head,
      { open, "", "" },
      subBoost },
    { "Factory/Deep/Dark Matter",
      { 120.0f, 40.0f, 22.0f, 37.0f, 40.0f, 1300.0f, 2300.0f },
      { { "velocitySensitivity", 45.0f }, { "subKeytrack", 1.0f }, { "dist", 15.0f }, { "distAlgo", 3.0f }, { "distMix", 50.0f }, { "gainClick0", -12.0f }, { "gainClick1", -28.0f } },
      { thump, hiss, "" },
      warm,
      { open, open, "" },
      flat },

    { "Factory/Distorted/Clipped",
      { 300.0f, 55.0f, 16.0f, 50.0f, 6.0f, 380.0f, 650.0f },
      { { "velocitySensitivity", 100.0f }, { "dist", 40.0f }, { "distAlgo", 0.0f }, { "distMix", 70.0f }, { "driveAmount", 40.0f }, { "gainClick0", -6.0f }, { "gainClick1", -4.0f } },
      { contact, hard, "" },
      odd,
      { open, open, "" },
      scoop },
    { "Factory/Distorted/Tube Crunch",
      { 280.0f, 60.0f, 14.0f, 55.0f, 5.0f, 340.0f, 600.0f },
      { { "velocitySensitivity", 100.0f }, { "subKeytrack", 1.0f }, { "dist", 60.0f }, { "distAlgo", 1.0f }, { "distMix", 70.0f }, { "driveAmount", 35.0f }, { "distTone", -0.1f }, { "gainClick0", -6.0f }, { "gainClick1", -10.0f } },
      { wood, snap, "" },
      warm,
      { open, open, "" },
      flat },
    { "Factory/Distorted/Folded",
      { 240.0f, 50.0f, 22.0f, 46.0f, 8.0f, 520.0f, 850.0f },
      { { "velocitySensitivity", 100.0f }, { "dist", 40.0f }, { "distAlgo", 2.0f }, { "distMix", 70.0f }, { "gainClick0", -8.0f } },
      { metal, "", "" },
      skin,
      { open, "", "" },
      airEq },
    { "Factory/Distorted/Saturated Tape",
      { 220.0f, 48.0f, 20.0f, 44.0f, 12.0f, 560.0f, 950.0f },
      { { "velocitySensitivity", 100.0f }, { "subKeytrack", 1.0f }, { "dist", 70.0f }, { "distAlgo", 3.0f }, { "distMix", 60.0f }, { "gainClick0", -6.0f }, { "gainClick1", -14.0f }, { "limiterActive", 1.0f }, { "threshold", -3.0f } },
      { plastic, zap, "" },
      head,
      { open, open, "" },
      subBoost },

    { "DLC/Night Shift/Club/Warehouse",
      { 300.0f, 52.0f, 14.0f, 48.0f, 8.0f, 300.0f, 560.0f },
      { { "velocitySensitivity", 60.0f }, { "subKeytrack", 1.0f }, { "dist", 22.0f }, { "distAlgo", 1.0f }, { "distMix", 40.0f }, { "gainClick0", -4.0f }, { "gainClick1", -14.0f }, { "compressorOnOff", 1.0f }, { "compThreshold", -15.0f }, { "compRatio", 4.0f }, { "compAttack", 8.0f }, { "compMakeup", 8.0f } },
      { hard, air, "" },
      warm,
      { open, open, "" },
      scoop },
    { "DLC/Night Shift/Club/Laser",
      { 1500.0f, 57.0f, 8.0f, 53.0f, 3.0f, 270.0f, 500.0f },
      { { "velocitySensitivity", 100.0f }, { "subKeytrack", 1.0f }, { "distoOnOff", 0.0f }, { "subGain", -7.0f }, { "gainClick0", -3.0f }, { "gainClick1", -8.0f }, { "limiterActive", 1.0f }, { "threshold", -6.0f } },
      { zap, dust, "" },
      pure,
      { open, open, "" },
      airEq },
    { "DLC/Night Shift/Club/After Hours",
      { 175.0f, 45.5f, 16.0f, 42.0f, 15.0f, 330.0f, 620.0f },
      { { "velocitySensitivity", 55.0f }, { "subKeytrack", 1.0f }, { "dist", 35.0f }, { "distAlgo", 3.0f }, { "distMix", 60.0f }, { "gainClick0", -2.0f }, { "gainClick1", -6.0f } },
      { felt, contact, "" },
      head,
      { open, open, "" },
      subBoost },
};

// One row per category; each category that the preset paths above produce (Analog, Punchy, Deep,
// Distorted, Club) has one, so rangesFor finds each of them.
const CategoryRanges ranges[] = {
    // category     body Hz         -20 dB ms        click-to-body dB
    { "Analog", 45.0, 65.0, 300.0, 800.0, -40.0, -5.0 },
    { "Punchy", 45.0, 65.0, 150.0, 450.0, -16.0, 5.0 },
    { "Club", 45.0, 65.0, 150.0, 450.0, -18.0, 5.0 },
    { "Deep", 38.0, 55.0, 800.0, 1500.0, -80.0, -10.0 },
    { "Distorted", 42.0, 70.0, 200.0, 900.0, -25.0, 10.0 },
};
}

const FactoryPreset* FactoryPresetTable::begin() { return std::begin (presets); }
// Pointers over the static array in table order, which is the order in which measure fills its
// entries.
const FactoryPreset* FactoryPresetTable::end() { return std::end (presets); }

const CategoryRanges* FactoryPresetTable::rangesFor (const juce::String& category)
{
    // Linear search by exact, case-sensitive name; the first matching row wins, and nullptr means
    // no row, which findProblems reports as a problem.
    for (const auto& r : ranges)
        if (category == r.category)
            return &r;

    return nullptr;
}
