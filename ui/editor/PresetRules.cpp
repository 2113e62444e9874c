/*
 * Turns names, knob values and row counts into the answers the presets panel acts on. No function
 * keeps state, so each result follows from its arguments alone. The layout and the scroll offset
 * share a row height of 32 and six shown rows, so those numbers change together.
 */
#include "ui/editor/PresetRules.h"

#include <algorithm>
#include <cmath>

namespace presetRules
{
juce::String cleanName (const juce::String& typed)
{
    // The second trim drops a space that the cut at 40 characters can leave at the end.
    auto n = juce::File::createLegalFileName (typed.trim()).substring (0, 40).trim();
    while (n.contains ("  "))
        n = n.replace ("  ", " ");
    return n;
}

bool isBuiltInName (const juce::String& name, const std::vector<Preset>& builtIn)
{
    return std::any_of (builtIn.begin(), builtIn.end(), [&] (const Preset& p) { return p.name.equalsIgnoreCase (name); });
}

bool knobsDiffer (const Knobs& k, const Preset& p)
{
    constexpr float resolution = 0.04f;
    const auto off = [] (float a, float b) { return std::abs (a - b) > resolution; };
    if (off (k.ride, p.ride) || off (k.preserve, p.preserve))
        return true;
    const bool split = k.split > 0.5f;
    if (split != p.split)
        return true;
    // Both sides agree on split here, so knobs that are idle in this mode cannot light the dot.
    if (split ? (off (k.boost, p.boost) || off (k.cut, p.cut)) : off (k.range, p.range))
        return true;
    if ((int) std::nearbyint (k.character) != p.character)
        return true;
    return off (k.silence, p.silence);
}

const Preset* presetNamed (const juce::String& name, const std::vector<Preset>& builtIn,
                           const std::vector<Preset>& user)
{
    for (const auto* list : { &builtIn, &user })
        for (auto it = list->rbegin(); it != list->rend(); ++it)
            if (it->name == name)
                return &*it;
    // A found pointer leads into the caller's vector and lasts only while that vector is
    // unchanged.
    return nullptr;
}

PanelLayout panelLayout (int userCount, bool hasStatus)
{
    constexpr int rowHeight = 32, listTop = 190, shownRows = 6;
    const int u = std::max (0, userCount);
    const int shown = std::min (u, shownRows);

    PanelLayout l;
    if (u > 0)
        l.list = { 5, listTop, 290, rowHeight * shown };
    // Four built-in rows and more than six user rows leave room for the scroll bar.
    l.contentWidth = u <= shownRows ? 290 : 280;
    // Two user rows with a status give 190 + 64 + 8 + 26 = 288, and a height of 330.
    const int y0 = listTop + rowHeight * shown + 8 + (u == 0 ? 50 : 0) + (hasStatus ? 26 : 0);
    l.nameField = { 10, y0, 210, 30 };
    l.saveButton = { 226, y0, 64, 30 };
    l.height = y0 + 42;
    return l;
}

int listScrollFor (int row)
{
    // Row 7 gives 224 - 160 = 64, so rows 2 to 7 show; rows 0 to 5 give 0.
    return std::max (0, 32 * row - 160);
}

juce::String rowText (const juce::String& name, bool current)
{
    return current ? name + juce::String (juce::CharPointer_UTF8 ("  \xe2\x9c\x93")) : name;
}

juce::String rowTooltip (const Preset& p)
{
    return p.name + ": " + p.description + ". Sets the knobs only; your analysis, decisions and locks stay.";
}
} // namespace presetRules
