#include "PluginProcessor.h"
#include "PlatformWords.h"

#include "../engine/EditRanges.h"
#include "../engine/Remap.h"
#include "../engine/TakeFigures.h"

#include <algorithm>
#include <cmath>

// One Analyze, from the press to a riding curve: arming a capture, draining the audio thread's
// frames into the take, finishing by itself once the host has stopped, and carrying the user's
// Protect marks and decisions over to the new take. Message thread; every step under editLock.

namespace
{
/** A Protect mark no longer does anything when no word or note move lies under it. */
bool coversWordMove (const gw::LockRange& mark, const gw::Plan& plan)
{
    const std::int64_t hop = plan.hop;
    for (const auto& s : plan.segments)
        if (gw::isMove (s) && s.role == 0 && mark.start < s.end * hop && mark.end > s.start * hop)
            return true;
    return false;
}

/** Marks made on a take of one rate, moved to the same times on a timeline that counts `ratio`
    times as many samples; kept within the 2^62 samples either side of the origin that marks may
    lie in. */
void moveMarksToRate (std::vector<gw::LockRange>& marks, double ratio)
{
    constexpr double edge = (double) ((std::int64_t) 1 << 62);
    const auto moved = [ratio] (std::int64_t position) {
        return (std::int64_t) std::clamp (std::round ((double) position * ratio), -edge, edge - 4096.0);
    };
    for (auto& mark : marks)
    {
        mark.start = moved (mark.start);
        mark.end = moved (mark.end);
    }
}

juce::String plural (std::int32_t n, const char* one, const char* many)
{
    return juce::String (n) + (n == 1 ? one : many);
}
} // namespace

void GainwrightProcessor::pressAnalyze()
{
    const FairLock::Scoped lock (editLock);
    if (! listening)
    {
        // Arming. The take is relabelled with the new capture's rate and hop below, so frames of
        // another rate or hop cannot stay in it: their positions would no longer mean the same
        // samples. (Without a host rate the capture assumes 48000 Hz, and frames of another rate
        // go too; a restored take may carry a hop the capture would never use.)
        const double rate = hostRate.load();
        const double captureRate = rate > 0.0 ? rate : 48000.0;
        const auto captureHop = std::max<std::int32_t> (1, (std::int32_t) std::lround (captureRate * 0.01));
        if (gw::rateMismatch (captureRate, take.sampleRate) || take.hop != captureHop)
            take.frames.clear();
        // The marks were made on the take's timeline: at a rate the host runs at, the same times
        // are other samples. (Decisions are keyed by 10 ms hops, the same times at every rate.)
        if (rate > 0.0 && take.sampleRate > 0.0 && gw::rateMismatch (captureRate, take.sampleRate))
        {
            const double ratio = captureRate / take.sampleRate;
            moveMarksToRate (edits.locks, ratio);
            moveMarksToRate (edits.protects, ratio);
            moveMarksToRate (edits.choruses, ratio);
            gw::mergeRanges (edits.locks);
            gw::mergeRanges (edits.choruses);
        }
        newTake = true;
        unmatchedDecisions = 0;
        take.sampleRate = captureRate;
        take.hop = captureHop;
        engine.ring.discardAll();
        lastSeenBlock = blockCounter.load();
        listening = true;
        heard = false;
        notPlayingTicks = 0;
        noBlockTicks = 0;
        engine.captureFlag.exchange (1);
        status.store (1);
        return;
    }

    // Finishing.
    engine.captureFlag.exchange (0);
    drainAnalysisFrames();
    listening = false;
    engine.requestReset();
    engine.clearAudioFlags();
    status.store (3);
    lostProtects = 0;

    if (earlierPlan != nullptr && ! take.frames.empty()
        && (! edits.protects.empty() || ! edits.decisions.empty()))
    {
        // Marks and decisions follow the audio they were made on, wherever the new take put it.
        const auto settings = currentSettings();
        const auto shift = gw::estimateShift (earlierTake, take);
        if (! edits.protects.empty())
        {
            edits.protects = gw::remapMarks (edits.protects, earlierTake, take, shift).marks;
            gw::mergeRanges (edits.protects);

            // Planned without any Protect mark, so that the moves the marks should hold back show.
            gw::UserEdits locksOnly;
            locksOnly.locks = edits.locks;
            const auto unprotected = planCache.build (take, settings, locksOnly);
            for (const auto& mark : edits.protects)
                if (! mark.review && ! coversWordMove (mark, unprotected))
                    ++lostProtects;
        }
        if (! edits.decisions.empty())
        {
            gw::UserEdits marksOnly;
            marksOnly.locks = edits.locks;
            marksOnly.protects = edits.protects;
            const auto newPlan = planCache.build (take, settings, marksOnly);
            auto carried = gw::carryDecisions (edits.decisions, edits.amounts, *earlierPlan, newPlan, earlierTake, take, shift);
            edits.decisions = std::move (carried.decisions);
            edits.amounts = std::move (carried.amounts);
            unmatchedDecisions = carried.unmatched;
        }
    }

    // Undo steps belong to the earlier take.
    undoStack.clear();
    redoStack.clear();
    audition.store (-1);

    earlierPlan.reset();
    earlierTake.clear();
    newTake = false;

    if (edits.styleOn)
        refreshStyleBase();

    rebuildNow();
}

