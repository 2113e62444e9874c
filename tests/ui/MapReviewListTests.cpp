// The performance map's review lists, stepping through them and its visible range.

#include "LookTestSupport.h"
#include "MapTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using mapTest::MapRig;
using gwtest::ViewBuilder;

// A segment is identified by its start hop. The order of the list is kept, so comparing the result
// checks the sorting as well as the choice.
std::vector<std::int64_t> startsOf (const std::vector<const gw::Segment*>& list)
{
    std::vector<std::int64_t> starts;
    for (auto* s : list)
        starts.push_back (s->start);
    return starts;
}

/** Moves of the given sizes, 20 hops long, 10 hops apart from hop 100 on. */
ViewBuilder movesOf (const std::vector<float>& sizes)
{
    ViewBuilder b;
    // The second argument is a count of hops, not an end. Two sizes give 100 + 60 + 100 = 260
    // hops, which leaves room before the first move and after the last.
    b.levels (0, 100 + 30 * (std::int64_t) sizes.size() + 100, -20.0f);
    for (size_t i = 0; i < sizes.size(); ++i)
        b.segment (100 + 30 * (std::int64_t) i, 120 + 30 * (std::int64_t) i, sizes[i]);
    return b;
}

TEST (MapReviewList, LargestKeepsTenBySizeWithEqualSizesInTimeOrder)
{
    MapRig rig;
    // 14 moves; the second and the ninth share the size 4.0 (one a lift, one a cut).
    const std::vector<float> sizes { 1.0f, 4.0f, -2.0f, 0.8f, 6.0f, -1.5f, 2.5f, 0.9f, -4.0f, 3.0f, -0.7f, 5.0f, 1.2f, 0.6f };
    movesOf (sizes).publish (*rig.processor);

    const auto view = rig.processor->loadView();
    const auto list = startsOf (rig.map->reviewList (*view, TimelineView::filterLargest));
    // Sorted by magnitude, whatever the sign: 6, 5, 4, -4, 3, 2.5, -2, -1.5, 1.2, 1. The two of
    // size 4 stay in time order, and 0.9, 0.8, -0.7 and 0.6 fall off the end.
    const std::vector<std::int64_t> expected { 100 + 30 * 4, 100 + 30 * 11, 100 + 30 * 1, 100 + 30 * 8, 100 + 30 * 9,
                                               100 + 30 * 6, 100 + 30 * 2, 100 + 30 * 5, 100 + 30 * 12, 100 + 30 * 0 };
    EXPECT_EQ (list, expected);
    // The limit of ten belongs to Largest alone; All still counts the 14 moves, down to the one of
    // 0.6.
    EXPECT_EQ (rig.map->reviewCount (TimelineView::filterLargest), 10);
    EXPECT_EQ (rig.map->reviewCount (TimelineView::filterAll), 14);
}

TEST (MapReviewList, FiltersPickTheirMoves)
{
    MapRig rig;
    ViewBuilder b;
    b.levels (0, 400, -20.0f)
        .segment (10, 20, 2.0f)                                                             // plain move
        .segment (30, 40, -3.0f, [] (gw::Segment& s) { s.confidence = 0.5f; })              // unsure
        .segment (50, 60, 2.0f, [] (gw::Segment& s) { s.kind = 2; s.phraseConfidence = 0.55f; }) // unsure phrase move
        .segment (70, 80, 2.0f, [] (gw::Segment& s) { s.kind = 1; s.phraseConfidence = 0.1f; })  // word move: phrase weight not counted
        .segment (90, 100, -1.0f, [] (gw::Segment& s) { s.levelSlip = 1; })                 // slip
        .segment (110, 120, 0.0f, [] (gw::Segment& s) { s.decision = gw::decisionReduce; })  // edited, no move
        .segment (130, 140, 0.0f)                                                           // neither: never listed
        .segment (150, 160, 2.0f, [] (gw::Segment& s) { s.kind = 0; });                     // no move of its own
    b.publish (*rig.processor);
    const auto view = rig.processor->loadView();

    struct Case
    {
        int filter;
        std::vector<std::int64_t> starts;
    };
    // Largest drops the edited segment at 110 because its size is 0, and keeps the three of size 2
    // in time order. Unsure takes 50 for its phrase confidence of 0.55, but not 70, whose 0.1 does
    // not count for a word move.
    const Case cases[] = {
        { TimelineView::filterAll, { 10, 30, 50, 70, 90, 110 } },
        { TimelineView::filterLargest, { 30, 10, 50, 70, 90 } },
        { TimelineView::filterUnsure, { 30, 50 } },
        { TimelineView::filterEdited, { 110 } },
        { TimelineView::filterSlips, { 90 } },
        { 9, { 10, 30, 50, 70, 90, 110 } }, // an unknown filter lists as All
    };
    for (const auto& c : cases)
        EXPECT_EQ (startsOf (rig.map->reviewList (*view, c.filter)), c.starts) << "filter " << c.filter;

    // The cases above name their filter and so leave the setting aside. It is set here to Slips,
    // which lists just one start, so a list from another filter would show.
    rig.processor->reviewFilter = TimelineView::filterSlips;
    EXPECT_EQ (startsOf (rig.map->reviewList (*view, -1)), std::vector<std::int64_t> { 90 }) << "-1 reads the setting";
}

