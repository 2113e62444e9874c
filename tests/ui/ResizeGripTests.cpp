/*
 * Drives a resize grip through presses, drags, releases and timer ticks, with a simulated host and
 * a clock that the tests move by hand. A drag proposes a size, which is constrained and sent, and
 * the next one waits until the window reports that size or 120 ms have passed. The fixture keeps
 * the window's size and a log of what was sent, so a test plays the host by writing the size
 * itself. A last test paints the grip and checks its strokes.
 */
#include "LookTestSupport.h"

#include "ui/look/ResizeGrip.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace lookTest;
using Size = gw::ui::ResizeGrip::Size;

/** A host that takes sizes either at once or only when told to, and a clock the test moves. */
struct GripWithHost : ::testing::Test
{
    gw::ui::ResizeGrip grip;
    Size windowSize { 1120, 700 };
    // When false, a sent size stays in flight until the test assigns windowSize, which is how a
    // slow or refusing host is played.
    bool hostAppliesAtOnce = false;
    std::vector<Size> sent;
    // Runs parallel to sent: the clock's value, in milliseconds, for the size at the same index.
    std::vector<double> sentAt;
    double now = 0.0;

    GripWithHost()
    {
        grip.setBounds (0, 0, 18, 18);
        grip.clock = [this] { return now; };
        grip.currentSize = [this] { return windowSize; };
        // The larger of the two ratios sets one scale for both sides, so the shape is kept:
        // dragging 112 px sideways gives 1232 / 1120 = 1.1 and so 1232 x 770.
        grip.constrain = [] (Size proposed) {
            const double s = juce::jlimit (0.9, 2.2, juce::jmax (proposed.x / 1120.0, proposed.y / 700.0));
            return Size { (int) std::lround (1120.0 * s), (int) std::lround (700.0 * s) };
        };
        grip.apply = [this] (int w, int h) {
            sent.push_back ({ w, h });
            sentAt.push_back (now);
            if (hostAppliesAtOnce)
                windowSize = { w, h };
        };
    }

    const juce::Point<float> origin { 9.0f, 9.0f };

    void down() { grip.mouseDown (mouseEvent (grip, origin, origin)); }
    // Offsets are measured from the press, not from the previous drag, so successive calls do not
    // add up.
    void dragBy (float dx, float dy)
    {
        grip.mouseDrag (mouseEvent (grip, origin.translated (dx, dy), origin, juce::ModifierKeys::leftButtonModifier, true));
    }
    void releaseAt (float dx, float dy) { grip.mouseUp (mouseEvent (grip, origin.translated (dx, dy), origin, {}, true)); }
    // Sets the clock before calling the callback directly, so the timing does not depend on a
    // running message loop.
    void tickAt (double t)
    {
        now = t;
        grip.timerCallback();
    }
};

TEST_F (GripWithHost, DraggingWithoutMovingSendsNothing)
{
    down();
    EXPECT_TRUE (grip.isTimerRunning());
    dragBy (0, 0);
    releaseAt (0, 0);
    tickAt (8);
    EXPECT_TRUE (sent.empty());
    EXPECT_FALSE (grip.isTimerRunning()) << "nothing left to send after the release";
}

TEST_F (GripWithHost, ProposedSizesAreConstrained)
{
    hostAppliesAtOnce = true;
    down();
    dragBy (112, 0);
    dragBy (5000, 0);
    // Proposes 220 x -200 from the start size, far below the lower limit, which holds the scale at
    // 0.9.
    dragBy (-900, -900);
    ASSERT_EQ (sent.size(), 3u);
    EXPECT_EQ (sent[0], (Size { 1232, 770 }));
    EXPECT_EQ (sent[1], (Size { 2464, 1540 })) << "at most 2.2 times the canvas";
    EXPECT_EQ (sent[2], (Size { 1008, 630 })) << "at least 0.9 times the canvas";
}

TEST_F (GripWithHost, OnlyTheNewestTargetIsKeptWhileASizeIsInFlight)
{
    down();
    dragBy (112, 0); // 1232 x 770 goes out
    now = 10;
    dragBy (224, 0); // waits
    now = 20;
    dragBy (336, 0); // replaces the waiting one
    tickAt (30);
    ASSERT_EQ (sent.size(), 1u) << "the host has not taken the first size yet";

    windowSize = sent[0]; // the host applies it
    tickAt (38);
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (sent[1], (Size { 1456, 910 })) << "the newest target, the one in between is dropped";
}

// The limit is exclusive: at exactly 120.0 ms the host still has its time, and only the later tick
// sends the waiting size.
TEST_F (GripWithHost, IgnoredSizeTimesOutAfter120Milliseconds)
{
    down();
    dragBy (112, 0);
    now = 50;
    dragBy (224, 0);
    tickAt (119.9);
    tickAt (120.0);
    EXPECT_EQ (sent.size(), 1u) << "still within the 120 ms the host is given";
    tickAt (120.5);
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_DOUBLE_EQ (sentAt[1] - sentAt[0], 120.5);
    EXPECT_EQ (sent[1], (Size { 1344, 840 }));
}

