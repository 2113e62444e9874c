#pragma once

#include "engine/Plan.h"

#include <juce_core/juce_core.h>

#include <cstdint>

/** The words and counts of the header's steps, the Analyze row's sentence, the footer strip and
    the knob cards' subtitles, as pure functions of what the painters read, so each can be checked
    without a window. */
namespace panelText
{
/** What the header's steps 2 and 3 depend on. */
struct StepState
{
    int status = 0;
    juce::String statusText;
    bool listening = false;
    bool newTakePending = false;
    double sampleRate = 0.0;
    std::int32_t hop = 0;
    std::int64_t frames = 0;
    double analyzedSeconds = 0.0;
    int reviewCount = 0; // entries of the review filter All
};

/** Seconds captured so far: counted only while listening to a new take's own hops. */
double listenedSeconds (const StepState&);
/** Step 2's label: "Analyze", "Armed · press play", "Listening m:ss.s", "Building plan…",
    "Analyzed m:ss.s" or "Analyze again". */
juce::String stepTwoLabel (const StepState&);
/** Step 3's label: the moves to review while riding, the note hint, else "Review moves". */
juce::String stepThreeLabel (const StepState&);
/** Theme colour of step 2's label: titles while riding, amber when a new analysis is needed,
    else the active-step blue. */
int stepTwoColour (int status);
/** Theme colour of step 3's label: amber while riding with a note, blue while riding, else titles. */
int stepThreeColour (int status, const juce::String& statusText);

/** What the Analyze row's sentence depends on. */
struct SentenceState
{
    int status = 0;
    juce::String statusText;
    bool blindOn = false;
    std::int64_t auditionPos = -1;
    int hearingMode = 0; // 0 Ridden, 1 Matched A/B, 2 Original
    int liftCount = 0, cutCount = 0, moveCount = 0;
};
juce::String analyzeSentence (const SentenceState&);

/** The planned moves that `filter` (0 All, 1 Largest, 2 Unsure, 3 Edited, 4 Slips) hides because
    they are under 0.5 dB; 0 without a plan, with Small moves on, or for Largest and Edited. */
int hiddenSmallCount (const gw::Plan* plan, int filter, bool showSmall);
/** "p / n" from the map's packed position (length in the upper 32 bits, 1-based position in the
    lower); "-" for an empty list, "- / n" when the selection is not listed. */
juce::String reviewPosition (std::int64_t packedIndex);
/** The footer's Hearing caption. */
juce::String hearingCaption (bool auditioning);
/** The blind test's line: the question before an answer, the answer and score after it. */
juce::String blindLine (bool revealed, int pick, bool pickRidden, int right, int rounds);

/** The knob cards' tables, in card order Ride, Preserve, Range, Character, Silence, Output. */
extern const char* const cardNames[6];
extern const char* const cardSubs[6];
extern const char* const cardIcons[6];
extern const char* const cardGuide[6];
/** The Character card's subtitle for a stored Character value (rounded, kept within 0 .. 2). */
juce::String characterSubtitle (float character);
/** The Output card's subtitle. */
juce::String outputSubtitle (int aimMode, bool aimValid);
} // namespace panelText