TEST (MapReviewList, SmallMovesHiddenUnlessShownOrDecided)
{
    struct Case
    {
        bool showSmall;
        gw::Decision decision;
        bool fromSplit;
        bool listedByMoveFilters;
        bool listedAsEdited;
    };
    const Case cases[] = {
        { false, gw::decisionKeep, false, false, false },
        { true, gw::decisionKeep, false, true, false },
        { false, gw::decisionReject, false, true, true },
        { false, gw::decisionCustom, false, true, true },
        // A decision only inherited from the segment a slip cut is no edit of the user's.
        { false, gw::decisionReduce, true, true, false },
    };
    for (const auto& c : cases)
    {
        // A fresh rig for each case, so no setting or published view carries over from the one
        // before.
        MapRig rig;
        rig.processor->showSmall = c.showSmall;
        ViewBuilder b;
        // One move of 0.4 that is unsure and a slip as well, so it would qualify for each of the
        // four move filters. Whether they list it then depends only on showSmall and the decision.
        b.levels (0, 100, -20.0f).segment (10, 30, 0.4f, [&] (gw::Segment& s) {
            s.confidence = 0.3f;
            s.levelSlip = 1;
            s.decision = c.decision;
            s.decisionFromSplit = c.fromSplit ? 1 : 0;
        });
        b.publish (*rig.processor);
        for (int filter : { TimelineView::filterAll, TimelineView::filterLargest, TimelineView::filterUnsure,
                            TimelineView::filterSlips })
            EXPECT_EQ (rig.map->reviewCount (filter), c.listedByMoveFilters ? 1 : 0)
                << "filter " << filter << " showSmall " << c.showSmall << " decision " << c.decision;
        // Checked apart from the move filters because the two can differ: the inherited Reduce
        // makes the small move visible, yet it is not listed as edited.
        EXPECT_EQ (rig.map->reviewCount (TimelineView::filterEdited), c.listedAsEdited ? 1 : 0) << c.decision;
    }
}

TEST (MapReviewList, NothingWithoutAPlan)
{
    MapRig rig;
    // Levels without a plan: there is a take to show but no segments to list.
    ViewBuilder().levels (0, 10, -20.0f).withoutPlan().publish (*rig.processor);
    EXPECT_EQ (rig.map->reviewCount (TimelineView::filterAll), 0);
    // Zero means both halves are zero: an empty list and no position in it.
    EXPECT_EQ (rig.map->moveIndex(), 0);

    int calls = 0;
    rig.map->onSelectionChanged = [&] { ++calls; };
    rig.map->selectAdjacent (1);
    // -1 stands for no selection, and stepping through an empty list leaves it so.
    EXPECT_EQ (rig.map->selectedStart, -1);
    EXPECT_EQ (calls, 0) << "nothing to step through: no callback";
}

