/*
 * Streams WAV audio in and out in chunks, so that a long file is not held in memory whole. Opening
 * an input checks its header and works out how many frames the file really holds; reading then
 * serves blocks of any size from the current chunk. The output gathers blocks into a chunk, tracks
 * the peak and non-finite samples, and writes to a temporary file. Its calls go in the order open,
 * writeNext, finish, commit, and only the last replaces the target.
 */
#include "WavFiles.h"

#include <cmath>
#include <cstdio>
#include <optional>

namespace host
{
namespace
{
// Frames read or written at a time: large enough that a block of one sample costs no system
// call of its own, small enough to stay a fraction of a megabyte.
constexpr int chunkFrames = 32768;

// The bytes pass through uint8_t because char may be signed: 0x80 would otherwise widen to
// 0xFFFFFF80 and spoil the higher bytes.
std::uint32_t le32 (const char* b)
{
    return (std::uint32_t) (std::uint8_t) b[0] | (std::uint32_t) (std::uint8_t) b[1] << 8
         | (std::uint32_t) (std::uint8_t) b[2] << 16 | (std::uint32_t) (std::uint8_t) b[3] << 24;
}

/** Where the samples of a RIFF or RF64 WAVE file begin: the reader knows, but does not tell,
    and without it a file cut short cannot be told from a whole one. Walks the chunk list as the
    reader does; none when no data chunk is found. */
std::optional<std::int64_t> dataChunkStart (const juce::File& file)
{
    juce::FileInputStream in (file);
    char head[12];
    if (! in.openedOk() || in.read (head, 12) != 12)
        return std::nullopt;
    const juce::String riff (head, 4);
    if ((riff != "RIFF" && riff != "RF64") || juce::String (head + 8, 4) != "WAVE")
        return std::nullopt;
    // The limit ends the walk on a file made of countless tiny chunks.
    for (int chunks = 0; chunks < 100000; ++chunks)
    {
        char chunk[8];
        if (in.read (chunk, 8) != 8)
            return std::nullopt;
        if (juce::String (chunk, 4) == "data")
            return in.getPosition();
        // Chunks are padded to an even length and the pad byte is not part of the size, so a chunk
        // of 5 bytes moves the position by 6.
        const std::int64_t size = le32 (chunk + 4);
        if (! in.setPosition (in.getPosition() + size + (size & 1)))
            return std::nullopt;
    }
    return std::nullopt;
}

double amplitudeDb (float peak)
{
    // 1.0e-6 is -120 dB, so the scale meets its floor without a jump and silence does not reach
    // the logarithm.
    return peak > 1.0e-6f ? 20.0 * std::log10 ((double) peak) : -120.0;
}
} // namespace

// 480 frames at 48000 Hz give "480 frames (10 ms)", and 72000 give "72000 frames (1.5 s)".
juce::String framesAndSeconds (std::int64_t frames, double sampleRate)
{
    // Under a second the time is given in milliseconds, so that a few frames do not read "0.0 s".
    const double t = sampleRate > 0.0 ? (double) frames / sampleRate : 0.0;
    char seconds[48];
    if (t < 1.0)
        std::snprintf (seconds, sizeof (seconds), "%.3g ms", 1000.0 * t);
    else
        std::snprintf (seconds, sizeof (seconds), "%.1f s", t);
    const juce::String unit (frames == 1 ? " frame (" : " frames (");
    return juce::String ((juce::int64) frames) + unit + juce::String (seconds) + ")";
}

juce::String cutShortWarning (const juce::String& name, const WavForm& form)
{
    if (! form.truncated())
        return {};
    return "warning: " + name + " is cut short: its header declares " + framesAndSeconds (form.declaredFrames, form.sampleRate)
         + " but the file holds " + framesAndSeconds (form.frames, form.sampleRate) + "; using the "
         + juce::String ((juce::int64) form.frames) + " it holds";
}

bool WavInput::open (const juce::File& file, juce::String& error)
{
    if (file.isDirectory())
    {
        error = file.getFullPathName() + " is a folder, not a WAV file";
        return false;
    }
    if (! file.existsAsFile())
    {
        error = "no such file: " + file.getFullPathName();
        return false;
    }
    juce::WavAudioFormat format;
    // The reader takes over the stream; the true has the stream deleted also when no reader can be
    // made.
    reader.reset (format.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
    {
        error = "not a WAV file this host can read: " + file.getFullPathName();
        return false;
    }
    if (reader->numChannels < 1 || reader->numChannels > 2)
    {
        error = "only mono and stereo files can be played (this one has " + juce::String (reader->numChannels) + " channels)";
        return false;
    }
    if (! std::isfinite (reader->sampleRate) || reader->sampleRate <= 0.0)
    {
        error = "the header of " + file.getFullPathName() + " gives no sample rate";
        return false;
    }
    wav.sampleRate = reader->sampleRate;
    wav.channels = (int) reader->numChannels;
    wav.bitsPerSample = (int) reader->bitsPerSample;
    wav.floatingPoint = reader->usesFloatingPointData;
    wav.declaredFrames = juce::jmax<std::int64_t> (0, reader->lengthInSamples);
    wav.frames = wav.declaredFrames;

    const int bytesPerFrame = wav.channels * wav.bitsPerSample / 8;
    // The header's count is a ceiling. With 1000 declared frames of 4 bytes and 2000 bytes after
    // the data start, 500 frames remain; an incomplete last frame drops out in the division. If no
    // data chunk is found, the declared count stands.
    if (const auto start = dataChunkStart (file); start && bytesPerFrame > 0)
        wav.frames = juce::jmin (wav.declaredFrames, juce::jmax<std::int64_t> (0, file.getSize() - *start) / bytesPerFrame);

    if (wav.declaredFrames == 0)
    {
        error = file.getFullPathName() + " holds no audio: its header declares no frames";
        return false;
    }
    if (wav.frames == 0)
    {
        error = file.getFullPathName() + " holds no audio: its header declares "
              + framesAndSeconds (wav.declaredFrames, wav.sampleRate) + " but the file ends before the first";
        return false;
    }
    chunk.setSize (wav.channels, chunkFrames);
    rewind();
    return true;
}

// Marking the chunk as empty is enough: the next readNext finds nothing left in it and fills it
// from frame 0.
void WavInput::rewind()
{
    chunkStart = 0;
    chunkFill = 0;
    chunkRead = 0;
}

void WavInput::fillChunk()
{
    // Moves on by what the last chunk held. At the end the fill becomes 0, so further calls stay
    // where they are.
    chunkStart += chunkFill;
    chunkRead = 0;
    chunkFill = (int) juce::jlimit<std::int64_t> (0, chunkFrames, wav.frames - chunkStart);
    chunk.clear();
    if (chunkFill > 0)
        reader->read (&chunk, 0, chunkFill, chunkStart, true, wav.channels > 1);
}

void WavInput::readNext (juce::AudioBuffer<float>& block, int count)
{
    int done = 0;
    while (done < count)
    {
        if (chunkRead == chunkFill)
        {
            fillChunk();
            if (chunkFill == 0)
            {
                // Past the last frame the rest of the block becomes silence; the caller is not
                // told that the input has ended.
                for (int c = 0; c < block.getNumChannels(); ++c)
                    block.clear (c, done, count - done);
                return;
            }
        }
        const int n = juce::jmin (count - done, chunkFill - chunkRead);
        // The channel is clamped to the last one the file has, so a mono file feeds both sides of
        // a stereo block.
        for (int c = 0; c < block.getNumChannels(); ++c)
            block.copyFrom (c, done, chunk, juce::jmin (c, wav.channels - 1), chunkRead, n);
        chunkRead += n;
        done += n;
    }
}

WavOutput::WavOutput() = default;

// Resetting the writer in the body closes its stream before the members are destroyed, so the
// temporary file is no longer open when it is deleted.
WavOutput::~WavOutput()
{
    // An unfinished file is dropped with its temporary file; the target is left as it was.
    writer.reset();
}

bool WavOutput::open (const juce::File& file, const WavForm& like, juce::String& error)
{
    target = file;
    temp = std::make_unique<juce::TemporaryFile> (file);
    auto out = temp->getFile().createOutputStream();
    if (out == nullptr)
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }
    // 32-bit WAV is written as float by this format, matching a float input.
    const int bits = like.floatingPoint ? 32 : like.bitsPerSample;
    juce::WavAudioFormat format;
    // The writer takes the stream only when it is created. Until the release below, out still owns
    // it, so the failing return frees it.
    writer.reset (format.createWriterFor (out.get(), like.sampleRate, (unsigned int) like.channels, bits, {}, 0));
    if (writer == nullptr)
    {
        error = "cannot write a WAV file of " + juce::String (bits) + " bits at " + juce::String (like.sampleRate) + " Hz";
        return false;
    }
    stream = out.release(); // the writer owns it now
    chunk.setSize (like.channels, chunkFrames);
    chunkFill = 0;
    return true;
}

void WavOutput::writeNext (const juce::AudioBuffer<float>& block, int count)
{
    int done = 0;
    while (done < count)
    {
        // There is room for at least one frame here because a full chunk is flushed at once, so
        // the loop always advances.
        const int n = juce::jmin (count - done, chunkFrames - chunkFill);
        for (int c = 0; c < chunk.getNumChannels(); ++c)
            chunk.copyFrom (c, chunkFill, block, juce::jmin (c, block.getNumChannels() - 1), done, n);
        chunkFill += n;
        done += n;
        if (chunkFill == chunkFrames)
            flushChunk();
    }
}

bool WavOutput::flushChunk()
{
    // The peak and the finite flag build up over the whole file. A failed write is remembered in
    // failed, since writeNext ignores the result, and nothing more is written after it.
    peak = juce::jmax (peak, peakOf (chunk, chunk.getNumChannels(), chunkFill, finite));
    if (! failed && writer != nullptr && ! writer->writeFromAudioSampleBuffer (chunk, 0, chunkFill))
        failed = true;
    chunkFill = 0;
    return ! failed;
}

bool WavOutput::finish (juce::String& error)
{
    if (writer == nullptr)
    {
        error = "cannot write " + target.getFullPathName();
        return false;
    }
    // Writes the last, partly filled chunk.
    flushChunk();
    // The writer completes the header when it goes; the stream's status then tells whether
    // everything reached the disk.
    stream->flush();
    // The stream belongs to the writer, so its status has to be read before the reset that deletes
    // it.
    failed = failed || stream->getStatus().failed();
    writer.reset();
    stream = nullptr;
    if (failed)
    {
        error = "writing " + target.getFullPathName() + " failed (is the disk full?); the file was left as it was";
        return false;
    }
    if (! finite)
    {
        // Makes a later commit refuse as well.
        failed = true;
        error = "the processed audio holds samples that are not finite; " + target.getFullPathName() + " was left as it was";
        return false;
    }
    return true;
}

bool WavOutput::commit (juce::String& error)
{
    // A writer that still exists means finish has not run, and failed carries a write error or a
    // non-finite result; in either case the target is not replaced.
    if (temp == nullptr || writer != nullptr || failed || ! temp->overwriteTargetFileWithTemporary())
    {
        error = "cannot replace " + target.getFullPathName();
        return false;
    }
    return true;
}

double WavOutput::peakDb() const
{
    return amplitudeDb (peak);
}

// The count is separate from the buffer's size because the last chunk is only partly filled. The
// flag is cleared but never set here, so a caller can carry it over many chunks; it has to start
// as true.
float peakOf (const juce::AudioBuffer<float>& samples, int channels, int count, bool& finite)
{
    float peak = 0.0f;
    for (int c = 0; c < channels; ++c)
    {
        const float* data = samples.getReadPointer (c);
        for (int i = 0; i < count; ++i)
        {
            if (! std::isfinite (data[i]))
                finite = false;
            else
                peak = std::max (peak, std::abs (data[i]));
        }
    }
    return peak;
}

double peakDb (const juce::AudioBuffer<float>& samples, bool& finite)
{
    // Needed because peakOf only clears the flag.
    finite = true;
    return amplitudeDb (peakOf (samples, samples.getNumChannels(), samples.getNumSamples(), finite));
}
} // namespace host
