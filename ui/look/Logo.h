#pragma once

#include "ui/look/Theme.h"

namespace gw::ui
{
namespace logo
{
/** The maker's wordmark, 526 x 120, light artwork for dark themes (PNG). */
extern const unsigned char logo12Png[];
extern const int logo12PngSize;

/** The maker's wordmark, 599 x 120, dark artwork for light themes (PNG). */
extern const unsigned char logo14Png[];
extern const int logo14PngSize;
} // namespace logo

/** The width the maker's logo takes when drawn 26 pixels high in the variant for `theme`, from its
    image's size (0 when the image is missing). */
float fernwickLogoWidth (const Theme& theme);

/** Draws the maker's logo 26 pixels high with its top-left corner at the rectangle's top-left
    corner, in the variant for `theme`; returns the drawn width (0 when the image is missing). */
float drawFernwickLogo (juce::Graphics& g, juce::Rectangle<float> area, const Theme& theme);
} // namespace gw::ui
