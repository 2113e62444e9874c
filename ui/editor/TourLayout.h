#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where the tour's bubble and its four buttons go for a spotlight, on the 1120 x 700 canvas. */
namespace tourLayout
{
inline constexpr int bubbleWidth = 380;
inline constexpr int textWidth = 348;
inline constexpr int steps = 5;

struct Placement
{
    juce::Rectangle<int> bubble;
    juce::Rectangle<int> notNow, never, back, next;
};

/** A rectangle grown by `by` on every side, negative sizes counted as 0 first. */
juce::Rectangle<int> grown (juce::Rectangle<int> r, int by);

/** The bubble beside the spotlight (right of it when it ends left of x 717, else left of it);
    when neither side has room, below it (or above it when the bubble would pass y 691), always
    inside the canvas. `textHeight` is the height of the step's wrapped text. */
Placement place (juce::Rectangle<int> spotlight, int textHeight);

/** The spotlight of step 4: both hearing buttons, or the one that has a size. */
juce::Rectangle<int> hearingSpotlight (juce::Rectangle<int> matched, juce::Rectangle<int> blind);

/** The counter line ("2 of 5") and the title line ("2  ·  Analyze") of a step; the index of the
    title is kept within the five steps. */
juce::String counterLine (int step);
juce::String titleLine (int step, const juce::String& title);
} // namespace tourLayout
