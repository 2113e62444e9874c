#pragma once

// Shared by the project-state tests: a private HOME, a varied take, a fully edited processor, and
// the save / load / re-wrap steps a host performs.

#include "processor/PluginProcessor.h"
#include "tests/support/PlainParameter.h"
#include "tests/support/TempUserFolder.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>

namespace gwstate
{
/** Points HOME and both per-user files at a temporary folder for the test's lifetime. */
struct PrivateHome : gwtest::TempUserFolder
{
    PrivateHome() : TempUserFolder ("gw-state") {}
};

inline juce::MemoryBlock save (GainwrightProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

inline void load (GainwrightProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

/** The XML inside a saved block (the framework's own reader). */
inline std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

inline juce::MemoryBlock wrap (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

/** A take with word-like levels over `count` hops, starting at `firstHop`, with a gap in the
    middle and powers that vary from hop to hop. */
inline gw::AnalysisData variedTake (int count, std::int64_t firstHop = 0, double rate = 48000.0, int hop = 480)
{
    gw::AnalysisData take;
    take.sampleRate = rate;
    take.hop = hop;
    std::mt19937 random (1234);
    std::uniform_real_distribution<float> jitter (0.5f, 1.5f);
    for (int i = 0; i < count; ++i)
    {
        const auto k = firstHop + i + (i >= count / 2 ? 1000 : 0); // a stretch the host did not play
        const bool word = (i / 30) % 3 != 2;
        const float level = word ? 0.01f * (1.0f + (float) ((i / 30) % 4)) : 1.0e-7f;
        gw::Frame f;
        f.weighted = level * jitter (random);
        f.full = level * 1.2f * jitter (random);
        f.above4k = level * 0.1f * jitter (random);
        f.above1k2 = (i % 17 == 0) ? -1.0f : level * 0.4f * jitter (random);
        f.peak = std::sqrt (level) * 1.4f * jitter (random);
        take.frames[k] = f;
    }
    return take;
}

inline float parameterValue (GainwrightProcessor& p, const char* id)
{
    return p.parameters.getRawParameterValue (id)->load();
}

/** Everything a project can hold, away from every default. */
inline void editEverything (GainwrightProcessor& p, int frames = 400)
{
    const GainwrightProcessor::FairLock::Scoped lock (p.editLock);
    p.themeName = "Dark";
    p.scale = 1.25f;
    p.planner = 3;
    p.reviewFilter = 2;
    p.showSmall = true;
    p.preset = "Mine & \"quoted\" <preset>";
    p.cardCompact = true;

    gwtest::setPlain (p, ids::ride, 70.0f);
    gwtest::setPlain (p, ids::source, 3.0f);
    gwtest::setPlain (p, ids::split, 1.0f);
    gwtest::setPlain (p, ids::boost, 6.5f);
    gwtest::setPlain (p, ids::silence, -40.0f);
    gwtest::setPlain (p, ids::output, -3.0f);
    gwtest::setPlain (p, ids::aimMode, 2.0f);

    // Hop indexes far beyond 32 bits, and below zero, must come back unchanged.
    p.take = variedTake (frames, (std::int64_t) 1 << 33);
    p.take.frames[-7] = gw::Frame { 0.001f, 0.002f, 0.0001f, -1.0f, 0.05f };

    gw::UserEdits e = p.edits;
    e.locks = { { 100, 2000, false }, { ((std::int64_t) 1 << 40), ((std::int64_t) 1 << 40) + 48000, false } };
    e.protects = { { 9000, 12000, true }, { 3000, 4000, false } }; // stored order is kept
    e.choruses = { { 48000, 96000, false } };
    e.chorusLiftDb = 2.25f;
    e.chorusOn = false;
    e.decisions = { { -5, gw::decisionReject }, { 10, gw::decisionKeep }, { 42, gw::decisionCustom },
                    { ((std::int64_t) 1 << 35), gw::decisionReduce }, { 77, gw::decisionCustom } };
    e.amounts = { { 42, 0.37f } }; // 77 is custom without an amount
    e.styleOn = false;
    e.styleBase[0] = { 3.25f, 4 };
    e.styleBase[3] = { 0.5f, 1 };
    e.styleBase[5] = { 12.0f, 100000 };
    e.styleSongs = 17;
    p.edits = e;
    p.styleId = "0123456789abcdef0123456789abcdef";
}
} // namespace gwstate
