#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

/** The menu panel's numbers and texts as pure functions. */
namespace menuRules
{
/** The window size chips, in percent of the design size, in the panel's order. */
inline constexpr std::array<int, 4> sizePercents { 90, 100, 125, 150 };

/** The window scale a size chip asks for: p / 100 kept within 0.9 .. 2.2. */
float chipScale (int percent);

/** The panel's two separator lines for a panel `w` x `h` (none when it is 16 pixels wide or
    narrower): under the size chips, and over the version line. */
std::vector<juce::Rectangle<float>> separators (float w, float h);

/** "Gainwright 1.8.0  ·  stereo", or "mono" with one input channel. */
juce::String versionLine (const juce::String& version, int inputChannels);
} // namespace menuRules
