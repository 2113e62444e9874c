/*
 * Works out where the tour bubble and its buttons sit for a spotlight and builds the step's two
 * lines, with pure functions that keep no state.
 */
#include "ui/editor/TourLayout.h"

namespace tourLayout
{
juce::Rectangle<int> grown (juce::Rectangle<int> r, int by)
{
    return { r.getX() - by, r.getY() - by, std::max (0, r.getWidth()) + 2 * by, std::max (0, r.getHeight()) + 2 * by };
}

Placement place (juce::Rectangle<int> s, int t)
{
    const int right = s.getX() + s.getWidth();
    // 14 is the gap and 394 is bubble width plus gap: a spotlight ending at 716 puts the bubble at
    // 730 to 1110, 10 short of the canvas edge.
    int bx = right < 717 ? right + 14 : s.getX() - 394;
    int by = s.getY();
    if (bx < 10)
    {
        bx = std::min (std::max (s.getX(), 10), 730);
        by = s.getY() + s.getHeight() + t + 134 < 691 ? s.getY() + s.getHeight() + 12 : s.getY() - t - 134;
    }
    by = by < 10 ? 10 : std::min (by, 568 - t);

    Placement p;
    p.bubble = { bx, by, bubbleWidth, t + 122 };
    // The buttons end at by + t + 108, 14 above the bubble's bottom edge.
    const int buttonsY = by + t + 78;
    p.notNow = { bx + 16, buttonsY, 74, 30 };
    p.never = { bx + 96, buttonsY, 128, 30 };
    p.back = { bx + 232, buttonsY, 60, 30 };
    p.next = { bx + 298, buttonsY, 66, 30 };
    return p;
}

juce::Rectangle<int> hearingSpotlight (juce::Rectangle<int> matched, juce::Rectangle<int> blind)
{
    const bool matchedHasSize = matched.getWidth() > 0 && matched.getHeight() > 0;
    const bool blindHasSize = blind.getWidth() > 0 && blind.getHeight() > 0;
    if (matchedHasSize && blindHasSize)
        return grown (matched.getUnion (blind), 6);
    // With neither sized, blind is still used: a 0 x 0 one becomes 12 x 12.
    return grown (matchedHasSize ? matched : blind, 6);
}

juce::String counterLine (int step)
{
    return juce::String (step + 1) + " of " + juce::String (steps);
}

juce::String titleLine (int step, const juce::String& title)
{
    // Only the number is clamped: step 7 still shows 5.
    return juce::String (juce::jlimit (0, steps - 1, step) + 1) + juce::String (juce::CharPointer_UTF8 ("  \xc2\xb7  ")) + title;
}
} // namespace tourLayout
