/*
 * Turns status numbers, counts and flags into the wording and theme colour numbers of the header
 * steps, the Analyze row, the footer and the knob cards. Callers pass in the values, and nothing
 * is remembered between calls. The status number drives most choices: 4 means riding, and
 * ridingWithNote decides for step 3's label, its colour and the sentence alike whether a note
 * comes with it, so the three agree.
 */
#include "ui/editor/PanelTexts.h"

#include "processor/PlatformWords.h"
#include "ui/look/TextPainters.h"
#include "ui/review/PanelCanvas.h"

#include <algorithm>
#include <cmath>

namespace panelText
{
namespace
{
const juce::String middleDot (juce::CharPointer_UTF8 ("\xc2\xb7"));

// Only the exact text "Riding" counts as riding without a note; a longer text such as "Riding - "
// followed by words is a note.
bool ridingWithNote (int status, const juce::String& statusText)
{
    return status == 4 && statusText != "Riding";
}

const juce::String& host() { return gw::platformWords().host; }
} // namespace

double listenedSeconds (const StepState& s)
{
    // The sample rate check also guards the division below, since a rate of 0 means there is none
    // yet to count with.
    if (! s.listening || s.newTakePending || s.sampleRate <= 0.0)
        return 0.0;
    // Frames count hops, not samples: 1000 frames of 480 samples at 48000 Hz are 10 seconds. The
    // casts come before the product, so it is not computed in integers.
    return (double) s.frames * (double) s.hop / s.sampleRate;
}

juce::String stepTwoLabel (const StepState& s)
{
    switch (s.status)
    {
        case 0: return "Analyze";
        case 1: return "Armed " + middleDot + " press play";
        case 2: return "Listening " + timeText (listenedSeconds (s));
        case 3: return juce::String (juce::CharPointer_UTF8 ("Building plan\xe2\x80\xa6"));
        case 4: return "Analyzed " + timeText (s.analyzedSeconds);
        case 5:
        case 6: return "Analyze again";
        default: return "Analyze";
    }
}

juce::String stepThreeLabel (const StepState& s)
{
    // Tested before the plain status check, because a note also has status 4 and would otherwise
    // get the move count.
    if (ridingWithNote (s.status, s.statusText))
        return "Review " + middleDot + " see the note below";
    if (s.status != 4)
        return "Review moves";
    // Only a count of exactly 1 takes the singular, so an empty list reads "Review 0 moves".
    return "Review " + juce::String (s.reviewCount) + (s.reviewCount == 1 ? " move" : " moves");
}

int stepTwoColour (int status)
{
    if (status == 4)
        return 12;
    if (status == 5 || status == 6)
        return 24;
    return 27;
}

int stepThreeColour (int status, const juce::String& statusText)
{
    if (ridingWithNote (status, statusText))
        return 24;
    return status == 4 ? 27 : 12;
}

juce::String analyzeSentence (const SentenceState& s)
{
    switch (s.status)
    {
        case 0: return "Press Analyze, then play the part in " + host() + ". Press stop when it's done.";
        case 1:
            return "Armed. Press play in " + host() + "; Gainwright starts listening as soon as " + host() + " plays.";
        case 2: return "Listening. Play the whole part (or the section you want), then press stop in " + host() + ".";
        case 3: return "Building the plan from what it heard.";
        case 5:
        case 6: return s.statusText + ". Press Analyze again and play the part.";
        // Status 4 leaves the switch here together with unknown values; the next check gives those
        // an empty sentence.
        default: break;
    }
    if (s.status != 4)
        return {};

    // The order of these checks is their priority: a note hides the blind test, which hides an
    // audition, which hides the hearing mode. The header prefix is cut off, so "Riding - quiet
    // take" becomes "quiet take."
    if (ridingWithNote (s.status, s.statusText))
        return s.statusText.replace ("Riding - ", "") + ".";
    if (s.blindOn)
        return "Blind test: switch between X and Y while " + host() + " plays, then press This one is better.";
    if (s.auditionPos >= 0)
        return "Hearing the take without the selected move. Press Hear it back (H) to hear it again.";
    if (s.hearingMode == 2)
        return "Hearing the original, exactly as recorded. Switch Hearing to Ridden for Gainwright's moves.";
    if (s.hearingMode == 1)
        return "Hearing the original at the same loudness as the ridden part (Matched A/B).";
    // Lifts and cuts that are on are added up: 3 lifts and 4 cuts out of 10 moves read "7 of 10
    // moves on".
    return juce::String (s.liftCount + s.cutCount) + " of " + juce::String (s.moveCount)
           + " moves on. Click a block to see why, or step with the arrow keys.";
}

int hiddenSmallCount (const gw::Plan* plan, int filter, bool showSmall)
{
    if (plan == nullptr || showSmall || filter == 1 || filter == 3)
        return 0;
    if (filter != 0 && filter != 2 && filter != 4)
        return 0;

    int count = 0;
    for (const auto& s : plan->segments)
    {
        // A small move with any decision other than Keep is not counted as hidden.
        if (! gw::isSmallMove (s) || s.decision != gw::decisionKeep)
            continue;
        // Moves that the Slips or Unsure filter would leave out anyway are skipped, so the count
        // covers only what Small moves would bring back.
        if (filter == 4 && s.levelSlip == 0)
            continue;
        if (filter == 2 && gw::reviewConfidence (s) >= gw::unsureBelow)
            continue;
        ++count;
    }
    return count;
}

juce::String reviewPosition (std::int64_t packedIndex)
{
    // With 12 in the upper half and 3 in the lower the result is "3 / 12". Shifting as unsigned
    // keeps a sign bit from spreading into the length.
    const auto n = (std::int64_t) ((std::uint64_t) packedIndex >> 32);
    const auto p = (std::int64_t) (packedIndex & 0xffffffff);
    if (n <= 0)
        return "-";
    return (p < 1 ? juce::String ("-") : juce::String (p)) + " / " + juce::String (n);
}

juce::String hearingCaption (bool auditioning)
{
    return auditioning ? "Hearing without 1 move" : "Hearing";
}

juce::String blindLine (bool revealed, int pick, bool pickRidden, int right, int rounds)
{
    const auto score = "ridden " + juce::String (right) + "/" + juce::String (rounds);
    if (revealed)
        return "You picked " + juce::String (pick == 0 ? "X" : "Y") + ": " + (pickRidden ? "ridden" : "original")
               + "  " + middleDot + "  " + score;
    return "Which sounds better?  " + middleDot + "  " + score;
}

// The index is the card's index in knobCards, where layoutContent puts rideKnob on card 0 and
// outputKnob on card 5, so the four tables have to be reordered together.
const char* const cardNames[6] = { "Ride", "Preserve", "Range", "Character", "Silence", "Output" };
const char* const cardSubs[6] = { "how much to fix", "keep the performance", "largest move", "", "never lifted below",
                                  "trim after ride" };
const char* const cardIcons[6] = { "ride", "preserve", "range", "character", "silence", "output" };
const char* const cardGuide[6] = { "RIDE", "PRESERVE", "RANGE AND SEPARATE LIFT / CUT", "CHARACTER", "SILENCE",
                                   "OUTPUT AND METERS" };

juce::String characterSubtitle (float character)
{
    static const char* const subs[3] = { "corrects clear slips only", "balanced (default)", "even and up front" };
    // The limit keeps the index inside the table: 1.2 gives entry 1, while 2.7 rounds to 3 and is
    // held at 2.
    return subs[juce::jlimit (0, 2, gw::ui::roundHalfEvenToInt (character))];
}

juce::String outputSubtitle (int aimMode, bool aimValid)
{
    // Both conditions are needed: with Aim on but no valid result the card still describes a
    // manual trim.
    return aimMode >= 1 && aimValid ? "set by Aim" : "trim after ride";
}
} // namespace panelText
