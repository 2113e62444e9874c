// The side panels' texts, colours and counts as tables: the move page's heading, gain, chip and
// sureness; the learned style's verdict, note and rows; the Lock, Protect and chorus pages'
// words; the This take panel's eight rows.

#include "ui/look/TextPainters.h"
#include "ui/review/PageTexts.h"
#include "tests/support/PlatformWordsCases.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// The middle dot, built from its code point so that the expected texts do not depend on the
// encoding of this source file.
const juce::String dot = juce::String::charToString ((juce::juce_wchar) 0x00B7);

// A word move from frame 100 to 150 outside any phrase, with the suggested gain applied in full.
// `tweak` runs last and can override any of these values, which lets a table row state just what
// differs.
gw::Segment move (float db, const std::function<void (gw::Segment&)>& tweak = {})
{
    gw::Segment s;
    s.start = 100;
    s.end = 150;
    s.phrase = -1;
    s.suggestedDb = s.appliedDb = db;
    s.kind = 1;
    // The default is an empty std::function, and calling one throws.
    if (tweak)
        tweak (s);
    return s;
}

// Builds style figures from kind, average share and count. The statistics hold the sum of shares,
// so { 0, 0.5f, 12 } is stored as { 6.0, 12 }; kinds not listed stay at zero.
gw::StyleStats pairs (std::initializer_list<std::tuple<int, float, int>> entries)
{
    gw::StyleStats p {};
    for (const auto& [k, share, count] : entries)
        p[(size_t) k] = { share * (float) count, count };
    return p;
}
} // namespace

