#pragma once

#include "BlockStream.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

namespace host
{
/** The form of a WAV file: what a result is written in, and how much audio it holds. */
struct WavForm
{
    double sampleRate = 0.0;
    int channels = 0;
    int bitsPerSample = 16;
    bool floatingPoint = false;
    /** Frames the header declares, and frames the file really holds (fewer when it was cut short). */
    std::int64_t declaredFrames = 0;
    std::int64_t frames = 0;

    bool truncated() const { return frames < declaredFrames; }
};

/** A WAV file read block by block: only a chunk of it is in memory at a time, so a take of
    hours costs no more than one of seconds. A file cut short is read for the frames it holds. */
class WavInput final : public BlockSource
{
public:
    /** Opens the file and reads its header. False with a reason in error when it cannot be
        played (missing, not a WAV file, more than two channels, no rate, no audio at all). */
    bool open (const juce::File& file, juce::String& error);

    const WavForm& form() const { return wav; }

    /** Back to the first frame, for another pass over the file. */
    void rewind();

    /** Fills count frames of every channel of block from the current place; past the frames
        the file holds it gives silence. */
    void readNext (juce::AudioBuffer<float>& block, int count) override;

private:
    void fillChunk();

    WavForm wav;
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::AudioBuffer<float> chunk;
    std::int64_t chunkStart = 0;
    int chunkFill = 0;
    int chunkRead = 0;
};

/** A WAV file written block by block into a temporary file beside the target, which replaces
    the target only when commit() succeeds; otherwise the target stays as it was. Keeps the peak
    and whether every sample was finite. */
class WavOutput final : public BlockSink
{
public:
    WavOutput();
    ~WavOutput() override;

    /** Starts writing at the rate, bit depth and channel count of like. */
    bool open (const juce::File& target, const WavForm& like, juce::String& error);

    void writeNext (const juce::AudioBuffer<float>& block, int count) override;

    /** Finishes the temporary file; false when any write failed or a sample was not finite.
        The target is untouched. */
    bool finish (juce::String& error);
    /** Replaces the target with the finished temporary file. */
    bool commit (juce::String& error);

    /** Peak of what was written in dB (20 log10), -120 for silence. */
    double peakDb() const;

private:
    bool flushChunk();

    juce::File target;
    std::unique_ptr<juce::TemporaryFile> temp;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::FileOutputStream* stream = nullptr; // owned by the writer
    juce::AudioBuffer<float> chunk;
    int chunkFill = 0;
    bool failed = false;
    bool finite = true;
    float peak = 0.0f;
};

/** Peak of a buffer in dB (20 log10), -120 for silence; false in finite when a sample is NaN or infinite. */
double peakDb (const juce::AudioBuffer<float>& samples, bool& finite);

/** Peak magnitude of count frames of a buffer; clears finite when a sample is NaN or infinite. */
float peakOf (const juce::AudioBuffer<float>& samples, int channels, int count, bool& finite);

/** The warning for a file cut short (empty when it is whole); name is the file as given. */
juce::String cutShortWarning (const juce::String& name, const WavForm& form);

/** A length in frames as text with its duration: "96000 frames (2.0 s)". */
juce::String framesAndSeconds (std::int64_t frames, double sampleRate);
} // namespace host
