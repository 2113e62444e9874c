// The performance map's take layers, drawn in order over the frame once the View holds a plan
// and levels. Everything comes from the one View loaded by the paint, the processor's settings
// and the map's own state; nothing is kept between paints.

#include "ui/look/map/TakeLayers.h"

#include "engine/CurveReader.h"
#include "processor/Parameters.h"
#include "processor/PlatformWords.h"
#include "ui/look/TextPainters.h"
#include "ui/look/map/TimelineView.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_set>

namespace gw::ui::map
{
namespace
{
using View = GainwrightProcessor::View;
using Just = juce::Justification;

// Clamping comes before the cast because a juce::uint8 would wrap: a share of 1.2 gives 306, which
// is held at 255 instead of turning into 50. The fraction is cut off, so 0.5 gives 127.
juce::uint8 alphaOf (float share) { return (juce::uint8) juce::jlimit (0, 255, (int) (share * 255.0f)); }

// createDashedStroke writes the finished outline of every dash into `dashed`, so the result is
// filled; stroking it would draw a line around each dash. The whole outline is dashed whether it
// shows or not, which is why long rectangles go through strokeDashedRectangle instead.
void strokeDashed (juce::Graphics& g, const juce::Path& outline, float on, float off, float width)
{
    juce::Path dashed;
    const float pattern[] = { on, off };
    juce::PathStrokeType (width).createDashedStroke (dashed, outline, pattern, 2);
    g.fillPath (dashed);
}

juce::Path rectanglePath (juce::Rectangle<float> r)
{
    juce::Path p;
    p.addRectangle (r);
    return p;
}

/** The part of [x0, x1] that can show in [left, right], a few pixels wider on either side so that
    an outline drawn on the cut edges stays out of sight. */
juce::Range<float> visiblePart (float x0, float x1, float left, float right)
{
    // The end is never less than the start. With left 40 and right 840, a band from -5000 to 9000
    // becomes 36 to 844, while a band from -100 to -50 collapses to the empty range 36 to 36 and
    // fills nothing.
    constexpr float margin = 4.0f;
    return { std::max (x0, left - margin), std::max (std::max (x0, left - margin), std::min (x1, right + margin)) };
}

/** The dashes of a rectangle's outline as strokeDashed draws them (the path of Path::addRectangle:
    up the left edge, along the top, down the right edge, back along the bottom, the pattern
    running on around the corners), but only those that reach into [left, right]: a band
    thousands of pixels wide zoomed in costs the dashes in view, not all of its perimeter. */
void strokeDashedRectangle (juce::Graphics& g, juce::Rectangle<float> r, float on, float off, float width, float left,
                            float right)
{
    // Distances along the perimeter are kept in double because they can run to millions of pixels,
    // where float steps would be too coarse to keep the dashes in phase. They become float again
    // only for the end points that are drawn.
    const double x1 = r.getX(), y1 = r.getY(), x2 = r.getRight(), y2 = r.getBottom();
    const double w = x2 - x1, h = y2 - y1, period = (double) on + (double) off;
    // A rectangle that fits in the view has no dashes to leave out, so the plain path is used.
    // Both branches start the pattern at the bottom left corner, so a band keeps its dashes when
    // zooming moves it from one branch to the other.
    if (r.getX() >= left - width && r.getRight() <= right + width)
    {
        strokeDashed (g, rectanglePath (r), on, off, width);
        return;
    }
    // A dash is drawn half its stroke width beyond its centre line, so the visible range is
    // widened by a full width to keep dashes that only just touch the edge.
    const double reach = (double) width;
    const double lo = (double) left - reach, hi = (double) right + reach;

    juce::Path dashes;
    // One edge, from distance `from` to `to` along the perimeter, mapped to a point by `at`;
    // only the distances in [visibleFrom, visibleTo] can show.
    const auto edge = [&] (double from, double to, double visibleFrom, double visibleTo, auto at) {
        visibleFrom = std::max (visibleFrom, from);
        visibleTo = std::min (visibleTo, to);
        if (visibleFrom >= visibleTo)
            return;
        // The loop starts on a whole multiple of the period, counted from the perimeter's origin
        // and not from the visible part, so dashes stay fixed to the band while it scrolls. With 5
        // on and 4 off, a visible start of 100 begins at 99. `on` plus `off` must be greater than
        // zero, or the loop cannot advance.
        for (double d = std::floor (visibleFrom / period) * period; d < visibleTo; d += period)
        {
            // Dashes are cut to the edge, not to the view. One that crosses a corner is drawn in
            // two pieces by two calls: with h at 20, the dash from 18 to 23 gives 18 to 20 on the
            // left edge and 20 to 23 on the top.
            const double a = std::max (d, from), b = std::min (d + (double) on, to);
            if (a >= b)
                continue;
            const auto pa = at (a), pb = at (b);
            dashes.startNewSubPath ((float) pa.x, (float) pa.y);
            dashes.lineTo ((float) pb.x, (float) pb.y);
        }
    };
    using P = juce::Point<double>;
    // A vertical edge has a single x, so it is either drawn over its full height or skipped.
    // Distance 0 is the bottom left corner, hence y falls as d grows.
    if (x1 >= lo && x1 <= hi)
        edge (0.0, h, 0.0, h, [&] (double d) { return P { x1, y2 - d }; });
    // Along the top, x equals x1 + (d - h); solving that for lo and hi gives the two visible
    // distances.
    edge (h, h + w, h + (lo - x1), h + (hi - x1), [&] (double d) { return P { x1 + (d - h), y1 }; });
    if (x2 >= lo && x2 <= hi)
        edge (h + w, 2.0 * h + w, h + w, 2.0 * h + w, [&] (double d) { return P { x2, y1 + (d - h - w) }; });
    // The bottom edge runs from right to left, so the limits swap: the right end of the view, hi,
    // is reached at the smaller distance. Passing them in the order of the top edge would leave
    // the range empty.
    edge (2.0 * h + w, 2.0 * (h + w), 2.0 * h + w + (x2 - hi), 2.0 * h + w + (x2 - lo),
          [&] (double d) { return P { x2 - (d - 2.0 * h - w), y2 }; });
    // These sub-paths are the centre lines of the dashes, so they are stroked here, unlike the
    // ready outlines in strokeDashed.
    g.strokePath (dashes, juce::PathStrokeType (width));
}

// Draws one paint and is then thrown away. It holds references to the Graphics, the map and the
// View, so it must not outlive the call that made it. The constructor works out the values that
// several layers share (take extent, summary, the two scales), and paint() then runs the layers
// from back to front. Positions come in two units: segments, phrases and the view range are in
// hops, while locks, protects, choruses and the curve are in samples.
class TakePainter
{
public:
    // Dereferences map.theme and view.plan, so both must be set; paintTakeLayers checks them
    // first. Members are initialised in the order they are declared, and gainScale reads `plan`,
    // so `plan` has to stay declared above it.
    TakePainter (juce::Graphics& g, const TimelineView& map, const View& view)
        : g (g), map (map), view (view), theme (*map.theme), plan (*view.plan), main (map.mainArea),
          lane (map.gainLane), hop ((double) view.hop),
          gainScale (gainScaleFor (plan.segments))
    {
        // These three steps depend on each other: the extent sets the range the summary covers,
        // and the summary's highest level sets the scale. The span is held to at least one hop so
        // that an empty take does not ask for a range of zero length.
        TimelineView::takeExtent (view, first, last);
        summary = &map.takeSummary (view, first, std::max (1.0, last - first), (int) map.overviewStrip.getWidth());
        scale = levelScaleFor (summary->highestDb);
    }

