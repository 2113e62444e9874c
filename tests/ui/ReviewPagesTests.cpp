// The move panel's pages and the This take panel as they paint (what each writes and where,
// recorded through the panels' canvas), and the chorus and style controls through their handlers:
// lift, switch and removal of chorus marks, Use my style and the style reset with its backup.

#include "ReviewTestSupport.h"

#include "processor/StyleFile.h"
#include "ui/look/TextPainters.h"
#include "ui/review/StyleReset.h"

#include <gtest/gtest.h>

namespace
{
using gw::ui::PanelDrawn;
using reviewTest::ReviewRig;
using Rf = juce::Rectangle<float>;
// Marks and selections are in samples, segments in hops. At the 48 kHz the expected times imply, a
// hop lasts 10 ms: hop 100 is sample 48000 and is written as 0:01.0.
constexpr std::int64_t hop = 480;
// Built from the code point, so the expected strings do not depend on how the compiler reads the
// encoding of this source file.
const juce::String dot = juce::String::charToString ((juce::juce_wchar) 0x00B7);

struct ReviewPages : ::testing::Test
{
    // Members are initialised in the order they are declared, so the rig must stay above the
    // editor reference, which comes from rig.open() and is valid only while the rig lives.
    ReviewRig rig;
    GainwrightEditor& e = rig.open();
    std::vector<PanelDrawn> drawn;

    // Hands the built View to the processor and then runs the editor's timer tick by hand. Without
    // the tick the editor would still hold what it read before, as no message loop runs between
    // the lines of a test.
    void publish (const gwtest::ViewBuilder& b)
    {
        b.publish (*rig.processor);
        e.timerCallback();
    }