TEST (MapMoveIndex, PacksLengthAndPosition)
{
    MapRig rig;
    movesOf ({ 2.0f, 3.0f, -1.0f }).publish (*rig.processor);
    // The upper 32 bits hold the length of the list, the lower 32 the position counted from 1. A
    // position of 0 says that the selection is not in the list.
    EXPECT_EQ (rig.map->moveIndex(), (std::int64_t) 3 << 32) << "nothing selected";
    rig.map->selectedStart = 130;
    // 130 is the second of the starts 100, 130 and 160.
    EXPECT_EQ (rig.map->moveIndex(), ((std::int64_t) 3 << 32) | 2);
    rig.map->selectedStart = 131; // no segment starts there
    EXPECT_EQ (rig.map->moveIndex(), (std::int64_t) 3 << 32);
    rig.processor->reviewFilter = TimelineView::filterLargest;
    rig.map->selectedStart = 100;
    // By size the order is 130 (3 dB), 100 (2 dB), 160 (-1 dB), so 100 is now second although it
    // comes first in time.
    EXPECT_EQ (rig.map->moveIndex(), ((std::int64_t) 3 << 32) | 2) << "position in size order";
}

TEST (MapSelectAdjacent, WrapsAndStartsFromNothing)
{
    struct Case
    {
        int filter;
        std::int64_t selected;
        int step;
        std::int64_t expected;
    };
    // Moves start at 100 (2 dB), 130 (5 dB), 160 (-1 dB), 190 (3 dB); Largest orders 130, 190, 100, 160.
    const Case cases[] = {
        { TimelineView::filterAll, 190, 1, 100 },   // Next on the last wraps to the first
        { TimelineView::filterAll, 100, -1, 190 },  // Previous on the first wraps to the last
        { TimelineView::filterAll, 130, 1, 160 },
        { TimelineView::filterAll, -1, 1, 100 },    // nothing selected: Next takes the first
        { TimelineView::filterAll, -1, -1, 190 },   // and Previous the last
        { TimelineView::filterLargest, -1, 1, 130 },
        { TimelineView::filterLargest, -1, -1, 160 },
        { TimelineView::filterLargest, 160, 1, 130 },
        { TimelineView::filterAll, 140, 1, 160 },   // not listed: the first that starts after it
        { TimelineView::filterAll, 140, -1, 130 },  // and the last that starts before it
        { TimelineView::filterAll, 500, 1, 100 },   // nothing after it: the first
        { TimelineView::filterAll, 50, -1, 190 },   // nothing before it: the last
        { TimelineView::filterLargest, 140, 1, 130 },
    };
    // In the last case 140 is not listed and the list is not in time order, so Next takes the head
    // of the list, 130, and not 190, the next one in that order that starts later.
    for (const auto& c : cases)
    {
        MapRig rig;
        movesOf ({ 2.0f, 5.0f, -1.0f, 3.0f }).publish (*rig.processor);
        rig.processor->reviewFilter = c.filter;
        rig.map->selectedStart = c.selected;
        // Both are set to something other than -1 beforehand, so the checks can tell that the step
        // clears the lock selection and leaves the chorus alone.
        rig.map->selectedLock = 2;
        rig.map->selectedChorus = 1;
        int calls = 0;
        rig.map->onSelectionChanged = [&] { ++calls; };
        rig.map->selectAdjacent (c.step);
        EXPECT_EQ (rig.map->selectedStart, c.expected) << c.filter << " " << c.selected << " " << c.step;
        EXPECT_EQ (rig.map->selectedLock, -1);
        EXPECT_EQ (rig.map->selectedChorus, 1) << "the chorus page is the editor's";
        // One step gives one callback, also when it wraps round.
        EXPECT_EQ (calls, 1);
    }
}

