/*
 * Clamps a size chip's percentage to a scale, places the menu's separator lines and words its
 * version line.
 */
#include "ui/editor/MenuRules.h"

#include <algorithm>
#include <cmath>

namespace menuRules
{
float chipScale (int percent)
{
    const float s = (float) percent / 100.0f;
    return s < 0.9f ? 0.9f : std::min (s, 2.2f);
}

std::vector<juce::Rectangle<float>> separators (float w, float h)
{
    if (! (w - 8.0f > 8.0f))
        return {};
    // At h = 300 the lower line sits at 270, two pixels above the version text, which
    // paintMenuPanel starts at 272.
    return { { 8.0f, 126.0f, w - 16.0f, 1.0f }, { 8.0f, std::trunc (h - 28.0f) - 2.0f, w - 16.0f, 1.0f } };
}

juce::String versionLine (const juce::String& version, int inputChannels)
{
    return "Gainwright " + version + juce::String (juce::CharPointer_UTF8 ("  \xc2\xb7  "))
           + (inputChannels == 1 ? "mono" : "stereo");
}
} // namespace menuRules