    // The order is the stacking order: a later layer covers an earlier one. The grids, the hint
    // and the silence line come before the clip is set, since the grid labels sit to the left of
    // the main area and would be cut off by it.
    void paint()
    {
        overview();
        levelGrid();
        gainGrid();
        timeGrid();
        hintLine();
        silenceLine();

        juce::Graphics::ScopedSaveState keep (g);
        // From here on nothing shows to the left or right of the main area, or below the gain
        // lane. Layers may therefore draw past the edges, as playhead() does without any test of
        // its own, and the clip removes the excess.
        g.reduceClipRegion (juce::Rectangle<float> (main.getX(), map.timeRuler.getY(), main.getWidth(),
                                                    lane.getBottom() - map.timeRuler.getY())
                                .toNearestInt());
        analysisGaps();
        locks();
        protects();
        choruses();
        phrases();
        envelopes();
        silenceCaption();
        moves();
        gainCurve();
        dragPreview();
        playhead();
        hover();
    }

private:
    juce::Graphics& g;
    const TimelineView& map;
    const View& view;
    const Theme& theme;
    const gw::Plan& plan;
    const juce::Rectangle<float> main, lane;
    const double hop;
    LevelScale scale;
    const float gainScale;
    // The take's range in hops, filled in by the constructor; the overview strip maps this whole
    // range, while the other layers use the map's view range.
    double first = 0.0, last = 1.0;
    // Not owned. It is set in the constructor before the level scale or any layer reads it.
    const TimelineView::TakeSummary* summary = nullptr;

    bool dark() const { return theme.dark; }
    float x (double h) const { return map.xOfHop (h); }
    // Turns samples into hops before placing them: with a hop of 480, sample 48000 is hop 100. The
    // divisor is held to at least 1 so that a hop of zero cannot divide by zero.
    float xOfSample (std::int64_t s) const { return x ((double) s / std::max (hop, 1.0)); }
    float levelY (float db) const { return scale.y (db, main.getY(), main.getBottom()); }
    float laneY (float gain) const { return gainY (gain, gainScale, lane); }
    // Without a curve the gain reads as 0 dB, so the hover card still has a value to show.
    float gainAt (std::int64_t sample) const { return view.curve != nullptr ? view.curve->gainDbAt (sample) : 0.0f; }
    bool hostPlaying() const { return map.processor.engine.isPlaying(); }
    double playHop() const { return (double) map.processor.engine.getPlayPosition() / std::max (hop, 1.0); }

    void label (const juce::String& s, juce::Rectangle<float> area, juce::Colour c, Just j, bool bold = false)
    {
        text (g, s, area, 12.0f, c, j, bold);
    }

    /** A band over the main area down to the gain lane's bottom, for marks and highlights. */
    juce::Rectangle<float> column (float x0, float x1) const
    {
        return { x0, main.getY(), x1 - x0, lane.getBottom() - main.getY() };
    }

    /** The same band cut to what can show of it: zoomed in, a mark may run for millions of pixels. */
    juce::Rectangle<float> visibleColumn (float x0, float x1) const
    {
        const auto part = visiblePart (x0, x1, main.getX(), main.getRight());
        return column (part.getStart(), part.getEnd());
    }

    /** The columns [first, last] of an area starting at `left` with `cols` + 1 columns that a paint
        clipped to part of the map can show, with a margin for strokes and joints: a playhead's
        repaint builds a few columns of envelope and curve, not the whole width. */
    std::pair<int, int> columnsInClip (float left, int cols) const
    {
        constexpr int margin = 6;
        const auto clip = g.getClipBounds();
        // With the area starting at 40 and a clip from 300 to 310, the result is columns 254 to
        // 276. If the clip lies wholly outside the area, first can come out greater than last;
        // callers must take that as nothing to draw.
        return { std::max (0, (int) std::floor ((float) clip.getX() - left) - margin),
                 std::min (cols, (int) std::ceil ((float) clip.getRight() - left) + margin) };
    }

    // The two extra pixels keep a mark whose outline still reaches into the view although its edge
    // has just left it.
    bool outOfView (float x0, float x1) const { return x1 < main.getX() - 2.0f || x0 > main.getRight() + 2.0f; }

    void dashedRectangle (juce::Rectangle<float> r, float on, float off, float width)
    {
        strokeDashedRectangle (g, r, on, off, width, main.getX(), main.getRight());
    }

