#pragma once

// Drives a processor the way a host does: a play head that the test moves and starts or stops,
// blocks of audio through processBlock, and the 33 ms tick called directly.

#include "processor/PluginProcessor.h"
#include "tests/support/FakePlayHead.h"
#include "tests/support/ScopedEnvironment.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace gwtest
{
/** Points the per-user files at a temporary folder for as long as it lives, then restores the
    variables. A variable that already points into the temporary folder is left as it is: another
    test (or the parent of a helper process, which hands its environment down) set it up already. */
struct PrivateUserFiles
{
    PrivateUserFiles()
    {
        folder = juce::File::createTempFile ("gw-listen");
        folder.createDirectory();
        set ("HOME", folder);
        set ("GW_SETTINGS_FILE", folder.getChildFile ("settings.json"));
        set ("GW_STYLE_FILE", folder.getChildFile ("style.json"));
    }

    ~PrivateUserFiles() { folder.deleteRecursively(); }

    PrivateUserFiles (const PrivateUserFiles&) = delete;
    PrivateUserFiles& operator= (const PrivateUserFiles&) = delete;

    juce::File folder;

private:
    void set (const char* name, const juce::File& file)
    {
        const char* old = std::getenv (name);
        if (old != nullptr && juce::File (juce::String::fromUTF8 (old)).isAChildOf (juce::File::getSpecialLocation (juce::File::tempDirectory)))
            return;
        settings.push_back (std::make_unique<ScopedEnvironment> (name, file.getFullPathName()));
    }

    std::vector<std::unique_ptr<ScopedEnvironment>> settings;
};

/** A processor prepared at a rate, with a fake play head. */
struct Rig
{
    explicit Rig (double rate = 48000.0, int channels = 2) : channels (channels)
    {
        proc = std::make_unique<GainwrightProcessor>();
        proc->setPlayHead (&head);
        proc->setPlayConfigDetails (channels, channels, rate, blockSize);
        proc->prepareToPlay (rate, blockSize);
        this->rate = rate;
    }

    ~Rig() { proc->setPlayHead (nullptr); }

    /** Plays `seconds` of the signal (amplitude per sample position) from the play head's
        position and leaves the head after it. Returns the output of the first channel. */
    std::vector<float> play (double seconds, const std::function<float (std::int64_t)>& signal)
    {
        head.playing = true;
        const auto total = (std::int64_t) std::llround (seconds * rate);
        std::vector<float> out;
        out.reserve ((size_t) total);
        juce::AudioBuffer<float> buffer (channels, blockSize);
        juce::MidiBuffer midi;
        for (std::int64_t done = 0; done < total; done += blockSize)
        {
            const int n = (int) std::min<std::int64_t> (blockSize, total - done);
            buffer.setSize (channels, n, false, false, true);
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (ch, i, signal (head.position + i));
            proc->processBlock (buffer, midi);
            for (int i = 0; i < n; ++i)
                out.push_back (buffer.getSample (0, i));
            head.position += n;
        }
        return out;
    }

    /** One stopped block, as hosts keep calling back after the transport stops. */
    void idleBlock()
    {
        head.playing = false;
        juce::AudioBuffer<float> buffer (channels, blockSize);
        buffer.clear();
        juce::MidiBuffer midi;
        proc->processBlock (buffer, midi);
    }

    void tick() { proc->messageThreadTick(); }

    /** Ticks (with a stopped block before each) until the analysis finished; at most `limit`. */
    int ticksUntilFinished (int limit = 40)
    {
        for (int t = 1; t <= limit; ++t)
        {
            idleBlock();
            tick();
            if (! proc->listening)
                return t;
        }
        return -1;
    }

    static constexpr int blockSize = 512;
    PrivateUserFiles files; // first, so it outlives the processor
    FakePlayHead head;
    std::unique_ptr<GainwrightProcessor> proc;
    double rate = 48000.0;
    int channels = 2;
};

/** A sung-like test signal: tones of `wordSeconds` at the given amplitudes, each followed by a
    pause of `gapSeconds`, repeated from position 0. */
inline std::function<float (std::int64_t)> words (std::vector<float> amplitudes, double rate, double wordSeconds = 0.35,
                                                  double gapSeconds = 0.12)
{
    const auto word = (std::int64_t) (wordSeconds * rate);
    const auto period = word + (std::int64_t) (gapSeconds * rate);
    return [amplitudes, word, period, rate] (std::int64_t p) -> float {
        if (p < 0)
            return 0.0f;
        const auto index = (size_t) ((p / period) % (std::int64_t) amplitudes.size());
        if (p % period >= word)
            return 0.0f;
        return amplitudes[index] * (float) std::sin (2.0 * 3.141592653589793 * 220.0 * (double) p / rate);
    };
}

/** Frames of a take as the capture would measure them: words of the given levels (weighted
    power in dB) separated by silent hops. */
inline gw::AnalysisData syntheticTake (const std::vector<float>& wordLevelsDb, int wordHops = 35, int gapHops = 12,
                                       double rate = 48000.0, std::int64_t firstHop = 0)
{
    gw::AnalysisData t;
    t.sampleRate = rate;
    t.hop = (std::int32_t) std::lround (rate * 0.01);
    std::int64_t k = firstHop;
    for (const float level : wordLevelsDb)
    {
        const float p = (float) std::pow (10.0, level / 10.0);
        const float a = (float) std::sqrt (2.0 * p);
        for (int i = 0; i < wordHops; ++i, ++k)
            t.frames[k] = gw::Frame { p, p, p * 0.05f, p * 0.3f, a };
        for (int i = 0; i < gapHops; ++i, ++k)
            t.frames[k] = gw::Frame { 1e-9f, 1e-9f, 1e-10f, 1e-10f, 1e-4f };
    }
    return t;
}
} // namespace gwtest
