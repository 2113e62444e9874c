/*
 * Draws a panel's text, fills and rules through one thin layer that can also list what it drew.
 * Each primitive passes a PanelDrawn to note before it paints, so the list follows paint order,
 * and without a list only the painting remains. The rounding helpers at the top give text boxes
 * and numbers one shared rule, halves to even.
 */
#include "ui/review/PanelCanvas.h"

#include "ui/look/TextPainters.h"

#include <cmath>
#include <limits>

namespace gw::ui
{
double roundHalfEven (double x)
{
    // The default floating-point rounding mode is to nearest, ties to even; nothing here changes it.
    return std::nearbyint (x);
}

int roundHalfEvenToInt (double x)
{
    // NaN and infinities become 0. Finite values are limited before the cast, because casting a
    // double outside the range of int is undefined: 2.5 gives 2 and 3e9 gives the largest int.
    if (! std::isfinite (x))
        return 0;
    const double whole = roundHalfEven (x);
    if (whole <= (double) std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    if (whole >= (double) std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return (int) whole;
}

juce::Rectangle<int> evenRounded (juce::Rectangle<float> r)
{
    // Position and size are rounded separately, so the right edge may not be the nearest one: x
    // 10.4 with width 20.4 ends at 30, not 31.
    return { (int) roundHalfEven (r.getX()), (int) roundHalfEven (r.getY()), (int) roundHalfEven (r.getWidth()),
             (int) roundHalfEven (r.getHeight()) };
}

// recordTo may be null. The canvas keeps the pointer and doesn't own the list, so the list must
// outlive it.
PanelCanvas::PanelCanvas (juce::Graphics& g, std::vector<PanelDrawn>* recordTo) : graphics (g), record (recordTo) {}

void PanelCanvas::note (PanelDrawn d)
{
    if (record != nullptr)
        record->push_back (std::move (d));
}

void PanelCanvas::line (const juce::String& s, juce::Rectangle<float> area, float height, juce::Colour colour,
                        juce::Justification justification, bool bold)
{
    note ({ PanelDrawn::Kind::line, s, area, colour, height, bold, justification, 1, 0.0f });
    text (graphics, s, area, height, colour, justification, bold);
}

void PanelCanvas::fitted (const juce::String& s, juce::Rectangle<float> area, float height, bool bold,
                          juce::Colour colour, juce::Justification justification, int maxLines, float minScale)
{
    const auto r = evenRounded (area);
    // Records the rounded box, since that is what the text is fitted into, while line records its
    // area as given.
    note ({ PanelDrawn::Kind::fitted, s, r.toFloat(), colour, height, bold, justification, maxLines, minScale });
    graphics.setColour (colour);
    graphics.setFont (paintFont (height, bold));
    graphics.drawFittedText (s, r, justification, maxLines, minScale);
}

void PanelCanvas::fill (juce::Rectangle<float> area, float corner, juce::Colour colour, bool rightCornersOnly)
{
    // A fill has no text height, so that slot of the record carries the corner radius.
    note ({ PanelDrawn::Kind::fill, {}, area, colour, corner, false, juce::Justification::centred, 0, 0.0f });
    graphics.setColour (colour);
    if (! rightCornersOnly)
    {
        graphics.fillRoundedRectangle (area, corner);
        return;
    }
    juce::Path shape;
    // The four flags stand for top left, top right, bottom left and bottom right.
    shape.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), corner, corner, false,
                               true, false, true);
    graphics.fillPath (shape);
}

void PanelCanvas::horizontalRule (float y, float x0, float x1, juce::Colour colour)
{
    // An empty, reversed or NaN span is neither drawn nor recorded. verticalRule does the same.
    if (! (x1 > x0))
        return;
    note ({ PanelDrawn::Kind::rule, {}, { x0, y, x1 - x0, 1.0f }, colour, 0.0f, false, juce::Justification::left, 0, 0.0f });
    graphics.setColour (colour);
    graphics.fillRect (juce::Rectangle<float> (x0, y, x1 - x0, 1.0f));
}

void PanelCanvas::verticalRule (float x, float y0, float y1, juce::Colour colour)
{
    if (! (y1 > y0))
        return;
    note ({ PanelDrawn::Kind::rule, {}, { x, y0, 1.0f, y1 - y0 }, colour, 0.0f, false, juce::Justification::left, 0, 0.0f });
    graphics.setColour (colour);
    graphics.fillRect (juce::Rectangle<float> (x, y0, 1.0f, y1 - y0));
}
void PanelCanvas::sidePanelFrame (float width, float height, juce::Colour background, juce::Colour border)
{
    // The background comes first, or it would cover the border. Its left corners are square, so
    // the border can run the full height along that edge.
    fill ({ 0.0f, 0.0f, width, height }, 7.0f, background, true);
    verticalRule (0.0f, 0.0f, height, border);
}
} // namespace gw::ui