    // 2 -------------------------------------------------------------------------------------
    void overview()
    {
        const auto strip = map.overviewStrip;
        const double span = std::max (1.0, last - first);
        g.setColour (theme.colour (0, dark() ? 0x8C : 0x59));
        g.fillRoundedRectangle (strip, 4.0f);

        const int cols = (int) strip.getWidth();
        const auto& columns = summary->overview;
        // The scale follows the loudest column but never drops below -60, so an empty or very
        // quiet take is not blown up to full height.
        float top = -60.0f;
        for (const float v : columns)
            top = std::max (top, v);
        const float mid = strip.getCentreY();
        g.setColour (theme.colour (4, dark() ? 0x8C : 0x73));
        // Reads cols + 1 values, the right edge included. The constructor asks for the summary
        // with the same truncated strip width, and the two must stay the same for the index to
        // match.
        for (int c = 0; c <= cols; ++c)
        {
            const float v = columns[(size_t) c];
            if (v < top - 48.0f)
                continue;
            // Maps the top 48 dB to half the strip's height less a 3 px margin, plus 1 px so that
            // the quietest drawn column still shows. In a strip 40 px high the loudest column
            // reaches 18 px either side of the middle, one 24 dB lower reaches 9.5 px, and one at
            // the 48 dB limit reaches 1 px.
            const float a = (v - (top - 48.0f)) * (strip.getHeight() / 2.0f - 3.0f) / 48.0f + 1.0f;
            g.fillRect ((float) (int) (strip.getX() + (float) c), mid - a, 1.0f, 2.0f * a);
        }

        // Clamped, so a view that reaches past the take's ends still gives a window inside the
        // strip.
        const auto stripX = [&] (double h) {
            return juce::jlimit (strip.getX(), strip.getRight(),
                                 strip.getX() + (float) ((h - first) / span * (double) strip.getWidth()));
        };
        const float x0 = stripX (map.viewStart), x1 = stripX (map.viewEnd);
        // The window is drawn only when it is more than 4 px narrower than the strip; with the
        // whole take in view it would just frame everything.
        if (x1 - x0 < strip.getWidth() - 4.0f)
        {
            const juce::Rectangle<float> window { x0, strip.getY(), x1 - x0, strip.getHeight() };
            g.setColour (theme.colour (7, 0x29));
            g.fillRect (window);
            g.setColour (theme.colour (7, 0xE6));
            g.drawRect (window, 1.2f);
        }

        if (hostPlaying() && hop > 0.0)
        {
            // Not clamped like the window: a play position outside the take leaves the strip
            // without a tick instead of parking one at its edge.
            const float px = strip.getX() + (float) ((playHop() - first) / span * (double) strip.getWidth());
            if (px >= strip.getX() && px <= strip.getRight())
            {
                g.setColour (theme.colour (9));
                g.fillRect (overviewTickX (px), strip.getY(), 1.0f, strip.getHeight());
            }
        }
    }

    // 3 -------------------------------------------------------------------------------------
    void levelGrid()
    {
        // Lines stand 6 dB apart, starting 6 dB above the bottom and ending at least 3 dB below
        // the top. A scale from -54 to 0 gives -48, -42 and so on up to -6, with labels possible
        // at -48, -36, -24 and -12. Major lines appear only if the first value is a multiple of 6.
        for (int d = (int) (scale.botDb + 6.0f); d <= (int) (scale.topDb - 3.0f); d += 6)
        {
            const bool major = d % 12 == 0;
            const float y = (float) (int) levelY (juce::jlimit (scale.botDb, scale.topDb, (float) d));
            g.setColour (theme.colour (3, major ? 0x99 : 0x4C));
            g.fillRect (main.getX(), y, main.getWidth(), 1.0f);
            if (major && levelLabelClearOfUnit (y, main.getY()))
                label (juce::String (d), { main.getX() - 34.0f, y - 7.0f, 30.0f, 14.0f }, theme.colour (13),
                       Just::centredRight);
        }
        label ("dB", { main.getX() - 34.0f, main.getY() - 2.0f, 30.0f, 14.0f }, theme.colour (13), Just::centredRight);
    }

    // 4 -------------------------------------------------------------------------------------
    void gainGrid()
    {
        // The lines are fractions of the gain scale, so they keep their places in the lane and
        // only their labels change: a scale of 6 gives -6, -3, 0, 3 and 6. The zero line is drawn
        // stronger, because bars grow from it.
        for (const float share : { -1.0f, -0.5f, 0.0f, 0.5f, 1.0f })
        {
            const float gv = share * gainScale;
            const float y = laneY (gv);
            g.setColour (theme.colour (3, share == 0.0f ? 0xE6 : 0x4C));
            g.fillRect (lane.getX(), y, lane.getWidth(), 1.0f);
            label (gainGridLabel (gv), { lane.getX() - 34.0f, y - 7.0f, 30.0f, 14.0f }, theme.colour (13),
                   Just::centredRight);
        }
        label ("LIFT", { lane.getX() + 6.0f, lane.getY() + 1.0f, 60.0f, 15.0f }, theme.colour (19), Just::centredLeft,
               true);
        label ("CUT", { lane.getX() + 6.0f, lane.getBottom() - 16.0f, 60.0f, 15.0f }, theme.colour (20),
               Just::centredLeft, true);
    }

    // 5 -------------------------------------------------------------------------------------
    void timeGrid()
    {
        // Both values are divisors or factors below; without them hops cannot be turned into
        // seconds, so no ticks are drawn.
        if (view.sampleRate <= 0.0 || hop <= 0.0)
            return;
        const double hopsPerSecond = view.sampleRate / hop;
        const double step = timeTickStep ((map.viewEnd - map.viewStart) / hopsPerSecond);
        const auto ruler = map.timeRuler;
        // The first tick is the view's start rounded up to a multiple of the step, so ticks stay
        // on round times while scrolling. At 100 hops per second, a view from hop 1230 starts at
        // 12.3 s, and with a step of 5 the first tick falls at 15 s.
        for (double t = std::max (0.0, std::ceil (map.viewStart / hopsPerSecond / step) * step);
             t * hopsPerSecond < map.viewEnd; t += step)
        {
            const float tx = x (t * hopsPerSecond);
            if (tx < main.getX() || tx > main.getRight())
                continue;
            g.setColour (theme.colour (3, 0x47));
            // Two separate fills, so that the line does not run across the space between the main
            // area and the gain lane.
            g.fillRect (tx, main.getY(), 1.0f, main.getHeight());
            g.fillRect (tx, lane.getY(), 1.0f, lane.getHeight());
            g.setColour (theme.colour (15));
            g.fillRect (tx, ruler.getBottom() - 4.0f, 1.0f, 4.0f);
            label (timeText (t), { tx - 30.0f, ruler.getY(), 60.0f, 14.0f }, theme.colour (13), Just::centred);
        }
    }