TEST (ReviewPageTexts, ReviewPositionLabelsAndVerbs)
{
    // List length in the upper 32 bits, position in the lower 32. Positions count from 1, which
    // leaves 0 to mean that the move is not in the list.
    const auto packed = [] (std::int64_t position, std::int64_t length) { return (length << 32) | position; };
    EXPECT_EQ (pageText::reviewPosition (packed (3, 12)), "3 / 12");
    EXPECT_EQ (pageText::reviewPosition (packed (0, 12)), "- / 12") << "a move outside the list";
    EXPECT_EQ (pageText::reviewPosition (packed (0, 0)), "") << "an empty list shows no position";

    struct Case
    {
        gw::Segment s;
        gw::Source source;
        const char* label;
        const char* verb;
        int colour;
    };
    // A known role decides the label ahead of word or phrase, and role 3 reads differently for a
    // vocal than for a guitar. Phrase numbers are stored from 0 and shown from 1, so phrase 2
    // reads "Phrase 3". The verb follows the suggestion's sign, but a segment of kind 0, or one
    // with gain and no suggestion, just follows. An unknown role gives an empty label.
    const Case cases[] = {
        { move (2.0f), gw::Source::Vocal, "Word", "Lift", 19 },
        { move (-2.0f), gw::Source::Bass, "Note", "Cut", 20 },
        { move (2.0f, [] (gw::Segment& s) { s.kind = 2, s.phrase = 2; }), gw::Source::Vocal, "Phrase 3", "Lift", 19 },
        { move (-1.0f, [] (gw::Segment& s) { s.role = 1; }), gw::Source::Vocal, "Held note", "Cut", 20 },
        { move (1.0f, [] (gw::Segment& s) { s.role = 2; }), gw::Source::Keys, "Fade-out", "Lift", 19 },
        { move (1.0f, [] (gw::Segment& s) { s.role = 3; }), gw::Source::Vocal, "Consonant / breath", "Lift", 19 },
        { move (1.0f, [] (gw::Segment& s) { s.role = 3; }), gw::Source::Guitar, "Short sound", "Lift", 19 },
        { move (1.0f, [] (gw::Segment& s) { s.role = 9; }), gw::Source::Vocal, "", "Lift", 19 },
        { move (0.0f, [] (gw::Segment& s) { s.appliedDb = 0.7f; }), gw::Source::Vocal, "Word", "Follows", 13 },
        { move (0.0f), gw::Source::Vocal, "Word", "No change", 13 },
        { move (2.0f, [] (gw::Segment& s) { s.kind = 0; }), gw::Source::Vocal, "Word", "Follows", 13 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (pageText::moveLabel (c.s, c.source), c.label);
        const auto verb = pageText::moveVerb (c.s);
        EXPECT_EQ (verb.text, c.verb) << c.label;
        EXPECT_EQ (verb.colour, c.colour) << c.label;
    }
}

TEST (ReviewPageTexts, TimesGainChipAndSureness)
{
    // 100 frames * 480 / 48000 = 1.0 s, and 150 frames give 1.5 s.
    EXPECT_EQ (pageText::moveTimes (move (2.0f), 480, 48000.0), "0:01.0 - 0:01.5");
    EXPECT_EQ (pageText::moveTimes (move (2.0f, [] (gw::Segment& s) { s.phrase = 2; }), 480, 48000.0),
               "0:01.0 - 0:01.5  " + dot + "  Phrase 3");
    // A rate of zero must not reach the division.
    EXPECT_EQ (pageText::moveTimes (move (2.0f), 480, 0.0), "0:00.0 - 0:00.0") << "no rate reads as the start";

    // The move page shows the heard gain as the map does.
    EXPECT_EQ (dbText (0.04f), "0.0 dB");
    // Rounds to zero from below, and the minus sign must not survive as "-0.0".
    EXPECT_EQ (dbText (-0.04f), "0.0 dB");
    EXPECT_EQ (dbText (2.34f), "+2.3 dB");
    EXPECT_EQ (dbText (-3.0f), "-3.0 dB") << "the move texts keep the ASCII minus";
    // Rejecting takes away the lift colour 19, while a merely reduced lift in the next check keeps
    // it.
    EXPECT_EQ (pageText::gainColour (move (2.0f, [] (gw::Segment& s) { s.decision = 2; })), 5) << "a rejected lift";
    EXPECT_EQ (pageText::gainColour (move (2.0f, [] (gw::Segment& s) { s.decision = 1; })), 19);

    struct Chip
    {
        std::function<void (gw::Segment&)> tweak;
        const char* text;
        int fill, alpha, textColour;
    };
    // Decisions 0 to 3 are kept, reduced, rejected and custom. Halves go to the even neighbour:
    // 12.5 reads 12 and 37.5 reads 38. For a move that follows the style, the text stays "Your
    // style" even when the result is a rejection, and the colours tell the two apart. The unknown
    // decision 7 borrows the text "Rejected" but keeps the neutral colours.
    const Chip chips[] = {
        { [] (gw::Segment&) {}, "Kept", 9, 0x21, 21 },
        { [] (gw::Segment& s) { s.decision = 1; }, "Reduced", 14, 0xFF, 5 },
        { [] (gw::Segment& s) { s.decision = 2; }, "Rejected", 24, 0x21, 24 },
        { [] (gw::Segment& s) { s.decision = 3, s.amount = 0.125f; }, "12 %", 14, 0xFF, 5 },
        { [] (gw::Segment& s) { s.decision = 3, s.amount = 0.375f; }, "38 %", 14, 0xFF, 5 },
        { [] (gw::Segment& s) { s.styleFollowed = 1; }, "Your style", 25, 0x21, 27 },
        { [] (gw::Segment& s) { s.styleFollowed = 1, s.decision = 2; }, "Your style", 24, 0x21, 24 },
        { [] (gw::Segment& s) { s.decision = 7; }, "Rejected", 14, 0xFF, 5 },
    };
    for (const auto& c : chips)
    {
        const auto chip = pageText::stateChip (move (2.0f, c.tweak));
        EXPECT_EQ (chip.text, c.text);
        EXPECT_EQ (chip.fill, c.fill) << c.text;
        EXPECT_EQ (chip.fillAlpha, c.alpha) << c.text;
        EXPECT_EQ (chip.textColour, c.textColour) << c.text;
    }

    struct Sure
    {
        float sure;
        const char* text;
        int colour;
    };
    // Both limits belong to the lower band: 0.7 still has the middle colour and 0.4 already the
    // lowest. The float 0.4f is slightly larger than the double 0.4, so comparing it with a double
    // limit would put it in the wrong band.
    for (const auto& c : { Sure { 0.71f, "71 %", 5 }, Sure { 0.7f, "70 %", 24 }, Sure { 0.41f, "41 %", 24 },
                           Sure { 0.4f, "40 %", 10 }, Sure { 0.0f, "0 %", 10 } })
    {
        EXPECT_EQ (pageText::surenessText (c.sure).text, c.text);
        EXPECT_EQ (pageText::surenessText (c.sure).colour, c.colour) << c.text;
    }
    EXPECT_FLOAT_EQ (gw::reviewConfidence (move (1.0f, [] (gw::Segment& s) { s.confidence = 0.8f, s.phraseConfidence = 0.3f; })), 0.8f)
        << "a word move ignores its phrase's weight";
    // A phrase move (kind 2) is judged by its phrase's confidence, 0.3, and its own 0.8 is
    // ignored.
    EXPECT_FLOAT_EQ (gw::reviewConfidence (move (1.0f, [] (gw::Segment& s) {
                         s.kind = 2, s.confidence = 0.8f, s.phraseConfidence = 0.3f;
                     })),
                     0.3f);

    const auto applied = pageText::appliedLine (move (2.0f));
    EXPECT_TRUE (applied.startsWith ("Suggested ")) << applied;
    EXPECT_FALSE (applied.contains ("->")) << applied;
    // The text uses the real arrow character U+2192, not the two ASCII signs ruled out above.
    EXPECT_TRUE (applied.contains (juce::String::charToString ((juce::juce_wchar) 0x2192))) << applied;
}

TEST (ReviewPageTexts, TheStyleVerdictIsOneRuleForBothPages)
{
    struct Case
    {
        double share;
        const char* verdict;
    };
    // The pairs sit close on either side of the two limits: keep begins above 0.8 and no later
    // than 0.85, and reject ends between 0.25 and 0.3. Shares come in steps of 0.05, so no rounded
    // share falls between the two values of a pair.
    for (const auto& c : { Case { 1.0, "you keep" }, Case { 0.85, "you keep" }, Case { 0.8, "you usually reduce" },
                           Case { 0.3, "you usually reduce" }, Case { 0.25, "you reject most" }, Case { 0.0, "you reject most" } })
        EXPECT_EQ (pageText::styleVerdict (c.share), c.verdict) << c.share;

    // The arguments are the share, the kind and the number of choices; the kind supplies the
    // plural phrase in the middle of the sentence.
    EXPECT_EQ (pageText::styleNote (0.5f, 0, 12),
               "Your style: 50 %, you usually reduce cuts on line ends (12 times). Keep = 100 % here.");
    EXPECT_EQ (pageText::styleNote (0.85f, 3, 6),
               "Your style: 85 %, you keep lifts on soft words (6 times). Keep = 100 % here.")
        << "the planner's rounded 0.85 is a keep on the note as on the page";
    // Named kinds run from 0 to 5, so 6 and -1 lie just outside at both ends and must give an
    // empty name.
    EXPECT_EQ (pageText::styleKindName (6), "");
    EXPECT_EQ (pageText::styleKindName (-1), "");
    EXPECT_EQ (pageText::styleKindName (2), "Moves on a line's first word");

    // The page's rows round the average to 0.05 first: 0.84 reads 85 % and "you keep", as the
    // note would for the amount the planner follows.
    const auto items = pageText::styleItems (pairs ({ { 0, 0.84f, 10 } }));
    // Fatal, because the next lines read items[0].
    ASSERT_EQ (items.size(), 1u);
    EXPECT_EQ (items[0].percent, "85 %");
    EXPECT_EQ (items[0].detail, "10 choices " + dot + " you keep");
}

TEST (ReviewPageTexts, StyleRowsSummaryRoomAndFooter)
{
    // The example of kinds 0 and 3 with 12 choices (0.5 and 0.9) and kind 5 with 3.
    const auto p = pairs ({ { 0, 0.5f, 12 }, { 3, 0.9f, 12 }, { 5, 1.0f, 3 } });
    const auto items = pageText::styleItems (p);
    // Three kinds go in and two rows come out: kind 5 has 3 choices, fewer than the 5 a kind needs
    // to be listed.
    ASSERT_EQ (items.size(), 2u);
    EXPECT_EQ (items[0].name, "Cuts on line ends");
    EXPECT_EQ (items[0].detail, "12 choices " + dot + " you usually reduce");
    EXPECT_EQ (items[0].percent, "50 %");
    EXPECT_TRUE (items[0].accent);
    // Kind 3 averages 0.9 and still reads 100 %, in the plain row for kinds kept as suggested. An
    // average rounded to 0.85, as in the test above, gets a row of its own with its percentage.
    EXPECT_EQ (items[1].name, "Lifts on soft words");
    EXPECT_EQ (items[1].detail, "you keep these as suggested");
    EXPECT_EQ (items[1].percent, "100 %");
    EXPECT_FALSE (items[1].accent);
    // 12 + 12 + 3: the sum includes kind 5, although it has no row yet.
    EXPECT_EQ (pageText::countSum (p), 27);

    EXPECT_TRUE (pageText::styleItems (pairs ({ { 1, 0.0f, 4 } })).empty()) << "4 choices are never listed";
    // Five choices are just enough for a row. A share of 0.2 is stored as 1.0 over 5 and lands in
    // the reject band.
    const auto rejected = pageText::styleItems (pairs ({ { 4, 0.2f, 5 } }));
    ASSERT_EQ (rejected.size(), 1u);
    EXPECT_EQ (rejected[0].percent, "20 %");
    EXPECT_TRUE (rejected[0].detail.endsWith ("you reject most"));
    // Kinds that are kept share a single row, with their names joined by a comma.
    const auto twoKept = pageText::styleItems (pairs ({ { 0, 1.0f, 5 }, { 5, 0.9f, 9 } }));
    ASSERT_EQ (twoKept.size(), 1u);
    EXPECT_EQ (twoKept[0].name, "Cuts on line ends, Level slips");

    EXPECT_EQ (pageText::styleSummary (0, 0), "Learns from your Keep, Reduce and Reject choices");
    // Choice and song take their singular and plural independently of each other's wording, so
    // both forms are checked in one sentence.
    EXPECT_EQ (pageText::styleSummary (1, 1), "Learned from 1 choice in 1 song");
    EXPECT_EQ (pageText::styleSummary (27, 3), "Learned from 27 choices in 3 songs");
    EXPECT_EQ (pageText::styleFollowers (1), "1 move here follows it");
    EXPECT_EQ (pageText::styleFollowers (4), "4 moves here follow it");
    EXPECT_EQ (pageText::styleOverflow (1), "+ 1 more line");
    EXPECT_EQ (pageText::styleOverflow (2), "+ 2 more lines");

    // The panel's own Reset button stands at 293: 5 rows fit; a short panel shows fewer and
    // leaves 14 px for the overflow line.
    struct Room
    {
        float resetTop;
        int items, shown;
    };
    // Five rows fit above 293. With six items one of those places is given up for the overflow
    // line, so 4 are shown and the line would stand for the other 2. Where there is no room at all
    // the result stays at 0 and does not go negative.
    for (const auto& c : { Room { 293.0f, 3, 3 }, Room { 293.0f, 5, 5 }, Room { 293.0f, 6, 4 },
                           Room { 200.0f, 3, 1 }, Room { 150.0f, 2, 0 }, Room { 100.0f, 1, 0 } })
        EXPECT_EQ (pageText::styleRowsShown (c.resetTop, c.items), c.shown) << c.resetTop << " " << c.items;

    for (const auto& platform : gwtest::bothPlatforms())
    {
        // Created inside the loop body, so each platform's wording applies to one turn of the
        // loop.
        const gw::ScopedPlatformWords words (platform.words);
        const juce::String where = platform.pick ("this Mac", "this computer");
        EXPECT_EQ (pageText::styleFooter (0, 127.0f, 293.0f).text,
                   "Every Keep, Reduce, Reject and Amount you set teaches it. Once 5 choices of a kind agree, new "
                   "suggestions of that kind follow you. Kept on " + where + " only.");
        EXPECT_EQ (pageText::styleFooter (1, 155.0f, 293.0f).text,
                   "A kind changes once 5 of your choices agree. Keep, Reduce or Reject on a move overrules it there, "
                   "and teaches it. Kept on " + where + " only.");
        // The second figure grows by 28 for each row: 127 with none, 155 with one, 127 + 4 * 28 =
        // 239 with four. That leaves 54 before the button at 293, too little for the long text, so
        // the one-line form is used.
        const auto cramped = pageText::styleFooter (4, 239.0f, 293.0f);
        EXPECT_TRUE (cramped.oneLine);
        EXPECT_EQ (cramped.text, "Changes after 5 agreeing choices " + dot + " " + where + " only");
        EXPECT_EQ (pageText::nothingAnalyzed(),
                   platform.pick ("Nothing analyzed yet.\n\nPick the Source in step 1, press Analyze and play the part in Logic.",
                                  "Nothing analyzed yet.\n\nPick the Source in step 1, press Analyze and play the part in Ardour."));
    }
}

TEST (ReviewPageTexts, LockProtectAndChorusWords)
{
    // These ranges are in samples, unlike a move's frames, so no hop is involved: 240000 / 48000 =
    // 5.0 s.
    EXPECT_EQ (pageText::rangeTimes ({ 240000, 360000, false }, 48000.0), "0:05.0 - 0:07.5");
    EXPECT_EQ (pageText::lockPage().title, "Locked region");
    EXPECT_EQ (pageText::lockPage().bodyLines, 3);
    // The flag is whether the mark still needs review; it changes both the title and its colour.
    EXPECT_EQ (pageText::protectPage (true).title, "Protect mark - needs review");
    EXPECT_EQ (pageText::protectPage (true).titleColour, 24);
    EXPECT_EQ (pageText::protectPage (false).title, "Protected expression");
    EXPECT_EQ (pageText::protectPage (false).titleColour, 21);
    EXPECT_EQ (pageText::protectPage (false).bodyLines, 4);

    const gw::LockRange c { 48000, 96000, false };
    EXPECT_EQ (pageText::chorusPosition (c, 48000.0, 0, 1), "0:01.0 - 0:02.0  " + dot + "  the only chorus marked");
    // The index counts from 0, so index 2 of 3 reads "3 of 3". A single chorus gets words in place
    // of a count.
    EXPECT_EQ (pageText::chorusPosition (c, 48000.0, 2, 3), "0:01.0 - 0:02.0  " + dot + "  3 of 3 choruses");

    struct Limit
    {
        bool on;
        float lift, limit;
        const char* note;
    };
    // A note appears when the peaks allow noticeably less than the lift asked for. 1.46 against
    // 1.5 stays silent, as both read 1.5 to one decimal. At 0 or below, the note says there is no
    // lift at all, and with the lift switched off there is no note whatever the limit.
    const Limit limits[] = {
        { true, 1.5f, 1.5f, "" },
        { true, 1.5f, 1.46f, "" },
        { true, 1.5f, 0.8f, "Peaks limit it here to +0.8 dB" },
        { true, 1.5f, 0.0f, "Already at the top here: no lift (it would clip)" },
        { true, 1.5f, -1.0f, "Already at the top here: no lift (it would clip)" },
        { false, 1.5f, 0.0f, "" },
    };
    for (const auto& c : limits)
        EXPECT_EQ (pageText::chorusLimitNote (c.on, c.lift, c.limit), c.note) << c.limit;

    // The sentence about Aim depends on the flag and must be absent when it is false.
    EXPECT_FALSE (pageText::chorusExplanation (false).contains ("Aim"));
    EXPECT_TRUE (pageText::chorusExplanation (true).endsWith (" Aim keeps the take's average on target."));
}

TEST (ReviewPageTexts, ThisTakeRowsReadTheFiguresAndTheLiveEdits)
{
    EXPECT_TRUE (pageText::nothingAnalyzed().startsWith ("Nothing analyzed yet.\n\nPick the Source in step 1"));

    gw::ui::TakeFigures f;
    // 83.25 s is one minute and 23.25 s, shown as 1:23.3. The half goes up here, while the share
    // of 62.5 % further down goes to the even 62.
    f.analyzedSeconds = 83.25;
    f.gapCount = 1;
    f.phraseCount = 9;
    // 12 lifts and 7 cuts make 19, deliberately fewer than the 22 moves, so the row has to show
    // the total it is given and not the sum.
    f.liftCount = 12;
    f.cutCount = 7;
    f.moveCount = 22;
    f.lockedMoveCount = 2;
    f.expressionKeptCount = 4;
    f.expressionPartlyCount = 3;
    f.leftAloneCount = 5;
    f.largestMoveDb = -4.26f;
    f.largestMoveSeconds = 12.0;
    f.averageRideDb = 1.26f;
    pageText::TakeLive live;
    live.hasView = true;
    live.overallRideDb = 0.5f;
    live.shareRidden = 0.625f;
    // The lift switch is not set here, yet the row expects "+1.5 dB", so this relies on TakeLive
    // starting with it on.
    live.chorus.ranges = { { 0, 10, false }, { 20, 30, false } };
    live.chorus.liftDb = 1.5f;
    live.styleOn = true;
    // A count above zero is what makes the row read "On"; with zero it would read "Not learned
    // yet".
    live.styleCounts = 9;
    live.styleFollowers = 1;

    struct Row
    {
        const char* label;
        juce::String value;
        int colour;
        juce::String note;
    };
    // The rows in the order they are displayed. A gap changes the first row's colour to 10 and
    // replaces its phrase count; without gaps the colour is 5, as checked further down.
    const Row expected[] = {
        { "Analyzed", "1:23.3", 10, "(1 gap)" },
        { "Lifts / cuts", "12 / 7", 5, "of 22, 2 locked" },
        { "Protected", "4 fully", 21, "partly 3, 5 left" },
        { "Largest move", "-4.3 dB", 20, "at 0:12.0" },
        { "Average ride", "1.3 dB", 5, "on notes" },
        { "Overall / rides", "+0.5 dB", 5, "62% of the time" }, // 62.5 to the even neighbour
        { "Choruses", "2 marked", 34, dot + " +1.5 dB" },
        { "Your style", "On", 27, "(1 move follows it)" },
    };
    const auto rows = pageText::takeRows (f, live);
    // Fatal, because the loop below uses the row number to index `expected`, which has eight
    // entries.
    ASSERT_EQ (rows.size(), 8u);
    for (size_t r = 0; r < rows.size(); ++r)
    {
        EXPECT_EQ (rows[r].label, expected[r].label);
        EXPECT_EQ (rows[r].value, expected[r].value) << expected[r].label;
        EXPECT_EQ (rows[r].valueColour, expected[r].colour) << expected[r].label;
        EXPECT_EQ (rows[r].note, expected[r].note) << expected[r].label;
    }

    // The other forms of each row.
    gw::ui::TakeFigures plain;
    // The remaining figures keep their defaults, so with no gaps the note falls back to the number
    // of phrases and the largest move reads "none".
    plain.analyzedSeconds = 2.0;
    plain.phraseCount = 1;
    // Without a view there is no overall gain to show, hence "-" and not "0.0 dB".
    pageText::TakeLive nothing;
    nothing.styleOn = true;
    const auto other = pageText::takeRows (plain, nothing);
    EXPECT_EQ (other[0].note, "(1 phrase)");
    EXPECT_EQ (other[0].valueColour, 5);
    EXPECT_EQ (other[1].note, "of 0");
    EXPECT_EQ (other[2].note, "partly 0");
    EXPECT_EQ (other[3].value, "none");
    EXPECT_EQ (other[3].note, "");
    EXPECT_EQ (other[3].valueColour, 5);
    EXPECT_EQ (other[5].value, "-");
    EXPECT_EQ (other[5].note, "0% of the time");
    EXPECT_EQ (other[6].value, "None marked");
    EXPECT_EQ (other[6].note, dot + " drag a phrase");
    EXPECT_EQ (other[6].valueColour, 12);
    EXPECT_EQ (other[7].value, "Not learned yet");
    EXPECT_EQ (other[7].valueColour, 12) << "switched on, nothing learned";

    // Gaps and phrases are both set now, and the gaps win the note.
    plain.gapCount = 3;
    plain.phraseCount = 4;
    live.chorus.on = false;
    live.styleOn = false;
    // Followers are present but must stay hidden while the style is off. Switching it back on
    // below brings them out in the plural form.
    live.styleFollowers = 3;
    const auto off = pageText::takeRows (plain, live);
    EXPECT_EQ (off[0].note, "(3 gaps)");
    EXPECT_EQ (off[6].note, dot + " lift off");
    EXPECT_EQ (off[7].value, "Off");
    EXPECT_EQ (off[7].note, "");
    EXPECT_EQ (off[7].valueColour, 12);
    live.styleOn = true;
    EXPECT_EQ (pageText::takeRows (plain, live)[7].note, "(3 moves follow it)");

    EXPECT_EQ (pageText::splitValue ("(x", '('), std::make_pair (juce::String ("(x"), juce::String()))
        << "a split character at the start splits nothing";
}
