// The numeric rules of the performance map's take layers: scales, steps, labels, dimming,
// envelopes and the hover card's lines and place.

#include "ui/look/map/TakeLayers.h"

#include <gtest/gtest.h>

namespace
{
using namespace gw::ui::map;
using Level = GainwrightProcessor::View::Level;

// A move over hops 10 to 20 whose applied gain equals its suggestion. A zero gain gets kind 0 and
// everything else kind 1; tests that need another kind, role or confidence set it afterwards.
gw::Segment moveOf (float db, std::int32_t decision = 0)
{
    gw::Segment s;
    s.start = 10;
    s.end = 20;
    s.suggestedDb = s.appliedDb = db;
    s.kind = db != 0.0f ? 1 : 0;
    s.decision = decision;
    return s;
}

// The scale spans 54 dB and its top is a multiple of 6 dB above the loudest hop, held between -54
// and 0. So -20 gives -12, since -18 would leave just 2 dB of room, while +2 stays at 0 and -100
// at -54.
TEST (MapTakeRules, LevelScaleFollowsTheLoudestHop)
{
    struct Case
    {
        float highest, top, bottom;
    };
    for (const auto& c : { Case { -20.0f, -12.0f, -66.0f }, Case { 2.0f, 0.0f, -54.0f }, Case { -3.0f, 0.0f, -54.0f },
                           Case { -9.5f, -6.0f, -60.0f }, Case { -100.0f, -54.0f, -108.0f } })
    {
        const auto s = levelScaleFor (c.highest);
        EXPECT_FLOAT_EQ (s.topDb, c.top) << c.highest;
        EXPECT_FLOAT_EQ (s.botDb, c.bottom) << c.highest;
    }
}

// The top 4 px are kept free, so 54 dB share 78 of the 82 px: -66 lands on the bottom at 174 and
// -12 on 174 - 78 = 96. Louder values are clamped there instead of running out of the area.
TEST (MapTakeRules, LevelYSpansTheMainAreaBelowItsTopMargin)
{
    const auto s = levelScaleFor (-20.0f); // -12 .. -66
    EXPECT_FLOAT_EQ (s.y (-66.0f, 92.0f, 174.0f), 174.0f);
    EXPECT_FLOAT_EQ (s.y (-12.0f, 92.0f, 174.0f), 96.0f);
    EXPECT_FLOAT_EQ (s.y (5.0f, 92.0f, 174.0f), 96.0f) << "louder than the top stays at the top";
}

// A label is clear once its line is at least 17 px under the main area's top: 5 px to the unit's
// centre plus a 12 px text height. With the top at 92 the limit is 109, which itself still counts
// as clear.
TEST (MapTakeRules, LevelLabelsKeepATextHeightUnderTheUnit)
{
    struct Case
    {
        float tickY, mainTop;
        bool clear;
    };
    // The unit's text is centred 5 px under the main area's top (92 in the editor).
    const Case cases[] = {
        { 104.7f, 92.0f, false }, // 6 dB under a -6 dB top: the -12 line
        { 108.9f, 92.0f, false }, // just short of a text height
        { 109.0f, 92.0f, true },  // a text height under the unit
        { 113.3f, 92.0f, true },  // 12 dB under the top
        { 17.0f, 0.0f, true },    // follows the main area
        { 96.0f, 92.0f, false },  // the top line itself
    };
    for (const auto& c : cases)
        EXPECT_EQ (levelLabelClearOfUnit (c.tickY, c.mainTop), c.clear) << c.tickY << " under " << c.mainTop;
}

TEST (MapTakeRules, EveryScaleKeepsItsLabelsBelowTheUnitButOne)
{
    // In the editor's main area (92 .. 174) only a major line 6 dB under the top gives way; the
    // lines further down are all drawn.
    for (float highest = -60.0f; highest <= 3.0f; highest += 1.0f)
    {
        const auto s = levelScaleFor (highest);
        // The lines run in 6 dB steps from just above the bottom to 6 dB under the top; the top
        // line itself is left out.
        for (int d = (int) (s.botDb + 6.0f); d <= (int) (s.topDb - 3.0f); d += 6)
        {
            const float y = (float) (int) s.y ((float) d, 92.0f, 174.0f);
            // Distances are multiples of 6, so 6.5 separates 6 from 12 without comparing floats
            // for equality.
            EXPECT_EQ (levelLabelClearOfUnit (y, 92.0f), s.topDb - (float) d > 6.5f) << highest << " dB, line " << d;
        }
    }
}

// The steps are 1.5, 3, 6 and 12 dB, and cuts count by their size. No suggestions give the
// smallest step, a hair over a step such as 1.5005 does not move up, and anything over 12 stays at
// 12.
TEST (MapTakeRules, GainScaleIsTheFirstStepHoldingTheLargestSuggestion)
{
    struct Case
    {
        std::vector<float> suggestions;
        float scale;
    };
    const std::vector<Case> cases { { {}, 1.5f },          { { 0.5f, -1.5f }, 1.5f }, { { 1.5005f }, 1.5f },
                                    { { 1.6f }, 3.0f },     { { -3.0f }, 3.0f },       { { 5.0f, 1.0f }, 6.0f },
                                    { { 7.0f }, 12.0f },    { { -20.0f }, 12.0f } };
    for (const auto& c : cases)
    {
        std::vector<gw::Segment> segments;
        for (const float db : c.suggestions)
            segments.push_back (moveOf (db));
        EXPECT_FLOAT_EQ (gainScaleFor (segments), c.scale) << (c.suggestions.empty() ? 0.0f : c.suggestions[0]);
    }
}

// Full scale is 48 px either way, the lane's half height of 54 less a 6 px margin. With a 3 dB
// scale, -1.5 dB is 24 px below the centre, at 280, and 9 dB stops at the same 208 as 3 dB.
TEST (MapTakeRules, GainYClampsToTheLaneMargins)
{
    const juce::Rectangle<float> lane { 48.0f, 202.0f, 757.0f, 108.0f }; // centre 256, half 54
    EXPECT_FLOAT_EQ (gainY (0.0f, 3.0f, lane), 256.0f);
    EXPECT_FLOAT_EQ (gainY (3.0f, 3.0f, lane), 208.0f);
    EXPECT_FLOAT_EQ (gainY (-1.5f, 3.0f, lane), 280.0f);
    EXPECT_FLOAT_EQ (gainY (9.0f, 3.0f, lane), 208.0f);
    EXPECT_FLOAT_EQ (gainY (-9.0f, 3.0f, lane), 304.0f);
}

// Gains above zero carry a plus, zero has no sign, and a decimal is shown only when the value is
// not whole.
TEST (MapTakeRules, GainGridLabels)
{
    struct Case
    {
        float g;
        const char* text;
    };
    for (const auto& c : { Case { 0.0f, "0" }, Case { -6.0f, "-6" }, Case { -3.0f, "-3" }, Case { 1.5f, "+1.5" },
                           Case { 12.0f, "+12" }, Case { -0.5f, "-0.5" }, Case { 6.0f, "+6" } })
        EXPECT_EQ (gainGridLabel (c.g), juce::String (c.text)) << c.g;
}

// A step is accepted only if it gives strictly fewer than 12 ticks: 2.9 s at 0.25 is 11.6 and
// passes, but 3.0 s would be exactly 12 and moves on to 0.5. In the same way 86400 s is too much
// for 7200 and takes 14400.
TEST (MapTakeRules, TimeTickStepGivesFewerThanTwelveTicks)
{
    struct Case
    {
        double seconds, step;
    };
    for (const auto& c : { Case { 20.0, 2.0 }, Case { 300.0, 30.0 }, Case { 700.0, 60.0 }, Case { 2.9, 0.25 },
                           Case { 3.0, 0.5 }, Case { 11.9, 1.0 }, Case { 100.0, 10.0 }, Case { 170.0, 15.0 },
                           Case { 1000.0, 120.0 }, Case { 1794.3, 300.0 }, Case { 10800.0, 1800.0 },
                           Case { 80000.0, 7200.0 }, Case { 86400.0, 14400.0 } })
        EXPECT_DOUBLE_EQ (timeTickStep (c.seconds), c.step) << c.seconds;

    // Whatever the take's length, the labels keep their room: a 30-minute or 3-hour take fitted
    // to the map once put a label every minute, one on top of the other.
    for (double s = 0.1; s < 1.0e9; s *= 1.07)
        EXPECT_LT (s / timeTickStep (s), 12.0) << s;
}

TEST (MapTakeRules, ValueSilenceAndChorusLabels)
{
    EXPECT_EQ (moveValueLabel (1.5f), "+1.5");
    EXPECT_EQ (moveValueLabel (-2.0f), "-2.0");
    // Values are rounded, not cut off: -0.26 becomes -0.3 here, and -41.6 becomes -42 in the
    // silence label.
    EXPECT_EQ (moveValueLabel (-0.26f), "-0.3");
    EXPECT_EQ (silenceLabel (-50.0f), "Silence -50 dB");
    EXPECT_EQ (silenceLabel (-41.6f), "Silence -42 dB");
    EXPECT_EQ (chorusLabel (true, 1.5f), "Chorus +1.5 dB");
    EXPECT_EQ (chorusLabel (true, 0.0f), "Chorus 0.0 dB");
    EXPECT_EQ (chorusLabel (false, 1.5f), "Chorus (off)");
}

TEST (MapTakeRules, ChorusLiftIsTheCurveLiftStartingWithTheChorus)
{
    gw::GainCurve curve;
    curve.chorusLifts = { { 1000, 5000, 1.5f }, { 9000, 12000, 2.5f } };
    EXPECT_FLOAT_EQ (chorusLiftAt (&curve, 9000), 2.5f);
    // The lift is matched by its exact start, so 9001 finds nothing although it lies inside the
    // lift from 9000 to 12000. A missing curve also counts as no lift.
    EXPECT_FLOAT_EQ (chorusLiftAt (&curve, 9001), 0.0f);
    EXPECT_FLOAT_EQ (chorusLiftAt (nullptr, 1000), 0.0f);
}

// The lanes keep state from call to call, so the order of these lines matters. Each side remembers
// the right edge of its last placed label, and a new one must start more than 2 px after it.
TEST (MapTakeRules, OverlappingLabelsOnOneSideAreLeftOut)
{
    LabelLanes lanes;
    EXPECT_TRUE (lanes.place (true, 100.0f, 130.0f));
    EXPECT_FALSE (lanes.place (true, 120.0f, 150.0f)) << "second lift label overlaps the first";
    EXPECT_TRUE (lanes.place (false, 100.0f, 130.0f)) << "a cut label at the same x is still drawn";
    EXPECT_FALSE (lanes.place (true, 132.0f, 160.0f)) << "2 px after the last right edge is still too close";
    // This fits after the edge at 130, which shows that the refused label ending at 150 was not
    // recorded. Once placed, it moves the edge on to 160.
    EXPECT_TRUE (lanes.place (true, 132.5f, 160.0f));
    EXPECT_FALSE (lanes.place (true, 161.0f, 190.0f)) << "the lane advanced to the placed label";
}

// A bar is inset half a pixel on either side, so hops at 100 and 112 give 11 px from 100.5. A
// height under 2 px is widened about its middle: 256 to 256.5 has its middle at 256.25 and becomes
// 255.25 to 257.25.
TEST (MapTakeRules, MoveBarsSpanTheZeroLineToTheirValue)
{
    using R = juce::Rectangle<float>;
    struct Case
    {
        float x0, x1, zero, value;
        R bar;
    };
    const Case cases[] = {
        { 100.0f, 112.0f, 256.0f, 220.0f, R (100.5f, 220.0f, 11.0f, 36.0f) }, // a lift
        { 100.0f, 112.0f, 256.0f, 280.0f, R (100.5f, 256.0f, 11.0f, 24.0f) }, // a cut
        { 100.0f, 112.0f, 256.0f, 256.5f, R (100.5f, 255.25f, 11.0f, 2.0f) }, // 2 px about its middle
        { 100.0f, 100.5f, 256.0f, 220.0f, R (100.5f, 220.0f, 0.0f, 36.0f) },  // never a negative width
    };
    for (const auto& c : cases)
        EXPECT_EQ (moveBar (c.x0, c.x1, c.zero, c.value), c.bar) << c.x0 << ".." << c.x1 << " to " << c.value;
}

TEST (MapTakeRules, ValueLabelsKeepOffTheBarsBesideThem)
{
    using R = juce::Rectangle<float>;
    // Label boxes 32 x 14; their text runs 3 px in from either side and 1 px in from top and bottom.
    const std::vector<R> bars { R (100.5f, 230.0f, 11.0f, 26.0f), R (113.5f, 209.0f, 46.0f, 47.0f) };
    struct Case
    {
        R box;
        bool clear;
        const char* what;
    };
    // What is tested is the text inside the box, not the box. At x 90 the text spans 93 to 119 and
    // runs into the second bar at 113.5; at 84.5 it ends exactly on that edge and is still clear.
    // The first bar starts at y 230, under the text's bottom at 228.
    const Case cases[] = {
        { R (90.0f, 215.0f, 32.0f, 14.0f), false, "over the taller block on the right" },
        { R (120.5f, 194.0f, 32.0f, 14.0f), true, "above its own block" },
        { R (78.0f, 215.0f, 32.0f, 14.0f), true, "text ends at 107, short of the block at 113.5" },
        { R (84.5f, 215.0f, 32.0f, 14.0f), true, "text edge touching the block is no overlap" },
        { R (85.5f, 215.0f, 32.0f, 14.0f), false, "1 px into the block" },
        { R (90.0f, 195.0f, 32.0f, 14.0f), true, "text bottom at 208, above the block's top" },
        { R (90.0f, 257.0f, 32.0f, 14.0f), true, "a cut label below the lifts" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (valueLabelClearOfBars (c.box, bars), c.clear) << c.what;
    EXPECT_TRUE (valueLabelClearOfBars (R (90.0f, 215.0f, 32.0f, 14.0f), {})) << "no bars";
}

// The backdrop grows leftwards from a fixed right edge of 804, 3 px beyond the box. A text of 88
// px starts at 713, so the backdrop starts at 710. The text width counts up to the box's 116 px,
// which limits the backdrop to 122.
TEST (MapTakeRules, SilenceBackdropHoldsTheRightJustifiedText)
{
    using R = juce::Rectangle<float>;
    const R box (685.0f, 150.0f, 116.0f, 14.0f); // the editor's map: right edge 801
    struct Case
    {
        float textWidth;
        R backdrop;
    };
    const Case cases[] = {
        { 88.0f, R (710.0f, 150.0f, 94.0f, 14.0f) },  // 3 px either side of the text
        { 116.0f, R (682.0f, 150.0f, 122.0f, 14.0f) }, // a text as wide as the box
        { 140.0f, R (682.0f, 150.0f, 122.0f, 14.0f) }, // shortened to the box
        { 0.0f, R (798.0f, 150.0f, 6.0f, 14.0f) },
    };
    for (const auto& c : cases)
        EXPECT_EQ (silenceLabelBackdrop (box, c.textWidth), c.backdrop) << c.textWidth;
}

// Under filter 0 an undecided move of 0.4 dB counts as small and is hidden unless small moves are
// shown; 0.6 dB does not, and a decision keeps even a small move in. A move out of the list is
// still drawn, at 0.3 of its strength.
TEST (MapTakeRules, DimmingByFilterAndSmallMoves)
{
    struct Case
    {
        float db;
        std::int32_t decision;
        int filter;
        bool showSmall, listed;
        bool inList;
        float dim;
    };
    const Case cases[] = {
        { 3.0f, 0, 1, false, true, true, 1.0f },   // Largest, among the ten
        { 3.0f, 0, 1, false, false, false, 0.3f }, // Largest, outside the ten
        { 0.4f, 0, 0, false, false, false, 0.3f }, // All, small moves hidden
        { 0.4f, 0, 0, true, true, true, 1.0f },    // All, small moves shown
        { 0.4f, 2, 0, false, true, true, 1.0f },   // All, decided on
        { 0.6f, 0, 0, false, true, true, 1.0f },   // All, not small
        { 0.4f, 1, 3, false, true, true, 1.0f },   // Edited, listed
    };
    for (const auto& c : cases)
    {
        const auto d = moveDimFor (moveOf (c.db, c.decision), c.filter, c.showSmall, c.listed);
        EXPECT_EQ (d.inList, c.inList) << c.db << " filter " << c.filter;
        EXPECT_FLOAT_EQ (d.dim, c.dim) << c.db << " filter " << c.filter;
    }
}

TEST (MapTakeRules, BarOpacityByConfidenceDecisionAndDim)
{
    auto kept = moveOf (2.0f);
    kept.confidence = 0.5f;
    // Opacity is 0.45 plus 0.45 times the confidence, so 0.5 gives 0.675. The dim factor
    // multiplies that result.
    EXPECT_FLOAT_EQ (barOpacity (kept, 1.0f), 0.675f);
    EXPECT_FLOAT_EQ (barOpacity (kept, 0.3f), 0.675f * 0.3f);

    for (const std::int32_t reduced : { 1, 3 })
    {
        auto r = kept;
        r.decision = reduced;
        EXPECT_FLOAT_EQ (barOpacity (r, 1.0f), 0.7f * barOpacity (kept, 1.0f)) << reduced;
    }

    // With kind 2 the phrase's confidence of 0.2 lowers the opacity to 0.54, although the move's
    // own confidence is still 0.5.
    auto phrase = kept;
    phrase.kind = 2;
    phrase.phraseConfidence = 0.2f;
    EXPECT_FLOAT_EQ (barOpacity (phrase, 1.0f), 0.45f + 0.45f * 0.2f);
    auto word = phrase;
    word.kind = 1; // only a phrase move counts its phrase's confidence
    EXPECT_FLOAT_EQ (barOpacity (word, 1.0f), 0.675f);

    // A move without a suggestion has kind 0 and starts from a fixed 0.22 whatever gain is
    // applied; decision 1 then reduces it by the usual 0.7.
    auto edited = moveOf (0.0f, 1);
    edited.appliedDb = 1.0f;
    EXPECT_FLOAT_EQ (barOpacity (edited, 1.0f), 0.22f * 0.7f);
}

// One hundred hops over 10 columns put ten hops in each, and one loud hop among nine quiet ones
// must survive. There is one more column than the width, for the right edge, and -200 marks a
// column without a hop.
TEST (MapTakeRules, EnvelopesKeepTheLoudestHopPerColumn)
{
    std::vector<Level> levels;
    for (std::int64_t h = 0; h < 100; ++h)
        levels.push_back ({ h, h == 41 ? -10.0f : -30.0f });
    const auto e = envelopesFor (levels, nullptr, 480, 0.0, 100.0, 10, 10.0f);
    ASSERT_EQ (e.before.size(), 11u);
    EXPECT_FLOAT_EQ (e.before[4], -10.0f) << "hop 41 falls into column 4";
    EXPECT_FLOAT_EQ (e.before[3], -30.0f);
    EXPECT_FLOAT_EQ (e.after[4], -10.0f) << "without a curve the after level is the before level";
    EXPECT_FLOAT_EQ (e.before[10], -200.0f) << "no hop falls at the right edge column";
}

TEST (MapTakeRules, EnvelopesFillColumnsBetweenHopsWhenZoomedIn)
{
    const std::vector<Level> levels { { 10, -20.0f }, { 11, -30.0f }, { 30, -25.0f } };
    // 20 hops over 100 columns: 5 columns a hop.
    const auto e = envelopesFor (levels, nullptr, 480, 10.0, 30.0, 100, 100.0f);
    EXPECT_FLOAT_EQ (e.before[0], -20.0f);
    EXPECT_FLOAT_EQ (e.before[4], -20.0f) << "filled from hop 10";
    EXPECT_FLOAT_EQ (e.before[9], -30.0f) << "filled from hop 11";
    EXPECT_FLOAT_EQ (e.before[10], -30.0f) << "still within 5 columns of hop 11";
    EXPECT_FLOAT_EQ (e.before[11], -200.0f) << "a real gap between hops 11 and 30 stays empty";
    EXPECT_FLOAT_EQ (e.before[100], -25.0f);
}

TEST (MapTakeRules, OverviewKeepsOneMaximumPerColumnOfTheWholeTake)
{
    const std::vector<Level> levels { { 100, -40.0f }, { 101, -20.0f }, { 150, -35.0f }, { 199, -50.0f } };
    // The take starts at hop 100, so columns count from there: 25 hops each, with hops 100 and 101
    // sharing column 0 and hop 199 in column 3. Column 1 has no entry and keeps the empty mark.
    const auto columns = overviewColumns (levels, 100.0, 100.0, 4);
    ASSERT_EQ (columns.size(), 5u);
    EXPECT_FLOAT_EQ (columns[0], -20.0f);
    EXPECT_FLOAT_EQ (columns[2], -35.0f);
    EXPECT_FLOAT_EQ (columns[3], -50.0f);
    EXPECT_FLOAT_EQ (columns[1], -200.0f);
}

TEST (MapTakeRules, HoverOverSilenceSaysItIsNeverLifted)
{
    // A level of -120 stands for no level at this place, so the Level line is dropped and three
    // lines remain. The time is rounded to tenths, 65.26 s to 1:05.3.
    const auto lines = hoverCardLines (65.26, -120.0f, 0.0f, nullptr, gw::Source::Vocal);
    ASSERT_EQ (lines.size(), 3u);
    EXPECT_EQ (lines[0], "1:05.3");
    EXPECT_EQ (lines[1], "Gain 0.0 dB");
    EXPECT_EQ (lines[2], "Silence - never lifted");
}

TEST (MapTakeRules, HoverOverAMoveShowsLevelsKindAndReason)
{
    auto s = moveOf (2.0f);
    s.role = 0;
    const auto lines = hoverCardLines (1.0, -30.0f, 2.0f, &s, gw::Source::Vocal);
    // Four lines must exist before they are indexed below. The second level is the first plus the
    // gain, -30 + 2 = -28, and the word before the reason follows the role: 0 is a word, 3 a short
    // sound.
    ASSERT_GE (lines.size(), 4u);
    EXPECT_EQ (lines[1], "Level -30.0 dB  ->  -28.0 dB");
    EXPECT_EQ (lines[2], "Gain +2.0 dB");
    EXPECT_TRUE (lines[3].startsWith ("Word: ")) << lines[3];
    EXPECT_EQ (lines[3], "Word: " + juce::String (gw::RidePlanner::describe (s, gw::Source::Vocal, true)));
    const auto applied = gw::RidePlanner::appliedText (s);
    // The applied text adds a fifth line only when the planner has something to say, so the
    // expected count is taken from the planner.
    EXPECT_EQ (lines.size(), applied.empty() ? 4u : 5u);
    s.role = 3;
    EXPECT_TRUE (hoverCardLines (1.0, -30.0f, 0.0f, &s, gw::Source::Bass)[3].startsWith ("Short sound: "));
}

TEST (MapTakeRules, HoverCardSitsLeftOfThePointerNearTheRightEdge)
{
    const juce::Rectangle<float> main { 48.0f, 92.0f, 757.0f, 82.0f }; // right edge 805
    EXPECT_EQ (hoverCardBox (100.0f, main, 4), juce::Rectangle<float> (112.0f, 98.0f, 270.0f, 78.0f));
    EXPECT_EQ (hoverCardBox (523.0f, main, 3).getX(), 535.0f) << "523 + 282 = 805 still fits";
    // One pixel further the right edge would be 806, past 805, so the card flips to 524 - 12 - 270
    // = 242.
    EXPECT_EQ (hoverCardBox (524.0f, main, 3).getX(), 242.0f);
}

TEST (MapTakeRules, HoverLevelIsTheNextEntryWithinTwoHops)
{
    const std::vector<Level> levels { { 10, -20.0f }, { 11, -30.0f }, { 20, -25.0f } };
    // Position 10.5 still lies within hop 10, so that entry answers and not the nearer start of
    // hop 11.
    EXPECT_FLOAT_EQ (hoverLevel (levels, 10.5), -20.0f);
    EXPECT_FLOAT_EQ (hoverLevel (levels, 12.3), -120.0f) << "hop 20 is too far";
    EXPECT_FLOAT_EQ (hoverLevel (levels, 18.5), -25.0f) << "hop 20 is 1.5 hops away";
    EXPECT_FLOAT_EQ (hoverLevel (levels, 18.0), -120.0f) << "exactly 2 hops is too far";
    // Past the last entry there is nothing to find, and the result is the same -120 that makes the
    // hover card leave out its Level line.
    EXPECT_FLOAT_EQ (hoverLevel (levels, 21.0), -120.0f);
}

// The segments overlap from 15 to 20, where the later one wins. The end is exclusive, so hop 30
// belongs to neither. The result points into plan.segments and is valid only while that vector is
// unchanged.
TEST (MapTakeRules, SegmentAtPicksTheLastContainingSegment)
{
    gw::Plan plan;
    plan.segments = { moveOf (1.0f), moveOf (2.0f) };
    plan.segments[1].start = 15;
    plan.segments[1].end = 30;
    EXPECT_EQ (segmentAt (plan, 12.0), &plan.segments[0]);
    EXPECT_EQ (segmentAt (plan, 16.0), &plan.segments[1]);
    EXPECT_EQ (segmentAt (plan, 30.0), nullptr);
}
} // namespace
