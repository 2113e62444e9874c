// The performance map's clicks and drags: selections, Lock, Protect and Chorus marks.

#include "LookTestSupport.h"
#include "MapTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using mapTest::MapRig;
using gwtest::ViewBuilder;

// Marks are stored in samples while the rig's x positions count hops, so expected values are
// multiplied by this. At 48 kHz one hop is 10 ms.
constexpr std::int64_t hop = 480;
constexpr float mainX = 48.0f;
constexpr float mainY = 120.0f;   // inside the main area (92 .. 174)
constexpr float stripY = 187.0f;  // middle of the phrase strip (178 .. 196)
const auto alt = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
const auto plain = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
const auto shift = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);

/** One hop a pixel (x = 48 + hop; a main area 1024 px wide keeps the mapping exact), a take of
    700 hops with moves, phrases, a lock, a protect mark and a chorus where the tests press. */
struct GestureRig : MapRig
{
    GestureRig()
    {
        // The rig starts with one lock, one protect mark and one chorus. A test that adds a mark
        // therefore expects a count of 2, and an index of 0 means the mark made here.
        ViewBuilder b;
        b.levels (0, 700, -20.0f)
            .segment (10, 60, 2.0f)
            .segment (100, 160, -2.0f)  // under the lock
            .segment (200, 260, 1.5f)   // under the protect mark
            .segment (300, 340, 0.0f)   // no move: still selectable
            .phrase (50, 150)
            .phrase (200, 400)
            .lock (120 * hop, 140 * hop)
            .protect (210 * hop, 250 * hop)
            .chorus (620 * hop, 680 * hop);
        b.publishWithTake (*processor);
        // The bands take 28 px of side margins and 34 px left of the main area, so this width
        // leaves exactly 1024 px for it, from x = 48 to 1072.
        map->setSize (1024 + 28 + 34, 332);
        onePixelPerHop();
        countCallbacks();
    }

    void press (float x, float y, juce::ModifierKeys mods = plain)
    {
        // The press position is kept because dragTo and release hand it on as the mouse-down point
        // of their events. Both therefore need a press before them.
        map->mouseDown (lookTest::mouseEvent (*map, { x, y }, { x, y }, mods));
        downAt = { x, y };
    }
    void dragTo (float x, float y, juce::ModifierKeys mods = plain)
    {
        map->mouseDrag (lookTest::mouseEvent (*map, { x, y }, downAt, mods, true));
    }
    void release (float x, float y, juce::ModifierKeys mods = plain)
    {
        map->mouseUp (lookTest::mouseEvent (*map, { x, y }, downAt, mods));
    }
    void click (float x, float y, juce::ModifierKeys mods = plain)
    {
        press (x, y, mods);
        release (x, y, mods);
    }
    void drag (float x0, float y0, float x1, juce::ModifierKeys mods = plain)
    {
        press (x0, y0, mods);
        dragTo (x1, y0, mods);
        release (x1, y0, mods);
    }

    // The view starts at hop 0, so hop 400 lies at x = 448.
    static float xOf (double hops) { return mainX + (float) hops; }

    juce::Point<float> downAt;
};

TEST (MapGestures, TenPixelThresholdBetweenClickAndDrag)
{
    struct Case
    {
        float distance;
        bool drags;
    };
    // The limit itself still counts as a click: 10 px makes no mark and 11 px does, in either
    // direction.
    for (const auto c : { Case { 8.0f, false }, Case { 10.0f, false }, Case { 11.0f, true }, Case { -11.0f, true } })
    {
        GestureRig rig;
        const float x0 = GestureRig::xOf (400);
        rig.press (x0, mainY);
        rig.dragTo (x0 + c.distance, mainY);
        EXPECT_EQ (rig.map->isDragging, c.drags) << c.distance;
        EXPECT_EQ (rig.map->hoverX, -1.0f);
        rig.release (x0 + c.distance, mainY);
        EXPECT_FALSE (rig.map->isDragging);
        EXPECT_EQ (rig.processor->edits.locks.size(), c.drags ? 2u : 1u) << c.distance;
        // Both outcomes report one selection change: the drag clears the selection, and the click
        // lands on empty ground, which clears it too.
        EXPECT_EQ (rig.selectionCalls, 1);
    }
}

