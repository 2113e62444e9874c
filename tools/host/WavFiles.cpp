#include "WavFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace host
{
bool readWav (const juce::File& file, Audio& out, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "no such file: " + file.getFullPathName();
        return false;
    }
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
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
    if (reader->lengthInSamples <= 0 || reader->lengthInSamples > std::numeric_limits<int>::max())
    {
        error = "the file holds no audio, or too much for one buffer";
        return false;
    }
    out.sampleRate = reader->sampleRate;
    out.bitsPerSample = (int) reader->bitsPerSample;
    out.floatingPoint = reader->usesFloatingPointData;
    out.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    if (! reader->read (&out.samples, 0, (int) reader->lengthInSamples, 0, true, true))
    {
        error = "could not read the samples of " + file.getFullPathName();
        return false;
    }
    return true;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples, const Audio& like,
               juce::String& error)
{
    juce::WavAudioFormat wav;
    juce::TemporaryFile temp (file);
    {
        auto stream = temp.getFile().createOutputStream();
        if (stream == nullptr)
        {
            error = "cannot write " + file.getFullPathName();
            return false;
        }
        // 32-bit WAV is written as float by this format, matching a float input.
        const int bits = like.floatingPoint ? 32 : like.bitsPerSample;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), like.sampleRate,
                                                                              (unsigned int) samples.getNumChannels(),
                                                                              bits, {}, 0));
        if (writer == nullptr)
        {
            error = "cannot write a WAV file of " + juce::String (bits) + " bits at " + juce::String (like.sampleRate) + " Hz";
            return false;
        }
        stream.release(); // the writer owns it now
        if (! writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples()))
        {
            error = "writing " + file.getFullPathName() + " failed";
            return false;
        }
    }
    if (! temp.overwriteTargetFileWithTemporary())
    {
        error = "cannot replace " + file.getFullPathName();
        return false;
    }
    return true;
}

double peakDb (const juce::AudioBuffer<float>& samples, bool& finite)
{
    finite = true;
    float peak = 0.0f;
    for (int c = 0; c < samples.getNumChannels(); ++c)
    {
        const float* data = samples.getReadPointer (c);
        for (int i = 0; i < samples.getNumSamples(); ++i)
        {
            if (! std::isfinite (data[i]))
                finite = false;
            else
                peak = std::max (peak, std::abs (data[i]));
        }
    }
    return peak > 1.0e-6f ? 20.0 * std::log10 ((double) peak) : -120.0;
}
} // namespace host