    // 6 -------------------------------------------------------------------------------------
    void hintLine()
    {
        // A copy, since removeFromLeft and removeFromRight change the rectangle they are called on
        // and the map's own strip must stay as it is.
        auto strip = map.hintStrip;
        strip.removeFromLeft (map.hintInsetLeft);
        strip.removeFromRight (map.hintInsetRight);
        const auto dot = juce::String::fromUTF8 ("  \xc2\xb7  ");
        const auto hint = "Click a move" + dot + "drag to lock" + dot + gw::platformWords().protectDrag + " to protect" + dot
                          + "drag the phrase strip to mark a chorus" + dot + "wheel zooms";
        label (hint, strip, theme.colour (13), Just::centredLeft);
    }

    // 7 -------------------------------------------------------------------------------------
    /** The Silence parameter when it falls inside the level scale. */
    std::optional<float> silenceInScale() const
    {
        // Null when the parameter tree has no parameter with this ID; that is treated like a value
        // outside the scale, so neither line nor caption is drawn.
        const auto* raw = map.processor.parameters.getRawParameterValue (::ids::silence);
        if (raw == nullptr)
            return std::nullopt;
        const float s = raw->load();
        // Written as a negated test so that a NaN, which fails every comparison, is also turned
        // away. The limits themselves are excluded, so the line never lies on the edge of the main
        // area.
        if (! (scale.botDb < s && s < scale.topDb))
            return std::nullopt;
        return s;
    }

    // Drawn early, so the envelopes and marks go over the line; its caption follows later in
    // silenceCaption(), which applies the same test.
    void silenceLine()
    {
        const auto s = silenceInScale();
        if (! s)
            return;
        const float y = levelY (*s);
        juce::Path line;
        line.startNewSubPath (main.getX(), y);
        line.lineTo (main.getRight(), y);
        g.setColour (theme.colour (40, 0xCC));
        strokeDashed (g, line, 4.0f, 4.0f, 1.0f);
    }

    /** Drawn after the level envelopes, on the map's background, so that the bars under the
        label's right end neither cover nor show through it. */
    void silenceCaption()
    {
        const auto s = silenceInScale();
        if (! s)
            return;
        const auto name = silenceLabel (*s);
        // The box ends 4 px short of the right edge and 1 px above the line. The text is
        // right-aligned in it, and the backdrop is sized from the measured text, so only the part
        // behind the words is painted over.
        const juce::Rectangle<float> box { main.getRight() - 120.0f, levelY (*s) - 15.0f, 116.0f, 14.0f };
        g.setColour (theme.colour (1));
        g.fillRect (silenceLabelBackdrop (box, textWidth (name, 12.0f, false)));
        label (name, box, theme.colour (13), Just::centredRight);
    }

    // 9 -------------------------------------------------------------------------------------
    void analysisGaps()
    {
        // The gaps in view only: a take of scattered frames has one after every other frame.
        const auto& played = plan.played;
        const double fromHop = map.hopAt (main.getX() - 4.0f);
        // A binary search, so `played` must be sorted by start. Gap i lies between range i - 1 and
        // range i and ends where range i starts, so each gap before the one found ends left of the
        // view and can be skipped.
        std::size_t i = (std::size_t) (std::partition_point (played.begin(), played.end(),
                                                             [&] (const auto& r) { return (double) r.first < fromHop; })
                                       - played.begin());
        // A gap needs a range on both sides, so the index starts at 1. With no range or just one
        // the loop does not run, and the time before the first range and after the last is not
        // marked.
        for (i = std::max<std::size_t> (i, 1); i < played.size(); ++i)
        {
            const float x0 = x ((double) played[i - 1].second);
            // Ranges are in order, so once one gap starts right of the view the later ones do too,
            // and the loop can stop.
            if (x0 > main.getRight() + 2.0f)
                break;
            // Held to 2 px so that a very short gap stays visible when zoomed out.
            const float x1 = std::max (x ((double) played[i].first), x0 + 2.0f);
            if (outOfView (x0, x1))
                continue;
            // `band` keeps the true edges for the side lines and the label's width test, while the
            // fill uses the cut version; side lines at the cut edges would suggest a gap ending
            // where it does not.
            const auto band = column (x0, x1);
            g.setColour (theme.colour (10, 0x1A));
            g.fillRect (visibleColumn (x0, x1));
            g.setColour (theme.colour (10, 0x8C));
            g.fillRect (x0, band.getY(), 1.0f, band.getHeight());
            g.fillRect (x1, band.getY(), 1.0f, band.getHeight());
            if (band.getWidth() > 70.0f)
                label ("NOT ANALYZED", { x0, main.getY() + 3.0f, band.getWidth(), 16.0f }, theme.colour (10),
                       Just::centred, true);
        }
    }

    // 10 ------------------------------------------------------------------------------------
    void locks()
    {
        for (size_t i = 0; i < view.locks.size(); ++i)
        {
            const auto& r = view.locks[i];
            // The selection is an index into view.locks, so a value outside the list selects
            // nothing.
            const bool selected = (int) i == map.selectedLock;
            const auto band = column (xOfSample (r.start), xOfSample (r.end));
            if (outOfView (band.getX(), band.getRight()))
                continue;
            const auto shown = visibleColumn (band.getX(), band.getRight());
            g.setColour (theme.colour (4, selected ? 0x42 : 0x24));
            g.fillRect (shown);
            {
                // The hatching keeps its place on the band; only the lines that cross the view are drawn.
                juce::Graphics::ScopedSaveState keep (g);
                // The slanted lines start and end outside the shown part, so they are clipped to
                // it. The inner scope restores the old clip before the outline is drawn.
                g.reduceClipRegion (shown.toNearestInt());
                g.setColour (theme.colour (4, 0x2E));
                const float height = band.getHeight();
                // Each line starts at k on the top edge and ends `height` further left at the
                // bottom, so k has to run past the band's width by its height to fill the lower
                // right corner. A band 100 wide and 50 high needs lines from 0 to 140.
                const float end = std::min (band.getWidth() + height, shown.getRight() - band.getX() + height + 10.0f);
                // The start is rounded down to a multiple of 10 from the band's own left edge: a
                // band at -995 shown from 36 starts at 1030. Lines with a smaller k lean further
                // left and cannot reach the shown part.
                for (float k = std::max (0.0f, std::floor ((shown.getX() - band.getX()) / 10.0f) * 10.0f); k < end; k += 10.0f)
                    g.drawLine (band.getX() + k, band.getY(), band.getX() + k - height, band.getBottom(), 1.0f);
            }
            g.setColour (theme.colour (4));
            // Where the band is cut, this outline's side lies 4 px outside the main area and is
            // clipped away, so only true ends get a visible edge.
            g.drawRect (shown, selected ? 1.5f : 1.0f);
            label ("LOCKED", { band.getX(), main.getY() + 3.0f, band.getWidth(), 16.0f }, theme.colour (5),
                   Just::centred, true);
        }
    }