TEST (MapGestures, DragAddsALockOrWithOptionAProtectMark)
{
    GestureRig rig;
    rig.map->selectedStart = 10;
    // Drawn from right to left on purpose; the stored range must still have its start before its
    // end.
    rig.drag (GestureRig::xOf (420), mainY, GestureRig::xOf (400));
    ASSERT_EQ (rig.processor->edits.locks.size(), 2u);
    EXPECT_EQ (rig.processor->edits.locks[1].start, 400 * hop) << "ordered from the left, whatever the direction";
    EXPECT_EQ (rig.processor->edits.locks[1].end, 420 * hop);
    EXPECT_EQ (rig.map->selectedStart, -1) << "a drag clears the selection";
    EXPECT_EQ (rig.selectionCalls, 1);

    rig.drag (GestureRig::xOf (500), mainY, GestureRig::xOf (530), alt);
    ASSERT_EQ (rig.processor->edits.protects.size(), 2u);
    EXPECT_EQ (rig.processor->edits.protects[1].start, 500 * hop);
    EXPECT_EQ (rig.processor->edits.protects[1].end, 530 * hop);
    EXPECT_EQ (rig.processor->undoStack.size(), 2u) << "one undo step for each mark";
}

TEST (MapGestures, TheProtectGestureIsOptionOnMacOSAndShiftOrAltElsewhere)
{
    struct Case
    {
        juce::ModifierKeys mods;
        bool protects;
    };
#if JUCE_MAC
    // Shift is the one row that differs between platforms: on macOS a Shift drag makes a lock like
    // a plain one, elsewhere it makes a protect mark.
    const Case cases[] = { { plain, false }, { alt, true }, { shift, false } };
#else
    const Case cases[] = { { plain, false }, { alt, true }, { shift, true } };
#endif
    for (const auto& c : cases)
    {
        GestureRig rig;
        rig.drag (GestureRig::xOf (500), mainY, GestureRig::xOf (530), c.mods);
        EXPECT_EQ (rig.processor->edits.protects.size(), c.protects ? 2u : 1u) << c.mods.getRawFlags();
        EXPECT_EQ (rig.processor->edits.locks.size(), c.protects ? 1u : 2u) << c.mods.getRawFlags();

        // The same modifier opens a Protect mark with a click.
        GestureRig clicked;
        // Hop 230 lies in the protect mark (210 to 250) and also in the move under it (200 to
        // 260), so the modifier decides which of them is selected.
        clicked.click (GestureRig::xOf (230), mainY, c.mods);
        EXPECT_EQ (clicked.map->selectedProtect, c.protects ? 0 : -1) << c.mods.getRawFlags();
    }
}

TEST (MapGestures, AJiggleOnTheLevelLabelsMarksNothing)
{
    for (const auto mods : { plain, alt, shift })
    {
        GestureRig rig;
        // This is x = 28, left of the main area's edge at 48, where a position has no hop of its
        // own.
        const float labels = rig.map->mainArea.getX() - 20.0f;
        rig.press (labels, mainY, mods);
        rig.dragTo (labels + 1.0f, mainY, mods);
        EXPECT_FALSE (rig.map->isDragging) << mods.getRawFlags();
        rig.release (labels + 1.0f, mainY, mods);
        EXPECT_EQ (rig.processor->edits.locks.size(), 1u) << mods.getRawFlags();
        EXPECT_EQ (rig.processor->edits.protects.size(), 1u) << mods.getRawFlags();
        EXPECT_TRUE (rig.processor->undoStack.empty()) << mods.getRawFlags();

        // A real drag from there starts at the take's first hop shown.
        GestureRig dragged;
        dragged.drag (labels, mainY, GestureRig::xOf (40));
        const auto& locks = dragged.processor->edits.locks;
        ASSERT_EQ (locks.size(), 2u);
        // The new lock is found as the one that doesn't start where the rig's own lock does, so
        // the test doesn't depend on its place in the list.
        const auto made = std::find_if (locks.begin(), locks.end(), [] (const gw::LockRange& r) { return r.start != 120 * hop; });
        ASSERT_NE (made, locks.end());
        EXPECT_EQ (made->start, 0);
        EXPECT_EQ (made->end, 40 * hop);
    }
}

