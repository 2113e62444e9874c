#pragma once

#include "BlockStream.h"
#include "StandInPlayHead.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>

namespace host
{
struct PlayOptions
{
    int blockSize = 512;
    /** 1 plays in real time as a host would; 2 twice as fast; 0 as fast as the processor runs. */
    double speed = 1.0;
};

/** The stand-in transport. Audio blocks run on an audio thread of their own, as in a host, while
    the calling (message) thread keeps the message loop running, so the processor's timer ticks
    between and during blocks. The play head reports playing, the timeline position in samples
    and the rate. */
class BlockPlayer
{
public:
    /** Prepares the processor for rate, channels (1 or 2) and the block size, and sets the play
        head. The processor's bus layout is set to the file's width when it accepts it;
        otherwise a mono file is fed to every input channel and read back from the first. */
    BlockPlayer (juce::AudioProcessor& processor, double sampleRate, int numChannels, PlayOptions options);
    ~BlockPlayer();

    /** Called on the message thread about every millisecond while blocks run (status polling). */
    std::function<void()> onIdle;

    /** Plays length frames of in (as wide as the file) from the timeline position start,
        handing the processed blocks to out when out is given. */
    void play (BlockSource& in, std::int64_t length, BlockSink* out, std::int64_t start);

    /** Sends blocks of silence with the transport stopped, in real time, until done() returns
        true (checked on the message thread) or maxSeconds pass, whatever the rate and the block
        size: a block longer than what is left is not waited out. True when done() came true. */
    bool stop (double maxSeconds, const std::function<bool()>& done);

    /** Frames of the current play() handed to the processor so far (any thread). */
    std::int64_t getPlayedFrames() const { return played.load(); }

    int getProcessorChannels() const { return processorChannels; }
    bool isMonoDuplicated() const { return duplicateMono; }

private:
    void runBlocks (BlockSource* in, BlockSink* out, std::int64_t start, std::int64_t length, bool playing,
                    const std::function<bool()>& done, double maxSeconds);
    void processOne (BlockSource* in, BlockSink* out, int count, bool playing, std::int64_t position);

    juce::AudioProcessor& processor;
    StandInPlayHead playHead;
    PlayOptions options;
    int fileChannels;
    int processorChannels = 2;
    bool duplicateMono = false;
    juce::AudioBuffer<float> block;
    juce::AudioBuffer<float> fileBlock; // one block as wide as the file, before the channels are mapped
    std::atomic<std::int64_t> played { 0 };
    juce::MidiBuffer midi;
    std::int64_t position = 0;
};
} // namespace host
