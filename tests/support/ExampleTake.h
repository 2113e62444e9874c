#pragma once

// The project's example take (scripts/make-example-take.py), written into a folder and analysed
// through a processor the way a host plays it: Analyze, the whole take played block by block with
// the 33 ms tick in between, then the stopped transport until the analysis finishes by itself.

#include "processor/PluginProcessor.h"
#include "tests/support/FakePlayHead.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace gwtest
{
/** Writes the example take into `wav` by running the generator with python3 (arguments passed
    as a list, no shell); false when it could not be written. */
inline bool writeExampleTake (const juce::File& wav)
{
    const auto script = juce::File (GW_SOURCE_DIR).getChildFile ("scripts/make-example-take.py");
    if (! script.existsAsFile())
        return false;
    juce::ChildProcess python;
    if (! python.start (juce::StringArray { "python3", script.getFullPathName(), wav.getFullPathName() }))
        return false;
    python.readAllProcessOutput();
    return python.getExitCode() == 0 && wav.existsAsFile();
}

/** Reads a WAV file into `audio` and its rate; false when it cannot be read. */
inline bool readWav (const juce::File& wav, juce::AudioBuffer<float>& audio, double& rate)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (wav.createInputStream().release(), true));
    if (reader == nullptr || reader->lengthInSamples <= 0)
        return false;
    audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
    rate = reader->sampleRate;
    return true;
}

/** How the host plays the take: `repeats` times back to back (a long take from a short one),
    and optionally jumping `skipLength` samples ahead on the timeline once `skipAt` samples have
    played, which leaves a stretch the analysis never heard. */
struct Playing
{
    int repeats = 1;
    std::int64_t skipAt = -1;
    std::int64_t skipLength = 0;
};

/** Analyses `audio` through `p` from timeline position 0; true when a plan came out. */
inline bool analyse (GainwrightProcessor& p, const juce::AudioBuffer<float>& audio, double rate,
                     const Playing& playing = {})
{
    constexpr int blockSize = 512;
    FakePlayHead head;
    const int channels = std::min (2, audio.getNumChannels());
    p.setPlayHead (&head);
    p.setPlayConfigDetails (channels, channels, rate, blockSize);
    p.prepareToPlay (rate, blockSize);

    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;
    const auto tickEvery = (std::int64_t) (0.033 * rate);
    std::int64_t sinceTick = 0;

    p.pressAnalyze();
    head.playing = true;
    const auto length = (std::int64_t) audio.getNumSamples();
    const auto total = length * std::max (1, playing.repeats);
    for (std::int64_t at = 0; at < total; at += blockSize)
    {
        const int n = (int) std::min<std::int64_t> (blockSize, total - at);
        block.setSize (channels, n, false, false, true);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                block.setSample (ch, i, audio.getSample (ch, (int) ((at + i) % length)));
        p.processBlock (block, midi);
        head.position += n;
        if (playing.skipAt >= at && playing.skipAt < at + n)
            head.position += playing.skipLength;
        if ((sinceTick += n) >= tickEvery)
        {
            sinceTick = 0;
            p.messageThreadTick();
        }
    }

    head.playing = false;
    block.setSize (channels, blockSize, false, false, true);
    for (int tick = 0; tick < 200 && p.listening; ++tick)
    {
        block.clear();
        p.processBlock (block, midi);
        p.messageThreadTick();
    }
    p.setPlayHead (nullptr);
    const auto view = p.loadView();
    return ! p.listening && view->plan != nullptr && ! view->levels.empty();
}
} // namespace gwtest
