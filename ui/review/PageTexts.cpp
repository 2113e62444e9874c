/*
 * Turns segments, style counts, marked ranges and take figures into the strings, colour numbers
 * and row counts that the panels show. Percentages and counts go through a few shared helpers, so
 * the pages round and word them alike. For the style page, styleItems builds the rows,
 * styleRowsShown tells how many fit above the Reset button, styleOverflow words the rest and
 * styleFooter picks a text for the space left. takeRows writes some values and notes as one string
 * and lets splitValue part them again. Nothing is kept between calls, so results depend on the
 * arguments and on the platform's words.
 */
#include "ui/review/PageTexts.h"

#include "processor/PlatformWords.h"
#include "ui/look/TextPainters.h"
#include "ui/review/PanelCanvas.h"
#include "ui/review/ReviewRules.h"

#include <algorithm>
#include <cmath>

namespace pageText
{
namespace
{
using gw::ui::roundHalfEven;

const juce::String middleDot = juce::String::charToString ((juce::juce_wchar) 0x00B7);

// Halves go to the even neighbour: 2.5 gives "2" and 3.5 gives "4". The value must be finite and
// fit a 64-bit integer.
juce::String whole (double x) { return juce::String ((long long) roundHalfEven (x)); }

// A sample rate of zero or less gives 0 seconds instead of a division by zero, so times read as
// the start until a rate is known.
double seconds (std::int64_t samples, double sampleRate)
{
    return sampleRate > 0.0 ? (double) samples / sampleRate : 0.0;
}

// Only exactly 1 takes the singular; 0 takes the plural. The words bring their own leading space.
juce::String plural (int n, const char* one, const char* more) { return juce::String (n) + (n == 1 ? one : more); }
} // namespace

// ---- the move page -----------------------------------------------------------------------------

juce::String reviewPosition (std::int64_t packed)
{
    // The low 32 bits hold the position counted from 1, the high 32 bits the length. The shift is
    // done unsigned so that no sign bits come in. 0x0000000C00000003 gives "3 / 12", and the same
    // length with position 0 gives "- / 12".
    const auto position = (std::int64_t) (packed & 0xffffffff);
    const auto length = (std::int64_t) ((std::uint64_t) packed >> 32);
    if (length <= 0)
        return {};
    return (position <= 0 ? juce::String ("-") : juce::String (position)) + " / " + juce::String (length);
}

juce::String moveLabel (const gw::Segment& s, gw::Source source)
{
    // Phrases are stored from 0 and shown from 1. A segment of kind 2 that is no move still gets
    // its role's word.
    if (gw::isMove (s) && s.kind == 2)
        return "Phrase " + juce::String (s.phrase + 1);
    return roleLabel (s.role, source);
}

Coloured moveVerb (const gw::Segment& s)
{
    // The verb follows the suggestion, not what is applied, so a rejected lift still reads "Lift".
    if (gw::isMove (s))
        return s.suggestedDb > 0.0f ? Coloured { "Lift", 19 } : Coloured { "Cut", 20 };
    // The comparison with zero is exact: the slightest applied gain already reads "Follows".
    return { s.appliedDb == 0.0f ? "No change" : "Follows", 13 };
}

juce::String moveTimes (const gw::Segment& s, std::int32_t hop, double sampleRate)
{
    // Segments count in hops. Widening hop first makes the product 64-bit, so long takes don't
    // overflow. With a hop of 480 at 48000 Hz, start 250 is sample 120000, or 2.5 s.
    auto t = timeText (seconds (s.start * (std::int64_t) hop, sampleRate)) + " - "
             + timeText (seconds (s.end * (std::int64_t) hop, sampleRate));
    if (s.phrase >= 0)
        t << "  " << middleDot << "  Phrase " << juce::String (s.phrase + 1);
    return t;
}

int gainColour (const gw::Segment& s)
{
    return gw::isMove (s) && s.decision != gw::decisionReject ? moveVerb (s).colour : 5;
}

// The text and the colours are chosen separately. A followed style wins the text over any
// decision, but a rejection wins the colours: a move rejected by style reads "Your style" in the
// rejection colour. Reduced and custom moves that don't follow the style keep the chip's default
// colours.
Chip stateChip (const gw::Segment& s)
{
    Chip chip;
    const bool follows = s.styleFollowed != 0;
    if (follows)
        chip.text = "Your style";
    else if (s.decision == gw::decisionKeep)
        chip.text = "Kept";
    else if (s.decision == gw::decisionReduce)
        chip.text = "Reduced";
    else if (s.decision == gw::decisionCustom)
        chip.text = percentText (s.amount);
    else
        chip.text = "Rejected";

    if (s.decision == gw::decisionKeep && ! follows)
        chip.fill = 9, chip.fillAlpha = 0x21, chip.textColour = 21;
    else if (s.decision == gw::decisionReject)
        chip.fill = 24, chip.fillAlpha = 0x21, chip.textColour = 24;
    else if (follows)
        chip.fill = 25, chip.fillAlpha = 0x21, chip.textColour = 27;
    return chip;
}

Coloured surenessText (float sure)
{
    // The colour is taken from the unrounded value, so two moves that both read "70 %" can differ:
    // 0.704 gets colour 5, while exactly 0.7 gets 24.
    return { whole ((double) sure * 100.0) + " %", sure > 0.7f ? 5 : (sure > 0.4f ? 24 : 10) };
}

juce::String appliedLine (const gw::Segment& s)
{
    // The text is held in a local because the UTF-8 pointer below must stay valid until the string
    // is built.
    const auto applied = gw::RidePlanner::appliedText (s);
    return juce::String (juce::CharPointer_UTF8 (applied.c_str()))
        .replace ("->", juce::String::charToString ((juce::juce_wchar) 0x2192));
}

// ---- learned style -------------------------------------------------------------------------

juce::String styleKindName (int k)
{
    // The order is the kind's index in StyleStats, since styleItems passes its loop index here.
    // Reordering the names would mislabel the counts.
    static const char* const names[] = { "Cuts on line ends",  "Lifts on line ends", "Moves on a line's first word",
                                         "Lifts on soft words", "Cuts on loud words", "Level slips" };
    return k >= 0 && k < 6 ? juce::String (names[k]) : juce::String();
}

juce::String styleVerdict (double share)
{
    // Both limits belong to the outer verdicts. In steps of 0.05, 0.25 still reads "you reject
    // most" and 0.30 is the first "you usually reduce".
    if (share >= 0.85)
        return "you keep";
    if (share <= 0.25)
        return "you reject most";
    return "you usually reduce";
}

juce::String percentText (double share) { return whole (share * 100.0) + " %"; }

juce::String styleNote (float amount, int k, int count)
{
    // The name is lowered to sit inside the sentence. An amount of 0.6 for kind 1 with 7 choices
    // gives "Your style: 60 %, you usually reduce lifts on line ends (7 times)."
    return "Your style: " + percentText (amount) + ", " + styleVerdict (amount) + " " + styleKindName (k).toLowerCase()
           + " (" + juce::String (count) + " times). Keep = 100 % here.";
}

gw::StyleStats summedStyle (const gw::StyleStats& base, const gw::StyleStats& plan)
{
    // Works on a copy, so neither argument changes. Sums and counts are added, never averages,
    // which lets styleItems weigh each choice equally.
    auto sum = base;
    for (size_t k = 0; k < sum.size(); ++k)
    {
        sum[k].amountSum += plan[k].amountSum;
        sum[k].count += plan[k].count;
    }
    return sum;
}

int countSum (const gw::StyleStats& pairs)
{
    int n = 0;
    for (const auto& p : pairs)
        n += p.count;
    return n;
}

// ---- the Your style page ---------------------------------------------------------------------

std::vector<StyleItem> styleItems (const gw::StyleStats& pairs)
{
    std::vector<StyleItem> items;
    juce::StringArray kept;
    for (int k = 0; k < (int) pairs.size(); ++k)
    {
        const auto& p = pairs[(size_t) k];
        // Leaving out kinds with fewer than 5 choices also keeps a count of zero out of the
        // division below.
        if (p.count < 5)
            continue;
        const double a = juce::jlimit (0.0, 1.0, (double) p.amountSum / (double) p.count);
        // The test uses the average before rounding. A sum of 5.7 over 6 choices is 0.95 and joins
        // the shared row, while 4.2 over 6 is 0.7 and gets its own row with "70 %".
        if (std::abs (a - 1.0) < 0.15)
        {
            kept.add (styleKindName (k));
            continue;
        }
        // The share the planner follows: rounded to 0.05, halves away from zero.
        const double r = std::round (20.0 * a) / 20.0;
        items.push_back ({ styleKindName (k), juce::String (p.count) + " choices " + middleDot + " " + styleVerdict (r),
                           percentText (r), true });
    }
    if (! kept.isEmpty())
        items.push_back ({ kept.joinIntoString (", "), "you keep these as suggested", "100 %", false });
    return items;
}

juce::String styleSummary (int choices, int songs)
{
    if (choices <= 0)
        return "Learns from your Keep, Reduce and Reject choices";
    return "Learned from " + plural (choices, " choice", " choices") + " in " + plural (songs, " song", " songs");
}

juce::String styleFollowers (int followers)
{
    return plural (followers, " move here follows it", " moves here follow it");
}

int styleRowsShown (float resetTop, int items)
{
    // Rows start at 127 and are 28 px high. With resetTop 270, y0 is 244 and 117 / 28 leaves 4
    // rows, enough for 4 items. Five items need an overflow line, so 14 px more are set aside: 103
    // / 28 gives 3 rows and "+ 2 more lines".
    const float y0 = resetTop - 26.0f;
    const int rows = (int) ((y0 - 127.0f) / 28.0f);
    if (items <= rows)
        return items;
    return std::max (0, (int) ((y0 - 141.0f) / 28.0f));
}

juce::String styleOverflow (int left) { return "+ " + plural (left, " more line", " more lines"); }

StyleFooter styleFooter (int shown, float y, float resetTop)
{
    const float y0 = resetTop - 26.0f;
    // With no rows there is nothing to measure, so y is ignored and the introduction is shown.
    if (shown <= 0)
        return { "Every Keep, Reduce, Reject and Amount you set teaches it. Once 5 choices of a kind agree, new "
                 "suggestions of that kind follow you. Kept on " + gw::platformWords().thisComputer + " only.",
                 false };
    // This comes down to at least 84 px between y and the Reset button. With resetTop 350, a next
    // row at 183 leaves 167 px and gets the long text; one at 267 leaves 83 px and gets the single
    // line.
    if (y0 + 18.0f - y >= 76.0f)
        return { "A kind changes once 5 of your choices agree. Keep, Reduce or Reject on a move overrules it there, "
                 "and teaches it. Kept on " + gw::platformWords().thisComputer + " only.",
                 false };
    return { "Changes after 5 agreeing choices " + middleDot + " " + gw::platformWords().thisComputer + " only", true };
}

// ---- the Lock, Protect and chorus pages -------------------------------------------------------------

juce::String rangeTimes (const gw::LockRange& r, double sampleRate)
{
    return timeText (seconds (r.start, sampleRate)) + " - " + timeText (seconds (r.end, sampleRate));
}

MarkPage lockPage()
{
    return { "Locked region", "Gainwright never changes the level here. Click Unlock to let it ride again.", 5, 40.0f,
             3 };
}

MarkPage protectPage (bool needsReview)
{
    // The review text is for a mark that is switched off, the other for one in force, so the flag
    // must match the mark's real state. Both bodies get 56 px for 4 lines, or 14 px a line.
    if (needsReview)
        return { "Protect mark - needs review",
                 "After the audio changed, this mark's sound was found in more than one place, or not clearly. It is "
                 "switched off until you check it: Keep here if it is on the right notes, or Unprotect.",
                 24, 56.0f, 4 };
    return { "Protected expression",
             "The notes here are kept as performed. The phrase is still balanced against the rest of the take. Click "
             "Unprotect to even them out again.",
             21, 56.0f, 4 };
}

juce::String chorusPosition (const gw::LockRange& c, double sampleRate, int index, int count)
{
    // The index counts from 0: index 1 of 3 reads "2 of 3 choruses".
    return rangeTimes (c, sampleRate) + "  " + middleDot + "  "
           + (count == 1 ? juce::String ("the only chorus marked")
                         : juce::String (index + 1) + " of " + juce::String (count) + " choruses");
}

juce::String chorusLimitNote (bool chorusOn, float liftDb, float limitDb)
{
    // A shortfall of up to 0.05 dB is not worth a note. A lift of 2.0 against a limit of 1.97
    // stays silent, against 1.5 it is reported. The negated comparison also gives no note when
    // either number is NaN.
    if (! chorusOn || ! (liftDb - 0.05f > limitDb))
        return {};
    if (limitDb <= 0.0f)
        return "Already at the top here: no lift (it would clip)";
    return "Peaks limit it here to " + dbText (limitDb);
}

juce::String chorusExplanation (bool aimSentence)
{
    juce::String s ("Every chorus comes up together, on top of the word moves, so the hook sits forward. It starts "
                    "rising a beat (1/4 s) before the first word and eases back over 1 s, so you never hear a step. "
                    "Locked parts are never lifted.");
    if (aimSentence)
        s << " Aim keeps the take's average on target.";
    return s;
}

// ---- the This take panel -----------------------------------------------------------------------

juce::String nothingAnalyzed()
{
    return "Nothing analyzed yet.\n\nPick the Source in step 1, press Analyze and play the part in "
           + gw::platformWords().host + ".";
}

std::pair<juce::String, juce::String> splitValue (const juce::String& s, juce::juce_wchar at)
{
    // Only the first occurrence counts. If it is missing or opens the string, s comes back whole,
    // so the value is never empty because of a split.
    const int i = s.indexOfChar (at);
    if (i > 0)
        return { s.substring (0, i).trimEnd(), s.substring (i) };
    return { s, {} };
}

std::vector<TakeRow> takeRows (const gw::ui::TakeFigures& f, const TakeLive& live)
{
    std::vector<TakeRow> rows;

    // Gaps take precedence: when there are any, they replace the phrase count in the note and
    // change the value's colour.
    rows.push_back ({ "Analyzed", timeText (f.analyzedSeconds), f.gapCount > 0 ? 10 : 5,
                      f.gapCount > 0 ? "(" + plural (f.gapCount, " gap)", " gaps)")
                                     : "(" + plural (f.phraseCount, " phrase)", " phrases)") });

    auto moves = "of " + juce::String (f.moveCount);
    if (f.lockedMoveCount > 0)
        moves << ", " << juce::String (f.lockedMoveCount) << " locked";
    rows.push_back ({ "Lifts / cuts", juce::String (f.liftCount) + " / " + juce::String (f.cutCount), 5, moves });

    auto partly = "partly " + juce::String (f.expressionPartlyCount);
    if (f.leftAloneCount > 0)
        partly << ", " << juce::String (f.leftAloneCount) << " left";
    rows.push_back ({ "Protected", juce::String (f.expressionKeptCount) + " fully", 21, partly });

    const float largest = f.largestMoveDb;
    // Exactly zero means that no move was made, so the row reads "none" without a time. The sign
    // picks the same colours as in moveVerb.
    rows.push_back ({ "Largest move", largest == 0.0f ? juce::String ("none") : dbText (largest),
                      largest > 0.0f ? 19 : (largest < 0.0f ? 20 : 5),
                      largest != 0.0f ? "at " + timeText (f.largestMoveSeconds) : juce::String() });

    rows.push_back ({ "Average ride", juce::String (f.averageRideDb, 1) + " dB", 5, "on notes" });

    if (live.hasView)
        rows.push_back ({ "Overall / rides", dbText (live.overallRideDb), 5,
                          whole ((double) live.shareRidden * 100.0) + "% of the time" });
    else
        rows.push_back ({ "Overall / rides", "-", 5, "0% of the time" });

    const auto& chorus = live.chorus;
    const auto choruses = chorus.ranges.empty()
                              ? "None marked " + middleDot + " drag a phrase"
                              : juce::String ((int) chorus.ranges.size()) + " marked " + middleDot + " "
                                    + (chorus.on ? dbText (chorus.liftDb) : juce::String ("lift off"));
    // The separator must be the same character as middleDot. "2 marked · lift off" becomes the
    // value "2 marked" and the note "· lift off".
    const auto [chorusValue, chorusNote] = splitValue (choruses, 0x00B7);
    rows.push_back ({ "Choruses", chorusValue, chorus.ranges.empty() ? 12 : 34, chorusNote });

    juce::String style;
    // Having no counts outranks the switch, so a style that is on but has learned nothing reads
    // "Not learned yet". The colour test below compares with that very text, so the two must be
    // changed together.
    if (live.styleCounts == 0)
        style = "Not learned yet";
    else if (live.styleOn)
        style = "On (" + plural (live.styleFollowers, " move follows it)", " moves follow it)");
    else
        style = "Off";
    // "On (2 moves follow it)" splits into "On" and the bracketed note; the other two texts have
    // no bracket and leave the note empty.
    const auto [styleValue, styleNote] = splitValue (style, '(');
    rows.push_back ({ "Your style", styleValue, live.styleOn && style != "Not learned yet" ? 27 : 12, styleNote });
    return rows;
}
} // namespace pageText