TEST (MapSelectAdjacent, CentresAMoveOutsideTheRangeAndKeepsTheZoom)
{
    MapRig rig;
    movesOf ({ 2.0f, 5.0f, -1.0f, 3.0f }).publish (*rig.processor);
    // The range below is 40 hops wide; that width is what the steps have to keep.
    rig.map->fitAll = false;
    rig.map->viewStart = 95.0;
    rig.map->viewEnd = 135.0; // shows the first move whole, the second only in part

    rig.map->selectedStart = -1;
    rig.map->selectAdjacent (1); // the first move, 100..120: already visible
    EXPECT_EQ (rig.map->viewStart, 95.0);
    EXPECT_EQ (rig.map->viewEnd, 135.0);

    // The middle of 130..150 is 140, and half the width of 40 on each side gives 120..160.
    rig.map->selectAdjacent (1); // 130..150 reaches past the end
    EXPECT_DOUBLE_EQ (rig.map->viewStart, 120.0);
    EXPECT_DOUBLE_EQ (rig.map->viewEnd, 160.0);
    EXPECT_FALSE (rig.map->fitAll);
}

TEST (MapSelectAdjacent, FromFitAllUsesTheWholeTake)
{
    MapRig rig;
    movesOf ({ 2.0f, 5.0f }).publish (*rig.processor); // levels 0..260
    rig.map->selectAdjacent (1);
    EXPECT_TRUE (rig.map->fitAll) << "the move lies inside the whole take";
    // 1.5 % of 260 hops would be only 3.9, but the fitted margin is 10 hops on each side, so short
    // takes get a wider one.
    EXPECT_DOUBLE_EQ (rig.map->viewStart, -10.0);
    EXPECT_DOUBLE_EQ (rig.map->viewEnd, 270.0);
}

// Sends one wheel event at x. Position and mouse-down position are the same, so it is no drag, and
// the braces zero the other wheel fields, such as the reversed and inertial flags.
void wheel (TimelineView& map, float x, float dx, float dy, juce::ModifierKeys mods = {})
{
    juce::MouseWheelDetails d {};
    d.deltaX = dx;
    d.deltaY = dy;
    map.mouseWheelMove (lookTest::mouseEvent (map, { x, 120.0f }, { x, 120.0f }, mods), d);
}

// A long take with round numbers, so that the margins and limits in the wheel tests can be worked
// out by hand.
struct WheelRig : MapRig
{
    WheelRig()
    {
        // 10,000 hops: margins of 1.5 % (fit-all) and 5 % (zoom limit) are 150 and 500 hops.
        ViewBuilder().levels (0, 10000, -20.0f).segment (100, 200, 2.0f).publish (*processor);
        paintOnce(); // a window has always painted (and so fitted the range) before it gets input
    }

    // The leading :: is needed: inside the struct the plain name finds this member, which hides
    // the free function.
    void wheel (float x, float dx, float dy, juce::ModifierKeys mods = {}) { ::wheel (*map, x, dx, dy, mods); }

    // Turns fitAll off along with setting the range, because a paint with fitAll on fits the whole
    // take again and would overwrite it.
    void show (double start, double end)
    {
        map->fitAll = false;
        map->viewStart = start;
        map->viewEnd = end;
    }
};

TEST (MapWheel, ZoomKeepsTheHopUnderThePointerWithinItsLimits)
{
    WheelRig rig;
    rig.show (1000.0, 2000.0);

    // A quarter of the way across an area that starts at 48 and is 757 wide: 237.25. The anchor is
    // read at the whole pixel 237, hence the casts.
    const float x = 48.0f + 757.0f * 0.25f;
    const double anchor = rig.map->hopAt ((float) (int) x);
    rig.wheel (x, 0.0f, 0.25f);
    // A wheel step of 0.25 narrows the range to 0.8 of its width, from 1000 to 800 hops.
    EXPECT_NEAR (rig.map->viewEnd - rig.map->viewStart, 1000.0 * 0.8, 1e-9);
    EXPECT_NEAR (rig.map->hopAt ((float) (int) x), anchor, 1e-6);

    // Far more steps than the limit needs, so this also shows that the range holds still once it
    // is reached.
    for (int i = 0; i < 100; ++i)
        rig.wheel (x, 0.0f, 1.0f);
    EXPECT_DOUBLE_EQ (rig.map->viewEnd - rig.map->viewStart, 20.0) << "never narrower than 20 hops";

    for (int i = 0; i < 100; ++i)
        rig.wheel (x, 0.0f, -1.0f);
    EXPECT_DOUBLE_EQ (rig.map->viewStart, -500.0) << "never wider than the take and 5 % margins";
    EXPECT_DOUBLE_EQ (rig.map->viewEnd, 10500.0);
}

