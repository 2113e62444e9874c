// The performance map's take layers on hand-built Views: what each layer writes (recorded
// glyphs) and where the hover card stands. One hop is one pixel of the main area (x = 48 + hop).

#include "LookTestSupport.h"
#include "MapTestSupport.h"

#include "processor/Parameters.h"
#include "tests/support/PlainParameter.h"
#include "ui/look/TextPainters.h"
#include "ui/look/map/TakeLayers.h"
#include "tests/support/PlatformWordsCases.h"

#include <gtest/gtest.h>

namespace
{
using gwtest::ViewBuilder;
using lookTest::drewText;

// Lock, protect and chorus marks are placed in samples, so their hop positions are multiplied by
// this; segments, phrases and played ranges are given in hops directly. A chorus up to 300 * hop
// therefore ends at sample 144000, level with hop 300.
constexpr std::int64_t hop = 480;

/** The glyphs of one paint of the map over `builder`'s View. */
std::vector<lookTest::DrawnGlyph> paintRecorded (mapTest::MapRig& rig, const ViewBuilder& builder)
{
    // Publishing comes first because the paint reads the View from the processor. The builder
    // stays const, so a test can change it afterwards and paint again, as the chorus test does
    // with chorusOn.
    builder.publish (*rig.processor);
    auto image = lookTest::blank (819, 332);
    lookTest::RecordingContext context (image);
    {
        juce::Graphics g (context);
        rig.map->paint (g);
    }
    return context.glyphs;
}

// Hops 0 to 757 at one level fill the 757 px main area exactly when one hop is one pixel. The
// level also fixes the dB scale: the default -20 gives -12 to -66.
ViewBuilder takeAt (float db = -20.0f)
{
    ViewBuilder b;
    b.levels (0, 757, db);
    return b;
}

struct LayerRig : mapTest::MapRig
{
    LayerRig() { onePixelPerHop(); }
};

TEST (MapTakeLayers, GapsInTheAnalysisAreNamedOnlyWhenWide)
{
    // The gap between the two played ranges is the unanalysed stretch: hops 100 to 160 are too
    // narrow for the words, while 100 to 200 hold them. The width at which the label appears lies
    // somewhere between.
    LayerRig rig;
    auto narrow = takeAt();
    narrow.played (0, 100).played (160, 757);
    EXPECT_FALSE (drewText (paintRecorded (rig, narrow), "NOT ANALYZED", 12.0f, true)) << "60 px";

    auto wide = takeAt();
    wide.played (0, 100).played (200, 757);
    EXPECT_TRUE (drewText (paintRecorded (rig, wide), "NOT ANALYZED", 12.0f, true)) << "100 px";
}

TEST (MapTakeLayers, RejectedMoveHasNoValueLabel)
{
    LayerRig rig;
    auto rejected = takeAt();
    // The suggestion stays at 2 dB and only the decision and the applied gain change. The
    // untouched segment painted below shows that the label is missing because of those changes and
    // not because of the block's width or place.
    rejected.segment (100, 160, 2.0f, [] (gw::Segment& s) {
        s.decision = 2;
        s.appliedDb = 0.0f;
    });
    EXPECT_FALSE (drewText (paintRecorded (rig, rejected), "+2.0", 12.0f, true));

    auto kept = takeAt();
    kept.segment (100, 160, 2.0f);
    EXPECT_TRUE (drewText (paintRecorded (rig, kept), "+2.0", 12.0f, true));
}

TEST (MapTakeLayers, LargestFilterLabelsOnlyTheTenLargest)
{
    LayerRig rig;
    auto b = takeAt();
    for (int i = 0; i < 11; ++i) // 1 dB to 11 dB, 40 px wide, 60 px apart
        b.segment (20 + 60 * i, 60 + 60 * i, (float) (i + 1));
    // The filter lives on the processor and is read by the paint, so it is set before painting. Of
    // the eleven moves only the 1 dB one at hops 20 to 60 falls out of the ten largest; the 20 px
    // between blocks leaves the labels room.
    rig.processor->reviewFilter = TimelineView::filterLargest;
    const auto glyphs = paintRecorded (rig, b);
    EXPECT_FALSE (drewText (glyphs, "+1.0", 12.0f, true)) << "outside the ten largest";
    EXPECT_TRUE (drewText (glyphs, "+2.0", 12.0f, true));
    EXPECT_TRUE (drewText (glyphs, "+11.0", 12.0f, true));
}

TEST (MapTakeLayers, OverlappingLiftLabelKeepsTheFirstAndTheCutBelow)
{
    LayerRig rig;
    auto b = takeAt();
    // Nearly level lifts, so that neither label reaches over the other's block.
    b.segment (100, 112, 2.0f).segment (112, 124, 2.1f).segment (124, 136, -1.0f);
    // The blocks are 12 px wide, so neighbouring label centres are only 12 px apart, far less than
    // a label's width. Lift and cut labels are kept apart separately, which is why the third one
    // survives.
    const auto glyphs = paintRecorded (rig, b);
    EXPECT_TRUE (drewText (glyphs, "+2.0", 12.0f, true));
    EXPECT_FALSE (drewText (glyphs, "+2.1", 12.0f, true)) << "would overlap the first lift label";
    EXPECT_TRUE (drewText (glyphs, "-1.0", 12.0f, true)) << "the cut label sits on its own side";
}

TEST (MapTakeLayers, ChorusHidesItsPhrasesAndNamesItsLift)
{
    LayerRig rig;
    auto b = takeAt();
    // The first phrase lies inside the chorus and the second outside it. The second must still be
    // called Phrase 2, so the numbering counts the hidden phrase too.
    b.chorus (0, 300 * hop).phrase (50, 250).phrase (400, 700);
    auto glyphs = paintRecorded (rig, b);
    EXPECT_TRUE (drewText (glyphs, "Chorus 0.0 dB", 12.0f, true)) << "no curve, no lift";
    EXPECT_FALSE (drewText (glyphs, "Phrase 1", 12.0f, false)) << "the phrase inside the chorus";
    EXPECT_TRUE (drewText (glyphs, "Phrase 2", 12.0f, false)) << "phrases keep their numbers";

    // Only the builder's View changes here; the next paintRecorded publishes it again. Switched
    // off, the chorus loses its dB value but is still named.
    b.view.chorusOn = false;
    EXPECT_TRUE (drewText (paintRecorded (rig, b), "Chorus (off)", 12.0f, true));
}

TEST (MapTakeLayers, MarksAreNamed)
{
    LayerRig rig;
    auto b = takeAt();
    // The two protect marks differ only in their last argument, and that flag is what gives them
    // different names. Each mark is 150 px wide, enough for its text.
    b.lock (50 * hop, 200 * hop).protect (300 * hop, 450 * hop, true).protect (500 * hop, 650 * hop, false);
    const auto glyphs = paintRecorded (rig, b);
    for (const char* name : { "LOCKED", "NEEDS REVIEW", "PROTECTED" })
        EXPECT_TRUE (drewText (glyphs, name, 12.0f, true)) << name;
}

TEST (MapTakeLayers, ScalesFollowTheTakeAndTheLargestSuggestion)
{
    LayerRig rig;
    auto b = takeAt (-20.0f); // dB scale -12 .. -66
    b.segment (100, 160, 1.6f); // gain scale 3 dB
    // Level labels come every 12 dB below the top line and gain labels at half and full scale.
    // They are looked up in plain weight, so the bold value label of the 1.6 dB move cannot stand
    // in for one of them.
    const auto glyphs = paintRecorded (rig, b);
    for (const char* label : { "-24", "-36", "-48", "-60", "+3", "+1.5", "-1.5", "-3", "Silence -50 dB" })
        EXPECT_TRUE (drewText (glyphs, label, 12.0f, false)) << label;
    EXPECT_FALSE (drewText (glyphs, "-12", 12.0f, false)) << "the top line stays unlabelled";
    EXPECT_TRUE (drewText (glyphs, "LIFT", 12.0f, true));
    EXPECT_TRUE (drewText (glyphs, "CUT", 12.0f, true));
}

TEST (MapTakeLayers, TimeTicksEveryTwoSecondsOverTwentySeconds)
{
    LayerRig rig;
    auto b = takeAt();
    // This replaces the rig's one pixel per hop. At 100 hops a second, 2000 hops are 20 seconds,
    // for which the tick step is 2 seconds, so 0:01.0 must be missing.
    rig.map->viewStart = 0.0;
    rig.map->viewEnd = 2000.0;
    const auto glyphs = paintRecorded (rig, b);
    EXPECT_TRUE (drewText (glyphs, "0:02.0", 12.0f, false));
    EXPECT_TRUE (drewText (glyphs, "0:18.0", 12.0f, false));
    EXPECT_FALSE (drewText (glyphs, "0:01.0", 12.0f, false));
}

TEST (MapTakeLayers, TimeLabelsOfAWholeLongTakeKeepTheirRoom)
{
    // A 30-minute take fitted to the map: every minute a label would put thirty 60 px boxes into
    // the ruler, one on top of the other.
    LayerRig rig;
    ViewBuilder b;
    // 180000 hops are 1800 seconds. Over 757 px a minute takes about 25 px, but the 5-minute step
    // chosen for this length puts labels about 126 px apart.
    b.levels (0, 180000, -20.0f);
    rig.map->viewStart = 0.0;
    rig.map->viewEnd = 180000.0;
    const auto glyphs = paintRecorded (rig, b);
    EXPECT_FALSE (drewText (glyphs, "1:00.0", 12.0f, false));
    std::vector<float> xs;
    for (int minute = 5; minute < 30; minute += 5)
    {
        const auto* label = lookTest::findText (glyphs, timeText (60.0 * minute), 12.0f, false);
        // The label points into glyphs, which is kept as a local for that reason, and the
        // assertion stops the test before a null pointer is read.
        ASSERT_NE (label, nullptr) << minute;
        xs.push_back (label->x);
    }
    for (size_t i = 1; i < xs.size(); ++i)
        EXPECT_GE (xs[i] - xs[i - 1], 60.0f) << "labels " << i - 1 << " and " << i << " overlap";

    // For a person to look at, beside the test binary.
    const auto file = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("map-long-take.png");
    // A FileOutputStream on an existing file appends to it, so an old picture has to go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    juce::PNGImageFormat png;
    EXPECT_TRUE (png.writeImageToStream (rig.paintOnce(), out));
}

TEST (MapTakeLayers, HoverOverSilenceNearTheRightEdge)
{
    LayerRig rig;
    auto b = takeAt (-30.0f);
    b.segment (100, 160, 2.0f);
    rig.map->hoverX = 48.0f + 500.0f; // 548 + 282 passes the main area's right edge (805)
    rig.look.theme = gw::ui::themes()[0];
    b.publish (*rig.processor);

    // Both the pixels and the glyphs are needed here, so the test paints for itself. Pointer x 548
    // is hop 500, or 5.0 seconds, well past the move that ends at hop 160, hence the silence line
    // and the zero gain.
    auto image = lookTest::blank (819, 332);
    lookTest::RecordingContext context (image);
    {
        juce::Graphics g (context);
        g.fillAll (rig.look.theme.colour (0));
        rig.map->paint (g);
    }
    for (const char* line : { "Level -30.0 dB  ->  -30.0 dB", "Gain 0.0 dB", "Silence - never lifted" })
        EXPECT_TRUE (drewText (context.glyphs, line, 12.0f, false)) << line;
    EXPECT_TRUE (drewText (context.glyphs, "0:05.0", 12.0f, true));

    const auto card = rig.look.theme.colour (2);
    // The card is 270 px wide and stands 12 px from the pointer, so on the left it starts at 548 -
    // 282 = 266. The second probe lies where a card on the right would be.
    EXPECT_TRUE (lookTest::near (image.getPixelAt (548 - 282 + 5, 150), card, 12)) << "left of the pointer";
    EXPECT_FALSE (lookTest::near (image.getPixelAt (548 + 12 + 5, 150), card, 2)) << "nothing right of it";

    rig.map->isDragging = true; // a drag hides the hover
    EXPECT_FALSE (drewText (paintRecorded (rig, b), "Silence - never lifted", 12.0f, false));
}

TEST (MapTakeLayers, DragPreviewsSayWhatTheReleaseDoes)
{
    LayerRig rig;
    auto b = takeAt();
    rig.map->isDragging = true;
    rig.map->dragStartX = 100.0f;
    rig.map->dragX = 400.0f;
    for (const auto& platform : gwtest::bothPlatforms())
    {
        // The words are swapped only while this object lives, so the paint has to happen inside
        // the same loop pass.
        const gw::ScopedPlatformWords words (platform.words);
        const auto drawn = paintRecorded (rig, b);
        EXPECT_TRUE (drewText (drawn, platform.pick ("release to lock (Option-drag protects)",
                                                     "release to lock (Shift-drag protects)"),
                               12.0f, true))
            << platform.name;
        // The middle dot is not ASCII, so it is decoded explicitly from its UTF-8 bytes.
        const auto dot = juce::String::fromUTF8 ("  \xc2\xb7  ");
        EXPECT_TRUE (drewText (drawn,
                               "Click a move" + dot + "drag to lock" + dot
                                   + platform.pick ("Option-drag", "Shift-drag") + " to protect" + dot
                                   + "drag the phrase strip to mark a chorus" + dot + "wheel zooms",
                               12.0f, false))
            << platform.name << ": the hint line";
    }
    rig.map->optionDrag = true;
    EXPECT_TRUE (drewText (paintRecorded (rig, b), "release to protect expression", 12.0f, true));
    // Cleared so that the chorus text is tested with the phrase strip flag alone.
    rig.map->optionDrag = false;
    rig.map->phraseStripPress = true;
    EXPECT_TRUE (drewText (paintRecorded (rig, b), "release to mark a chorus", 12.0f, true));
}

TEST (MapTakeLayers, TopLevelLabelGivesWayToTheUnit)
{
    LayerRig rig;
    const auto glyphs = paintRecorded (rig, takeAt (-10.0f)); // dB scale -6 .. -60: -12 sits 13 px under the top
    EXPECT_TRUE (drewText (glyphs, "dB", 12.0f, false));
    EXPECT_FALSE (drewText (glyphs, "-12", 12.0f, false)) << "would overlap the dB label";
    for (const char* label : { "-24", "-36", "-48" })
        EXPECT_TRUE (drewText (glyphs, label, 12.0f, false)) << label;
}

TEST (MapTakeLayers, ValueLabelOverANeighbouringBlockIsLeftOut)
{
    LayerRig rig;
    auto b = takeAt();
    // A narrow 1 dB lift whose centred label reaches over the taller 3 dB block right of it.
    b.segment (100, 112, 1.0f).segment (113, 160, 3.0f);
    // The first label is centred at x = 48 + 106 = 154 and its text reaches past 161, where the
    // neighbour starts. Whether that matters depends on height: a taller neighbour blocks the
    // label, a lower one passes under it.
    const auto glyphs = paintRecorded (rig, b);
    EXPECT_FALSE (drewText (glyphs, "+1.0", 12.0f, true)) << "drawn over the next block";
    EXPECT_TRUE (drewText (glyphs, "+3.0", 12.0f, true)) << "the block's own label has room";

    auto lower = takeAt();
    lower.segment (100, 112, 3.0f).segment (113, 160, 1.0f); // the neighbour stays under the label
    EXPECT_TRUE (drewText (paintRecorded (rig, lower), "+3.0", 12.0f, true));
}

TEST (MapTakeLayers, SilenceLabelSitsOnTheMapBackground)
{
    LayerRig rig;
    auto b = takeAt (-20.0f); // the before-level fills the main area up to -20 dB, over the label
    b.publish (*rig.processor);
    gwtest::setPlain (*rig.processor, ids::silence, -50.0f);

    auto image = lookTest::blank (819, 332);
    {
        juce::Graphics g (image);
        g.fillAll (rig.look.theme.colour (1));
        rig.map->paint (g);
    }
    const auto& main = rig.map->mainArea;
    const auto scale = gw::ui::map::levelScaleFor (-20.0f);
    const float y = scale.y (-50.0f, main.getY(), main.getBottom());
    const float textLeft = main.getRight() - 4.0f - textWidth ("Silence -50 dB", 12.0f, false);
    // The probe is 2 px left of the text and 8 px above the silence line, inside the 3 px the
    // backdrop extends beyond the text. Without the backdrop this pixel would show the level fill
    // instead of the background.
    const auto beside = image.getPixelAt ((int) textLeft - 2, (int) (y - 8.0f));
    EXPECT_TRUE (lookTest::near (beside, rig.look.theme.colour (1), 2)) << beside.toDisplayString (true);
}
} // namespace
