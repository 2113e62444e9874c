/*
 * Converts between scales, pixel sizes and percentages of the fixed canvas, keeping nothing
 * between calls. Opening sizes go through canvasAt before the limits apply, and chips compare
 * against widthPercent.
 */
#include "ui/editor/WindowScale.h"

#include "ui/review/PanelCanvas.h"

#include <algorithm>
#include <cmath>

// Screen quantities round to the nearest whole number, halves to the even neighbour.

namespace windowScale
{
using gw::ui::roundHalfEvenToInt;

juce::Point<int> canvasAt (float s)
{
    return { roundHalfEvenToInt ((float) canvasWidth * s), roundHalfEvenToInt ((float) canvasHeight * s) };
}

juce::Point<int> constrainProposedSize (int width, int height)
{
    // The larger ratio wins: 1400 x 700 gives 1.25 and 1.0, so the result is 1400 x 875.
    double s = std::max ((double) width / canvasWidth, (double) height / canvasHeight);
    if (! (s >= (double) smallestScale))
        s = (double) smallestScale;
    else
        s = std::min (s, (double) largestScale);
    return { (int) std::nearbyint (canvasWidth * s), (int) std::nearbyint (canvasHeight * s) };
}

juce::Point<int> openingSize (float storedScale)
{
    const float s = std::isfinite (storedScale) ? storedScale : 1.0f;
    const auto size = canvasAt (s);
    // One side out of range replaces both, which keeps the aspect: scale 3 gives 3360 x 2100, so
    // 2464 x 1540 is returned.
    if (size.x < minWidth || size.y < minHeight)
        return { minWidth, minHeight };
    if (size.x > maxWidth || size.y > maxHeight)
        return { maxWidth, maxHeight };
    return size;
}

float scaleWithin (float wanted, juce::Point<int> topLeft, juce::Rectangle<int> area)
{
    const float roomX = (float) (area.getRight() - topLeft.x) / (float) canvasWidth;
    const float roomY = (float) (area.getBottom() - topLeft.y) / (float) canvasHeight;
    // A step down from the exact fit, so that rounding the size cannot take it a pixel over.
    const float fits = std::floor (std::min (roomX, roomY) * 1000.0f) / 1000.0f;
    // The smallest scale is applied last, so it wins even when the area has less room than that.
    return std::max (smallestScale, std::min (wanted, fits));
}

float scaleOfWidth (int width)
{
    return (float) width / (float) canvasWidth;
}

int gripSide (float s)
{
    return roundHalfEvenToInt (18.0f * std::max (s, 1.0f));
}

int widthPercent (int width)
{
    return roundHalfEvenToInt ((float) width * 100.0f / (float) canvasWidth);
}

bool sizeChipLit (int width, int chipPercent)
{
    // One point either way still lights: 1136 pixels round to 101 and light the 100 chip, 1137
    // round to 102 and do not.
    return std::abs (widthPercent (width) - chipPercent) <= 1;
}
} // namespace windowScale