    /** What the move panel (or This take) drew in one paint. */
    const std::vector<PanelDrawn>& paint (bool side = false)
    {
        // The list is reused, so a pointer that find() returned for an earlier paint is no longer
        // valid after this. Look each text up again after every paint().
        drawn.clear();
        // The image has the size the expected areas assume: margins of 14 on both sides of a 243
        // wide text column make 271, and the left rule is 332 high.
        auto image = juce::Image (juce::Image::ARGB, 271, 332, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        // The recorder is attached for this one paint only and detached below, so other paints of
        // the editor add nothing to the list and no pointer to it stays behind.
        e.panelRecord = &drawn;
        if (side)
            e.paintSide (g);
        else
            e.paintInspector (g);
        e.panelRecord = nullptr;
        return drawn;
    }

    // Matches the whole text and returns the first hit in paint order, or null when the text was
    // not drawn. Tests that use the result further assert on it first, because a null pointer
    // would crash the run instead of failing one test.
    const PanelDrawn* find (const juce::String& text) const
    {
        for (const auto& d : drawn)
            if (d.text == text)
                return &d;
        return nullptr;
    }

    // For long sentences whose first words are enough to identify them. Like find(), it gives the
    // first match or null.
    const PanelDrawn* findStarting (const juce::String& start) const
    {
        for (const auto& d : drawn)
            if (d.text.startsWith (start))
                return &d;
        return nullptr;
    }

    // Counts only the two kinds that carry text, so fills and rules do not matter. Zero therefore
    // means an empty page even though its frame was painted.
    int texts() const
    {
        int n = 0;
        for (const auto& d : drawn)
            n += d.kind == PanelDrawn::Kind::line || d.kind == PanelDrawn::Kind::fitted ? 1 : 0;
        return n;
    }

    juce::Colour colour (int i) const { return e.look.theme.colour (i); }

    // Writes the learned base straight into the edits under the edit lock, without going through a
    // handler. Each entry is a sum of amounts and a number of choices, so { 3.0f, 6 } means an
    // average of 0.5.
    void setStyleBase (const gw::StyleStats& base, int songs)
    {
        GainwrightProcessor::FairLock::Scoped hold (rig.processor->editLock);
        rig.processor->edits.styleBase = base;
        rig.processor->edits.styleSongs = songs;
    }
};

/** Three moves (the second follows the learned style at 0.5 of kind 0), a non-move, a Lock and
    two Protect marks, one needing review, and two chorus marks. */
gwtest::ViewBuilder pageTake()
{
    gwtest::ViewBuilder b;
    // Hops 0 to 400 are 4.0 seconds of take, played throughout and covered by a single phrase.
    b.levels (0, 400, -20.0f)
        .played (0, 400)
        .phrase (0, 400)
        .source (gw::Source::Vocal)
        .segment (100, 150, 3.0f, [] (gw::Segment& s) { s.confidence = 0.82f; })
        .segment (200, 230, -2.0f, [] (gw::Segment& s) {
            // The numbers agree with each other: a suggested -2.0 dB followed at 0.5 gives -1.0 dB
            // applied. Phrases count from 0 here and from 1 on the page, so this one shows as
            // Phrase 2.
            s.styleFollowed = 1, s.styleClass = 0, s.amount = 0.5f, s.appliedDb = -1.0f, s.phrase = 1;
        })
        .segment (250, 280, 0.0f, [] (gw::Segment& s) { s.appliedDb = 0.8f; })
        .segment (300, 330, 2.0f, [] (gw::Segment& s) { s.decision = 2, s.appliedDb = 0.0f; })
        .lock (40 * hop, 60 * hop)
        .protect (240000, 360000, true)
        .protect (380 * hop, 390 * hop, false)
        .chorus (100 * hop, 160 * hop)
        .chorus (300 * hop, 360 * hop);
    // What this take itself taught about kind 0: amounts adding up to 3.0 over 6 choices, so 0.5
    // on average. It is kept apart from the base that other songs supply.
    b.plan.style[0] = { 3.0f, 6 };
    b.plan.styledMoves = 1;
    return b;
}
} // namespace

TEST_F (ReviewPages, NothingSelectedDrawsOnlyTheFrame)
{
    // The take is full of moves and marks, so an empty page here can only come from the missing
    // selection.
    publish (pageTake());
    paint();
    EXPECT_EQ (texts(), 0);
    // This must be an ASSERT, since the lines below index the list directly.
    ASSERT_EQ (drawn.size(), 3u) << "the fill and the two rules";
    EXPECT_EQ (drawn[0].kind, PanelDrawn::Kind::fill);
    EXPECT_EQ (drawn[0].colour, colour (2));
    // The first rule is the panel's left edge over its full height. The second lies under the
    // title row and keeps the 14 pixel margins: 14 + 243 = 257, and 271 - 257 = 14.
    EXPECT_EQ (drawn[1].area, Rf (0, 0, 1, 332));
    EXPECT_EQ (drawn[2].area, Rf (14, 39, 243, 1));

    // A selection can outlive the segment it pointed to. A start that matches no segment has to
    // paint like no selection at all.
    e.timeline.selectedStart = 12345; // no segment starts there
    paint();
    EXPECT_EQ (texts(), 0);
}

TEST_F (ReviewPages, TheMovePageSaysWhatTheMoveIsAndWhatWasDecided)
{
    publish (pageTake());
    rig.select (100);
    paint();

    // The segment at hop 250 has no suggested change and is not counted, which leaves the starts
    // 100, 200 and 300 as the list.
    const auto* position = find ("1 / 3");
    ASSERT_NE (position, nullptr) << "first of the three moves of the review list";
    // The counter fills the gap between the two arrow buttons, so the expected area is taken from
    // their bounds and follows them if they move.
    EXPECT_EQ (position->area, Rf ((float) e.movePrevious.getRight(), 9, (float) (e.moveNext.getX() - e.movePrevious.getRight()), 24));

    const auto heading = "Word " + dot + " ";
    ASSERT_NE (find (heading), nullptr);
    EXPECT_EQ (find (heading)->area.getPosition(), juce::Point<float> (14, 46));
    const auto* verb = find ("Lift");
    ASSERT_NE (verb, nullptr);
    EXPECT_EQ (verb->colour, colour (19));
    // The heading starts at 14 and the verb follows it 2 pixels after its end, hence the measured
    // width plus 16. Measuring the text keeps the test independent of the font's exact metrics.
    EXPECT_FLOAT_EQ (verb->area.getX(), textWidth (heading, 15.0f, true) + 16.0f);

    // Segment 100 to 150 times 480 gives samples 48000 to 72000, which is 1.0 to 1.5 seconds. Its
    // phrase index was left at its default and reads as Phrase 1.
    ASSERT_NE (find ("0:01.0 - 0:01.5  " + dot + "  Phrase 1"), nullptr);
    const auto* gain = find ("+3.0 dB");
    ASSERT_NE (gain, nullptr);
    EXPECT_EQ (gain->height, 28.0f);
    EXPECT_EQ (gain->colour, colour (19));

    const auto* chip = find ("Kept");
    ASSERT_NE (chip, nullptr);
    EXPECT_EQ (chip->colour, colour (21));
    // The chip follows the gain text with a gap of 12 (14 + 12 = 26) and is 16 wider than its own
    // word, so both its place and its size depend on measured text.
    EXPECT_EQ (chip->area, Rf (textWidth ("+3.0 dB", 28.0f, true) + 26.0f, 92, textWidth ("Kept", 12.0f, true) + 16.0f, 20));

    ASSERT_NE (find ("Sure"), nullptr);
    ASSERT_NE (find ("82 %"), nullptr);
    EXPECT_EQ (find ("82 %")->colour, colour (5));
    EXPECT_NE (findStarting ("Suggested "), nullptr);
    // 172 is the row's place on a page without the style line. The test for a move that follows
    // the style expects it 14 pixels lower.
    EXPECT_EQ (find ("Amount")->area.getY(), 172.0f);
    EXPECT_EQ (find ("Amount")->colour, colour (12));

    // A rejected lift: gain in the text colour, the amber chip.
    rig.select (300);
    paint();
    // The segment suggests +2.0 dB, but its decision leaves 0.0 dB applied, and the large figure
    // shows the applied value.
    EXPECT_EQ (find ("0.0 dB")->colour, colour (5));
    EXPECT_EQ (find ("Rejected")->colour, colour (24));
}

TEST_F (ReviewPages, AMoveThatFollowsTheStyleSaysWhatItLearned)
{
    // The base is in place before the View is published, so the tick inside publish() already sees
    // both sources of learning.
    setStyleBase ([] {
        gw::StyleStats s {};
        s[0] = { 3.0f, 6 };
        return s;
    }(), 2);
    publish (pageTake());
    rig.select (200);
    paint();

    EXPECT_EQ (find ("Your style")->colour, colour (27)) << "the chip";
    // Both sources are added before the average is taken: (3.0 + 3.0) / (6 + 6) = 0.5, written as
    // 50 % and 12 times.
    const auto* note = find ("Your style: 50 %, you usually reduce cuts on line ends (12 times). Keep = 100 % here.");
    ASSERT_NE (note, nullptr) << "6 choices of the base and 6 of this take";
    EXPECT_EQ (note->area, Rf (14, 154, 243, 30));
    EXPECT_EQ (note->maxLines, 2);
    EXPECT_EQ (note->colour, colour (27));
    EXPECT_EQ (find ("Amount")->area.getY(), 186.0f) << "one line lower";
    // Hops 200 to 230 are samples 96000 to 110400, so 2.0 to 2.3 seconds.
    ASSERT_NE (find ("0:02.0 - 0:02.3  " + dot + "  Phrase 2"), nullptr);
}

TEST_F (ReviewPages, ASegmentWithoutAMoveShowsNoChipSurenessOrAppliedLine)
{
    publish (pageTake());
    // Here the selection is set on the timeline directly, so refreshInspector() has to follow for
    // the panel's controls to take it in.
    e.timeline.selectedStart = 250;
    e.refreshInspector();
    paint();
    EXPECT_NE (find ("Follows"), nullptr);
    EXPECT_EQ (find ("Follows")->colour, colour (13));
    // The figure is the applied 0.8 dB, although the suggestion of this segment is 0.0 dB. A
    // segment can change the level without being a move to decide on.
    EXPECT_NE (find ("+0.8 dB"), nullptr);
    EXPECT_EQ (find ("+0.8 dB")->colour, colour (5));
    EXPECT_EQ (find ("Kept"), nullptr);
    EXPECT_EQ (find ("Sure"), nullptr);
    EXPECT_EQ (findStarting ("Suggested "), nullptr);
    // Colour 13 instead of 12 sets the label apart from that of a move whose amount can be set.
    EXPECT_EQ (find ("Amount")->colour, colour (13));
}

TEST_F (ReviewPages, LockAndProtectPagesAndWhichWins)
{
    publish (pageTake());
    // Both selections are set on purpose to force the conflict; the Lock stays selected for the
    // rest of the test.
    e.timeline.selectedLock = 0;
    e.timeline.selectedProtect = 0;
    e.refreshInspector();
    paint();
    ASSERT_NE (find ("Protect mark - needs review"), nullptr) << "a Protect mark wins over a Lock";
    EXPECT_EQ (find ("Protect mark - needs review")->colour, colour (24));
    // The mark is given in samples: 240000 / 48000 = 5.0 and 360000 / 48000 = 7.5 seconds.
    EXPECT_NE (find ("0:05.0 - 0:07.5"), nullptr);
    const auto* body = findStarting ("After the audio changed");
    ASSERT_NE (body, nullptr);
    EXPECT_EQ (body->area, Rf (14, 90, 243, 56));
    EXPECT_EQ (body->maxLines, 4);

    // No refresh is needed before this paint, because the page's texts follow the timeline's
    // selection at the moment of painting.
    e.timeline.selectedProtect = 1;
    paint();
    EXPECT_EQ (find ("Protected expression")->colour, colour (21));

    // The take has only Protect marks 0 and 1. An index past them must not be read; it counts as
    // no Protect selection, and the Lock at index 0 that is still selected comes through.
    e.timeline.selectedProtect = 7; // out of range: the Lock shows
    paint();
    ASSERT_NE (find ("Locked region"), nullptr);
    EXPECT_EQ (findStarting ("Gainwright never changes")->area, Rf (14, 90, 243, 40));
    EXPECT_EQ (findStarting ("Gainwright never changes")->maxLines, 3);
}

TEST_F (ReviewPages, TheChorusPageShowsTheMarkAndWhatThePeaksAllow)
{
    auto b = pageTake();
    // A copy of the step curve is made so that its chorus lifts can be filled in before it is
    // shared with the View.
    auto curve = std::make_shared<gw::GainCurve> (*reviewTest::stepCurve ({}));
    // Each entry holds start, end and the lift the peaks allow. The wanted lift is 1.5 dB, so the
    // first mark gets all of it and the second is held to 0.8 dB.
    curve->chorusLifts = { { 100 * hop, 160 * hop, 1.5f }, { 300 * hop, 360 * hop, 0.8f } };
    b.curve (curve);
    publish (b);
    e.showChorus (5); // past the end: the last mark
    paint();
    EXPECT_EQ (e.timeline.selectedChorus, 1);
    ASSERT_NE (find ("Chorus"), nullptr);
    // Index 1 is written as 2 of 2, and hops 300 to 360 as 3.0 to 3.6 seconds.
    EXPECT_NE (find ("0:03.0 - 0:03.6  " + dot + "  2 of 2 choruses"), nullptr);
    EXPECT_NE (find ("Lift"), nullptr);
    const auto* note = find ("Peaks limit it here to +0.8 dB");
    ASSERT_NE (note, nullptr);
    EXPECT_FLOAT_EQ (note->area.getX(), (float) e.chorusLiftToggle.getRight() + 2.0f);
    const auto* why = findStarting ("Every chorus comes up together");
    ASSERT_NE (why, nullptr);
    // The text starts at 164 and ends 8 pixels above the remove button: 164 + (y - 172) = y - 8.
    // It takes whatever height the button leaves.
    EXPECT_EQ (why->area, Rf (14, 164, 243, (float) e.removeMarkButton.getY() - 172.0f));
    // A minimum scale of 1 means the sentence may wrap but is not squeezed narrower to fit.
    EXPECT_EQ (why->minScale, 1.0f);
    EXPECT_FALSE (why->text.contains ("Aim"));

    e.showChorus (0);
    paint();
    EXPECT_EQ (find ("Peaks limit it here to +0.8 dB"), nullptr) << "the first chorus gets its whole lift";

    // Aim on and measured adds its sentence.
    rig.processor->parameters.getParameter (ids::aimMode)->setValueNotifyingHost (0.5f);
    rig.processor->aimValid = true;
    paint();
    EXPECT_TRUE (findStarting ("Every chorus comes up together")->text.endsWith ("Aim keeps the take's average on target."));
}

TEST_F (ReviewPages, TheYourStylePageListsWhatItLearned)
{
    gw::StyleStats base {};
    // Slot 3 averages 10.8 / 12 = 0.9, yet its row below reads 100 %, so a share this close to
    // full counts as full.
    base[3] = { 10.8f, 12 }; // 0.9: kept as suggested
    base[5] = { 3.0f, 3 };   // too few
    setStyleBase (base, 2);
    auto b = pageTake();
    // Replaces the figure that pageTake() put there: 6.0 / 12 = 0.5, the 50 % expected below.
    b.plan.style[0] = { 6.0f, 12 }; // 0.5 from this take
    publish (b);
    e.yourStyleClicked();
    paint();

    ASSERT_NE (find ("Your style"), nullptr);
    // All choices count towards the total, even those of a kind with too few to act on: 12 + 12 +
    // 3 = 27. The two songs of the base and this take make 3.
    EXPECT_NE (find ("Learned from 27 choices in 3 songs"), nullptr) << "this take counts as a song";
    const auto* followers = find ("1 move here follows it");
    ASSERT_NE (followers, nullptr);
    EXPECT_FLOAT_EQ (followers->area.getX(), (float) e.useMyStyleToggle.getRight() + 4.0f);
    const auto* first = find ("Cuts on line ends");
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->area, Rf (14, 127, 187, 15));
    EXPECT_EQ (find ("12 choices " + dot + " you usually reduce")->area.getY(), 141.0f);
    EXPECT_EQ (find ("50 %")->colour, colour (27));
    // Rows are 28 pixels apart, and kinds without choices leave no gap: slot 3 comes directly
    // after slot 0, at 127 + 28 = 155.
    EXPECT_EQ (find ("Lifts on soft words")->area.getY(), 155.0f);
    EXPECT_EQ (find ("100 %")->colour, colour (12));
    const auto* footer = findStarting ("A kind changes once 5");
    ASSERT_NE (footer, nullptr);
    EXPECT_EQ (footer->colour, colour (12));
    // Two rows end at 127 + 2 * 28 = 183 and the footer follows 8 pixels on. The kind with 3
    // choices, below the 5 the footer names, therefore takes up no row.
    EXPECT_EQ (footer->area.getY(), 191.0f);

