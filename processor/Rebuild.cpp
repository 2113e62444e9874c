#include "PluginProcessor.h"

#include "../engine/CurveWithRefs.h"
#include "../engine/Levels.h"
#include "../engine/TakeFigures.h"
#include "../ui/review/TakeFigures.h"

#include <cstring>
#include <thread>

// The rebuild runs on the message thread after analyses, edits and setting changes, and on the
// host's thread from prepareToPlay. It therefore touches no component, timer or message manager:
// only the take, the edits, the engine's curve hand-over, atomics and the published View.

namespace
{
using View = GainwrightProcessor::View;

std::shared_ptr<View> freshView (const gw::UserEdits& edits, const gw::Settings& settings)
{
    auto v = std::make_shared<View>();
    v->locks = edits.locks;
    v->protects = edits.protects;
    v->choruses = edits.choruses;
    v->chorusLiftDb = edits.chorusLiftDb;
    v->chorusOn = edits.chorusOn;
    v->source = (std::int32_t) settings.source;
    return v;
}

bool planHasSegmentAt (const gw::Plan& plan, std::int64_t startHop)
{
    for (const auto& s : plan.segments)
        if (s.start == startHop)
            return true;
    return false;
}
} // namespace

void GainwrightProcessor::forgetKeptTake()
{
    const FairLock::Scoped lock (editLock);
    planCache.clear();
    viewTakeFingerprint = 0;
    figureFrames = {};
    figureFramesValid = false;
}

gw::TakeFigures GainwrightProcessor::measureFigures (const gw::GainCurve& curve, float silenceDb)
{
    // The audible frames depend on the take and the Silence setting alone: sorted out once, every
    // edit's curve is measured over them instead of over the frame map.
    const auto fingerprint = planCache.takeFingerprint();
    if (! figureFramesValid || figureFramesFingerprint != fingerprint
        || std::memcmp (&figureFrames.silenceThresholdDb, &silenceDb, sizeof silenceDb) != 0)
    {
        figureFrames = {}; // the old frames go before the new ones are made
        figureFrames = gw::audibleFramesOf (take, silenceDb);
        figureFramesFingerprint = fingerprint;
        figureFramesValid = true;
    }
    return figureFrames.usable ? gw::measureTakeFigures (figureFrames, curve)
                               : gw::measureTakeFigures (take, curve, silenceDb);
}

gw::TakeFigures GainwrightProcessor::measureFigures (View& next, float silenceDb)
{
    // The window works out its own figures of every new View from the same plan and curve, a walk
    // of the whole curve again once the rebuild is done. On a thread beside the rebuild's walk they
    // cost the rebuild next to nothing, and the View carries them to the window. That thread reads
    // only the plan and the curve, which nothing changes any more, through a View of its own.
    View shown;
    shown.plan = next.plan;
    shown.curve = next.curve;
    shown.sampleRate = next.sampleRate;
    shown.hop = next.hop;
    std::shared_ptr<const gw::ui::KeptTakeFigures> kept;
    const auto keep = [&] {
        try
        {
            kept = gw::ui::keepTakeFiguresOf (shown);
        }
        catch (...)
        {
            kept = nullptr; // out of memory: the window works its figures out itself
        }
    };
    std::thread beside;
    try
    {
        beside = std::thread (keep);
    }
    catch (...)
    {
        // No thread to be had: the window's figures are worked out after the rebuild's.
    }
    struct JoinAtEnd
    {
        std::thread& t;
        ~JoinAtEnd()
        {
            if (t.joinable())
                t.join();
        }
    } joinAtEnd { beside };

    const auto figures = measureFigures (*next.curve, silenceDb);
    if (beside.joinable())
        beside.join();
    else
        keep();
    next.shownFigures = std::move (kept);
    return figures;
}

