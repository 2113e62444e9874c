/*
 * Paints knobs, horizontal sliders and toggle switches, and builds the value box beside a slider.
 * Each paint call works its geometry out again from the bounds it is given and reads the theme at
 * that moment, so nothing is cached between calls. A knob's position first passes through
 * drawnPosition; that one value then lights the ticks through tickIsLit and turns the pointer,
 * which keeps ring and pointer in step. The "mini" property shrinks both the knob's details and
 * the font of its value box.
 */
#include "ui/look/GWLook.h"

#include "ui/look/TextPainters.h"
#include "ui/look/ValueLabel.h"

#include <cmath>

namespace
{
// The cosine is subtracted because y grows downwards: angle 0 gives the point straight above the
// centre, and a quarter turn gives the one to its right.
juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
{
    // Angles run clockwise from twelve o'clock.
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

bool isMini (const juce::Component& c)
{
    // A property that was never set converts to false, so a knob is full size unless flagged.
    return (bool) c.getProperties()["mini"];
}
} // namespace

bool GWLook::tickIsLit (float position, int i, int n) noexcept
{
    // Testing n first avoids a division by zero; a ring without steps has no lit tick. With n =
    // 20, tick 7 stands at 0.35 and is lit from 0.3499 on, a margin far below the 0.05 between
    // ticks.
    return n > 0 && position + 0.0001f >= (float) i / (float) n;
}

float GWLook::drawnPosition (const juce::Slider& slider, float ownPosition)
{
    // Presence is tested because a missing property would read as 0 and pin the knob to its start.
    // The value is not clamped here, so it must be a proportion from 0 to 1, like ownPosition.
    const auto& props = slider.getProperties();
    if (props.contains ("dispPos"))
        return (float) (double) props["dispPos"];
    return ownPosition;
}

void GWLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                               float startAngle, float endAngle, juce::Slider& slider)
{
    const auto& t = theme;
    const bool mini = isMini (slider);
    // Lit ticks and pointer share this colour, so disabling the slider changes both together.
    const auto accent = slider.isEnabled() ? slider.findColour (juce::Slider::rotarySliderFillColourId) : t.colour (13);
    const float p = drawnPosition (slider, position);

    const juce::Rectangle<float> area ((float) x + 2.0f, (float) y + 2.0f, (float) width - 4.0f, (float) height - 4.0f);
    // The knob is the largest centred square inside a 2 px margin, and never negative: 60 x 80
    // gives a side of 56 and a radius of 28.
    const float side = juce::jmax (0.0f, juce::jmin ((float) width - 4.0f, (float) height - 4.0f));
    const auto square = juce::Rectangle<float> (side, side).withCentre (area.getCentre());
    const float radius = side / 2.0f;
    const auto centre = square.getCentre();

    // Tick ring: n + 1 ticks from the start angle to the end angle, lit up to the position.
    const int n = mini ? 14 : 20;
    const float inner = radius - (mini ? 4.0f : 6.0f);
    const float outer = radius - 0.5f;
    const auto unlit = t.dark ? gw::ui::brightened (t.colour (14), 0.35f) : t.colour (30);
    // The loop includes n so that both ends of the arc carry a tick. At p = 0.5 with n = 20, ticks
    // 0 to 10 are lit and the pointer stands on tick 10.
    for (int i = 0; i <= n; ++i)
    {
        const float angle = startAngle + ((float) i / (float) n) * (endAngle - startAngle);
        g.setColour (tickIsLit (p, i, n) ? accent : unlit);
        g.drawLine ({ onCircle (centre, inner, angle), onCircle (centre, outer, angle) }, mini ? 1.6f : 2.0f);
    }

    // Knob body.
    const float inset = (mini ? 0.2f : 0.19f) * side;
    // With a side of 56 the inset is 10.64 and the body's radius 17.36, which leaves a gap to the
    // ticks, whose inner ends lie at 22.
    const float bodySide = juce::jmax (0.0f, side - 2.0f * inset);
    const juce::Rectangle<float> body (square.getX() + inset, square.getY() + inset, bodySide, bodySide);

    juce::Path shadowShape;
    shadowShape.addEllipse (body.translated (0.0f, 1.5f));
    // Painted before the body, which then covers the shadow's middle. The cast picks the withAlpha
    // that takes 0 to 255; the float one expects 0 to 1.
    juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) (t.dark ? 0x8C : 0x47)), mini ? 5 : 8, { 0, 2 })
        .drawForPath (g, shadowShape);

    g.setGradientFill (juce::ColourGradient (t.colour (29), body.getX() + 0.32f * body.getWidth(),
                                             body.getY() + 0.22f * body.getHeight(), t.colour (30), body.getRight(),
                                             body.getBottom(), true));
    g.fillEllipse (body);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (t.dark ? 0x59 : 0xCC)));
    g.drawEllipse (body.reduced (1.2f), 1.0f);
    g.setColour (t.colour (15, 0x99));
    g.drawEllipse (body, 1.0f);

    // Pointer.
    const float angle = startAngle + p * (endAngle - startAngle);
    juce::Path pointer;
    // These are fractions of the body's width, not its radius: at a width of 34.72 the pointer
    // runs from 7.6 to 14.2, and its rounded end stays inside the radius of 17.36.
    pointer.startNewSubPath (onCircle (centre, 0.22f * body.getWidth(), angle));
    pointer.lineTo (onCircle (centre, 0.41f * body.getWidth(), angle));
    g.setColour (accent);
    g.strokePath (pointer, juce::PathStrokeType (mini ? 2.5f : 3.2f, juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));
}

