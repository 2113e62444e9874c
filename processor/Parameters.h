#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Parameter IDs, shared by the processor and the editor. */
namespace ids
{
constexpr const char* ride = "ride";
constexpr const char* preserve = "preserve";
constexpr const char* range = "range";
constexpr const char* source = "source";
constexpr const char* output = "output";
constexpr const char* split = "split";
constexpr const char* boost = "boost";
constexpr const char* cut = "cut";
constexpr const char* silence = "silence";
constexpr const char* character = "character";
constexpr const char* aimMode = "aimMode";

/** All eleven, in the order the processor creates and listens to them. */
constexpr const char* all[] = { ride, preserve, range, source, output, split, boost, cut, silence, character, aimMode };
constexpr int count = 11;

/** Each one's default as the host sees it (a choice's index, a switch's 0 or 1), in that order. */
constexpr float defaults[] = { 55.0f, 80.0f, 4.0f, 0.0f, 0.0f, 0.0f, 4.0f, 4.0f, -50.0f, 1.0f, 1.0f };

/** Each one's range and the step its values move in, in that order (a choice's indexes, a
    switch's 0 and 1). The processor's parameters are built from them. */
constexpr float lows[] = { 0.0f, 0.0f, 0.5f, 0.0f, -12.0f, 0.0f, 0.5f, 0.5f, -70.0f, 0.0f, 0.0f };
constexpr float highs[] = { 100.0f, 100.0f, 12.0f, 5.0f, 12.0f, 1.0f, 12.0f, 12.0f, -30.0f, 2.0f, 2.0f };
constexpr float steps[] = { 1.0f, 1.0f, 0.1f, 1.0f, 0.1f, 1.0f, 0.1f, 0.1f, 1.0f, 1.0f, 1.0f };
} // namespace ids

/** Positions of the parameters in ids::all. */
namespace paramIndex
{
enum : int { ride, preserve, range, source, output, split, boost, cut, silence, character, aimMode };
}

/** The value a parameter holds when a host sets it to `plain` in its own units: within its range,
    on one of its steps (a choice's index, a switch's 0 or 1), rounded as the processor's parameter
    rounds it. Neither allocates nor locks. */
float heldFromHost (const juce::RangedAudioParameter& parameter, float plain) noexcept;

/** "55%": the value rounded to a whole number, exact halves to the even neighbour. */
juce::String percentText (float value, int maximumLength);

/** "4.0 dB": exactly one decimal. */
juce::String decibelText (float value, int maximumLength);
