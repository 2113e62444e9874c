#pragma once

// The side panels paint through this canvas: one-line texts go through the shared `text`
// painter, fitted texts through the framework's fitted drawing, and both, with the fills and
// rules, can be noted as they are drawn so that the pages can be checked by what they wrote and
// where, without comparing pixels.

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace gw::ui
{
/** One thing a panel drew. */
struct PanelDrawn
{
    enum class Kind
    {
        line,   // one line through `text`, shortened with an ellipsis
        fitted, // fitted text: at most `maxLines`, squeezed down to `minScale`
        fill,   // a filled (rounded) rectangle
        rule    // a 1 px line
    };

    Kind kind = Kind::line;
    juce::String text;
    juce::Rectangle<float> area;
    juce::Colour colour;
    float height = 0.0f; // font height; the corner size of a fill
    bool bold = false;
    juce::Justification justification { juce::Justification::centredLeft };
    int maxLines = 1;
    float minScale = 0.0f;
};

/** Nearest whole number, halves to the even neighbour: the panels' rounding of screen quantities. */
double roundHalfEven (double x);

/** The same as a whole number: 0 for a value that is not finite (a parameter not read yet), the
    nearest end of int's range for one beyond it. */
int roundHalfEvenToInt (double x);

/** An integer rectangle from a float one, each coordinate rounded halves to even. */
juce::Rectangle<int> evenRounded (juce::Rectangle<float> r);

class PanelCanvas
{
public:
    /** Draws into `g`; when `record` is given every call is also noted there. */
    PanelCanvas (juce::Graphics& g, std::vector<PanelDrawn>* record = nullptr);

    /** One line of `s` in `area` (the shared text painter). */
    void line (const juce::String& s, juce::Rectangle<float> area, float height, juce::Colour colour,
               juce::Justification justification, bool bold);

    /** Fitted text in the integer rectangle made from `area`. */
    void fitted (const juce::String& s, juce::Rectangle<float> area, float height, bool bold, juce::Colour colour,
                 juce::Justification justification, int maxLines, float minScale);

    /** A filled rectangle with corner size `corner`; `rightCornersOnly` leaves the left ones square. */
    void fill (juce::Rectangle<float> area, float corner, juce::Colour colour, bool rightCornersOnly = false);

    /** A horizontal 1 px rule at y from x0 to x1, drawn only when x1 > x0. */
    void horizontalRule (float y, float x0, float x1, juce::Colour colour);
    /** A vertical 1 px rule at x from y0 to y1, drawn only when y1 > y0. */
    void verticalRule (float x, float y0, float y1, juce::Colour colour);

    /** The side panels' frame: filled, square on the map's side and rounded on the window's edge,
        with a border line on the map's side. */
    void sidePanelFrame (float width, float height, juce::Colour background, juce::Colour border);

    juce::Graphics& graphics;

private:
    void note (PanelDrawn d);
    std::vector<PanelDrawn>* record;
};
} // namespace gw::ui
