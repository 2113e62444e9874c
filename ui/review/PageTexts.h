#pragma once

// The texts, colours and counts of the move panel's pages and of the This take panel as small
// pure functions, so the painters stay plain sequences of draws and the rules can be checked as
// tables. Colours are theme colour indices.

#include "engine/Plan.h"
#include "engine/Settings.h"
#include "engine/UserEdits.h"
#include "ui/review/TakeFigures.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace pageText
{
/** A text with the theme colour it is drawn in. */
struct Coloured
{
    juce::String text;
    int colour = 5;
};

// ---- the move page -----------------------------------------------------------------------
/** "n / m", "- / m" when the move is not in the list; empty for an empty list. */
juce::String reviewPosition (std::int64_t packedMoveIndex);
/** "Phrase n" for a phrase move, else the role's word for the source. */
juce::String moveLabel (const gw::Segment& s, gw::Source source);
/** "Lift" / "Cut" for a move, "Follows" / "No change" for a segment that is none. */
Coloured moveVerb (const gw::Segment& s);
/** The two times of the segment, and its phrase when it has one. */
juce::String moveTimes (const gw::Segment& s, std::int32_t hop, double sampleRate);
/** The gain's colour: the verb's for a move that is not rejected, else the text colour. */
int gainColour (const gw::Segment& s);

struct Chip
{
    juce::String text;
    int fill = 14;
    int fillAlpha = 0xFF;
    int textColour = 5;
};
/** The decision chip of a move. */
Chip stateChip (const gw::Segment& s);

/** round(sure x 100) + " %" and its colour: text above 0.7, amber above 0.4, else red. */
Coloured surenessText (float sure);

/** The planner's "Suggested ... -> Applied ..." with the arrow drawn as one. */
juce::String appliedLine (const gw::Segment& s);

// ---- learned style (shared by the move page's note and the Your style page) ---------------
/** The name of style kind `k` 0..5; empty otherwise. */
juce::String styleKindName (int k);
/** What a kept share means: "you keep" from 0.85, "you reject most" up to 0.25, else "you
    usually reduce". Both pages give it the amount the planner follows (rounded to 0.05). */
juce::String styleVerdict (double share);
/** A share as a whole percent (halves to even) with " %". */
juce::String percentText (double share);
/** The move page's note for a move that follows kind `k` at `amount`, of `count` choices. */
juce::String styleNote (float amount, int k, int count);

/** The six pairs of `base` with `plan`'s added, pair by pair. */
gw::StyleStats summedStyle (const gw::StyleStats& base, const gw::StyleStats& plan);
int countSum (const gw::StyleStats& pairs);

// ---- the Your style page -------------------------------------------------------------------
struct StyleItem
{
    juce::String name, detail, percent;
    bool accent = false;
};
/** One row per kind with 5 choices or more, except the kinds kept as suggested, which share one
    last row. */
std::vector<StyleItem> styleItems (const gw::StyleStats& pairs);
/** "Learned from N choices in S songs", or the line that says what it learns from. */
juce::String styleSummary (int choices, int songs);
/** "f move here follows it" / "f moves here follow it". */
juce::String styleFollowers (int followers);
/** Rows that fit above the Reset button (its top edge `resetTop`) for `items` items. */
int styleRowsShown (float resetTop, int items);
/** "+ n more line(s)". */
juce::String styleOverflow (int left);

struct StyleFooter
{
    juce::String text;
    bool oneLine = false; // the short form, set just above the Reset button
};
/** The footer after `shown` rows whose next row would start at `y`. */
StyleFooter styleFooter (int shown, float y, float resetTop);

// ---- the Lock, Protect and chorus pages ----------------------------------------------------------
/** Two times of a range in samples joined by " - ". */
juce::String rangeTimes (const gw::LockRange& r, double sampleRate);

struct MarkPage
{
    juce::String title, body;
    int titleColour = 5;
    float bodyHeight = 40.0f;
    int bodyLines = 3;
};
MarkPage lockPage();
MarkPage protectPage (bool needsReview);

/** "the only chorus marked" or "i of n choruses" after the times. */
juce::String chorusPosition (const gw::LockRange& c, double sampleRate, int index, int count);
/** The note when the curve lifts chorus less than asked (`limitDb` -1 when it has no entry). */
juce::String chorusLimitNote (bool chorusOn, float liftDb, float limitDb);
/** What chorus marks do, with the Aim sentence when Aim is on and measured. */
juce::String chorusExplanation (bool aimSentence);

// ---- the This take panel ---------------------------------------------------------------------
struct TakeRow
{
    juce::String label, value;
    int valueColour = 5;
    juce::String note;
};

/** What the Choruses and Your style rows read from the processor at paint time. */
struct TakeLive
{
    bool hasView = false;
    float overallRideDb = 0.0f;
    float shareRidden = 0.0f;
    gw::ChorusMarks chorus;
    bool styleOn = false;
    int styleCounts = 0;    // the twelve counts of the style base and the plan summed
    int styleFollowers = 0; // moves of the plan that follow it
};

/** The empty panel's text. */
juce::String nothingAnalyzed();
/** The eight rows of a take with figures `f`. */
std::vector<TakeRow> takeRows (const gw::ui::TakeFigures& f, const TakeLive& live);

/** Splits `s` at the first `at` standing after its first character: the value before it without
    trailing blanks and the note from it on; otherwise all of s and no note. */
std::pair<juce::String, juce::String> splitValue (const juce::String& s, juce::juce_wchar at);
} // namespace pageText
