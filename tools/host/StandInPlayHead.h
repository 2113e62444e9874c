#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>

namespace host
{
/** The play head of the stand-in transport: whether it plays, where the block starts on the
    timeline (samples and seconds at the session rate). Written by the player between blocks and
    read by the processor inside processBlock, on the same thread. */
class StandInPlayHead : public juce::AudioPlayHead
{
public:
    explicit StandInPlayHead (double sampleRate) : rate (sampleRate) {}

    void set (bool isPlaying, std::int64_t timelineSample)
    {
        playing = isPlaying;
        position = timelineSample;
    }

    bool isPlaying() const { return playing; }
    std::int64_t getPosition64() const { return position; }
    double getRate() const { return rate; }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setIsRecording (false);
        info.setTimeInSamples (position);
        info.setTimeInSeconds (rate > 0.0 ? (double) position / rate : 0.0);
        return info;
    }

private:
    double rate;
    bool playing = false;
    std::int64_t position = 0;
};
} // namespace host
