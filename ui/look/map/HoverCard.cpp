// The hover card: what the take holds under the pointer (time, level before and after, the
// ride, and the segment's kind and reason in words).

#include "ui/look/map/TakeLayers.h"

#include "ui/look/TextPainters.h"

#include <algorithm>
#include <cmath>

namespace gw::ui::map
{
using Level = GainwrightProcessor::View::Level;

// Gives three to five lines, and their order matters: paintHoverCard draws the first, the time, as
// the heading. Their number sets the card's height in hoverCardBox.
std::vector<juce::String> hoverCardLines (double seconds, float levelDb, float gainDb, const gw::Segment* segment,
                                          gw::Source source)
{
    std::vector<juce::String> lines { timeText (seconds) };
    // The -120 that hoverLevel returns for no level fails this test, which drops the line. A level
    // of -20 with a gain of 3.5 shows -20.0 dB and -16.5 dB.
    if (levelDb > -100.0f)
        lines.push_back ("Level " + juce::String (levelDb, 1) + " dB  ->  " + juce::String (levelDb + gainDb, 1) + " dB");
    lines.push_back ("Gain " + dbText (gainDb));
    if (segment == nullptr)
    {
        lines.push_back ("Silence - never lifted");
        return lines;
    }
    lines.push_back (roleLabel (segment->role, source) + ": "
                     + juce::String (gw::RidePlanner::describe (*segment, source, true)));
    const auto applied = gw::RidePlanner::appliedText (*segment);
    if (! applied.empty())
        lines.push_back (juce::String (applied));
    return lines;
}

juce::Rectangle<float> hoverCardBox (float hoverX, juce::Rectangle<float> main, int lines) noexcept
{
    // The card keeps 12 pixels from the pointer and flips to its left when it would come too near
    // the right edge. With that edge at 1000, a pointer at 700 puts it at 712, and one at 800 at
    // 518.
    const float x = hoverX + 282.0f > main.getRight() ? hoverX - 282.0f : hoverX + 12.0f;
    return { x, main.getY() + 6.0f, 270.0f, 16.0f * (float) lines + 14.0f };
}

// The binary search needs levels sorted by hopIndex. For hh = 10.7 with hops 10 and 11 absent, hop
// 12 still counts, being 1.3 away, while hop 13 at 2.3 gives -120.
float hoverLevel (const std::vector<Level>& levels, double hh) noexcept
{
    const auto whole = (std::int64_t) hh;
    const auto it = std::lower_bound (levels.begin(), levels.end(), whole,
                                      [] (const Level& l, std::int64_t h) { return l.hopIndex < h; });
    if (it == levels.end() || (double) it->hopIndex - hh >= 2.0)
        return -120.0f;
    return it->db;
}

// Ends are exclusive: at 20, a segment 20..30 matches and 10..20 does not. If segments overlap,
// the last one wins. The result points into plan.segments, so it must not outlive the plan.
const gw::Segment* segmentAt (const gw::Plan& plan, double hh) noexcept
{
    const gw::Segment* found = nullptr;
    for (const auto& s : plan.segments)
        if ((double) s.start <= hh && hh < (double) s.end)
            found = &s;
    return found;
}

void paintHoverCard (juce::Graphics& g, const Theme& theme, const std::vector<juce::String>& lines,
                     juce::Rectangle<float> box)
{
    g.setColour (theme.colour (2, 0xF5));
    g.fillRoundedRectangle (box, 6.0f);
    g.setColour (theme.colour (3));
    g.drawRoundedRectangle (box, 6.0f, 1.0f);

    // Dark cards need the body lines a little lighter than the heading to stay readable.
    const auto body = theme.dark ? theme.colour (5).brighter (0.35f) : theme.colour (5);
    // The 16 pixel rows and 7 pixel inset match the height hoverCardBox computes, and 250 is its
    // 270 less 10 on each side; change them together.
    for (size_t i = 0; i < lines.size(); ++i)
        text (g, lines[i], { box.getX() + 10.0f, box.getY() + 7.0f + 16.0f * (float) i, 250.0f, 16.0f }, 12.0f,
              i == 0 ? theme.colour (5) : body, juce::Justification::centredLeft, i == 0);
}
} // namespace gw::ui::map