// A target must be compared with the last size sent, not with the size at the press; otherwise the
// window would stay at 1232 x 770.
TEST_F (GripWithHost, DraggingBackToTheStartSendsTheStartSizeAgain)
{
    hostAppliesAtOnce = true;
    down();
    dragBy (112, 0);
    dragBy (0, 0);
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (sent[1], (Size { 1120, 700 }));
}

// The release must not drop its size just because another is in flight, so the timer outlives the
// drag: one tick sends the waiting size and a later one sees it taken.
TEST_F (GripWithHost, ReleaseSendsItsPositionAndTheTimerRunsUntilTheLastSizeIsSettled)
{
    down();
    dragBy (112, 0);
    now = 5;
    releaseAt (224, 0); // waits behind the first
    tickAt (13);
    EXPECT_TRUE (grip.isTimerRunning());
    windowSize = sent.back();
    tickAt (21); // first taken: the release size goes out
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (sent[1], (Size { 1344, 840 }));
    EXPECT_TRUE (grip.isTimerRunning()) << "the last size is still in flight";
    tickAt (29);
    EXPECT_TRUE (grip.isTimerRunning());
    windowSize = sent.back();
    tickAt (37);
    EXPECT_FALSE (grip.isTimerRunning()) << "taken: the timer stops";
    EXPECT_EQ (sent.size(), 2u);
}

// Nothing waits behind the only size, so the timeout has nothing to send and just ends the timer.
// Without it a host that refuses a size would keep the timer running for good.
TEST_F (GripWithHost, TimerAlsoStopsWhenTheLastSizeTimesOut)
{
    down();
    releaseAt (112, 0);
    tickAt (100);
    EXPECT_TRUE (grip.isTimerRunning());
    tickAt (121);
    EXPECT_FALSE (grip.isTimerRunning());
    EXPECT_EQ (sent.size(), 1u);
}

TEST_F (GripWithHost, NewDragForgetsTheOldOne)
{
    down();
    dragBy (112, 0);
    releaseAt (112, 0);
    windowSize = sent.back();
    tickAt (8);
    EXPECT_FALSE (grip.isTimerRunning());

    down(); // the start size is read anew
    // The same 112 px now starts from 1232, giving 1344, a scale of 1.2. A start size left over
    // from the first drag would give 1232 again.
    dragBy (112, 0);
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (sent[1], (Size { 1344, 840 }));
}

// None of the four callbacks is set, and a whole gesture plus a tick must still pass through. The
// timer is stopped by hand so that it cannot outlast the test's steps.
TEST_F (GripWithHost, MissingCallbacksDoNothing)
{
    gw::ui::ResizeGrip bare;
    bare.setBounds (0, 0, 18, 18);
    bare.mouseDown (mouseEvent (bare, origin, origin));
    bare.mouseDrag (mouseEvent (bare, origin.translated (50, 50), origin, juce::ModifierKeys::leftButtonModifier, true));
    bare.mouseUp (mouseEvent (bare, origin.translated (50, 50), origin, {}, true));
    bare.timerCallback();
    bare.stopTimer();
    SUCCEED();
}

TEST (ResizeGripPaint, ThreeDiagonalStrokesInTheGripColour)
{
    gw::ui::ResizeGrip grip;
    grip.setBounds (0, 0, 24, 24);
    grip.colour = gw::ui::themes()[0].colour (13);

    auto image = blank (24, 24);
    RecordingContext context (image);
    {
        // The inner scope ends the Graphics object before the recorded fills and the pixels are
        // read.
        juce::Graphics g (context);
        grip.paint (g);
    }
    ASSERT_EQ (context.fills.size(), 3u);
    for (auto f : context.fills)
        EXPECT_EQ (f, grip.colour.withAlpha ((juce::uint8) 0x8C)) << "not hot: alpha 0x8C";

    // The strokes cross the diagonal x + y = const at k * w / 4 from the corner, k = 1, 2, 3.
    for (int k = 1; k <= 3; ++k)
    {
        // Half of each crossing distance, less one pixel, puts the samples on the main diagonal at
        // 20, 17 and 14. The alpha limit of 0x40 lies well below 0x8C to leave room for soft
        // edges.
        const int x = 24 - k * 24 / 4 / 2 - 1;
        const int y = 24 - k * 24 / 4 / 2 - 1;
        EXPECT_GT (image.getPixelAt (x, y).getAlpha(), 0x40) << "stroke " << k;
    }
    EXPECT_EQ (image.getPixelAt (3, 3).getAlpha(), 0) << "the upper-left part stays clear";
    EXPECT_TRUE (inkBounds (image).getY() >= 24 - 3 * 24 / 4 - 2);
}
} // namespace
