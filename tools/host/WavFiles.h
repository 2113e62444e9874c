#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

namespace host
{
/** A whole WAV file in memory, with what is needed to write a result in the same form. */
struct Audio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
    int bitsPerSample = 16;
    bool floatingPoint = false;
};

/** Reads IN completely. On failure returns false and says why in error. */
bool readWav (const juce::File& file, Audio& out, juce::String& error);

/** Writes samples at the rate, bit depth and channel count of like (replacing the file). */
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples, const Audio& like,
               juce::String& error);

/** Peak of a buffer in dB (20 log10), -120 for silence; false in finite when a sample is NaN or infinite. */
double peakDb (const juce::AudioBuffer<float>& samples, bool& finite);
} // namespace host
