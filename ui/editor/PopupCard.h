#pragma once

#include "ui/look/Theme.h"

#include <juce_graphics/juce_graphics.h>

/** The card behind each of the window's three pop-ups (menu panel, Source list, presets panel),
    `w` x `h`: a drop shadow (darker on a dark theme), the card colour with rounded corners and
    a one-pixel border. */
void paintPopupCard (juce::Graphics& g, const gw::ui::Theme& theme, float w, float h);
