#pragma once

#include <juce_graphics/juce_graphics.h>

/** The window's size rules. The whole window is one fixed canvas drawn at a scale; every size
    the window may take keeps the canvas's aspect ratio within 90 % and 220 % of it. */
namespace windowScale
{
inline constexpr int canvasWidth = 1120;
inline constexpr int canvasHeight = 700;
inline constexpr float smallestScale = 0.9f;
inline constexpr float largestScale = 2.2f;
inline constexpr int minWidth = 1008;  // canvas x 0.9
inline constexpr int minHeight = 630;
inline constexpr int maxWidth = 2464;  // canvas x 2.2
inline constexpr int maxHeight = 1540;
inline constexpr double aspectRatio = 1.6;

/** The canvas at scale s: (round(1120 s), round(700 s)), in single precision as the window
    stores its scale. */
juce::Point<int> canvasAt (float s);

/** The corner grip's rule: the larger of the two proposed scales, kept within 0.9 .. 2.2, as a
    size of the canvas's aspect. */
juce::Point<int> constrainProposedSize (int width, int height);

/** The size the window opens at for a stored scale. A project may hold a scale the window's
    limits do not allow (or none that is finite); the size is kept within the limits. */
juce::Point<int> openingSize (float storedScale);

/** The largest scale up to `wanted` at which a window whose top-left corner is `topLeft` stays
    within `area` (the display it is on), never below the smallest scale. */
float scaleWithin (float wanted, juce::Point<int> topLeft, juce::Rectangle<int> area);

/** The scale of a window `width` pixels wide. */
float scaleOfWidth (int width);

/** Side of the square corner grip at scale s: never smaller than at 100 %. */
int gripSide (float s);

/** The window's width as a whole percentage of the canvas width. */
int widthPercent (int width);

/** Whether the size chip for `chipPercent` lights for a window `width` pixels wide. */
bool sizeChipLit (int width, int chipPercent);
} // namespace windowScale
