/*
 * Draws small line icons whose shapes are given mostly as fractions of the target rectangle, so
 * that they scale with it. drawIcon sets the colour, wraps the area in a Frame and picks the
 * drawing by name. The helpers paint in whatever colour is current, so they rely on drawIcon
 * having set it first. Most of them gather their lines in one path and stroke it once, which gives
 * all the lines of an icon the same width, joints and ends.
 */
#include "ui/look/Icons.h"

#include "ui/look/TextPainters.h"

#include <cmath>

namespace
{
/** Maps fractions of the icon rectangle to points. */
struct Frame
{
    juce::Rectangle<float> r;

    // Fractions are not limited to 0..1; drawEye uses values outside it for control points. With a
    // left edge of 10 and a width of 20, x (0.25) is 15.
    float x (float a) const { return r.getX() + a * r.getWidth(); }
    float y (float b) const { return r.getY() + b * r.getHeight(); }
    juce::Point<float> at (float a, float b) const { return { x (a), y (b) }; }
    float cx() const { return r.getCentreX(); }
    float cy() const { return r.getCentreY(); }
    float w() const { return r.getWidth(); }
    float h() const { return r.getHeight(); }
};

void strokePath (juce::Graphics& g, const juce::Path& p, float stroke)
{
    // Half the stroke lies on either side of the path, so a line that touches the edge of the area
    // paints slightly beyond it.
    g.strokePath (p, juce::PathStrokeType (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// Appends an open line as a new sub-path and keeps what `p` already holds, so several calls can
// build one icon. An empty list adds nothing.
void polyline (juce::Path& p, std::initializer_list<juce::Point<float>> points)
{
    bool first = true;
    for (auto pt : points)
    {
        if (first)
            p.startNewSubPath (pt);
        else
            p.lineTo (pt);
        first = false;
    }
}

void drawWave (juce::Graphics& g, const Frame& f, float stroke, float heightScale)
{
    static constexpr float heights[] = { 0.25f, 0.55f, 0.9f, 0.6f, 1.0f, 0.5f, 0.75f, 0.35f, 0.2f };
    juce::Path p;
    // Nine bars, one for each entry of heights, centred across the width: the first stands at 0.08
    // and the last at 0.08 + 8 * 0.105 = 0.92. Changing the number of entries means changing the
    // loop and the step too.
    for (int i = 0; i < 9; ++i)
    {
        const float x = f.x (0.08f + 0.105f * (float) i);
        // In an area 20 high, the 0.9 bar reaches 9 above and below the centre at scale 1, and 6.3
        // at scale 0.7.
        const float half = heights[i] * heightScale * f.h() / 2.0f;
        p.startNewSubPath (x, f.cy() - half);
        p.lineTo (x, f.cy() + half);
    }
    strokePath (g, p, stroke);
}

void drawBassClef (juce::Graphics& g, const Frame& f, float stroke)
{
    juce::Path p;
    p.startNewSubPath (f.at (0.22f, 0.42f));
    p.cubicTo (f.at (0.18f, 0.05f), f.at (0.78f, 0.02f), f.at (0.68f, 0.45f));
    p.cubicTo (f.at (0.62f, 0.72f), f.at (0.38f, 0.88f), f.at (0.15f, 0.95f));
    strokePath (g, p, stroke);

    // Both diameters come from the width, which keeps the dots round in an area that is not
    // square. The position given is the top left corner of the dot, not its centre.
    g.fillEllipse (f.x (0.17f), f.y (0.36f), 0.14f * f.w(), 0.14f * f.w());
    g.fillEllipse (f.x (0.82f), f.y (0.22f), 0.1f * f.w(), 0.1f * f.w());
    g.fillEllipse (f.x (0.82f), f.y (0.5f), 0.1f * f.w(), 0.1f * f.w());
}

void drawGuitar (juce::Graphics& g, const Frame& f, float stroke)
{
    juce::Path p;
    p.addEllipse (f.x (0.08f), f.y (0.52f), 0.36f * f.w(), 0.36f * f.w());
    p.addEllipse (f.x (0.24f), f.y (0.36f), 0.28f * f.w(), 0.28f * f.w());
    polyline (p, { f.at (0.42f, 0.58f), f.at (0.86f, 0.14f) });
    polyline (p, { f.at (0.78f, 0.08f), f.at (0.94f, 0.24f) });
    strokePath (g, p, stroke);
}

void drawKeys (juce::Graphics& g, const Frame& f, float stroke)
{
    const juce::Rectangle<float> bed (f.x (0.06f), f.y (0.14f), 0.88f * f.w(), 0.72f * f.h());
    juce::Path p;
    p.addRoundedRectangle (bed, 2.0f);
    const float keyWidth = 0.12f * f.w();
    const float keyHeight = 0.55f * bed.getHeight();
    // Each divider begins about where the filled key above it ends. In an area 20 high the bed is
    // 14.4 high, the key ends 7.92 below its top and the line starts at 8.2; the line's rounded
    // end covers that gap for strokes of 1 or more.
    for (float part : { 0.25f, 0.5f, 0.75f })
    {
        const float x = bed.getX() + part * bed.getWidth();
        p.startNewSubPath (x, bed.getCentreY() + 1.0f);
        p.lineTo (x, bed.getBottom());
        g.fillRect (juce::Rectangle<float> (x - keyWidth / 2.0f, bed.getY(), keyWidth, keyHeight));
    }
    strokePath (g, p, stroke);
}

void drawSine (juce::Graphics& g, const Frame& f, float stroke)
{
    juce::Path p;
    p.startNewSubPath (f.x (0.05f), f.cy());
    // One full period in 24 straight pieces. The sine is subtracted because y grows downwards, so
    // the curve rises first: i = 6 lies at x 0.275, 0.35 of the height above the centre.
    for (int i = 1; i <= 24; ++i)
    {
        const float phase = juce::MathConstants<float>::twoPi * (float) i / 24.0f;
        p.lineTo (f.x (0.05f + 0.9f * (float) i / 24.0f), f.cy() - std::sin (phase) * 0.35f * f.h());
    }
    strokePath (g, p, stroke);
}

void drawClear (juce::Graphics& g, const Frame& f, float stroke)
{
    const float rx = 0.36f * f.w(), ry = 0.36f * f.h();
    juce::Path arc;
    // Angles run clockwise from twelve o'clock, so this sweeps 4.8 radians, about 275 degrees, and
    // leaves the gap at the lower left. The constants below are sin 2.2 = 0.8085 and -cos 2.2 =
    // 0.5885; a new start angle needs new constants, or the head leaves the end of the arc.
    arc.addCentredArc (f.cx(), f.cy(), rx, ry, 0.0f, -2.2f, 2.6f, true);
    strokePath (g, arc, stroke);

    // The arrow head sits where the arc starts (angle -2.2).
    const juce::Point<float> start (f.cx() - 0.80849636f * rx, f.cy() + 0.58850116f * ry);
    juce::Path head;
    head.addTriangle (start + juce::Point<float> (-0.16f * f.w(), -0.02f * f.h()),
                      start + juce::Point<float> (0.08f * f.w(), -0.14f * f.h()),
                      start + juce::Point<float> (0.02f * f.w(), 0.14f * f.h()));
    g.fillPath (head);
}

void drawEye (juce::Graphics& g, const Frame& f, float stroke)
{
    juce::Path p;
    p.startNewSubPath (f.x (0.04f), f.cy());
    // A quadratic curve goes only halfway towards its control point, so the lids reach 0.225 and
    // 0.775 of the height although the control points lie outside the area.
    p.quadraticTo (f.cx(), f.y (-0.05f), f.x (0.96f), f.cy());
    p.quadraticTo (f.cx(), f.y (1.05f), f.x (0.04f), f.cy());
    p.closeSubPath();
    strokePath (g, p, stroke);

    const float d = 0.26f * f.w();
    g.fillEllipse (f.cx() - d / 2.0f, f.cy() - d / 2.0f, d, d);
}

void drawHelp (juce::Graphics& g, const Frame& f, float stroke)
{
    // The "?" needs its own font; the caller's font is left as it was.
    juce::Graphics::ScopedSaveState keepFont (g);
    // The 1 px inset keeps the ring within the area for strokes up to 2 wide.
    g.drawEllipse (f.r.reduced (1.0f), stroke);
    g.setFont (paintFont (0.62f * f.h(), true));
    g.drawText ("?", f.r, juce::Justification::centred, false);
}

void drawUndoOrRedo (juce::Graphics& g, const Frame& f, float stroke, bool mirrored)
{
    // Redo is undo mirrored about the vertical centre line: every x fraction a becomes 1 - a.
    auto pt = [&] (float a, float b) { return f.at (mirrored ? 1.0f - a : a, b); };
    juce::Path p;
    p.startNewSubPath (pt (0.22f, 0.4f));
    p.lineTo (pt (0.62f, 0.4f));
    p.cubicTo (pt (0.92f, 0.4f), pt (0.92f, 0.84f), pt (0.62f, 0.84f));
    p.lineTo (pt (0.4f, 0.84f));
    // The head's tip at (0.2, 0.4) sits just ahead of the shaft's start at 0.22. Going through pt,
    // it mirrors along with the shaft, so the tip of redo lies at x = 0.8.
    polyline (p, { pt (0.4f, 0.2f), pt (0.2f, 0.4f), pt (0.4f, 0.6f) });
    strokePath (g, p, stroke);
}

void drawRange (juce::Graphics& g, const Frame& f, float stroke)
{
    const float dx = 0.26f * f.w();
    juce::Path p;
    polyline (p, { { f.cx(), f.y (0.05f) }, { f.cx(), f.y (0.95f) } });
    // Each head's tip repeats an end of the shaft, 0.05 here and 0.95 below; they must move
    // together or the arrows come apart.
    polyline (p, { { f.cx() - dx, f.y (0.28f) }, { f.cx(), f.y (0.05f) }, { f.cx() + dx, f.y (0.28f) } });
    polyline (p, { { f.cx() - dx, f.y (0.72f) }, { f.cx(), f.y (0.95f) }, { f.cx() + dx, f.y (0.72f) } });
    strokePath (g, p, stroke);
}

} // namespace

void drawIcon (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> area,
               juce::Colour colour, float stroke)
{
    // Set before the name is looked at, so the context's colour changes even for a name that draws
    // nothing, and it stays set on return.
    g.setColour (colour);
    const Frame f { area };

    // Names must match exactly, case included. "src1" is the same drawing as "wave".
    if (name == "wave" || name == "src1")
        drawWave (g, f, stroke, 1.0f);
    else if (name == "src0")
        drawWave (g, f, stroke, 0.7f); // General: a flatter waveform
    else if (name == "src2")
        drawBassClef (g, f, stroke);
    else if (name == "src3")
        drawGuitar (g, f, stroke);
    else if (name == "src4")
        drawKeys (g, f, stroke);
    else if (name == "src5")
        drawSine (g, f, stroke);
    else if (name == "clear")
        drawClear (g, f, stroke);
    else if (name == "view")
        drawEye (g, f, stroke);
    else if (name == "help")
        drawHelp (g, f, stroke);
    else if (name == "check")
    {
        juce::Path p;
        polyline (p, { { f.x (0.18f), f.cy() + 0.02f * f.h() }, f.at (0.42f, 0.74f), f.at (0.84f, 0.26f) });
        // The tick is drawn heavier than the other icons: a stroke of 1.5 becomes 1.8.
        strokePath (g, p, 1.2f * stroke);
    }
    else if (name == "chevronR")
    {
        juce::Path p;
        polyline (p, { f.at (0.38f, 0.2f), { f.x (0.66f), f.cy() }, f.at (0.38f, 0.8f) });
        strokePath (g, p, stroke);
    }
    else if (name == "chevron")
    {
        juce::Path p;
        polyline (p, { f.at (0.2f, 0.38f), { f.cx(), f.y (0.66f) }, f.at (0.8f, 0.38f) });
        strokePath (g, p, stroke);
    }
    else if (name == "ride")
    {
        juce::Path p;
        // The line runs from edge to edge, so its rounded ends reach half a stroke outside the
        // area.
        polyline (p, { { f.x (0.0f), f.cy() }, { f.x (0.2f), f.cy() }, f.at (0.32f, 0.1f), f.at (0.48f, 0.9f),
                       f.at (0.62f, 0.3f), { f.x (0.74f), f.cy() }, { f.x (1.0f), f.cy() } });
        strokePath (g, p, stroke);
    }
    else if (name == "preserve")
    {
        juce::Path p;
        p.startNewSubPath (f.at (0.1f, 0.9f));
        p.cubicTo (f.at (0.05f, 0.3f), f.at (0.5f, 0.05f), f.at (0.92f, 0.08f));
        // The second curve ends on the point where the first began, which closes the outline; the
        // inner line starts from that same corner.
        p.cubicTo (f.at (0.95f, 0.5f), f.at (0.6f, 0.92f), f.at (0.1f, 0.9f));
        polyline (p, { f.at (0.1f, 0.9f), f.at (0.62f, 0.38f) });
        strokePath (g, p, stroke);
    }
    else if (name == "undo")
        drawUndoOrRedo (g, f, stroke, false);
    else if (name == "redo")
        drawUndoOrRedo (g, f, stroke, true);
    else if (name == "range")
        drawRange (g, f, stroke);
}
