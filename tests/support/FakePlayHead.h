#pragma once

// The play head the tests and benchmarks hand a processor: they move it, start and stop it, and
// can make it report nothing at all, as LV2 hosts do between transport changes.

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>

namespace gwtest
{
class FakePlayHead : public juce::AudioPlayHead
{
public:
    explicit FakePlayHead (bool startPlaying = false) : playing (startPlaying) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! report)
            return {};
        PositionInfo info;
        info.setTimeInSamples (position);
        info.setIsPlaying (playing);
        return info;
    }

    bool report = true;
    std::int64_t position = 0;
    bool playing = false;
};
} // namespace gwtest
