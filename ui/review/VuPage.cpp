// The VU and Aim page of the move panel: a drawn VU meter whose 0 VU sits at the Aim target,
// and two lines on the output trim and the take's average output. The face keeps its own fixed
// colours so the meter looks the same in both themes.

#include "ui/editor/PluginEditor.h"

#include "ui/editor/PollRules.h"
#include "ui/look/TextPainters.h"
#include "ui/review/MeterTexts.h"

#include <cmath>

namespace
{
const juce::Colour faceColour (0xFFF6EFD8), scaleColour (0xFF2A2A2A), redZone (0xFFC62828), targetBand (0x8C1E8E3E),
    secondaryLabel (0xFF4A4A4A), needleColour (0xFF111111);

// The angle runs clockwise from straight up, so sine moves right and cosine moves up, subtracted
// because y grows downwards. At 0 degrees the point is exactly radius above the pivot.
juce::Point<float> onDial (juce::Point<float> pivot, float radius, float vu)
{
    const float a = juce::degreesToRadians (meterText::vuAngleDegrees (vu));
    return { pivot.x + radius * std::sin (a), pivot.y - radius * std::cos (a) };
}

void dialArc (juce::Graphics& g, juce::Point<float> pivot, float radius, float fromVu, float toVu, float width,
              juce::Colour colour)
{
    juce::Path arc;
    // addCentredArc also measures clockwise from the top, so arcs and onDial points agree for the
    // same VU value. The final true starts a new sub-path, without which a line would lead into
    // the arc.
    arc.addCentredArc (pivot.x, pivot.y, radius, radius, 0.0f,
                       juce::degreesToRadians (meterText::vuAngleDegrees (fromVu)),
                       juce::degreesToRadians (meterText::vuAngleDegrees (toVu)), true);
    g.setColour (colour);
    // Butt ends stop exactly at the given VU values, so the dark and red arcs meet at 0 VU without
    // running into each other.
    g.strokePath (arc, juce::PathStrokeType (width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
} // namespace

// needleDb is placed on the same scale as the ticks, so it has to be relative to the target
// already. The target itself changes just the caption; the scale does not move.
void GainwrightEditor::paintVuFace (juce::Graphics& g, juce::Rectangle<float> face, float needleDb,
                                    float targetDb) const
{
    g.setColour (faceColour);
    g.fillRoundedRectangle (face, 6.0f);
    g.setColour (look.theme.colour (3));
    g.drawRoundedRectangle (face, 6.0f, 1.0f);

    juce::Graphics::ScopedSaveState keep (g);
    // The pivot lies below the face, so a needle at a wide angle could start outside it. The clip
    // cuts that off, and the saved state lifts the clip again when the function returns.
    g.reduceClipRegion (juce::Rectangle<int> ((int) face.getX(), (int) face.getY(), juce::roundToInt (face.getWidth()),
                                              (int) face.getHeight()));
    // In a face 100 high the arc of radius 80 peaks at 100 + 24 - 80 = 44 below the top edge,
    // which leaves room above it for ticks and labels.
    const juce::Point<float> pivot (face.getX() + face.getWidth() / 2.0f, face.getBottom() + 24.0f);

    dialArc (g, pivot, 80.0f, -20.0f, 0.0f, 1.2f, scaleColour);
    dialArc (g, pivot, 80.0f, 0.0f, 3.0f, 3.0f, redZone);
    // At radius 73 and width 4 the band covers 71 to 75, clear of the red arc, whose inner edge is
    // at 78.5.
    dialArc (g, pivot, 73.0f, -3.0f, 3.0f, 4.0f, targetBand);

    const float ticks[] = { -20, -10, -7, -5, -3, -2, -1, 0, 1, 2, 3 };
    for (float t : ticks)
    {
        // Exact comparison works because the ticks are small whole numbers. The long ticks are the
        // same five values that carry labels below, so the two lists belong together.
        const bool major = t == -20.0f || t == -10.0f || t == -5.0f || t == 0.0f || t == 3.0f;
        g.setColour (t > 0.0f ? redZone : scaleColour);
        g.drawLine ({ onDial (pivot, 80.0f, t), onDial (pivot, major ? 88.0f : 84.5f, t) }, t > 0.0f ? 1.4f : 1.1f);
    }

    const juce::String minus (juce::CharPointer_UTF8 ("\xe2\x88\x92"));
    const struct
    {
        float vu;
        juce::String label;
    } labels[] = { { -20.0f, minus + "20" }, { -10.0f, minus + "10" }, { -5.0f, minus + "5" }, { 0.0f, "0" }, { 3.0f, "+3" } };
    for (const auto& l : labels)
    {
        // Each 28 x 14 box is centred on a point 8 pixels beyond the end of the long ticks.
        const auto at = onDial (pivot, 96.0f, l.vu);
        text (g, l.label, { at.x - 14.0f, at.y - 7.0f, 28.0f, 14.0f }, 10.0f, l.vu > 0.0f ? redZone : scaleColour,
              juce::Justification::centred, true);
    }

    text (g, "VU", { pivot.x - 20.0f, face.getY() + 50.0f, 40.0f, 16.0f }, 13.0f, scaleColour,
          juce::Justification::centred, true);
    text (g, "0 VU = " + meterText::aimDb (targetDb, 0) + " dBFS", { face.getX(), face.getY() + 84.0f, face.getWidth(), 13.0f },
          10.0f, secondaryLabel, juce::Justification::centred, false);

    g.setColour (needleColour);
    // Drawn last so that it lies over the scale and the texts. It reaches 2 pixels past the scale
    // arc.
    g.drawLine ({ onDial (pivot, 33.6f, needleDb), onDial (pivot, 82.0f, needleDb) }, 1.6f);
}

void GainwrightEditor::paintVuPage (juce::Graphics& g, float cw)
{
    const auto& theme = look.theme;
    // The mode is read once, so the target, both text lines and the early return agree within one
    // paint.
    const int mode = pollRules::aimModeOf (parameterValue (ids::aimMode));
    const float target = meterText::aimTargetDb (mode);

    text (g, "Output level", { 14.0f, 44.0f, cw, 22.0f }, 15.0f, theme.colour (5), juce::Justification::centredLeft,
          true);
    // The face is 20 narrower than the text column and starts 10 further right, so both share the
    // centre 14 + cw / 2.
    paintVuFace (g, { 24.0f, 70.0f, cw - 20.0f, 100.0f }, aimDeltaShown, target);
    // Keeps the value the needle was just drawn with, since aimDeltaShown may move on before the
    // next paint.
    aimDeltaPainted = aimDeltaShown;

    const auto view = processorRef.loadView();
    const float eff = processorRef.getEffectiveOutputDb();
    // Both lines hang below the third aim button, so the buttons must have their bounds before
    // this paints.
    const float y1 = (float) aimButtons[2].getBottom() + 6.0f;
    text (g, meterText::vuOutputLine (mode, processorRef.aimValid.load(), eff), { 14.0f, y1, cw, 16.0f }, 12.0f,
          theme.colour (12), juce::Justification::centred, false);
    // Mode 0 shows no average line.
    if (mode == 0)
        return;

    // Without a View the false flag goes with a filler level, which avoids reading through a null
    // pointer.
    const auto line = meterText::vuAverageLine (mode, view != nullptr, view != nullptr ? view->levelDb : -120.0f, eff,
                                                processorRef.aimPeakLimited.load());
    // Its longest texts are wider than the box in the platform's typeface: squeezed, not cut off.
    fittedText (g, line.text, { 10.0f, y1 + 17.0f, cw + 8.0f, 16.0f }, 12.0f,
                theme.colour (! line.measured ? 13 : line.onTarget ? 21 : 24), juce::Justification::centred,
                line.measured);
}
