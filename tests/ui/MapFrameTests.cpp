// The performance map's bands, frame (title, status line, legend) and empty states.

#include "LookTestSupport.h"
#include "MapTestSupport.h"

#include "ui/look/TextPainters.h"
#include "tests/support/PlatformWordsCases.h"

#include <gtest/gtest.h>

namespace
{
using mapTest::MapRig;
using gwtest::ViewBuilder;
using namespace lookTest;

using R = juce::Rectangle<float>;

// At 819 px wide the title spans 14 to 805, which is 14 px free on each side. The other bands
// start 34 px further right, at 48, and end at the same 805. The hint strip closes the height at
// 310 + 22 = 332.
TEST (MapBands, AtTheEditorsSize)
{
    MapRig rig; // 819 x 332
    const auto& m = *rig.map;
    EXPECT_EQ (m.titleArea, R (14, 0, 791, 34));
    EXPECT_EQ (m.overviewStrip, R (48, 34, 757, 34));
    EXPECT_EQ (m.timeRuler, R (48, 74, 757, 18));
    EXPECT_EQ (m.mainArea, R (48, 92, 757, 82));
    EXPECT_EQ (m.phraseStrip, R (48, 178, 757, 18));
    EXPECT_EQ (m.gainLane, R (48, 202, 757, 108));
    EXPECT_EQ (m.hintStrip, R (48, 310, 757, 22));
}

TEST (MapBands, SmallSizesNeverGoNegative)
{
    struct Case
    {
        float w, h;
    };
    // The sizes fall below the side margins, below the height of the stacked bands, or both, down
    // to 0 x 0. Plain subtraction would give negative widths or heights there.
    const Case cases[] = { { 20, 332 }, { 819, 20 }, { 0, 0 }, { 819, 100 }, { 40, 60 }, { 60, 200 } };
    for (const auto& c : cases)
    {
        const auto b = TimelineView::bandsFor (c.w, c.h);
        for (const auto& r : { b.title, b.overview, b.ruler, b.main, b.phrase, b.gain, b.hint })
        {
            EXPECT_GE (r.getWidth(), 0.0f) << c.w << " x " << c.h;
            EXPECT_GE (r.getHeight(), 0.0f) << c.w << " x " << c.h;
            EXPECT_LE (r.getBottom(), std::max (c.h, 0.0f)) << c.w << " x " << c.h;
        }
    }
    // A width of 20 is less than the 28 px of side margins, so even the title, the widest band, is
    // clamped to zero.
    const auto narrow = TimelineView::bandsFor (20.0f, 332.0f);
    EXPECT_EQ (narrow.title.getWidth(), 0.0f);
    EXPECT_EQ (narrow.main.getWidth(), 0.0f);
    const auto flat = TimelineView::bandsFor (819.0f, 20.0f);
    // The title band is normally 34 high, so with 20 px it takes all there is and the bands under
    // it collapse to zero height.
    EXPECT_EQ (flat.title.getHeight(), 20.0f);
    for (const auto& r : { flat.overview, flat.ruler, flat.main, flat.phrase, flat.gain, flat.hint })
        EXPECT_EQ (r.getHeight(), 0.0f);
}

// The table fixes which message wins. Hearing, audition and the blind test replace the given text
// in status 4 and in no other row. There the blind test comes first, then hearing 1, which also
// beats an audition. An unknown status such as 9 falls back to the given text in colour 13, as
// status 0 does.
TEST (MapStatusLine, TextAndColourByStatusAndHearing)
{
    struct Case
    {
        int status, hearing;
        bool audition, blind;
        const char* text;
        int colour;
    };
    const char* own = "own text";
    const Case cases[] = {
        { 4, 0, false, false, own, 21 },
        { 4, 1, false, false, "A/B: hearing the original, level matched", 21 },
        { 4, 2, false, false, "Hearing the original", 21 },
        { 4, 0, true, false, "Hearing without the selected move", 27 },
        { 4, 1, true, false, "A/B: hearing the original, level matched", 21 },
        { 4, 0, false, true, "Blind test: which sounds better?", 27 },
        { 4, 2, true, true, "Blind test: which sounds better?", 27 },
        { 1, 0, false, false, own, 27 },
        { 2, 0, false, false, own, 27 },
        { 3, 1, false, true, own, 27 },
        { 5, 0, false, false, own, 24 },
        { 6, 0, false, false, own, 24 },
        { 0, 0, false, true, own, 13 },
        { 9, 0, false, false, own, 13 },
    };
    for (const auto& c : cases)
    {
        const auto line = TimelineView::statusLineFor (c.status, c.hearing, c.audition, c.blind, own);
        EXPECT_EQ (line.text, juce::String (c.text)) << c.status << " " << c.hearing;
        EXPECT_EQ (line.colour, c.colour) << c.status << " " << c.hearing;
    }
}

TEST (MapLegend, ReadsOriginalToEditedFromTheRightEdge)
{
    // The title's right edge is 14 + 791 = 805, and the chips are laid out from there to the left.
    // That is why "edited", the rightmost, is the first entry.
    const R title (14, 0, 791, 34);
    // Every label 20 px wide: the running edge steps by the label, 16 (12 for "edited") and 14.
    const auto chips = TimelineView::legendFor (title, [] (const juce::String&) { return 20.0f; });
    ASSERT_EQ (chips.size(), 6u);

    struct Expected
    {
        const char* label;
        float textX, swatchX;
        TimelineView::LegendChip::Swatch swatch;
        int colour, alpha;
    };
    using C = TimelineView::LegendChip;
    // The second row continues from the first: 761 - 14 = 747 is the new edge, 747 - 20 = 727 the
    // text and 727 - 16 = 711 the swatch. Each later chip lies 14 + 20 + 16 = 50 px further left.
    const Expected expected[] = {
        { "edited", 773, 763, C::dot, 5, -1 },   // r = 805 - 12 = 793; -20; -12 gives 761, dot at +2
        { "locked", 727, 711, C::block, 15, 0x99 },
        { "cut", 677, 661, C::block, 8, -1 },
        { "lift", 627, 611, C::block, 6, -1 },
        { "after", 577, 561, C::line, 7, -1 },
        { "original", 527, 511, C::line, 13, -1 },
    };
    for (size_t i = 0; i < chips.size(); ++i)
    {
        EXPECT_EQ (chips[i].label, juce::String (expected[i].label));
        EXPECT_FLOAT_EQ (chips[i].textX, expected[i].textX) << expected[i].label;
        EXPECT_FLOAT_EQ (chips[i].swatchArea.getX(), expected[i].swatchX) << expected[i].label;
        EXPECT_EQ (chips[i].swatch, expected[i].swatch) << expected[i].label;
        EXPECT_EQ (chips[i].colour, expected[i].colour) << expected[i].label;
        EXPECT_EQ (chips[i].alpha, expected[i].alpha) << expected[i].label;
    }
    EXPECT_EQ (chips[0].swatchArea, R (763, 14, 6, 6));
    EXPECT_EQ (chips[1].swatchArea, R (711, 12, 12, 10)) << "block swatch";
    EXPECT_EQ (chips[4].swatchArea, R (561, 16, 12, 2)) << "line swatch";
    // The pill begins 12 px left of the last swatch, 511 - 12 = 499, and runs to the title's right
    // edge at 805.
    EXPECT_EQ (TimelineView::legendPill (title, chips), R (499, 6, 306, 22));
}

TEST (MapFrame, NothingWithoutATheme)
{
    MapRig rig;
    rig.map->theme = nullptr;
    const auto image = rig.paintOnce();
    EXPECT_EQ (inkIn (image, image.getBounds()), 0);
}

struct RecordedPaint
{
    std::vector<DrawnGlyph> glyphs;
    std::vector<juce::Colour> fills;
};

// Calls paint directly on a recording renderer, so what comes back is the map's own drawing
// without any child components. The lists are copied out because the context ends with this
// function.
RecordedPaint record (TimelineView& map)
{
    auto image = blank (map.getWidth(), map.getHeight());
    RecordingContext context (image);
    {
        juce::Graphics g (context);
        map.paint (g);
    }
    return { context.glyphs, context.fills };
}

TEST (MapFrame, TitleStatusAndLegendInBothThemes)
{
    for (const auto& theme : gw::ui::themes())
    {
        MapRig rig;
        rig.look.theme = theme;
        rig.processor->status.store (5);
        // The recording has to stay in a local variable: findText returns a pointer into its glyph
        // list, and that pointer is read further down.
        const auto drawn = record (*rig.map);

        const auto* title = findText (drawn.glyphs, "Performance map", 15.0f, true);
        ASSERT_NE (title, nullptr) << theme.name;
        EXPECT_EQ (title->colour, theme.colour (5));
        EXPECT_LT (title->x, 30.0f);

        const auto* status = findText (drawn.glyphs, "Re-analyze needed - audio no longer matches", 12.5f, true);
        ASSERT_NE (status, nullptr) << theme.name;
        EXPECT_EQ (status->colour, theme.colour (24));
        // The title's area starts at 14, and the status text has to leave at least 150 px from
        // there for the title.
        EXPECT_GE (status->x, 14.0f + 150.0f);
        EXPECT_TRUE (contains (drawn.fills, theme.colour (24))) << "the status dot";

        float lastX = -1.0f;
        // The labels are listed from left to right, the reverse of the order legendFor returns, so
        // each one must start to the right of the one before.
        for (const char* label : { "original", "after", "lift", "cut", "locked", "edited" })
        {
            const auto* chip = findText (drawn.glyphs, label, 12.0f, false);
            ASSERT_NE (chip, nullptr) << label;
            EXPECT_EQ (chip->colour, theme.colour (12));
            EXPECT_GT (chip->x, lastX) << label << " reads left to right";
            lastX = chip->x;
        }
        EXPECT_LT (lastX, 805.0f - 12.0f);
        EXPECT_TRUE (contains (drawn.fills, theme.colour (15, 0x99))) << "the locked swatch";
    }
}

TEST (MapFrame, FirstUseScreenWithoutATake)
{
    for (const auto& platform : gwtest::bothPlatforms())
    {
        // The platform's words are replaced while this object lives, so both wordings are tested
        // on one machine. The rig is made and painted inside that scope.
        const gw::ScopedPlatformWords words (platform.words);
        MapRig rig;
        EXPECT_TRUE (drewText (record (*rig.map).glyphs, platform.pick ("Play the part in Logic", "Play the part in Ardour"),
                               13.0f, true))
            << platform.name;
    }

    MapRig rig;
    const auto drawn = record (*rig.map);
    EXPECT_TRUE (drewText (drawn.glyphs, "Balance the sound. Preserve the performance.", 15.0f, true));
    EXPECT_TRUE (drewText (drawn.glyphs, "Pick the Source", 13.0f, true));
    EXPECT_TRUE (drewText (drawn.glyphs, "Press Analyze", 13.0f, true));
    EXPECT_TRUE (drewText (drawn.glyphs, "Play the part in " + gw::platformWords().host, 13.0f, true));
    // findText needs every glyph of the text in a row, blanks left out, so a label shortened with
    // an ellipsis would not be found.
    EXPECT_TRUE (drewText (drawn.glyphs, "Vocal, Bass, Guitar... at the top", 12.0f, false)) << "whole, not cut";
    EXPECT_TRUE (drewText (drawn.glyphs, "the blue button below", 12.0f, false));
    EXPECT_TRUE (drewText (drawn.glyphs, "press stop when it's done", 12.0f, false));
    EXPECT_TRUE (drewText (drawn.glyphs, "Gainwright listens to the whole part first, then rides uneven words and notes with zero latency.",
                           12.0f, false));
    EXPECT_TRUE (drewText (drawn.glyphs, "Press Analyze, then play the part", 12.5f, true)) << "status 0";
    EXPECT_TRUE (contains (drawn.fills, rig.look.theme.colour (25))) << "badge 2";
    EXPECT_TRUE (contains (drawn.fills, rig.look.theme.colour (28))) << "badges 1 and 3";

    // A View with levels but no plan is still no take.
    ViewBuilder().levels (0, 100, -20.0f).withoutPlan().publish (*rig.processor);
    EXPECT_TRUE (drewText (record (*rig.map).glyphs, "Pick the Source", 13.0f, true));
}

TEST (MapFrame, FirstUseCardsShareTheWidth)
{
    // The three cards and two gaps of 16 px fill 640 px centred on 819 / 2 = 409.5, so they run
    // from 89.5 to 729.5. At a width of 400 only 400 - 60 = 340 px remain, from 30 to 370.
    const auto cards = TimelineView::firstUseCards (819.0f, 332.0f);
    ASSERT_EQ (cards.size(), 3u);
    // total 640, card width (640 - 32) / 3, from 409.5 - 320.
    EXPECT_EQ (cards[0], R (89.5f, 156.0f, 608.0f / 3.0f, 60.0f));
    EXPECT_FLOAT_EQ (cards[1].getX(), 89.5f + 608.0f / 3.0f + 16.0f);
    EXPECT_FLOAT_EQ (cards[2].getRight(), 409.5f + 320.0f);
    const auto narrow = TimelineView::firstUseCards (400.0f, 300.0f);
    EXPECT_FLOAT_EQ (narrow[0].getX(), 30.0f) << "a narrow map leaves 30 px each side";
    EXPECT_FLOAT_EQ (narrow[2].getRight(), 370.0f);
}

TEST (MapFrame, ListeningScreenCountsTheCapturedSeconds)
{
    for (const auto& platform : gwtest::bothPlatforms())
    {
        const gw::ScopedPlatformWords words (platform.words);
        // With nothing captured the line gives advice instead of a time. From then on it shows
        // minutes, seconds and tenths: 62.5 s reads 1:02.5.
        EXPECT_EQ (TimelineView::listeningLine (0.0), "Play the whole part, or just the section you want to ride.");
        EXPECT_EQ (TimelineView::listeningLine (62.5),
                   platform.pick ("1:02.5 captured. Press stop in Logic when the part is done.",
                                  "1:02.5 captured. Press stop in Ardour when the part is done."));
        MapRig rig;
        rig.processor->status.store (1);
        EXPECT_TRUE (drewText (record (*rig.map).glyphs,
                               platform.pick ("Ready - press play in Logic", "Ready - press play in Ardour"), 24.0f, true))
            << platform.name;
    }

    // The rest of the test compares with fixed texts that name Logic, so the macOS words are set
    // whatever platform it runs on.
    const gw::ScopedPlatformWords mac (gw::macWords());
    MapRig rig;
    auto& p = *rig.processor;
    p.status.store (1);
    auto drawn = record (*rig.map);
    EXPECT_TRUE (drewText (drawn.glyphs, "Ready - press play in Logic", 24.0f, true));
    EXPECT_TRUE (drewText (drawn.glyphs, "Play the whole part, or just the section you want to ride.", 14.0f, false));

    // Listening, with 250 frames of the new take in: 2.5 s at 480-sample hops and 48 kHz.
    p.status.store (2);
    p.listening = true;
    p.newTake = false;
    p.take.sampleRate = 48000.0;
    p.take.hop = 480;
    // Default frames are enough, because the expected line depends on the time they span and not
    // on their levels.
    for (int k = 0; k < 250; ++k)
        p.take.frames[k] = gw::Frame {};
    drawn = record (*rig.map);
    EXPECT_TRUE (drewText (drawn.glyphs, "Listening...", 24.0f, true));
    EXPECT_TRUE (drewText (drawn.glyphs, "0:02.5 captured. Press stop in Logic when the part is done.", 14.0f, false));

    p.newTake = true; // the earlier take's frames are still there: nothing of the new one yet
    drawn = record (*rig.map);
    EXPECT_TRUE (drewText (drawn.glyphs, "Play the whole part, or just the section you want to ride.", 14.0f, false));
    p.listening = false;
}
} // namespace