TEST (MapGestures, DragIsClampedToTheMainArea)
{
    GestureRig rig;
    rig.press (GestureRig::xOf (730), mainY);
    // The main area ends at 48 + 1024 = 1072, so a pointer at 1200 lies beyond it. The value is
    // read while the button is still down.
    rig.dragTo (1200.0f, mainY);
    EXPECT_FLOAT_EQ (rig.map->dragX, rig.map->mainArea.getRight());
}

TEST (MapGestures, PhraseStripPressReachesThreePixelsAroundItButNotWithOption)
{
    struct Case
    {
        float y;
        juce::ModifierKeys mods;
        bool phrasePress;
    };
    // This rig is narrower than GestureRig, but both are 332 high, so the strip's y positions hold
    // for both.
    const auto strip = MapRig().map->phraseStrip; // a copy: the rig is gone after this line
    // The strip spans 178 to 196 and its reach 175 to 199. The upper limit belongs to it and the
    // lower one does not: a press at 175 counts, one at 199 doesn't.
    const Case cases[] = {
        { strip.getY() - 2.0f, plain, true },  { strip.getY() - 3.0f, plain, true },
        { strip.getY() - 3.5f, plain, false }, { strip.getBottom() + 2.5f, plain, true },
        { strip.getBottom() + 3.0f, plain, false }, { stripY, alt, false },
    };
    for (const auto& c : cases)
    {
        GestureRig rig;
        rig.press (GestureRig::xOf (400), c.y, c.mods);
        EXPECT_EQ (rig.map->phraseStripPress, c.phrasePress) << c.y;
    }

    // With Option the drag along the strip protects instead of marking a chorus.
    GestureRig rig;
    rig.drag (GestureRig::xOf (460), strip.getY() - 2.0f, GestureRig::xOf (500), alt);
    EXPECT_EQ (rig.processor->edits.protects.size(), 2u);
    EXPECT_EQ (rig.processor->edits.choruses.size(), 1u);
}

TEST (MapChorusDrag, SnapsToPhraseBoundsWithinSixTenthsOfASecond)
{
    struct Case
    {
        double fromHop, toHop;
        std::int64_t start, end;
    };
    // The snapping reach of 0.6 s is 60 hops. In the third row 130 is 70 from the start at 200 and
    // 80 from the one at 50, so it stays, while the end moves from 380 to 400. In the last row the
    // start would go to 200 and the end from 205 back to 150. That range would be reversed, so
    // neither end is moved.
    const Case cases[] = {
        // 0.5 s before the first phrase's start to 0.3 s after the second's end: exactly the phrases.
        { 50 - 50, 400 + 30, 50 * hop, 400 * hop },
        // 0.7 s before the nearest start: the drag keeps its own start.
        { 120 - 70, 400 - 20, 50 * hop, 400 * hop },
        { 200 - 70, 400 - 20, 130 * hop, 400 * hop },
        // The start snaps to a phrase start after the end's snap: the drag stays as it was.
        { 165, 205, 165 * hop, 205 * hop },
    };
    for (const auto& c : cases)
    {
        GestureRig rig;
        const auto before = rig.processor->undoStack.size();
        rig.drag (GestureRig::xOf (c.fromHop), stripY, GestureRig::xOf (c.toHop));
        const auto& choruses = rig.processor->edits.choruses;
        ASSERT_EQ (choruses.size(), 2u) << c.fromHop;
        // The new chorus comes before the rig's own at hop 620, so it takes index 0 and the old
        // one moves to index 1.
        EXPECT_EQ (choruses[0].start, c.start) << c.fromHop;
        EXPECT_EQ (choruses[0].end, c.end) << c.fromHop;
        EXPECT_EQ (rig.processor->undoStack.size(), before + 1) << "one undo step";
        EXPECT_EQ (rig.lastChorus, 0) << "the new chorus opens";
    }
}

