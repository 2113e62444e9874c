// The header's step labels and colours, the Analyze row's sentence, the footer's hidden count,
// review position and blind line, and the knob cards' subtitles, as tables.

#include "ui/editor/PanelTexts.h"
#include "ui/review/PanelCanvas.h"
#include "tests/support/PlatformWordsCases.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using panelText::SentenceState;
using panelText::StepState;

const juce::String dot (juce::CharPointer_UTF8 ("\xc2\xb7"));

// Outside status 4 the text is deliberately meaningless, so a step two label built from it instead
// of from the number would fail. The remaining fields keep their defaults, which is why the times
// in the table below read 0:00.0.
StepState stepAt (int status)
{
    StepState s;
    s.status = status;
    s.statusText = status == 4 ? "Riding" : "whatever";
    return s;
}

// Statuses 5 and 6 share one label and one colour, as both ask for a new analysis. Only status 4
// has colour 12, the moment when step three takes over 27.
TEST (StepLabels, StepTwoByStatus)
{
    struct Case
    {
        int status;
        juce::String label;
        int colour;
    };
    const Case cases[] = {
        { 0, "Analyze", 27 },
        { 1, "Armed " + dot + " press play", 27 },
        { 2, "Listening 0:00.0", 27 },
        { 3, juce::String (juce::CharPointer_UTF8 ("Building plan\xe2\x80\xa6")), 27 },
        { 4, "Analyzed 0:00.0", 12 },
        { 5, "Analyze again", 24 },
        { 6, "Analyze again", 24 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (panelText::stepTwoLabel (stepAt (c.status)), c.label) << c.status;
        EXPECT_EQ (panelText::stepTwoColour (c.status), c.colour) << c.status;
    }
}

// The time is frames * hop / sampleRate, here 6150 * 480 / 48000 = 61.5 s. It counts only while
// listening is set and no new take is pending, because until then frames still belongs to the
// earlier take. A sample rate of zero must give zero time instead of a division by it.
TEST (StepLabels, ListeningCountsOnlyTheNewTakesOwnHops)
{
    StepState s = stepAt (2);
    s.sampleRate = 48000.0;
    s.hop = 480;
    s.frames = 6150; // 61.5 s
    EXPECT_EQ (panelText::stepTwoLabel (s), "Listening 0:00.0") << "not listening yet";
    s.listening = true;
    EXPECT_EQ (panelText::stepTwoLabel (s), "Listening 1:01.5");
    s.newTakePending = true;
    EXPECT_EQ (panelText::stepTwoLabel (s), "Listening 0:00.0") << "the earlier take is still in place";
    s.newTakePending = false;
    s.sampleRate = 0.0;
    EXPECT_EQ (panelText::stepTwoLabel (s), "Listening 0:00.0");
}

// The count is used only at status 4, so the 3 in the first rows must never show. At status 4 a
// text with more than the bare "Riding" is a note, and it wins over the count: the last row has 17
// moves but points to the note. One move takes the singular, zero the plural.
TEST (StepLabels, StepThreeByStatusNoteAndCount)
{
    struct Case
    {
        int status;
        const char* statusText;
        int count;
        juce::String label;
        int colour;
    };
    const Case cases[] = {
        { 0, "Press Analyze, then play the part", 3, "Review moves", 12 },
        { 3, "Building curve...", 3, "Review moves", 12 },
        { 6, "Re-analyze needed - sample rate changed", 3, "Review moves", 12 },
        { 4, "Riding", 0, "Review 0 moves", 27 },
        { 4, "Riding", 1, "Review 1 move", 27 },
        { 4, "Riding", 17, "Review 17 moves", 27 },
        { 4, "Riding - 2 protect marks lost their notes", 17, "Review " + dot + " see the note below", 24 },
    };
    for (const auto& c : cases)
    {
        StepState s;
        s.status = c.status;
        s.statusText = c.statusText;
        s.reviewCount = c.count;
        EXPECT_EQ (panelText::stepThreeLabel (s), c.label) << c.statusText;
        EXPECT_EQ (panelText::stepThreeColour (c.status, c.statusText), c.colour) << c.statusText;
    }
    // 83.27 s rounds to 833 tenths, so 1 minute and 23.3 seconds, the same rounding as the map's
    // times.
    StepState riding = stepAt (4);
    riding.analyzedSeconds = 83.27;
    EXPECT_EQ (panelText::stepTwoLabel (riding), "Analyzed 1:23.3");
}

// The sentences take the host's name from the platform words in force, so the words object is
// created first and kept for the whole test.
TEST (AnalyzeSentence, ByStatusInTheLinuxHostsWords)
{
    const gw::ScopedPlatformWords words (gw::linuxWords ("Ardour"));
    // Indexed by status, so the order here and the loop's bound of 3 must change together.
    const char* const sentences[] = {
        "Press Analyze, then play the part in Ardour. Press stop when it's done.",
        "Armed. Press play in Ardour; Gainwright starts listening as soon as Ardour plays.",
        "Listening. Play the whole part (or the section you want), then press stop in Ardour.",
    };
    for (int status = 0; status < 3; ++status)
    {
        SentenceState s;
        s.status = status;
        EXPECT_EQ (panelText::analyzeSentence (s), sentences[status]) << status;
    }
    SentenceState blind;
    blind.status = 4;
    blind.statusText = "Riding";
    blind.blindOn = true;
    EXPECT_EQ (panelText::analyzeSentence (blind),
               "Blind test: switch between X and Y while Ardour plays, then press This one is better.");
}

// For 5 and 6 the sentence is the status text followed by a fixed instruction, so a new reason
// needs no new sentence. Statuses 0 to 3 ignore the text.
TEST (AnalyzeSentence, ByStatus)
{
    const gw::ScopedPlatformWords mac (gw::macWords());
    struct Case
    {
        int status;
        const char* statusText;
        const char* sentence;
    };
    const Case cases[] = {
        { 0, "", "Press Analyze, then play the part in Logic. Press stop when it's done." },
        { 1, "", "Armed. Press play in Logic; Gainwright starts listening as soon as Logic plays." },
        { 2, "", "Listening. Play the whole part (or the section you want), then press stop in Logic." },
        { 3, "", "Building the plan from what it heard." },
        { 5, "Re-analyze needed - the audio changed", "Re-analyze needed - the audio changed. Press Analyze again and play the part." },
        { 6, "Re-analyze needed - sample rate changed",
          "Re-analyze needed - sample rate changed. Press Analyze again and play the part." },
    };
    for (const auto& c : cases)
    {
        SentenceState s;
        s.status = c.status;
        s.statusText = c.statusText;
        s.blindOn = true; // none of these statuses speaks of what is heard
        EXPECT_EQ (panelText::analyzeSentence (s), c.sentence) << c.status;
    }
}

// The order is: a note in the status text, the blind test, an auditioned move, the hearing mode,
// then the count of moves. Each row drops the trigger that won the row before while lower ones
// stay set, so swapping two rules breaks a row. The note loses its "Riding - " prefix and gains a
// full stop.
TEST (AnalyzeSentence, WhileRidingTheFirstRuleThatAppliesWins)
{
    const gw::ScopedPlatformWords mac (gw::macWords());
    struct Case
    {
        const char* statusText;
        bool blind;
        // Any position from 0 up is an audition, since 0 is the first one; -1 means none.
        std::int64_t audition;
        int hearing;
        const char* sentence;
    };
    const Case cases[] = {
        { "Riding - input level changed, consider re-analyzing", true, 12, 2, "input level changed, consider re-analyzing." },
        { "Riding", true, 12, 2, "Blind test: switch between X and Y while Logic plays, then press This one is better." },
        { "Riding", false, 12, 2, "Hearing the take without the selected move. Press Hear it back (H) to hear it again." },
        { "Riding", false, 0, 1, "Hearing the take without the selected move. Press Hear it back (H) to hear it again." },
        { "Riding", false, -1, 2, "Hearing the original, exactly as recorded. Switch Hearing to Ridden for Gainwright's moves." },
        { "Riding", false, -1, 1, "Hearing the original at the same loudness as the ridden part (Matched A/B)." },
        { "Riding", false, -1, 0, "7 of 12 moves on. Click a block to see why, or step with the arrow keys." },
    };
    for (const auto& c : cases)
    {
        SentenceState s;
        s.status = 4;
        s.statusText = c.statusText;
        s.blindOn = c.blind;
        s.auditionPos = c.audition;
        s.hearingMode = c.hearing;
        // Lifts and cuts are added for the moves that are on, 4 + 3 = 7, out of moveCount's 12.
        s.liftCount = 4;
        s.cutCount = 3;
        s.moveCount = 12;
        EXPECT_EQ (panelText::analyzeSentence (s), c.sentence) << c.statusText << " " << c.hearing;
    }
    // Only the status and its text are set, so this also pins the defaults: blind off, no audition
    // and ridden hearing. A default audition position of 0 would produce the audition sentence
    // instead.
    SentenceState none;
    none.status = 4;
    none.statusText = "Riding";
    EXPECT_EQ (panelText::analyzeSentence (none), "0 of 0 moves on. Click a block to see why, or step with the arrow keys.");
}

// The defaults describe an undecided move of a real kind, fully confident and no slip. Each test
// then changes just the field it is about.
gw::Segment move (float db, int kind = 1, int decision = 0, float confidence = 1.0f, float phrase = 1.0f, bool slip = false)
{
    gw::Segment s;
    s.suggestedDb = db;
    s.kind = kind;
    s.decision = decision;
    s.confidence = confidence;
    s.phraseConfidence = phrase;
    s.levelSlip = slip ? 1 : 0;
    return s;
}

TEST (FooterTexts, HiddenSmallMovesByFilter)
{
    gw::Plan plan;
    plan.segments = { move (0.2f), move (-0.4f), move (0.6f) };
    EXPECT_EQ (panelText::hiddenSmallCount (&plan, 0, false), 2);
    for (int filter : { 1, 3 })
        EXPECT_EQ (panelText::hiddenSmallCount (&plan, filter, false), 0) << filter;
    EXPECT_EQ (panelText::hiddenSmallCount (&plan, 0, true), 0) << "Small moves on";
    EXPECT_EQ (panelText::hiddenSmallCount (nullptr, 0, false), 0);
    EXPECT_EQ (panelText::hiddenSmallCount (&plan, 7, false), 0);

    gw::Plan edge;
    // Only the last entry, -0.49, counts. The others each fail one condition: two are decided, one
    // has kind 0, one is zero and one sits exactly on the 0.5 limit.
    edge.segments = { move (0.3f, 1, 1), move (0.3f, 1, 3), move (0.3f, 0), move (0.0f), move (0.5f), move (-0.49f) };
    EXPECT_EQ (panelText::hiddenSmallCount (&edge, 0, false), 1) << "decided, kindless, zero and 0.5 dB moves never count";

    gw::Plan unsure;
    // Each move has one low figure, the phrase confidence in the first two and the confidence in
    // the third, yet only two count. One low figure is therefore not enough in every case.
    unsure.segments = { move (0.3f, 2, 0, 0.9f, 0.5f), move (0.3f, 1, 0, 0.7f, 0.1f), move (0.3f, 1, 0, 0.59f) };
    EXPECT_EQ (panelText::hiddenSmallCount (&unsure, 2, false), 2);

    gw::Plan slips;
    // The two moves differ only in the slip flag, so filter 4 has to count by that flag alone.
    slips.segments = { move (0.3f, 1, 0, 1, 1, true), move (0.3f) };
    EXPECT_EQ (panelText::hiddenSmallCount (&slips, 4, false), 1);
}

TEST (FooterTexts, ReviewPositionHearingCaptionAndBlindLine)
{
    // The total sits in the upper 32 bits and the position in the lower. The position is 1-based,
    // with 0 for none, so a total of 17 without a position reads "- / 17". A negative position
    // would overwrite the total when the two are combined.
    const auto packed = [] (std::int64_t n, std::int64_t p) { return (n << 32) | p; };
    EXPECT_EQ (panelText::reviewPosition (0), "-");
    EXPECT_EQ (panelText::reviewPosition (packed (17, 3)), "3 / 17");
    EXPECT_EQ (panelText::reviewPosition (packed (17, 0)), "- / 17");
    EXPECT_EQ (panelText::reviewPosition (packed (1, 1)), "1 / 1");

    EXPECT_EQ (panelText::hearingCaption (false), "Hearing");
    EXPECT_EQ (panelText::hearingCaption (true), "Hearing without 1 move");

    // The first flag says whether a pick was made; without one the question is shown. The number
    // is the pick, 0 for X and 1 for Y, the next flag whether it was the ridden side, and the last
    // two are the score.
    EXPECT_EQ (panelText::blindLine (false, 0, false, 0, 0), "Which sounds better?  " + dot + "  ridden 0/0");
    EXPECT_EQ (panelText::blindLine (true, 1, true, 3, 4), "You picked Y: ridden  " + dot + "  ridden 3/4");
    EXPECT_EQ (panelText::blindLine (true, 0, false, 2, 5), "You picked X: original  " + dot + "  ridden 2/5");
}

TEST (CardTexts, SubtitlesFollowTheParameters)
{
    // The value is rounded to the nearest of three settings and held to 0 to 2, so 1.6 reads as 2
    // and 7 as 2. Huge values and NaN matter because converting them straight to int is undefined
    // in C++; NaN falls to the first setting.
    EXPECT_EQ (panelText::characterSubtitle (0.0f), "corrects clear slips only");
    EXPECT_EQ (panelText::characterSubtitle (1.0f), "balanced (default)");
    EXPECT_EQ (panelText::characterSubtitle (2.0f), "even and up front");
    EXPECT_EQ (panelText::characterSubtitle (1.6f), "even and up front");
    EXPECT_EQ (panelText::characterSubtitle (7.0f), "even and up front");
    EXPECT_EQ (panelText::characterSubtitle (-3.0f), "corrects clear slips only");
    EXPECT_EQ (panelText::characterSubtitle (1.0e20f), "even and up front") << "far beyond int's range";
    EXPECT_EQ (panelText::characterSubtitle (-1.0e20f), "corrects clear slips only");
    EXPECT_EQ (panelText::characterSubtitle (std::numeric_limits<float>::quiet_NaN()), "corrects clear slips only");

    // Aim is credited only when its mode is not 0 and the flag is true; either one alone leaves
    // the trim text.
    EXPECT_EQ (panelText::outputSubtitle (0, true), "trim after ride");
    EXPECT_EQ (panelText::outputSubtitle (1, false), "trim after ride");
    EXPECT_EQ (panelText::outputSubtitle (1, true), "set by Aim");
    EXPECT_EQ (panelText::outputSubtitle (2, true), "set by Aim");
}

// Ties go to the even side, so 0.5 gives 0 while 1.5 and 2.5 both give 2. Finite values beyond int
// stop at its limits, but infinity, like NaN, gives 0.
TEST (WholeNumbers, HalvesGoToTheEvenNeighbourOutOfRangeValuesToTheNearestEnd)
{
    struct Case
    {
        double x;
        int whole;
    };
    constexpr int most = std::numeric_limits<int>::max(), least = std::numeric_limits<int>::min();
    const Case cases[] = { { 0.5, 0 },   { 1.5, 2 },    { 2.5, 2 },   { -0.5, 0 },  { -1.5, -2 }, { 2.49, 2 },
                           { 1.0e20, most }, { -1.0e20, least }, { std::numeric_limits<double>::infinity(), 0 },
                           { std::numeric_limits<double>::quiet_NaN(), 0 } };
    for (const auto& c : cases)
        EXPECT_EQ (gw::ui::roundHalfEvenToInt (c.x), c.whole) << c.x;
}
} // namespace