void GainwrightProcessor::rebuildNow()
{
    const FairLock::Scoped lock (editLock);
    rebuildPending.store (false);

    const auto settings = currentSettings();
    auto next = freshView (edits, settings);

    // Without a take, or with one that belongs to another rate, nothing may be ridden: the
    // curve goes away and the trims that depend on the take fall back.
    const auto publishWithoutRide = [&] (int idleStatus) {
        engine.publishCurve (nullptr);
        viewTakeFingerprint = 0; // the View published here holds no levels of any take
        abOffsetDb.store (0.0f);
        aimValid.store (false);
        // A capture in progress owns the status line until it finishes.
        if (! listening)
            status.store (idleStatus);
        storeView (std::move (next));
        applyOutputAndAB();
    };

    if (take.frames.empty())
    {
        // Nothing kept of a take that is gone: a long one holds a good deal of memory.
        forgetKeptTake();
        publishWithoutRide (0);
        return;
    }

    if (gw::rateMismatch (hostRate.load(), take.sampleRate))
    {
        publishWithoutRide (6);
        return;
    }

    // Only the stages an edit can change run again; the plan is the planner's to the last field.
    auto plan = std::make_shared<const gw::Plan> (planCache.build (take, settings, edits));

    // The View's levels and its curve's frame references depend on the take alone: a rebuild of
    // the take the current View was built from takes them over from it. Kept copies of their own
    // would hold tens of megabytes more for as long as a long take is loaded.
    const auto previous = loadView();
    const bool sameTakeAsView = viewTakeFingerprint != 0 && viewTakeFingerprint == planCache.takeFingerprint()
                                && previous->curve != nullptr && previous->levels.size() == take.frames.size();

    // Hearing a move without its correction plays the take with that move rejected, while the
    // View keeps showing the real plan.
    std::shared_ptr<const gw::Plan> curvePlan = plan;
    const auto auditioned = audition.load();
    if (auditioned >= 0 && planHasSegmentAt (*plan, auditioned))
    {
        auto without = edits;
        without.decisions[auditioned] = gw::decisionReject;
        without.amounts.erase (auditioned);
        curvePlan = std::make_shared<const gw::Plan> (planCache.build (take, settings, without));
    }
    else
    {
        audition.store (-1);
    }

    // The frame references depend on the take alone: a curve of a take seen before takes them over.
    const auto curve = sameTakeAsView
        ? gw::buildCurveWithRefs (*curvePlan, take, edits.locks, settings.source, edits.chorusMarks(), previous->curve->refs)
        : gw::GainCurve::build (*curvePlan, take, edits.locks, settings.source, edits.chorusMarks());
    engine.publishCurve (curve);

    next->plan = plan;
    next->curve = curve;
    next->sampleRate = take.sampleRate;
    next->hop = take.hop;
    const auto figures = measureFigures (*next, settings.silenceDb);
    abOffsetDb.store (figures.overallRideDb);

    const auto span = gw::takeSpan (take);
    aimStart.store (span.start);
    aimEnd.store (span.end);
    riddenLevelDb.store (figures.levelDb);
    riddenPeakDb.store (figures.peakDb);
    // A take too short for the stale-audio guard to compare against what plays cannot vouch for
    // the audio under it: it gives no aim trim.
    aimValid.store (figures.levelDb > -100.0f && figures.measuredHops >= aimMeasuredHopsAtLeast);

    if (sameTakeAsView)
        next->levels = previous->levels;
    else
    {
        next->levels.reserve (take.frames.size());
        for (const auto& [hopIndex, frame] : take.frames)
            next->levels.push_back ({ hopIndex, (float) gw::powerToDb (frame.weighted) });
    }
    next->overallRideDb = figures.overallRideDb;
    next->largestRideDb = figures.largestRideDb;
    next->shareRidden = figures.shareRidden;
    next->levelDb = figures.levelDb;
    next->peakDb = figures.peakDb;
    storeView (std::move (next));
    viewTakeFingerprint = planCache.takeFingerprint();

    if (! listening)
        status.store (engine.audioNoLongerMatches() ? 5 : 4);

    applyOutputAndAB();
}