TEST (MapChorusDrag, SnapToleranceTable)
{
    std::vector<gw::Phrase> phrases (2);
    phrases[0].start = 100;
    phrases[0].end = 200;
    phrases[1].start = 300;
    phrases[1].end = 400;
    struct Case
    {
        std::int64_t s, e, start, end;
    };
    // Tolerance 0.6 s at 48 kHz is 28800 samples (+1); ties keep the earlier phrase.
    const Case cases[] = {
        { 100 * hop - 28800, 200 * hop + 28800, 100 * hop, 200 * hop },
        { 100 * hop - 28801, 200 * hop, 100 * hop - 28801, 200 * hop },
        { 250 * hop, 280 * hop, 250 * hop, 280 * hop },
        { 250 * hop, 350 * hop, 300 * hop, 400 * hop },
    };
    for (const auto& c : cases)
    {
        const auto r = TimelineView::snapChorus (c.s, c.e, phrases, (std::int32_t) hop, 48000.0);
        EXPECT_EQ (r.start, c.start) << c.s << " " << c.e;
        EXPECT_EQ (r.end, c.end) << c.s << " " << c.e;
        EXPECT_FALSE (r.review);
    }
}

TEST (MapChorusDrag, ShortDragAddsNothingButOpensACrossedChorus)
{
    GestureRig rig;
    // Neither end is within 60 hops of a matching phrase bound, so snapping can't lengthen the
    // drag.
    rig.drag (GestureRig::xOf (470), stripY, GestureRig::xOf (490)); // 0.2 s, far from any phrase bound
    EXPECT_EQ (rig.processor->edits.choruses.size(), 1u);
    EXPECT_EQ (rig.processor->undoStack.size(), 0u);
    EXPECT_EQ (rig.lastChorus, -2) << "no chorus there";
    EXPECT_EQ (rig.selectionCalls, 1);

    // Also only 20 hops long, but it runs over the chorus that ends at hop 680, so that chorus is
    // opened and nothing is added.
    rig.drag (GestureRig::xOf (670), stripY, GestureRig::xOf (690));
    EXPECT_EQ (rig.processor->edits.choruses.size(), 1u);
    EXPECT_EQ (rig.lastChorus, 0) << "the crossed chorus opens";
}

TEST (MapChorusDrag, OverlapMergesIntoOneRangeAndIsClampedToTheTake)
{
    GestureRig rig;
    rig.drag (GestureRig::xOf (640), stripY, GestureRig::xOf (750)); // past the take's end at 700
    const auto& choruses = rig.processor->edits.choruses;
    ASSERT_EQ (choruses.size(), 1u);
    // The drag from 640 joins the chorus at 620 to 680. The union would reach 750, and the take's
    // end cuts it at 700.
    EXPECT_EQ (choruses[0].start, 620 * hop);
    EXPECT_EQ (choruses[0].end, 700 * hop);
    EXPECT_EQ (rig.processor->undoStack.size(), 1u);

    rig.processor->undo();
    ASSERT_EQ (rig.processor->edits.choruses.size(), 1u);
    EXPECT_EQ (rig.processor->edits.choruses[0].end, 680 * hop) << "one undo brings the old chorus back";
}

TEST (MapClicks, HitOrderChorusLockProtectSegment)
{
    // The start is the first hop of the selected segment; lock, protect and chorus are indices
    // into their lists. Nothing selected is -1, and -2 means that no chorus was opened.
    struct Case
    {
        double atHop;
        float y;
        juce::ModifierKeys mods;
        std::int64_t start;
        int lock, protect, chorus;
    };
    const Case cases[] = {
        { 30, mainY, plain, 10, -1, -1, -2 },    // a move
        { 130, mainY, plain, -1, 0, -1, -2 },    // the lock wins over the move under it
        { 130, mainY, alt, -1, 0, -1, -2 },      // and over Option
        { 230, mainY, plain, 200, -1, -1, -2 },  // a protect mark only with Option
        { 230, mainY, alt, -1, -1, 0, -2 },
        { 320, mainY, plain, 300, -1, -1, -2 },  // a segment that is no move
        { 320, stripY, plain, 300, -1, -1, -2 }, // the phrase strip outside a chorus selects the segment
        { 650, stripY, plain, -1, -1, -1, 0 },   // a chorus, in the strip only
        { 650, mainY, plain, -1, -1, -1, -2 },
        { 480, mainY, plain, -1, -1, -1, -2 },   // empty ground clears the selection
    };
    for (const auto& c : cases)
    {
        GestureRig rig;
        // No segment starts at 999, so a -1 afterwards proves that the click cleared the selection
        // and didn't just leave it alone.
        rig.map->selectedStart = 999;
        rig.click (GestureRig::xOf (c.atHop), c.y, c.mods);
        EXPECT_EQ (rig.map->selectedStart, c.start) << c.atHop;
        EXPECT_EQ (rig.map->selectedLock, c.lock) << c.atHop;
        EXPECT_EQ (rig.map->selectedProtect, c.protect) << c.atHop;
        EXPECT_EQ (rig.lastChorus, c.chorus) << c.atHop;
        // Opening a chorus goes through its own callback, so the selection callback must stay
        // silent then.
        EXPECT_EQ (rig.selectionCalls, c.chorus >= 0 ? 0 : 1) << c.atHop;
    }
}

