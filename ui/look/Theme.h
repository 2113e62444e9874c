#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>
#include <vector>

namespace gw::ui
{
/** One colour theme of the window. Colours are unpremultiplied 0xAARRGGBB values addressed by
    their index 0..41; the dark flag sits between colour 10 and colour 11 so that the table
    below reads in the same order as the stored theme. */
struct Theme
{
    static constexpr int numColours = 42;
    static constexpr int numLowColours = 11;

    juce::String name;
    std::array<juce::uint32, numLowColours> lowColours {};
    bool dark = false;
    std::array<juce::uint32, numColours - numLowColours> highColours {};

    /** The ARGB value of colour `index`; 0 (transparent black) outside 0..41. */
    juce::uint32 argb (int index) const noexcept;

    /** Colour `index` as a juce::Colour. */
    juce::Colour colour (int index) const noexcept { return juce::Colour (argb (index)); }

    /** Colour `index` with its alpha replaced, red, green and blue kept. */
    juce::Colour colour (int index, juce::uint8 alpha) const noexcept { return colour (index).withAlpha (alpha); }
};

/** The two themes, "Light" (index 0) and "Dark" (index 1); built once, never changed. */
const std::vector<Theme>& themes();

/** Index of the first theme named exactly `name`, or -1. */
int themeIndexOf (const juce::String& name);

/** The theme for a stored theme setting; never fails (unknown names fall back to a table entry). */
const Theme& themeNamed (const juce::String& setting);

/** Whether the system appearance is dark right now; asked by the "Match macOS" setting. */
bool systemAppearanceIsDark();

/** Replaces how the system appearance is asked (tests use this so no display is needed).
    An empty function restores the desktop's own answer. */
void setSystemAppearanceQuery (std::function<bool()> query);

/** Red, green and blue each become 255 - (255 - c) / (1 + amount); alpha kept. */
juce::Colour brightened (juce::Colour c, float amount) noexcept;

/** Red, green and blue each multiplied by `factor` and truncated; alpha kept. */
juce::Colour scaledChannels (juce::Colour c, float factor) noexcept;
} // namespace gw::ui