void GainwrightProcessor::captureAtAnotherRate()
{
    const FairLock::Scoped lock (editLock);
    if (! listening)
        return;
    // The hops from here on would be of another length and lie on another rate's timeline, in a
    // take labelled with the rate the capture was armed at. A capture that has heard audio takes
    // no more and finishes with what it heard once the host stops; one that has heard nothing
    // yet is armed again at the new rate.
    engine.captureFlag.exchange (0);
    if (heard)
        return;
    listening = false;
    pressAnalyze();
}

void GainwrightProcessor::drainAnalysisFrames()
{
    const FairLock::Scoped lock (editLock);
    engine.ring.drain ([this] (const gw::FrameRing::Slot& slot) {
        if (! listening)
            return;
        if (newTake)
        {
            // The first frame of a new take: the previous take steps aside for the remapping.
            earlierTake.frames = std::move (take.frames);
            earlierTake.sampleRate = take.sampleRate;
            earlierTake.hop = take.hop;
            take.frames.clear();
            earlierPlan = loadView()->plan;
            newTake = false;
        }
        // Audio that held an infinity or a NaN gives a frame the take's figures could not sum.
        take.frames[slot.hopIndex] = gw::cleanFrame (slot.frame);
        ++drainedFrames;
    });
}

void GainwrightProcessor::messageThreadTick()
{
    tickUnderLock();
    noticeSavedStateChange();
}

void GainwrightProcessor::tickUnderLock()
{
    const FairLock::Scoped lock (editLock);

    drainedFrames = 0;
    drainAnalysisFrames();

    if (listening)
    {
        const auto blocks = blockCounter.load();
        noBlockTicks = blocks == lastSeenBlock ? noBlockTicks + 1 : 0;
        lastSeenBlock = blocks;

        if (drainedFrames > 0)
        {
            heard = true;
            status.store (2);
            notPlayingTicks = 0;
        }
        else if (heard)
        {
            // A host that stops still calls back with silence for a moment, so wait for the third
            // stopped tick; a host that stops calling altogether is noticed by the block count.
            bool stopped = false;
            if (! engine.isPlaying())
                stopped = notPlayingTicks++ >= 2;
            if (stopped || noBlockTicks >= 15)
                pressAnalyze();
        }
    }

    engine.freeRetiredCurves();

    if (rebuildPending.load())
        rebuildNow();

    if (! listening && ! dragging)
    {
        ++styleTick;
        if (styleTick % 15 == 0)
            writeStyleIfChanged();
    }

    const auto s = status.load();
    const bool mismatch = engine.audioNoLongerMatches();
    if (s == 4 && mismatch)
        status.store (5);
    else if (s == 5 && ! mismatch)
        status.store (4);
}

juce::String GainwrightProcessor::getStatusText()
{
    switch (status.load())
    {
        case 0: return "Press Analyze, then play the part";
        case 1: return "Analyze armed - press play in " + gw::platformWords().host;
        case 2: return "Listening... stop playback when done";
        case 3: return "Building curve...";
        case 5: return "Re-analyze needed - audio no longer matches";
        case 6: return "Re-analyze needed - sample rate changed";
        case 4: break;
        default: return {};
    }

    std::int32_t lost = 0, review = 0, unmatched = 0;
    juce::String styleTrouble;
    editLock.enterWithoutDepth();
    lost = lostProtects;
    unmatched = unmatchedDecisions;
    styleTrouble = gw::stylefile::troubleText (styleSaving.trouble(), styleResetPending);
    for (const auto& mark : edits.protects)
        review += mark.review ? 1 : 0;
    editLock.exitWithoutDepth();

    if (lost >= 1)
        return "Riding - " + plural (lost, " Protect mark no longer covers", " Protect marks no longer cover") + " a note - check them";
    if (review >= 1)
        return "Riding - " + plural (review, " Protect mark needs", " Protect marks need") + " review - switched off until you check "
             + (review == 1 ? "it" : "them");
    if (unmatched >= 1)
        return "Riding - " + plural (unmatched, " earlier decision didn't", " earlier decisions didn't") + " match the new take";
    if (styleTrouble.isNotEmpty())
        return "Riding - " + styleTrouble;
    if (engine.inputLevelChanged())
        return "Riding - input level changed, consider re-analyzing";
    return "Riding";
}