TEST (MapClicks, WithoutAPlanTheReleaseOnlyEndsTheGesture)
{
    MapRig rig;
    rig.countCallbacks();
    ViewBuilder().levels (0, 100, -20.0f).withoutPlan().publish (*rig.processor);
    rig.map->mouseDown (lookTest::mouseEvent (*rig.map, { 100.0f, mainY }, { 100.0f, mainY }));
    // A move of 100 px is far beyond the click limit, so with a plan this gesture would have added
    // a lock.
    rig.map->mouseDrag (lookTest::mouseEvent (*rig.map, { 200.0f, mainY }, { 100.0f, mainY }, plain, true));
    rig.map->mouseUp (lookTest::mouseEvent (*rig.map, { 200.0f, mainY }, { 100.0f, mainY }));
    EXPECT_FALSE (rig.map->isDragging);
    EXPECT_TRUE (rig.processor->edits.locks.empty());
    EXPECT_EQ (rig.selectionCalls, 0);
}

TEST (MapOverview, PressAndDragRecentreWhileZoomed)
{
    GestureRig rig;
    // The view shows 100 of the 700 hops. A press at half the strip centres it on hop 350, so it
    // shows 300 to 400; a drag to a quarter centres it on 175, so it shows 125 to 225. The length
    // stays 100 throughout.
    rig.map->viewStart = 0.0;
    rig.map->viewEnd = 100.0;
    const auto& strip = rig.map->overviewStrip;
    const float y = strip.getCentreY();
    // The strip stands for the whole take (700 hops).
    rig.press (strip.getX() + strip.getWidth() * 0.5f, y);
    EXPECT_TRUE (rig.map->overviewDrag);
    EXPECT_NEAR (0.5 * (rig.map->viewStart + rig.map->viewEnd), 350.0, 1.0);
    EXPECT_NEAR (rig.map->viewEnd - rig.map->viewStart, 100.0, 1e-9);

    rig.dragTo (strip.getX() + strip.getWidth() * 0.25f, y);
    EXPECT_NEAR (0.5 * (rig.map->viewStart + rig.map->viewEnd), 175.0, 1.0);
    rig.release (strip.getX() + strip.getWidth() * 0.25f, y);
    EXPECT_FALSE (rig.map->overviewDrag);
    EXPECT_EQ (rig.processor->edits.locks.size(), 1u) << "no mark from an overview drag";
    EXPECT_EQ (rig.selectionCalls, 0);

    // With the whole take in view nothing moves.
    rig.map->fitAll = true;
    // The start is read after this paint, so the press below is compared with the view as last
    // drawn.
    rig.paintOnce();
    const double start = rig.map->viewStart;
    rig.press (strip.getX() + 10.0f, y);
    EXPECT_EQ (rig.map->viewStart, start);
}

TEST (MapHover, FollowsThePointerOutsideTheOverview)
{
    GestureRig rig;
    rig.map->mouseMove (lookTest::mouseEvent (*rig.map, { 300.0f, mainY }, { 300.0f, mainY }, {}));
    EXPECT_EQ (rig.map->hoverX, 300.0f);
    rig.map->mouseMove (lookTest::mouseEvent (*rig.map, { 300.0f, 50.0f }, { 300.0f, 50.0f }, {}));
    EXPECT_EQ (rig.map->hoverX, -1.0f) << "inside the overview strip";
    // The pointer first returns to the main area. The hover was already -1 after the overview, so
    // the exit would otherwise have nothing to clear.
    rig.map->mouseMove (lookTest::mouseEvent (*rig.map, { 310.0f, mainY }, { 310.0f, mainY }, {}));
    rig.map->mouseExit (lookTest::mouseEvent (*rig.map, { 310.0f, mainY }, { 310.0f, mainY }, {}));
    EXPECT_EQ (rig.map->hoverX, -1.0f);
}
} // namespace