TEST (MapWheel, ScrollStopsAtTheMargins)
{
    WheelRig rig;
    rig.show (1000.0, 2000.0);

    // An eighth of 1000 hops is 125, half of what the delta of 0.25 would be as a share of the
    // width.
    rig.wheel (300.0f, -0.25f, 0.0f); // horizontal: move right by an eighth of the width
    EXPECT_DOUBLE_EQ (rig.map->viewStart, 1125.0);
    rig.wheel (300.0f, 0.0f, 0.25f, juce::ModifierKeys::shiftModifier); // Shift turns the vertical wheel into a scroll
    EXPECT_DOUBLE_EQ (rig.map->viewStart, 1000.0);
    EXPECT_DOUBLE_EQ (rig.map->viewEnd - rig.map->viewStart, 1000.0);

    // At either end the range stops as a whole and is not squeezed: it comes to rest at -500..500
    // here and at 9500..10500 below, still 1000 hops wide.
    for (int i = 0; i < 100; ++i)
        rig.wheel (300.0f, 0.0f, 1.0f, juce::ModifierKeys::shiftModifier);
    EXPECT_DOUBLE_EQ (rig.map->viewStart, -500.0);
    for (int i = 0; i < 100; ++i)
        rig.wheel (300.0f, -1.0f, 0.0f);
    EXPECT_DOUBLE_EQ (rig.map->viewEnd, 10500.0);
    EXPECT_DOUBLE_EQ (rig.map->viewEnd - rig.map->viewStart, 1000.0);
}

TEST (MapWheel, SmallTakeMarginIsAtLeastTwentyHops)
{
    MapRig rig;
    // The levels start at hop 50 and run for 100 hops, so the take ends at 150. Five percent would
    // be 5 hops; the floor of 20 gives 30..170.
    ViewBuilder().levels (50, 100, -20.0f).segment (60, 80, 2.0f).publish (*rig.processor);
    // One large step is enough to zoom out to the limit.
    wheel (*rig.map, 300.0f, 0.0f, -20.0f);
    EXPECT_DOUBLE_EQ (rig.map->viewStart, 30.0);
    EXPECT_DOUBLE_EQ (rig.map->viewEnd, 170.0);
}

TEST (MapWheel, DoubleClickReturnsToTheWholeTake)
{
    WheelRig rig;
    rig.show (1000.0, 1100.0);
    rig.map->mouseDoubleClick (lookTest::mouseEvent (*rig.map, { 300.0f, 120.0f }, { 300.0f, 120.0f }));
    EXPECT_TRUE (rig.map->fitAll);

    // The double click is checked for the flag alone; the range is read after a paint, which fits
    // it.
    rig.paintOnce();
    EXPECT_DOUBLE_EQ (rig.map->viewStart, -150.0) << "1.5 % of the take on each side";
    EXPECT_DOUBLE_EQ (rig.map->viewEnd, 10150.0);
}

TEST (MapCentreView, OverviewPositionBecomesTheCentre)
{
    WheelRig rig;
    // While the whole take is shown there is nothing to centre, so the call must not switch fitAll
    // off.
    rig.map->centreViewAt (400.0f);
    EXPECT_TRUE (rig.map->fitAll) << "the whole take is visible: nothing moves";

    rig.map->fitAll = false;
    rig.map->viewStart = 0.0;
    rig.map->viewEnd = 1000.0;
    const auto& strip = rig.map->overviewStrip;
    // The strip spans the take without margins, so three quarters along it is hop 7500. The width
    // of 1000 is kept, which gives 7000..8000.
    rig.map->centreViewAt (strip.getX() + strip.getWidth() * 0.75f);
    EXPECT_NEAR (rig.map->viewStart, 7000.0, 1e-6);
    EXPECT_NEAR (rig.map->viewEnd, 8000.0, 1e-6);
}
} // namespace
