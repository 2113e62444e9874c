// The take layers' scales, steps, labels and dimming rules.

#include "ui/look/map/TakeLayers.h"

#include "ui/look/TextPainters.h"

#include <algorithm>
#include <cmath>

namespace gw::ui::map
{
// Turns levels, gains, times and segments into the positions, steps, labels and opacities the map
// is drawn with. A scale is first chosen from the data, by levelScaleFor or gainScaleFor, and is
// then what LevelScale::y or gainY maps single values with. Apart from LabelLanes, which remembers
// one right edge per side, results depend on the arguments alone.
float playheadLineX (float x) noexcept
{
    return std::round (x * 4.0f) / 4.0f;
}

float LevelScale::y (float db, float top, float bottom) const noexcept
{
    // Level topDb lands at top + 4 and botDb on `bottom`. Only the upper end is limited: a level
    // under botDb gives a y below `bottom`.
    return bottom - (std::min (db, topDb) - botDb) / 54.0f * (bottom - (top + 4.0f));
}

LevelScale levelScaleFor (float highestDb) noexcept
{
    const float top = std::max (-60.0f, highestDb) + 3.0f;
    LevelScale s;
    // A loudest hop of -10.2 dB gives -7.2 after the margin, rounded up to a top of -6 dB; one of
    // -2 dB would give +6 and is held at 0.
    s.topDb = std::min (0.0f, std::ceil (top / 6.0f) * 6.0f);
    s.botDb = s.topDb - 54.0f;
    return s;
}

bool levelLabelClearOfUnit (float tickY, float mainTop) noexcept
{
    // The unit's 14 px box starts 2 px above the main area; both texts are 12 px high.
    constexpr float unitMiddle = -2.0f + 7.0f;
    constexpr float textHeight = 12.0f;
    // The unit's middle is 5 px below mainTop, so a tick passes from 17 px below it.
    return tickY - (mainTop + unitMiddle) >= textHeight;
}

float highestLevel (const GainwrightProcessor::View& view) noexcept
{
    float highest = -120.0f;
    for (const auto& l : view.levels)
        highest = std::max (highest, l.db);
    return highest;
}

float gainScaleFor (const std::vector<gw::Segment>& segments) noexcept
{
    if (segments.empty())
        return 1.5f;
    float largest = 0.0f;
    for (const auto& s : segments)
        largest = std::max (largest, std::abs (s.suggestedDb));
    // The 0.001 tolerance keeps a suggestion of 3.0005 dB on the 3 dB scale rather than jumping to
    // 6.
    for (const float scale : { 1.5f, 3.0f, 6.0f })
        if (scale >= largest - 0.001f)
            return scale;
    return 12.0f;
}

float gainY (float g, float scale, juce::Rectangle<float> lane) noexcept
{
    const float half = lane.getHeight() / 2.0f;
    // In a lane 108 px high the middle is at 54 and full scale is 48 px away, so +1.5 dB at scale
    // 3 is drawn 24 px above the middle.
    return lane.getY() + half - juce::jlimit (-1.0f, 1.0f, g / scale) * (half - 6.0f);
}

juce::String gainGridLabel (float g)
{
    if (g == 0.0f)
        return "0";
    const float size = std::abs (g);
    const bool whole = size >= 1.0f && size - std::floor (size) <= 0.01f;
    return juce::String (g < 0.0f ? "-" : "+") + (whole ? juce::String (juce::roundToInt (size)) : juce::String (size, 1));
}

double timeTickStep (double visibleSeconds) noexcept
{
    // Past a minute the steps go on growing: a whole live set or podcast fitted to the map at one
    // minute a tick would put 30 to 180 labels 60 px wide on top of each other.
    for (const double step : { 0.25, 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 900.0, 1800.0 })
        if (visibleSeconds / step < 12.0)
            return step;
    double step = 3600.0;
    // Twelve hours at one hour a tick is exactly 12, not fewer, so the step becomes two hours. The
    // negated test also holds for NaN, and the limit of 48 doublings ends the loop for that or an
    // infinite length.
    for (int doublings = 0; doublings < 48 && ! (visibleSeconds / step < 12.0); ++doublings)
        step *= 2.0;
    return step;
}

juce::String silenceLabel (float silenceDb) { return "Silence " + juce::String (juce::roundToInt (silenceDb)) + " dB"; }

juce::Rectangle<float> silenceLabelBackdrop (juce::Rectangle<float> box, float textWidth) noexcept
{
    const float width = juce::jlimit (0.0f, box.getWidth(), textWidth);
    return { box.getRight() - width - 3.0f, box.getY(), width + 6.0f, box.getHeight() };
}

MoveDim moveDimFor (const gw::Segment& s, int filter, bool showSmall, bool startListed) noexcept
{
    // Under a filter, list membership alone decides; size, decision and showSmall are not looked
    // at.
    if (filter != 0)
        return startListed ? MoveDim { true, 1.0f } : MoveDim { false, 0.3f };
    const bool hiddenSmall = gw::isSmallMove (s) && s.decision == gw::decisionKeep && ! showSmall;
    return hiddenSmall ? MoveDim { false, 0.3f } : MoveDim { true, 1.0f };
}

float barOpacity (const gw::Segment& s, float dim) noexcept
{
    float a = 0.22f;
    if (gw::isMove (s))
        a = 0.45f + 0.45f * gw::reviewConfidence (s);
    a *= dim;
    // This comes on top of the dim factor: a move at confidence 1 and dim 0.3 goes from 0.9 to
    // 0.27 and then to 0.189.
    if (s.decision == 1 || s.decision == 3)
        a *= 0.7f;
    return a;
}

juce::String moveValueLabel (float appliedDb)
{
    return juce::String (appliedDb > 0.0f ? "+" : "-") + juce::String (std::abs (appliedDb), 1);
}

juce::Rectangle<float> moveBar (float x0, float x1, float zeroY, float valueY) noexcept
{
    float top = std::min (zeroY, valueY), bottom = std::max (zeroY, valueY);
    if (bottom - top < 2.0f)
    {
        const float mid = 0.5f * (top + bottom);
        top = mid - 1.0f;
        bottom = mid + 1.0f;
    }
    return { x0 + 0.5f, top, std::max (x1 - x0 - 1.0f, 0.0f), bottom - top };
}

bool valueLabelClearOfBars (juce::Rectangle<float> box, const std::vector<juce::Rectangle<float>>& bars) noexcept
{
    const auto text = box.reduced (3.0f, 1.0f);
    return std::none_of (bars.begin(), bars.end(), [&] (const auto& bar) { return bar.intersects (text); });
}

bool LabelLanes::place (bool above, float left, float right) noexcept
{
    float& last = above ? lastAbove : lastBelow;
    // A refused label leaves the edge where it was, so it cannot push out the next one. After a
    // label ending at 50, one starting at 52 is refused and one at 52.5 is placed. Labels have to
    // be offered from left to right.
    if (left <= last + 2.0f)
        return false;
    last = right;
    return true;
}

float chorusLiftAt (const gw::GainCurve* curve, std::int64_t start) noexcept
{
    if (curve == nullptr)
        return 0.0f;
    for (const auto& c : curve->chorusLifts)
        if (c.start == start)
            return c.lift;
    return 0.0f;
}

juce::String chorusLabel (bool chorusOn, float liftDb)
{
    return chorusOn ? "Chorus " + ::dbText (liftDb) : juce::String ("Chorus (off)");
}
} // namespace gw::ui::map
