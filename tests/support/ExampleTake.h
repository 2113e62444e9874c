#pragma once

// The project's example take (scripts/make-example-take.py) analysed through a processor the way
// a host plays it: Analyze, play, stop, Analyze again. For the pictures and benchmarks that must
// show a real take rather than a hand-built View.

#include "processor/PluginProcessor.h"
#include "tests/support/FakePlayHead.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace gwtest
{
/** The source tree: GW_SOURCE_DIR when set, else the first folder at or above the working
    directory (tests and benchmarks run inside the build folder) that holds the take script. */
inline juce::File sourceRoot()
{
    if (const char* env = std::getenv ("GW_SOURCE_DIR"))
        return juce::File (juce::String::fromUTF8 (env));
    for (auto dir = juce::File::getCurrentWorkingDirectory(); ! dir.isRoot(); dir = dir.getParentDirectory())
        if (dir.getChildFile ("scripts/make-example-take.py").existsAsFile())
            return dir;
    return {};
}

/** The example take as written by the project's script, stereo at 48 kHz; empty on failure. */
inline juce::AudioBuffer<float> exampleTakeAudio()
{
    const auto script = sourceRoot().getChildFile ("scripts/make-example-take.py");
    const auto wav = juce::File::createTempFile (".wav");
    juce::ChildProcess python;
    juce::AudioBuffer<float> audio;
    if (script.existsAsFile()
        && python.start (juce::StringArray { "python3", script.getFullPathName(), wav.getFullPathName() })
        && python.waitForProcessToFinish (60000) && python.getExitCode() == 0)
    {
        juce::WavAudioFormat format;
        if (std::unique_ptr<juce::AudioFormatReader> reader { format.createReaderFor (wav.createInputStream().release(), true) })
        {
            audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        }
    }
    wav.deleteFile();
    return audio;
}

/** Where the host skips ahead while the take plays, leaving a stretch of the timeline that the
    analysis never heard: after `at` samples of audio the play head jumps `length` samples on. */
struct Skip
{
    std::int64_t at = -1;
    std::int64_t length = 0;
};

/** Plays `audio` `repeats` times back to back from position 0 into a fresh capture of `p`
    (prepared at 48 kHz, stereo) and finishes the analysis. Returns the status it ends in
    (4: riding). The play head is left stopped at the end of the take. */
inline int analyse (GainwrightProcessor& p, FakePlayHead& head, const juce::AudioBuffer<float>& audio, int repeats = 1,
                    Skip skip = {})
{
    constexpr int block = 512;
    p.setPlayHead (&head);
    p.setPlayConfigDetails (2, 2, 48000.0, block);
    p.prepareToPlay (48000.0, block);

    p.pressAnalyze();
    head.position = 0;
    head.playing = true;
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    const auto length = (std::int64_t) audio.getNumSamples();
    const auto total = length * repeats;
    int blocks = 0;
    for (std::int64_t done = 0; done < total && length > 0; done += block)
    {
        const int n = (int) std::min<std::int64_t> (block, total - done);
        buffer.setSize (2, n, false, false, true);
        for (int i = 0; i < n; ++i)
        {
            const auto at = (int) ((done + i) % length);
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, i, audio.getSample (std::min (ch, audio.getNumChannels() - 1), at));
        }
        p.processBlock (buffer, midi);
        head.position += n;
        if (skip.at >= done && skip.at < done + n)
            head.position += skip.length;
        if (++blocks % 3 == 0) // about the 33 ms tick
            p.messageThreadTick();
    }
    // Stopped blocks and ticks, as a host goes on calling after stop, until the analysis
    // finishes by itself.
    head.playing = false;
    buffer.setSize (2, block, false, false, true);
    for (int t = 0; t < 60 && p.listening; ++t)
    {
        buffer.clear();
        p.processBlock (buffer, midi);
        p.messageThreadTick();
    }
    return p.status.load();
}
} // namespace gwtest
