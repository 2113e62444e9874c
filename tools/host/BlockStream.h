#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace host
{
/** Where the transport's blocks come from. Called on the audio thread, one block after another. */
struct BlockSource
{
    virtual ~BlockSource() = default;
    /** Fills count frames of every channel of block (the source's own width) from where the
        last call ended. */
    virtual void readNext (juce::AudioBuffer<float>& block, int count) = 0;
};

/** Where the processed blocks go. Called on the audio thread, one block after another. */
struct BlockSink
{
    virtual ~BlockSink() = default;
    /** Takes count frames of the first channels of block (as many as the sink is wide). */
    virtual void writeNext (const juce::AudioBuffer<float>& block, int count) = 0;
};

/** A source and a sink over buffers in memory (a short generated test tone). */
class BufferSource final : public BlockSource
{
public:
    explicit BufferSource (const juce::AudioBuffer<float>& samples) : buffer (samples) {}
    void readNext (juce::AudioBuffer<float>& block, int count) override
    {
        for (int c = 0; c < block.getNumChannels(); ++c)
            block.copyFrom (c, 0, buffer, juce::jmin (c, buffer.getNumChannels() - 1), offset, count);
        offset += count;
    }

private:
    const juce::AudioBuffer<float>& buffer;
    int offset = 0;
};

class BufferSink final : public BlockSink
{
public:
    explicit BufferSink (juce::AudioBuffer<float>& samples) : buffer (samples) {}
    void writeNext (const juce::AudioBuffer<float>& block, int count) override
    {
        for (int c = 0; c < buffer.getNumChannels() && c < block.getNumChannels(); ++c)
            buffer.copyFrom (c, offset, block, c, 0, count);
        offset += count;
    }

private:
    juce::AudioBuffer<float>& buffer;
    int offset = 0;
};
} // namespace host