    // Switched off: the followers line goes.
    {
        // The braces around this limit the lock to the change itself, so it is released again
        // before the page is painted.
        GainwrightProcessor::FairLock::Scoped hold (rig.processor->editLock);
        rig.processor->edits.styleOn = false;
    }
    paint();
    EXPECT_EQ (find ("1 move here follows it"), nullptr);
}

TEST_F (ReviewPages, NothingLearnedShowsTheLongFooterInTheTextColour)
{
    // One undecided move and no style figures, so neither the take nor a base has anything to
    // list.
    publish (gwtest::ViewBuilder().played (0, 100).segment (0, 50, 2.0f));
    e.yourStyleClicked();
    paint();
    EXPECT_NE (find ("Learns from your Keep, Reduce and Reject choices"), nullptr);
    const auto* footer = findStarting ("Every Keep, Reduce, Reject and Amount you set teaches it.");
    ASSERT_NE (footer, nullptr);
    EXPECT_EQ (footer->colour, colour (5));
    EXPECT_EQ (footer->maxLines, 4);
}

TEST_F (ReviewPages, ThisTakeShowsTheFiguresOrWhatToDoFirst)
{
    // Painted before anything is published, which is the state of a new instance.
    paint (true);
    ASSERT_NE (find ("This take"), nullptr);
    const auto* empty = findStarting ("Nothing analyzed yet.");
    ASSERT_NE (empty, nullptr);
    EXPECT_EQ (empty->area, Rf (14, 50, 243, 100));
    // Only the title and the hint; none of the row labels may appear beside them.
    EXPECT_EQ (texts(), 2);

    pageTake().publishWithTake (*rig.processor); // the Choruses row reads the edits' marks
    e.timerCallback();
    paint (true);
    const char* labels[] = { "Analyzed", "Lifts / cuts", "Protected", "Largest move", "Average ride", "Overall / rides",
                             "Choruses", "Your style" };
    for (int r = 0; r < 8; ++r)
    {
        const auto* label = find (labels[r]);
        ASSERT_NE (label, nullptr) << labels[r];
        // Rows are 35 high and start at 40, with the text 2 pixels into each: row 0 at 42, row 7
        // at 40 + 245 + 2 = 287. The width of 215 ends at the right margin, 257.
        EXPECT_EQ (label->area, Rf (42, 40.0f + 35.0f * (float) r + 2.0f, 215, 16)) << labels[r];
    }
    EXPECT_NE (find ("0:04.0"), nullptr);
    EXPECT_NE (find ("(1 phrase)"), nullptr) << "no gaps";
    EXPECT_NE (find ("2 marked"), nullptr);
    // The count has the chorus colour rather than the ordinary text colour used for other figures.
    EXPECT_EQ (find ("2 marked")->colour, colour (34));
    EXPECT_NE (find (dot + " +1.5 dB"), nullptr);
    // The base is empty in this test, so the 6 choices in the plan alone are enough for the row to
    // say On.
    EXPECT_NE (find ("On"), nullptr) << "the plan's own counts are learned";
    EXPECT_NE (find ("(1 move follows it)"), nullptr);

    int rules = 0;
    // The height check keeps out a vertical rule such as the 332 high left edge, which would
    // otherwise be counted as a divider. Row 7 is the last and has no line under it.
    for (const auto& d : drawn)
        rules += d.kind == PanelDrawn::Kind::rule && d.area.getHeight() == 1.0f ? 1 : 0;
    EXPECT_EQ (rules, 1 + 7) << "under the title and under rows 0 to 6";
}