    // 11 ------------------------------------------------------------------------------------
    void protects()
    {
        for (size_t i = 0; i < view.protects.size(); ++i)
        {
            const auto& r = view.protects[i];
            const bool selected = (int) i == map.selectedProtect;
            // Index of the theme colour used for fill, outline and label alike, so the two kinds
            // of region differ in colour as well as in outline.
            const int base = r.review ? 24 : 21;
            const auto band = column (xOfSample (r.start), xOfSample (r.end));
            if (outOfView (band.getX(), band.getRight()))
                continue;
            const auto shown = visibleColumn (band.getX(), band.getRight());
            g.setColour (theme.colour (base, selected ? 0x33 : (r.review ? 0x0F : 0x1A)));
            g.fillRect (shown);
            g.setColour (theme.colour (base, 0xCC));
            const float width = selected ? 1.5f : 1.0f;
            // The dashed outline needs the uncut band, because its pattern is counted from the
            // band's real corner and would slide if it started at the cut edge. A solid outline
            // has no pattern, so the cut band will do.
            if (r.review)
                dashedRectangle (band, 5.0f, 4.0f, width);
            else
                g.drawRect (shown, width);
            label (r.review ? "NEEDS REVIEW" : "PROTECTED", { band.getX(), main.getY() + 3.0f, band.getWidth(), 16.0f },
                   theme.colour (base), Just::centred, true);
        }
    }

    // 12 ------------------------------------------------------------------------------------
    void choruses()
    {
        const auto strip = map.phraseStrip;
        for (size_t i = 0; i < view.choruses.size(); ++i)
        {
            const auto& c = view.choruses[i];
            // Both ends are held to the main area before drawing, so a chorus that starts left of
            // the view keeps its name at the visible left edge. The test that follows drops
            // choruses out of view as well as empty ones.
            const float x0 = std::max (xOfSample (c.start), main.getX());
            const float x1 = std::min (xOfSample (c.end), main.getRight());
            if (x0 >= x1)
                continue;
            g.setColour (theme.colour (35));
            g.fillRect (juce::Rectangle<float> { x0, main.getY(), x1 - x0, main.getHeight() });
            g.setColour (theme.colour (33));
            g.fillRoundedRectangle ({ x0, strip.getY() + 1.0f, x1 - x0, strip.getHeight() - 2.0f }, 3.0f);

            const auto name = chorusLabel (view.chorusOn, chorusLiftAt (view.curve.get(), c.start));
            // The name is left out, not shortened, when it does not fit with 6 px on either side.
            if (x1 - x0 > textWidth (name, 12.0f, true) + 12.0f)
                label (name, { x0 + 6.0f, strip.getY() + 1.0f, x1 - x0 - 6.0f, strip.getHeight() - 2.0f },
                       theme.colour (34), Just::centredLeft, true);
            if ((int) i == map.selectedChorus)
            {
                g.setColour (theme.colour (5));
                g.drawRect (juce::Rectangle<float> { x0, main.getY(), x1 - x0, strip.getBottom() - main.getY() }, 1.5f);
            }
        }
    }

    // Takes samples, not hops. The end is excluded, so where one chorus ends and the next begins
    // the sample belongs to the second alone.
    bool insideChorus (double sample) const
    {
        for (const auto& c : view.choruses)
            if ((double) c.start <= sample && sample < (double) c.end)
                return true;
        return false;
    }

    // 13 ------------------------------------------------------------------------------------
    void phrases()
    {
        const auto strip = map.phraseStrip;
        const float my = strip.getCentreY();
        int n = 0;
        for (const auto& p : plan.phrases)
        {
            // Counted before any phrase is skipped, so a phrase keeps its number when others
            // scroll out of view or lie inside a chorus.
            ++n;
            const float x0 = x ((double) p.start), x1 = x ((double) p.end);
            if (x1 < main.getX() || x0 > main.getRight())
                continue;
            // A phrase gives way to a chorus when its middle lies inside one. Phrases are in hops
            // and choruses in samples, hence the factor: hops 100 to 300 with a hop of 480 are
            // tested at sample 96000.
            if (insideChorus (0.5 * (double) (p.start + p.end) * hop))
                continue;
            g.setColour (theme.colour (4, 0x8C));
            g.fillRect (x0, my, x1 - x0, 1.0f);
            g.fillRect (x0, my - 4.0f, 1.0f, 8.0f);
            g.fillRect (x1, my - 4.0f, 1.0f, 8.0f);
            const float width = x1 - x0;
            // Narrow phrases show only their bracket. Above 24 px there is room for the 20 px box
            // with the number, and above 80 px for the 68 px box with the word as well.
            if (width <= 24.0f)
                continue;
            const bool wide = width > 80.0f;
            const float lw = wide ? 68.0f : 20.0f;
            const juce::Rectangle<float> box { 0.5f * (x0 + x1) - lw / 2.0f, strip.getY(), lw, strip.getHeight() };
            g.setColour (theme.colour (1));
            // Painted in the background colour over the middle of the bracket line, so the line
            // does not run through the text.
            g.fillRect (box.reduced (4.0f, 2.0f));
            label (wide ? "Phrase " + juce::String (n) : juce::String (n), box, theme.colour (4), Just::centred);
        }
    }

