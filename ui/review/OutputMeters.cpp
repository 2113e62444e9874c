// The Output card's meter columns IN, RIDE and OUT, the Aim target band and the Aim tab; the
// Output knob's Aim-aware text and touch; the Aim buttons of the VU page.

#include "ui/editor/PluginEditor.h"

#include "ui/editor/PollRules.h"
#include "ui/look/TextPainters.h"
#include "ui/review/MeterTexts.h"

#include <algorithm>
#include <cmath>

namespace
{
// trackMiddle is the halfway point of the track, (60 + 128) / 2, where a ride of zero rests. It is
// written out as a number, so moving either end of the track means working it out again.
constexpr float columnsLeft = 104.0f, trackTop = 60.0f, trackBottom = 128.0f, trackMiddle = 94.0f;

juce::Colour shadowBlack (bool dark)
{
    return juce::Colours::black.withAlpha ((juce::uint8) (dark ? 0x73 : 0x38));
}
} // namespace

// The left edge is 102, 2 px before the first column. The width is cardWidth - 110 and falls to
// zero on a card narrower than that, so the rectangle never gets a negative width.
juce::Rectangle<int> GainwrightEditor::meterColumnsArea (int cardWidth)
{
    // From the first column's value text down to the labels, with room for the ride cap's shadow.
    const int left = (int) columnsLeft - 2;
    return { left, 38, std::max (0, cardWidth - 8 - left), 112 };
}

void GainwrightEditor::paintOutputMeters (juce::Graphics& g, float W, int mode)
{
    const auto& theme = look.theme;
    // The 104 here is columnsLeft again, and 10 px stay free at the right. A 340 px card gives
    // (340 - 114) / 3, about 75.3 px a column. xo must match the centre that paintMeterColumn
    // works out for column 2, or the band and the OUT track drift apart.
    const float cw = (W - 104.0f - 10.0f) / 3.0f;
    const float xo = columnsLeft + 2.5f * cw;
    const float target = meterText::aimTargetDb (mode);

    paintMeterColumn (g, 0, "IN", meterInShown, false, cw);
    paintMeterColumn (g, 1, "RIDE", meterRideShown, true, cw);

    const float bandTop = meterText::aimScaleY (target + 3.0f), bandBottom = meterText::aimScaleY (target - 3.0f);
    g.setColour (theme.colour (mode == 0 ? 13 : 9, (juce::uint8) 0x47));
    g.fillRect (xo - 6.0f, bandTop, 12.0f, bandBottom - bandTop);
    g.setColour (theme.colour (mode != 0 ? 21 : 13));
    g.fillRect (xo - 8.0f, meterText::aimScaleY (target) - 1.0f, 16.0f, 2.0f);

    paintMeterColumn (g, 2, "OUT", meterOutShown, false, cw);

    // paintAimTab draws in the card's coordinates, so the card's origin is taken off the tab's
    // bounds.
    const auto tab = aimTab.getBounds().toFloat().translated ((float) -knobCards[5].getX(), (float) -knobCards[5].getY());
    paintAimTab (g, tab, mode);
}

// Draws back to front: track, bar, cap, then the value above and the label below. A ride column
// grows from the middle of the track in either direction, a level column from the bottom up.
void GainwrightEditor::paintMeterColumn (juce::Graphics& g, int column, const juce::String& label, float v,
                                         bool ride, float cw) const
{
    const auto& theme = look.theme;
    const float cx = columnsLeft + ((float) column + 0.5f) * cw;

    g.setColour (theme.colour (14));
    g.fillRoundedRectangle ({ cx - 5.0f, trackTop, 10.0f, trackBottom - trackTop }, 3.0f);

    if (ride)
    {
        const float y = meterText::rideCapY (v);
        g.setColour (theme.colour (v < 0.0f ? 8 : 6));
        // The extra pixel of height keeps the middle line covered and leaves a sliver at zero.
        // With y = 84 the bar runs from 84 to 95, with y = 104 from 94 to 105.
        g.fillRoundedRectangle ({ cx - 5.0f, std::min (y, trackMiddle), 10.0f, std::abs (y - trackMiddle) + 1.0f }, 2.0f);
        g.setColour (theme.colour (15));
        g.fillRect (cx - 7.0f, trackMiddle, 14.0f, 1.0f);

        const juce::Rectangle<float> cap (cx - 9.0f, y - 3.0f, 18.0f, 6.0f);
        // The shadow goes down before the cap, which then covers all but its rim.
        juce::DropShadow (shadowBlack (theme.dark), 3, { 0, 1 }).drawForRectangle (g, cap.toNearestInt());
        g.setColour (theme.colour (29));
        g.fillRoundedRectangle (cap, 2.0f);
        // Within 0.05 of zero the outline stays neutral, so a ride that hovers around zero doesn't
        // flicker between the two colours.
        g.setColour (theme.colour (v > 0.05f ? 19 : v < -0.05f ? 20 : 15));
        g.drawRoundedRectangle ({ cx - 8.5f, y - 2.5f, 17.0f, 5.0f }, 2.0f, 1.2f);
        g.setColour (theme.colour (15, (juce::uint8) 0xCC));
        // Rounding y down puts the 1 px grip line on a whole pixel row, so it stays sharp while
        // the cap moves by fractions.
        g.fillRect (cx - 5.0f, std::floor (y), 10.0f, 1.0f);
    }
    else
    {
        // The gradient is tied to the ends of the track, not to the bar, so a given height has the
        // same colour at every level.
        g.setGradientFill (juce::ColourGradient (theme.colour (9), 0.0f, trackBottom, juce::Colour (0xFFE0B000), 0.0f,
                                                 trackTop, false));
        const float top = meterText::levelTop (v);
        g.fillRoundedRectangle ({ cx - 5.0f, top, 10.0f, std::max (0.0f, trackBottom - top) }, 2.0f);
    }

    text (g, meterText::columnValue (v, ride), { cx - cw / 2.0f, 40.0f, cw, 16.0f }, 12.0f, theme.colour (5),
          juce::Justification::centred, true);
    text (g, label, { cx - cw / 2.0f, 131.0f, cw, 16.0f }, 12.0f, theme.colour (12), juce::Justification::centred,
          false);
}

