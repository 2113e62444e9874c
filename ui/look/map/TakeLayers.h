#pragma once

// The numeric rules behind the performance map's take layers, kept as small pure functions so
// that the paint (TakeLayers.cpp, HoverCard.cpp) and the tests share one definition of each.

#include "engine/GainCurve.h"
#include "engine/Plan.h"
#include "processor/PluginProcessor.h"
#include "ui/look/Theme.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

class TimelineView;

namespace gw::ui::map
{
/** Draws the take of `view` (the visible range already set) over the map's frame: overview,
    scales, grids, marks, phrases, level envelopes, moves, gain curve, drag preview, playhead
    and hover card. */
void paintTakeLayers (juce::Graphics& g, const TimelineView& map, const GainwrightProcessor::View& view);

/** Where the playhead's line is drawn for a play position at x: on a quarter-pixel grid, finer
    than the eye follows its motion, so that a play position that moved less than that leaves every
    pixel of the map as it was and the window repaints none of it. */
float playheadLineX (float x) noexcept;

/** The overview strip's column of the playhead's tick for a play position at x (whole pixels). */
inline float overviewTickX (float x) noexcept { return (float) (int) x; }

/** The main area's level scale: 54 dB from `topDb` down to `botDb`. */
struct LevelScale
{
    float topDb = 0.0f;
    float botDb = -54.0f;

    /** y of level `db` in a main area running from `top` to `bottom` (levels above topDb sit at
        the top; the 4 px at the top stay free). */
    float y (float db, float top, float bottom) const noexcept;
};

/** The scale that puts the loudest hop (`highestDb`) 3 dB under a 6 dB step, never above 0 dB. */
LevelScale levelScaleFor (float highestDb) noexcept;

/** The loudest level of a View; -120 without levels. */
float highestLevel (const GainwrightProcessor::View& view) noexcept;

/** Whether a level label at `tickY` stays clear of the "dB" unit label at the main area's top
    (`mainTop`): the two 12 px texts need a text height between their middles. Linux fonts run
    wider and taller than the layout was drawn for, and the top line of some scales (-12 under a
    -6 dB top) would otherwise be written over the unit. */
bool levelLabelClearOfUnit (float tickY, float mainTop) noexcept;

/** The gain lane's full scale G in dB: the first of 1.5, 3 and 6 that holds the largest
    suggestion, else 12; 1.5 without segments. */
float gainScaleFor (const std::vector<gw::Segment>& segments) noexcept;

/** y of gain `g` in the gain lane at full scale `scale`, limited to the lane's 6 px margins. */
float gainY (float g, float scale, juce::Rectangle<float> lane) noexcept;

/** A gain lane grid label: "0", or a sign and the size with one decimal, none when whole. */
juce::String gainGridLabel (float g);

/** Seconds between time ticks so that fewer than 12 fit into `visibleSeconds`. */
double timeTickStep (double visibleSeconds) noexcept;

/** "Silence -50 dB". */
juce::String silenceLabel (float silenceDb);

/** The backdrop behind the silence label, whose text of `textWidth` is right-justified in
    `box`: the text and 3 px either side. The label sits over the level envelopes, which would
    otherwise show through the text. */
juce::Rectangle<float> silenceLabelBackdrop (juce::Rectangle<float> box, float textWidth) noexcept;

/** Whether a move shows as part of the review list, and the opacity factor that follows. */
struct MoveDim
{
    bool inList = true;
    float dim = 1.0f;
};

/** With a filter other than All a segment is listed when its start is in the list; under All
    every segment is, but a small move nobody decided on while small moves are hidden. */
MoveDim moveDimFor (const gw::Segment& s, int filter, bool showSmall, bool startListed) noexcept;

/** Fill opacity of a segment's bar (before the dim factor is applied it is 0.45..0.9 by
    confidence for a move, 0.22 for an edited segment that is no move). */
float barOpacity (const gw::Segment& s, float dim) noexcept;

/** The value label of a move: sign and size with one decimal, "+1.5" or "-2.0". */
juce::String moveValueLabel (float appliedDb);

/** A segment's bar in the gain lane: x0 + 0.5 .. x1 - 0.5 across, from the zero line to its
    value's y, at least 2 px high about its middle. */
juce::Rectangle<float> moveBar (float x0, float x1, float zeroY, float valueY) noexcept;

/** Whether a value label's text (its box less 3 px either side and 1 px above and below) stays
    off every bar in `bars`: a label centred on a narrow bar reaches over its neighbours, and
    on a taller neighbour it would be written over that block. */
bool valueLabelClearOfBars (juce::Rectangle<float> box, const std::vector<juce::Rectangle<float>>& bars) noexcept;

/** Value labels above and below the zero line keep their own running right edge; a label that
    would start within 2 px of the previous one on its side is left out. */
class LabelLanes
{
public:
    /** True (and the lane advances) when a label [left, right) above or below may be drawn. */
    bool place (bool above, float left, float right) noexcept;

private:
    float lastAbove = -1.0e9f;
    float lastBelow = -1.0e9f;
};

/** Per pixel column of the main area, the loudest level before and after the ride. */
struct Envelopes
{
    std::vector<float> before, after; // cols + 1 entries; -200 where no level falls
};

/** The envelopes of hops [viewStart, viewEnd] of `levels` over `cols` columns of a main area
    of `width` px (the curve, when given, adds the ride at each hop's middle sample); columns
    between hops are filled from the last measured column while more than one column falls on
    a hop. With fromCol and toCol only those columns are filled in (a paint of part of the map);
    they hold what they hold for the whole width, the others may stay at -200. */
Envelopes envelopesFor (const std::vector<GainwrightProcessor::View::Level>& levels, const gw::GainCurve* curve,
                        std::int32_t hop, double viewStart, double viewEnd, int cols, float width, int fromCol = 0,
                        int toCol = 1 << 30);

/** The overview strip's envelope: the loudest level per column of the whole take. */
std::vector<float> overviewColumns (const std::vector<GainwrightProcessor::View::Level>& levels, double first,
                                    double span, int cols);

/** The lift of the chorus that starts at `start` (samples) in the curve; 0 when none. */
float chorusLiftAt (const gw::GainCurve* curve, std::int64_t start) noexcept;

/** The chorus bar's label. */
juce::String chorusLabel (bool chorusOn, float liftDb);

/** The hover card's lines for the time under the pointer. */
std::vector<juce::String> hoverCardLines (double seconds, float levelDb, float gainDb, const gw::Segment* segment,
                                          gw::Source source);

/** The hover card's box: right of the pointer, or left when it would pass the main area. */
juce::Rectangle<float> hoverCardBox (float hoverX, juce::Rectangle<float> main, int lines) noexcept;

/** The level shown for hop position `hh`: the first entry at or after its whole hop when it is
    less than 2 hops away, else -120. */
float hoverLevel (const std::vector<GainwrightProcessor::View::Level>& levels, double hh) noexcept;

/** The last segment with start <= hh < end, or null. */
const gw::Segment* segmentAt (const gw::Plan& plan, double hh) noexcept;

/** Paints the hover card's box and lines. */
void paintHoverCard (juce::Graphics& g, const Theme& theme, const std::vector<juce::String>& lines,
                     juce::Rectangle<float> box);
} // namespace gw::ui::map