void GWLook::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float,
                               float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto& t = theme;
    const float cy = (float) y + (float) height / 2.0f;
    const float left = (float) x;

    g.setColour (t.colour (14));
    g.fillRoundedRectangle (left, cy - 3.0f, (float) width, 6.0f, 3.0f);

    g.setColour (t.colour (slider.isEnabled() ? 25 : 13));
    // sliderPos is a pixel x coordinate, not a proportion: with x = 10 and sliderPos = 70 the fill
    // starts at 10 and is 60 wide. A position left of the track gives zero width, not a negative
    // one.
    g.fillRoundedRectangle (juce::jmin (sliderPos, left), cy - 3.0f, juce::jmax (sliderPos - left, 0.0f), 6.0f, 3.0f);

    const juce::Rectangle<float> thumb (sliderPos - 8.0f, cy - 8.0f, 16.0f, 16.0f);
    juce::Path thumbShape;
    thumbShape.addEllipse (thumb);
    juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 0x4C), 4, { 0, 1 }).drawForPath (g, thumbShape);
    g.setColour (t.colour (29));
    g.fillEllipse (thumb);
    g.setColour (t.colour (15));
    g.drawEllipse (thumb, 1.0f);
}

void GWLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& b, bool hover, bool)
{
    const auto& t = theme;
    const bool on = b.getToggleState();
    const bool enabled = b.isEnabled();
    hover = hover && enabled;
    const float h = (float) b.getHeight();

    // The track spans x 2 to 32. The 12 px dot below covers 4 to 16 when off and 18 to 30 when on,
    // leaving 2 px at either end.
    const juce::Rectangle<float> track (2.0f, h / 2.0f - 8.0f, 30.0f, 16.0f);
    juce::Colour trackColour = t.dark ? gw::ui::brightened (t.colour (14), 0.2f) : t.colour (30);
    if (on)
        trackColour = b.findColour (juce::ToggleButton::tickColourId);
    g.setColour (trackColour);
    g.fillRoundedRectangle (track, 8.0f);
    if (hover)
    {
        g.setColour (t.colour (15));
        g.drawRoundedRectangle (track, 8.0f, 1.0f);
    }

    g.setColour (juce::Colours::white);
    g.fillEllipse (on ? 18.0f : 4.0f, h / 2.0f - 6.0f, 12.0f, 12.0f);

    text (g, b.getButtonText(), { 40.0f, 0.0f, juce::jmax ((float) b.getWidth() - 40.0f, 0.0f), h }, 12.5f,
          t.colour (enabled ? 5 : 13), juce::Justification::centredLeft, false);
}

juce::Label* GWLook::createSliderTextBox (juce::Slider& slider)
{
    // The slider that asked for the box takes ownership of it.
    auto* label = new ValueLabel();

    const auto textColour = slider.findColour (juce::Slider::textBoxTextColourId);
    const auto background = slider.findColour (juce::Slider::textBoxBackgroundColourId);
    const auto outline = slider.findColour (juce::Slider::textBoxOutlineColourId);
    // Colours are set in pairs because the label passes its text editor colours on to the editor
    // it opens, so the box looks the same while typing.
    label->setColour (juce::Label::textColourId, textColour);
    label->setColour (juce::TextEditor::textColourId, textColour);
    label->setColour (juce::Label::backgroundColourId, background);
    label->setColour (juce::TextEditor::backgroundColourId, background);
    label->setColour (juce::Label::outlineColourId, outline);
    label->setColour (juce::TextEditor::outlineColourId, outline);
    label->setColour (juce::TextEditor::highlightColourId, slider.findColour (juce::Slider::textBoxHighlightColourId));

    const bool rotary = slider.isRotary();
    // The flag is read only now, so "mini" must be set before the slider creates its box.
    label->setFont (paintFont (rotary ? (isMini (slider) ? 15.0f : 20.0f) : 15.0f, true));
    label->setJustificationType (rotary ? juce::Justification::centred : juce::Justification::centredRight);
    return label;
}