void GainwrightEditor::paintAimTab (juce::Graphics& g, juce::Rectangle<float> r, int mode) const
{
    const auto& theme = look.theme;
    g.setColour (theme.colour (vuPageOpen ? 21 : 3));
    g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, std::max (0.0f, r.getWidth() - 1.0f),
                            std::max (0.0f, r.getHeight() - 1.0f), 6.0f, vuPageOpen ? 1.5f : 1.0f);

    // A small gauge: an arc about a pivot below the middle and its needle.
    const juce::Point<float> pivot (r.getX() + 15.0f, r.getCentreY() + 6.0f);
    juce::Path arc;
    // JUCE measures these angles in radians clockwise from the top, so the arc spans about 69
    // degrees to each side of upright.
    arc.addCentredArc (pivot.x, pivot.y, 8.0f, 8.0f, 0.0f, -1.2f, 1.2f, true);
    g.setColour (theme.colour (12));
    g.strokePath (arc, juce::PathStrokeType (1.3f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    g.drawLine ({ pivot, { r.getX() + 19.5f, r.getCentreY() - 1.5f } }, 1.5f);

    const auto tabText = aimTabText();
    // The colour depends on how the text ends. A change to the ending that meterText::aimTabText
    // writes must be made here too, or the on-target colour is lost.
    const int colour = mode == 0 ? 12 : tabText.endsWith (juce::String (juce::CharPointer_UTF8 ("\xe2\x9c\x93"))) ? 21 : 24;
    // A distance from the target ("Aim −18 · 2.4 low") is wider than the box in the platform's
    // typeface: squeezed, not cut off.
    fittedText (g, tabText, { r.getX() + 28.0f, r.getY(), std::max (0.0f, r.getWidth() - 42.0f), r.getHeight() },
                12.0f, theme.colour (colour), juce::Justification::centredLeft, true);
    text (g, ">", { r.getX(), r.getY(), std::max (0.0f, r.getWidth() - 6.0f), r.getHeight() }, 12.0f,
          theme.colour (13), juce::Justification::centredRight, false);
}

juce::String GainwrightEditor::aimTabText() const
{
    const int mode = pollRules::aimModeOf (parameterValue (ids::aimMode));
    // The view is loaded once, so the null test and the level come from the same one. Without a
    // view, -120 only fills the argument, and the flag before it tells that there is no level.
    const auto view = processorRef.loadView();
    return meterText::aimTabText (mode, view != nullptr, view != nullptr ? view->levelDb : -120.0f,
                                  processorRef.getEffectiveOutputDb());
}

juce::String GainwrightEditor::outputKnobText (double value) const
{
    const float raw = parameterValue (ids::aimMode);
    // A parameter value that is not finite counts as Aim off, here as in refreshAim and
    // outputKnobTouched.
    const bool aimOn = std::isfinite (raw) && pollRules::aimModeOf (raw) >= 1;
    const auto own = outputKnobOwnText != nullptr ? outputKnobOwnText (value) : juce::String (value, 1) + " dB";
    return meterText::outputKnobText (aimOn, processorRef.aimValid.load(), processorRef.aimTrimDb.load(), own);
}

void GainwrightEditor::refreshAim()
{
    const float raw = parameterValue (ids::aimMode);
    const int mode = pollRules::aimModeOf (raw);
    // The index of a button is its mode. No notification is sent, so setting the toggles can't
    // come back as a click.
    for (int k = 0; k < (int) aimButtons.size(); ++k)
        aimButtons[(size_t) k].setToggleState (mode == k, juce::dontSendNotification);

    // While Aim is on and has a valid trim, dispPos carries the position of that trim, and the
    // knob's own value stays untouched. In every other case the property must go, or the old
    // position would stay behind.
    if (std::isfinite (raw) && mode >= 1 && processorRef.aimValid.load())
        outputKnob.getProperties().set ("dispPos", meterText::aimKnobPosition (processorRef.aimTrimDb.load(),
                                                                              outputKnob.getMinimum(),
                                                                              outputKnob.getMaximum()));
    else
        outputKnob.getProperties().remove ("dispPos");

    // The text depends on Aim as well as on the value, so it is renewed even when the value has
    // not moved.
    outputKnob.updateText();
    outputKnob.repaint();
    knobCards[5].repaint();
    movePanel.repaint();
}

// Taking hold of the knob ends Aim, so the user's hand and the trim don't compete. The refresh
// comes last because it reads the mode back from the parameter.
void GainwrightEditor::outputKnobTouched()
{
    const float raw = parameterValue (ids::aimMode);
    if (std::isfinite (raw) && pollRules::aimModeOf (raw) >= 1)
        processorRef.setAimMode (0);
    refreshAim();
}

void GainwrightEditor::aimButtonClicked (int mode)
{
    processorRef.setAimMode (mode);
    refreshAim();
}