// ---- chorus mark editing -------------------------------------------------------------------

struct ChorusEditing : ReviewPages
{
    void SetUp() override
    {
        // The order matters: analyse first so that there is a take, tick so the editor sees it,
        // then change the edits and tick again. Without the second tick the page would not know
        // the marks.
        rig.analyse();
        e.timerCallback();
        auto edits = rig.edits();
        // Three marks of half a second at 48 kHz, with different starts so that a test can tell
        // which one was left after a removal.
        edits.choruses = { { 0, 24000, false }, { 48000, 72000, false }, { 96000, 120000, false } };
        rig.processor->changeEdits (edits, true);
        e.timerCallback();
    }
};

TEST_F (ChorusEditing, TheLiftTakesHalfDecibelStepsWithinItsRange)
{
    e.showChorus (0);
    struct Case
    {
        const char* typed;
        float stored;
    };
    // The cases cover a dropped sign (-2 gives 2.0), rounding to the nearest half (2.3 gives 2.5),
    // both ends of the range (0.1 gives 0.5, 9 gives 3.0), and text with a unit or a plus sign.
    for (const auto& c : { Case { "-2", 2.0f }, Case { "2.3", 2.5f }, Case { "0.1", 0.5f }, Case { "9 dB", 3.0f },
                           Case { "+1.0 dB", 1.0f } })
    {
        // The text takes the same way as typed input: parsed by the slider, then set. The
        // synchronous notification runs the change handler before setValue returns, so the edits
        // can be read on the next line.
        e.liftSlider.setValue (e.liftSlider.getValueFromText (c.typed), juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (rig.edits().chorusLiftDb, c.stored) << c.typed;
    }
    EXPECT_EQ (e.liftSlider.getTextFromValue (2.0), "+2.0 dB");

    // A lift below the slider's range still stores 0.5 dB.
    const int before = rig.undoSteps();
    e.liftChanged (0.2, false);
    EXPECT_FLOAT_EQ (rig.edits().chorusLiftDb, 0.5f);
    EXPECT_EQ (rig.undoSteps(), before + 1);
}

TEST_F (ChorusEditing, ADragIsOneUndoStep)
{
    e.showChorus (0);
    const int before = rig.undoSteps();
    // The start and end handlers are called by hand around the changes. They are what groups the
    // three values into one step.
    e.liftSlider.onDragStart();
    for (double v : { 2.0, 2.5, 3.0 })
        e.liftChanged (v, true);
    e.liftSlider.onDragEnd();
    EXPECT_FLOAT_EQ (rig.edits().chorusLiftDb, 3.0f);
    EXPECT_EQ (rig.undoSteps(), before + 1);
    e.undoClicked();
    // Undo returns to the value from before the drag, not to 2.0 or 2.5 on the way.
    EXPECT_FLOAT_EQ (rig.edits().chorusLiftDb, 1.5f);
}

TEST_F (ChorusEditing, TheSwitchTurnsTheLiftOffAndDisablesTheSlider)
{
    e.showChorus (1);
    EXPECT_TRUE (e.liftSlider.isEnabled());
    // The state is set silently and the handler called afterwards, so it runs exactly once and
    // finds the new state, as after a real click.
    e.chorusLiftToggle.setToggleState (false, juce::dontSendNotification);
    e.chorusLiftToggle.onClick();
    EXPECT_FALSE (rig.edits().chorusOn);
    EXPECT_FALSE (e.liftSlider.isEnabled());
    EXPECT_EQ (rig.edits().choruses.size(), 3u) << "the marks stay";

    e.chorusLiftToggle.setToggleState (true, juce::dontSendNotification);
    e.chorusLiftToggle.onClick();
    EXPECT_TRUE (e.liftSlider.isEnabled());
    // Switching off does not clear the lift; the value from before is still there.
    EXPECT_DOUBLE_EQ (e.liftSlider.getValue(), 1.5);
}

TEST_F (ChorusEditing, RemovingMarksMovesThePageOnAndClosesItAtTheLast)
{
    // The selected index is also the last one, so after the removal it would point past the end
    // and has to step back to 1.
    e.showChorus (2);
    e.removeMarkButton.onClick();
    EXPECT_EQ (rig.edits().choruses.size(), 2u);
    EXPECT_TRUE (e.chorusPageOpen);
    EXPECT_EQ (e.timeline.selectedChorus, 1) << "the new last one";

    // Sample 96000 went first and sample 0 goes now, which leaves the mark at 48000. It slides
    // into index 0, so the selection keeps its number but means another mark.
    e.showChorus (0);
    e.removeMarkButton.onClick();
    ASSERT_EQ (rig.edits().choruses.size(), 1u);
    EXPECT_EQ (rig.edits().choruses[0].start, 48000) << "the former second one";
    EXPECT_EQ (e.timeline.selectedChorus, 0);

    const int before = rig.undoSteps();
    e.removeMarkButton.onClick();
    EXPECT_TRUE (rig.edits().choruses.empty());
    EXPECT_FALSE (e.chorusPageOpen);
    EXPECT_EQ (e.timeline.selectedChorus, -1);
    EXPECT_FALSE (e.movePanel.isVisible());
    EXPECT_TRUE (e.takePanel.isVisible());
    EXPECT_EQ (rig.undoSteps(), before + 1);

    e.undoClicked();
    EXPECT_EQ (rig.edits().choruses.size(), 1u) << "Undo brings the mark back";
}

TEST_F (ChorusEditing, RemoveAllIsOneStepAndANoOpAddsNone)
{
    e.showChorus (1);
    const int before = rig.undoSteps();
    e.removeAllButton.onClick();
    EXPECT_TRUE (rig.edits().choruses.empty());
    EXPECT_FALSE (e.chorusPageOpen);
    EXPECT_EQ (rig.undoSteps(), before + 1);
    // Called directly because the page with the button is closed by now. An empty list must not
    // leave a step that undoes nothing.
    e.removeAllClicked();
    EXPECT_EQ (rig.undoSteps(), before + 1) << "nothing left to remove";
}

TEST_F (ChorusEditing, TheChorusesLinkOpensThePageOrTheGuide)
{
    e.chorusesLink.onClick();
    EXPECT_TRUE (e.chorusPageOpen);
    EXPECT_TRUE (e.movePanel.isVisible());
    EXPECT_EQ (e.timeline.selectedChorus, 0);
    EXPECT_EQ (e.chorusesLink.getButtonText(), "") << "This take paints the row's words";

    // Clears the marks so that the same link takes its other way: with no chorus to show, it opens
    // the guide at the section on marks.
    e.removeAllClicked();
    e.chorusesLink.onClick();
    EXPECT_TRUE (e.guideCard.isVisible());
    EXPECT_EQ (e.guideSectionAsked, "CHORUS MARKS");
    EXPECT_FALSE (e.movePanel.isVisible());
    EXPECT_TRUE (e.takePanel.isVisible());
}

// ---- style controls and the style reset ----------------------------------------------------

struct StyleControls : ReviewPages
{
    juce::File styleFile() const { return rig.files.folder.getChildFile ("style.json"); }
    // The name is spelled out instead of taken from review::styleBackupName, so a change of the
    // name on disk makes these tests fail.
    juce::File backup() const { return rig.files.folder.getChildFile ("style-before-reset.json"); }
    /** A style file of one other song, which taught 5 choices of the first kind. */
    const juce::String anotherSong { "{\"v\":1,\"songs\":{\"another\":[[4,5],[0,0],[0,0],[0,0],[0,0],[0,0]]}}" };

    /** Reads what the other songs taught from the style file into the take, as a new take does. */
    void learnFromTheFile()
    {
        // The refresh changes styleBase and styleSongs in the edits, so the edit lock is held
        // around it.
        GainwrightProcessor::FairLock::Scoped hold (rig.processor->editLock);
        rig.processor->refreshStyleBase();
    }

    void SetUp() override
    {
        rig.analyse();
        e.timerCallback();
        e.yourStyleClicked();
    }
};

TEST_F (StyleControls, UseMyStyleIsOneUndoStepOnlyWhenItChanges)
{
    const bool on = rig.edits().styleOn;
    ASSERT_TRUE (on) << "new instances learn";
    EXPECT_TRUE (e.useMyStyleToggle.getToggleState());

    const int before = rig.undoSteps();
    // The handler compares the toggle with the edits. As they agree here, nothing is stored and no
    // step is added.
    e.useMyStyleToggle.onClick(); // the toggle still shows the state the edits have
    EXPECT_EQ (rig.undoSteps(), before);

    e.useMyStyleToggle.setToggleState (false, juce::dontSendNotification);
    e.useMyStyleToggle.onClick();
    EXPECT_FALSE (rig.edits().styleOn);
    EXPECT_EQ (rig.undoSteps(), before + 1);

    e.undoClicked();
    EXPECT_TRUE (rig.edits().styleOn);
    EXPECT_TRUE (e.useMyStyleToggle.getToggleState());

    // Switching it on again reads what the other songs taught from the file anew.
    e.useMyStyleToggle.setToggleState (false, juce::dontSendNotification);
    e.useMyStyleToggle.onClick();
    // The file changes while the switch is off, so the figures checked below can only have arrived
    // through switching on. The sixth pair, [2,4], becomes slot 5 with 4 choices.
    ASSERT_TRUE (styleFile().replaceWithText ("{\"v\":1,\"songs\":{\"other\":[[0,0],[0,0],[0,0],[0,0],[0,0],[2,4]]}}"));
    e.useMyStyleToggle.setToggleState (true, juce::dontSendNotification);
    e.useMyStyleToggle.onClick();
    EXPECT_EQ (rig.edits().styleBase[5].count, 4);
    EXPECT_EQ (rig.edits().styleSongs, 1);
}

TEST_F (StyleControls, ResetKeepsACopyEmptiesTheFileAndUndoRestoresTheBase)
{
    const juce::String old = anotherSong;
    ASSERT_TRUE (styleFile().replaceWithText (old));
    learnFromTheFile();
    ASSERT_EQ (rig.edits().styleSongs, 1);
    // The first pair of the song is [4,5], a sum of 4 over 5 choices, so slot 0 reports 5.
    ASSERT_EQ (rig.edits().styleBase[0].count, 5);

    const int before = rig.undoSteps();
    e.resetStyleButton.onClick();
    EXPECT_EQ (backup().loadFileAsString(), old);
    // The raw bytes are compared as well as the text, because reading as a string could hide a
    // byte order mark. The empty document is exactly 18 bytes, so no line end may follow it
    // either.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (styleFile().loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), "{\"v\":1,\"songs\":{}}");
    EXPECT_EQ (bytes.getSize(), 18u);
    EXPECT_EQ (rig.edits().styleSongs, 0);
    EXPECT_EQ (rig.edits().styleBase[0].count, 0);
    EXPECT_FALSE (rig.processor->styleSnapshotValid) << "the next style write puts this song back";
    EXPECT_EQ (rig.undoSteps(), before + 1);

    // Undo covers the edits only. The base returns to the take while the file on disk keeps its
    // reset content.
    e.undoClicked();
    EXPECT_EQ (rig.edits().styleSongs, 1);
    EXPECT_EQ (rig.edits().styleBase[0].count, 5);
    EXPECT_EQ (styleFile().loadFileAsString(), "{\"v\":1,\"songs\":{}}") << "the file stays reset";

    // A second reset replaces the copy with the file as it stands now.
    e.resetStyleClicked();
    EXPECT_EQ (backup().loadFileAsString(), "{\"v\":1,\"songs\":{}}");
}

// The reproducer: with the lock out of reach the reset waited a second on the message thread,
// left every song in the file, and the songs came back at the next reading of the file.
TEST_F (StyleControls, ResetWithoutTheFileLockWaitsForTheFileAndTheSongsDoNotComeBack)
{
    const juce::String old = anotherSong;
    ASSERT_TRUE (styleFile().replaceWithText (old));
    learnFromTheFile();
    ASSERT_EQ (rig.edits().styleSongs, 1);

    // A folder where the lock file should be: the inter-process lock cannot be had.
    const auto lockPath = rig.files.folder.getChildFile ("lock-in-the-way");
    ASSERT_TRUE (lockPath.createDirectory());
    const int before = rig.undoSteps();
    auto& p = *rig.processor;
    // Stands in for one periodic style write, with the edit lock held around it.
    const auto tick = [&p] {
        const GainwrightProcessor::FairLock::Scoped hold (p.editLock);
        p.writeStyleIfChanged();
    };
    using LockAt = gwtest::PrivateStyleLock;
    {
        // The lock path is redirected only while this object lives. The end of the outer block
        // makes the real lock available again, which the second half of the test relies on.
        const LockAt lockAt (lockPath);
        {
            // Checks the setup itself: if the lock could be had here, the checks below would prove
            // nothing. The inner block lets go of this probe before the reset runs.
            const gw::stylefile::ScopedWriteLock lock;
            ASSERT_FALSE (lock.held());
        }
        e.resetStyleClicked();

        EXPECT_EQ (styleFile().loadFileAsString(), old) << "not emptied without the lock";
        EXPECT_FALSE (backup().exists()) << "nor copied";
        EXPECT_EQ (rig.edits().styleSongs, 0) << "the take forgets at once";
        EXPECT_EQ (rig.edits().styleBase[0].count, 0);
        EXPECT_EQ (rig.undoSteps(), before + 1);

        // The file still holds the old song at this point. A waiting reset has to make a reading
        // of the file ignore it, or the forgotten base would return with the next refresh.
        learnFromTheFile();
        EXPECT_EQ (rig.edits().styleSongs, 0) << "the songs still in the file do not come back";

        // The click was the first failed try, so the loop adds one fewer than the limit and stops
        // just when the status text has to mention it.
        for (int attempt = 1; attempt < gw::stylefile::failuresBeforeSaying; ++attempt)
            tick();
        // The text below starts with the word for this status, so the status is checked first to
        // keep a wrong state apart from a wrong message.
        ASSERT_EQ (p.status.load(), 4);
        EXPECT_EQ (p.getStatusText(), "Riding - Reset what it learned not done yet: the style file is in use, still trying");
        EXPECT_EQ (styleFile().loadFileAsString(), old);
    }

    // The lock is back: the next tick does the reset, then writes this song into the emptied file.
    tick();
    EXPECT_EQ (backup().loadFileAsString(), old);
    // The file is parsed rather than compared as text, since after the tick it may hold this
    // song's own entry beside the missing old one.
    const auto songs = GainwrightProcessor::readStyleJson (styleFile())["songs"];
    ASSERT_NE (songs.getDynamicObject(), nullptr);
    EXPECT_FALSE (songs.getDynamicObject()->hasProperty ("another"));
    EXPECT_EQ (p.getStatusText(), "Riding");
    // Even with this song written to the file, a new reading finds no other song to learn from, so
    // the count stays 0.
    learnFromTheFile();
    EXPECT_EQ (rig.edits().styleSongs, 0);

    e.undoClicked();
    EXPECT_EQ (rig.edits().styleSongs, 1) << "Undo brings the take's base back, not the file";
}

TEST (StyleReset, TheFileOperationCase)
{
    // Works on plain files without an editor or a processor, so only the file operation is tested
    // here.
    gwtest::TempUserFolder files ("gw-style-reset");
    const auto folder = files.folder;
    const auto style = folder.getChildFile ("style.json");
    const auto backup = folder.getChildFile (review::styleBackupName);

    // No style file: no copy, a new empty file.
    EXPECT_TRUE (review::resetStyleFile (style));
    EXPECT_FALSE (backup.exists());
    EXPECT_EQ (style.loadFileAsString(), review::emptyStyleText);

    // A style file named like the copy is only emptied.
    ASSERT_TRUE (backup.replaceWithText ("{\"v\":1,\"songs\":{\"x\":[]}}"));
    EXPECT_TRUE (review::resetStyleFile (backup));
    EXPECT_EQ (backup.loadFileAsString(), review::emptyStyleText);
    // Only the style file and its copy remain. The search is not recursive and lists files, not
    // folders.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), 2) << "no temporary file left behind";

    // A backup that cannot be replaced (a folder in its place) is skipped; the reset goes on.
    backup.deleteFile();
    // The file placed inside makes the folder non-empty, so an ordinary delete cannot remove it to
    // make room for the copy.
    ASSERT_TRUE (backup.createDirectory());
    ASSERT_TRUE (backup.getChildFile ("inside").replaceWithText ("x"));
    ASSERT_TRUE (style.replaceWithText ("{\"v\":1,\"songs\":{\"y\":[]}}"));
    // True reports that the style file was emptied; it does not promise that a copy was made.
    EXPECT_TRUE (review::resetStyleFile (style));
    EXPECT_TRUE (backup.isDirectory());
    EXPECT_EQ (style.loadFileAsString(), review::emptyStyleText);

    EXPECT_FALSE (review::resetStyleFile (juce::File())) << "no path, nothing written";
}