    // 14 ------------------------------------------------------------------------------------
    void envelopes()
    {
        const int cols = (int) main.getWidth();
        // Only the columns in the clip are built. The range reaches a few pixels past it, so the
        // vertical sides made by starting and stopping in mid-envelope stay out of sight.
        const auto [c0, c1] = columnsInClip (main.getX(), cols);
        if (c0 > c1)
            return;
        const auto e = envelopesFor (view.levels, view.curve.get(), view.hop, map.viewStart, map.viewEnd, cols,
                                     main.getWidth(), c0, c1);
        const float bottom = main.getBottom();

        // Three paths from one pass: `shapes` holds closed areas standing on the bottom edge,
        // `edges` their upper line alone, so that no stroke runs down the sides, and `after` the
        // second envelope as an open line.
        juce::Path shapes, edges, after;
        bool inRun = false, inAfter = false;
        int runEnd = 0;
        for (int c = c0; c <= c1; ++c)
        {
            const float cx = main.getX() + (float) c;
            // The arrays are indexed by the column's number in the whole area, not by its distance
            // from c0.
            const float v = e.before[(size_t) c];
            // A column below the scale's bottom ends the run, so silence leaves a hole instead of
            // a line along the bottom. The next audible column opens a new sub-path.
            if (v >= scale.botDb)
            {
                const float y = levelY (v);
                if (! inRun)
                {
                    shapes.startNewSubPath (cx, bottom);
                    edges.startNewSubPath (cx, y);
                }
                else
                    edges.lineTo (cx, y);
                shapes.lineTo (cx, y);
                inRun = true;
                runEnd = c;
            }
            else if (inRun)
            {
                // The side drops from the last audible column. Using the current, silent one would
                // make the area's right side slope.
                shapes.lineTo (main.getX() + (float) runEnd, bottom);
                shapes.closeSubPath();
                inRun = false;
            }

            // Has its own run flag, since the second envelope can cross the bottom of the scale at
            // other columns than the first.
            const float a = e.after[(size_t) c];
            if (a >= scale.botDb)
            {
                const float y = levelY (a);
                if (inAfter)
                    after.lineTo (cx, y);
                else
                    after.startNewSubPath (cx, y);
                inAfter = true;
            }
            else
                inAfter = false;
        }
        // A run that reaches the last column has met no silent column to close it, so it is closed
        // here.
        if (inRun)
        {
            shapes.lineTo (main.getX() + (float) runEnd, bottom);
            shapes.closeSubPath();
        }

        // The gradient is tied to the main area and not to the path, so a repaint of a few columns
        // gets the same colours as a full one.
        g.setGradientFill (juce::ColourGradient (theme.colour (4, dark() ? 0x66 : 0x4C), 0.0f, main.getY(),
                                                 theme.colour (4, 0x0F), 0.0f, bottom, false));
        g.fillPath (shapes);
        g.setColour (theme.colour (4, 0xE6));
        g.strokePath (edges, juce::PathStrokeType (1.0f));

        // A wide, faint stroke that must go under the thin line drawn after it, giving a glow in
        // the dark theme only.
        if (dark())
        {
            g.setColour (theme.colour (7, 0x40));
            g.strokePath (after, juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
        g.setColour (theme.colour (7));
        g.strokePath (after, juce::PathStrokeType (1.5f));
    }

    // 15 ------------------------------------------------------------------------------------
    static bool listed (const std::vector<std::int64_t>& starts, std::int64_t start)
    {
        return std::find (starts.begin(), starts.end(), start) != starts.end();
    }

    // Works in two passes: the first collects the segments in view and their bars, the second
    // draws them. `drawn` and `bars` are filled together and share an index. Segments are
    // recognised by their start hop, in the review list, the selection, and the similar and
    // glowing moves.
    void moves()
    {
        std::unordered_set<std::int64_t> listStarts;
        for (const auto* s : map.reviewList (view, -1))
            listStarts.insert (s->start);
        const auto settings = map.reviewSettings();
        const int filter = settings.filter;
        const bool showSmall = settings.showSmall;
        const float zero = laneY (0.0f);
        LabelLanes labels;

        // Every bar is placed first so that a value label can keep off the blocks beside it.
        struct Drawn
        {
            // Points into the plan's segments, which stay put for the length of the paint.
            const gw::Segment* segment;
            float x0, x1;
        };
        std::vector<Drawn> drawn;
        std::vector<juce::Rectangle<float>> bars;
        for (const auto& s : plan.segments)
        {
            const float x0 = x ((double) s.start);
            // At least 2 px wide, so that a short segment does not vanish when zoomed out.
            const float x1 = std::max (x ((double) s.end), x0 + 2.0f);
            if (x1 < lane.getX() || x0 > lane.getRight())
                continue;
            if (s.appliedDb == 0.0f && s.suggestedDb == 0.0f)
                continue;
            drawn.push_back ({ &s, x0, x1 });
            // A segment with decision 2 gets its height from the suggested gain; the second pass
            // draws it as a dashed outline without fill or value. The others show the gain that is
            // applied.
            bars.push_back (moveBar (x0, x1, zero, laneY (s.decision == 2 ? s.suggestedDb : s.appliedDb)));
        }

        // A paint of part of the map draws the bars it can show; the value labels of the others are
        // still placed, because each label keeps clear of the ones placed before it.
        const auto clip = g.getClipBounds().toFloat();
        constexpr float reach = 8.0f; // outlines, glows and markers around a bar
        for (size_t i = 0; i < drawn.size(); ++i)
        {
            const auto& s = *drawn[i].segment;
            const float x0 = drawn[i].x0, x1 = drawn[i].x1;
            const auto bar = bars[i];
            const auto dim = moveDimFor (s, filter, showSmall, listStarts.count (s.start) > 0);
            const bool move = gw::isMove (s);
            // Follows the sign of the suggested gain and sets the colour and the marker's side.
            // The side the bar grows to and the side of its value label follow the applied gain
            // for the filled bars.
            const bool lift = s.suggestedDb >= 0.0f;
            if (x1 + reach < clip.getX() || x0 - reach > clip.getRight())
            {
                // This condition has to match the one at the end of the loop; decision 2 is named
                // here because there it has already been passed over. If the two differed, a
                // partial repaint would place labels differently from a full one and they would
                // jump.
                if (s.decision != 2 && move && dim.inList && x1 - x0 >= 10.0f && std::abs (s.appliedDb) >= 0.2f)
                    valueLabel (s, bar, bars, labels, lift, clip);
                continue;
            }
            const auto colour = theme.colour (move ? (lift ? 6 : 8) : 5);
            const bool selected = s.start == map.selectedStart;

            if (selected)
            {
                g.setColour (theme.colour (5, 0x1A));
                g.fillRect (visibleColumn (x0, x1));
                g.setColour (theme.colour (5, 0x73));
                g.fillRect ((float) (int) x0, main.getY(), 1.0f, lane.getBottom() - main.getY());
                g.fillRect ((float) (int) x1, main.getY(), 1.0f, lane.getBottom() - main.getY());
            }

            markers (s, bar, lift, dim.dim);

            if (s.decision == 2)
            {
                g.setColour (theme.colour (4, alphaOf (dim.dim * 0.7f)));
                dashedRectangle (bar, 3.0f, 3.0f, 1.0f);
                if (selected)
                    selectionOutline (bar);
                // Leaves out the fill, the cap, the value label and the similar and glow outlines
                // for this segment; its markers have already been drawn.
                continue;
            }

            fillBar (s, bar, colour, barOpacity (s, dim.dim));
            if (move && bar.getHeight() > 4.0f)
            {
                // The cap sits on the end away from the zero line: the top of a lift, the bottom
                // of a cut. Bars of 4 px or less go without, as the cap would cover most of them.
                const float capY = s.appliedDb >= 0.0f ? bar.getY() : bar.getBottom() - 2.0f;
                g.setColour (colour.withAlpha (alphaOf (dim.dim)));
                g.fillRoundedRectangle ({ bar.getX(), capY, bar.getWidth(), 2.0f }, std::min (bar.getWidth() / 2.0f, 2.0f));
            }
            if (selected)
                selectionOutline (bar);
            if (listed (map.similarMoves, s.start))
            {
                g.setColour (theme.colour (7, 0x1F));
                g.fillRect (visibleColumn (x0, x1));
                g.setColour (theme.colour (7));
                dashedRectangle (bar.expanded (3.0f), 4.0f, 3.0f, 1.6f);
            }
            if (listed (map.glowMoves, s.start))
            {
                // The strength follows the map's glow value: 0 gives an alpha of 127 and 1 gives
                // 229, so the outline stays visible at the low end.
                g.setColour (theme.colour (25, alphaOf (0.5f + 0.4f * map.glow)));
                g.drawRoundedRectangle (bar.expanded (3.0f, 4.0f), 4.0f, 2.0f);
            }
            // Bars under 10 px wide and gains under 0.2 dB get no value, as does a segment outside
            // the review list.
            if (move && dim.inList && x1 - x0 >= 10.0f && std::abs (s.appliedDb) >= 0.2f)
                valueLabel (s, bar, bars, labels, lift, clip);
        }
    }

    void markers (const gw::Segment& s, juce::Rectangle<float> bar, bool lift, float dim)
    {
        if (bar.getWidth() < 4.0f)
            return;
        const float mx = bar.getCentreX() - 3.0f;
        // The 6 px marker keeps clear of the value label: above a bar the label takes the pixels
        // from 15 to 1 away and the marker those from 22 to 16, with the same spacing below. Near
        // the lane's edge the clamp keeps the marker inside with 1 px to spare, even if it then
        // comes closer to the bar.
        const float my = juce::jlimit (lane.getY() + 1.0f, lane.getBottom() - 7.0f,
                                       lift ? bar.getY() - 22.0f : bar.getBottom() + 16.0f);
        if (s.styleFollowed != 0)
        {
            g.setColour (theme.colour (27, alphaOf (dim)));
            g.drawEllipse (mx, my, 6.0f, 6.0f, 1.3f);
        }
        // Uses the same spot as the ring above and is drawn after it, so a segment with both shows
        // the dot inside the ring's outer rim.
        if (s.decision != 0 && s.decisionFromSplit == 0)
        {
            g.setColour (theme.colour (5));
            g.fillEllipse (mx, my, 6.0f, 6.0f);
        }
    }

    void fillBar (const gw::Segment& s, juce::Rectangle<float> bar, juce::Colour colour, float a)
    {
        const bool up = s.appliedDb >= 0.0f;
        // The radius is at most half of the shorter side, so that the corners of a very flat or
        // narrow bar do not overlap.
        const float r = std::min (3.0f, std::min (bar.getWidth(), bar.getHeight()) / 2.0f);
        juce::Path p;
        // Only the two corners away from the zero line are rounded; the bar stands flat on the
        // line.
        p.addRoundedRectangle (bar.getX(), bar.getY(), bar.getWidth(), bar.getHeight(), r, r, up, up, ! up, ! up);
        const float outer = up ? bar.getY() : bar.getBottom();
        const float inner = up ? bar.getBottom() : bar.getY();
        // Fades from full strength at the outer end to 62 percent at the zero line: with `a` at 1
        // the alphas are 255 and 158.
        g.setGradientFill (juce::ColourGradient (colour.withAlpha (alphaOf (a)), 0.0f, outer,
                                                 colour.withAlpha (alphaOf (a * 0.62f)), 0.0f, inner, false));
        g.fillPath (p);
    }

    void selectionOutline (juce::Rectangle<float> bar)
    {
        g.setColour (theme.colour (5));
        // drawRect draws inward from the rectangle it is given, so growing the bar by 2 px puts
        // the 2 px frame right around it without covering it.
        g.drawRect (bar.expanded (2.0f), 2.0f);
    }

    void valueLabel (const gw::Segment& s, juce::Rectangle<float> bar, const std::vector<juce::Rectangle<float>>& bars,
                     LabelLanes& labels, bool lift, juce::Rectangle<float> clip)
    {
        const auto value = moveValueLabel (s.appliedDb);
        const float w = labelWidth (value) + 6.0f;
        const float left = bar.getCentreX() - w / 2.0f;
        const bool above = s.appliedDb >= 0.0f;
        const juce::Rectangle<float> box { left, above ? bar.getY() - 15.0f : bar.getBottom() + 1.0f, w, 14.0f };
        // The order of the two tests matters: place() claims room for the label, so it is asked
        // only once the label is known to keep off the bars. The other way round, a label that is
        // never drawn could push out its neighbours.
        if (! valueLabelClearOfBars (box, bars) || ! labels.place (above, left, left + w))
            return;
        // Tested after placing, so that a label outside the clip still holds its room and a
        // partial repaint makes the same choices as a full one.
        if (box.getRight() + 2.0f >= clip.getX() && box.getX() - 2.0f <= clip.getRight())
            label (value, box, theme.colour (lift ? 19 : 20), Just::centred, true);
    }

    /** The width of a bold 12 px value label; the few distinct values of a take are measured once a paint. */
    float labelWidth (const juce::String& value)
    {
        const auto known = labelWidths.find (value);
        if (known != labelWidths.end())
            return known->second;
        const float w = textWidth (value, 12.0f, true);
        labelWidths.emplace (value, w);
        return w;
    }
    std::map<juce::String, float> labelWidths;

    // 16 ------------------------------------------------------------------------------------
    void gainCurve()
    {
        if (view.curve == nullptr)
            return;
        juce::Path line;
        gw::CurveReader reader (*view.curve);
        const int cols = (int) lane.getWidth();
        const double span = map.viewEnd - map.viewStart;
        const auto [b0, b1] = columnsInClip (lane.getX(), cols);
        // One reading per pixel column, joined by straight lines. If the clip misses the lane the
        // loop does not run and the empty path draws nothing.
        for (int b = b0; b <= b1; ++b)
        {
            const float px = lane.getX() + (float) b;
            // Pixels are turned into hops through the main area, which carries the time axis, and
            // not through the lane. With the main area at 40, 800 px wide, and a view of 0 to 1600
            // hops, pixel 240 is hop 400.
            const double h = map.viewStart + (double) (px - main.getX()) / std::max ((double) main.getWidth(), 1.0) * span;
            const float gv = reader.gainDbAt ((std::int64_t) (h * hop));
            if (b == b0)
                line.startNewSubPath (px, laneY (gv));
            else
                line.lineTo (px, laneY (gv));
        }
        g.setColour (theme.colour (5, 0xBF));
        g.strokePath (line, juce::PathStrokeType (1.2f));
    }

    // 17 ------------------------------------------------------------------------------------
    void dragPreview()
    {
        if (! map.isDragging)
            return;
        // The drag may run either way, so the left end is the smaller of the two positions and the
        // width is taken without sign.
        const float lo = std::min (map.dragStartX, map.dragX);
        const float w = std::abs (map.dragX - map.dragStartX);
        const auto strip = map.phraseStrip;
        const juce::Rectangle<float> caption { lo, main.getY() + 3.0f, w, 16.0f };
        // Where the press began decides the kind of drag: from the phrase strip it marks a chorus,
        // and the option key is not looked at. That band ends at the strip's bottom, while a lock
        // or protect band goes on down through the gain lane.
        if (map.phraseStripPress)
        {
            const juce::Rectangle<float> band { lo, main.getY(), w, strip.getBottom() - main.getY() };
            g.setColour (theme.colour (35));
            g.fillRect (band);
            g.setColour (theme.colour (33));
            g.fillRect (juce::Rectangle<float> { lo, strip.getY() + 1.0f, w, strip.getHeight() - 1.0f });
            g.setColour (theme.colour (34));
            g.drawRect (band, 1.0f);
            label ("release to mark a chorus", caption, theme.colour (34), Just::centred, true);
            return;
        }
        const bool option = map.optionDrag;
        const auto band = column (lo, lo + w);
        const auto outline = theme.colour (option ? 21 : 5);
        g.setColour (theme.colour (option ? 9 : 4, 0x33));
        g.fillRect (band);
        g.setColour (outline);
        g.drawRect (band, 1.0f);
        label (option ? juce::String ("release to protect expression")
                      : "release to lock (" + gw::platformWords().protectDrag + " protects)",
               caption, outline, Just::centred, true);
    }

    // 18 ------------------------------------------------------------------------------------
    void playhead()
    {
        // Without a hop size playHop() would return samples instead of hops, so nothing is drawn.
        if (! hostPlaying() || hop <= 0.0)
            return;
        const float px = playheadLineX (x (playHop()));
        const float rulerTop = map.timeRuler.getY();
        g.setColour (theme.colour (9));
        g.drawLine (px, rulerTop, px, lane.getBottom(), 1.5f);
        juce::Path triangle;
        // A marker 10 px wide and 7 px high, hanging from the top of the ruler with its tip on the
        // line.
        triangle.addTriangle (px - 5.0f, rulerTop, px + 5.0f, rulerTop, px, rulerTop + 7.0f);
        g.fillPath (triangle);
    }

    // 19 ------------------------------------------------------------------------------------
    void hover()
    {
        const float hx = map.hoverX;
        // A pointer outside the main area, or a drag in progress, shows no card; during a drag the
        // preview takes its place.
        if (map.isDragging || hx < main.getX() || hx > main.getRight())
            return;
        g.setColour (theme.colour (5, 0x59));
        g.fillRect ((float) (int) hx, main.getY(), 1.0f, lane.getBottom() - main.getY());

        // Taken from the exact pointer position; only the drawn line is snapped to a whole pixel.
        const double hh = map.hopAt (hx);
        const float level = hoverLevel (view.levels, hh);
        const float gain = gainAt ((std::int64_t) (hh * hop));
        // Hops to seconds: hop 1000 with a hop size of 480 at 48000 Hz is 10 s. An unknown sample
        // rate gives 0 instead of a division by zero.
        const double seconds = view.sampleRate > 0.0 ? hh * hop / view.sampleRate : 0.0;
        const auto lines = hoverCardLines (seconds, level, gain, segmentAt (plan, hh), (gw::Source) view.source);
        // The box is sized from the number of lines, so they are built first. Being the last thing
        // painted, the card covers every other layer.
        paintHoverCard (g, theme, lines, hoverCardBox (hx, main, (int) lines.size()));
    }
};
} // namespace

void paintTakeLayers (juce::Graphics& g, const TimelineView& map, const GainwrightProcessor::View& view)
{
    // The constructor of TakePainter dereferences both pointers, so this test must come first. The
    // curve may be missing: the layers that use it handle a null themselves.
    if (map.theme == nullptr || view.plan == nullptr)
        return;
    TakePainter (g, map, view).paint();
}
} // namespace gw::ui::map
