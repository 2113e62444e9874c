// Long takes on the message thread: one edit's rebuild of plan, curve, figures and View on a
// sung take of 5, 30 and 180 minutes, the take figures of a 3-hour take with and without Lock
// marks, and loading a project whose frames lie scattered over the timeline.

#include "BenchSupport.h"
#include "tests/support/LongSungTake.h"

#include "engine/TakeFigures.h"
#include "processor/PluginProcessor.h"
#include "tests/support/TempUserFolder.h"
#include "ui/review/TakeFigures.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace
{
/** A processor holding a sung take of the given length with decisions and learned style, rebuilt once. */
struct LongProject
{
    explicit LongProject (int minutes)
    {
        const GainwrightProcessor::FairLock::Scoped lock (processor.editLock);
        // Frame by frame in hop order, as a capture fills the take.
        const auto& take = gwtest::longtake::takeOf (minutes);
        processor.take.sampleRate = take.sampleRate;
        processor.take.hop = take.hop;
        for (const auto& [hopIndex, frame] : take.frames)
            processor.take.frames.emplace_hint (processor.take.frames.end(), hopIndex, frame);
        processor.edits = gwtest::longtake::editsFor (processor.take, processor.currentSettings());
        processor.rebuildNow();
        const auto view = processor.loadView();
        for (const auto& s : view->plan->segments)
            if (gw::isMove (s) && s.start > (std::int64_t) processor.take.frames.size() / 2)
            {
                editedMove = s.start;
                break;
            }
    }

    gw::bench::JuceOnce juceOnce;
    gwtest::TempUserFolder home { "gw-bench-long" };
    GainwrightProcessor processor;
    std::int64_t editedMove = -1;
};

LongProject& projectOf (int minutes)
{
    gw::bench::ensureJuceInitialised();
    static std::map<int, std::unique_ptr<LongProject>> projects;
    auto& p = projects[minutes];
    if (! p)
        p = std::make_unique<LongProject> (minutes);
    return *p;
}

/** One click on a move: Reject, then Keep again on the next iteration, each with its undo step and rebuild. */
void BM_EditRebuild (benchmark::State& state)
{
    auto& project = projectOf ((int) state.range (0));
    if (project.editedMove < 0)
    {
        state.SkipWithError ("the take has no move to edit");
        return;
    }
    bool reject = true;
    for (auto _ : state)
    {
        project.processor.setDecision (project.editedMove, reject ? gw::decisionReject : gw::decisionKeep);
        reject = ! reject;
    }
    state.counters["hops"] = (double) project.processor.take.frames.size();
}
BENCHMARK (BM_EditRebuild)->Arg (5)->Arg (30)->Arg (180)->Unit (benchmark::kMillisecond);

/** The rebuild's take figures (over the take's audible frames, which an earlier rebuild of the
    take packed) and the "This take" panel's takeFiguresOf over a 3-hour take whose curve
    carries the given number of Lock marks, two seconds each, spread evenly over the take. The
    rebuild works out the panel's figures on a thread beside its own and keeps them in the View. */
void BM_TakeFigures3Hours (benchmark::State& state)
{
    auto& project = projectOf (180);
    const auto base = project.processor.loadView();
    const auto& take = project.processor.take;
    const int locks = (int) state.range (0);
    std::vector<gw::LockRange> ranges;
    const std::int64_t length = (std::int64_t) take.frames.rbegin()->first * take.hop;
    for (int i = 0; i < locks; ++i)
    {
        const std::int64_t start = length / (locks + 1) * (i + 1);
        ranges.push_back ({ start, start + 96000, false });
    }
    const auto settings = project.processor.currentSettings();
    auto view = std::make_shared<GainwrightProcessor::View> (*base);
    view->curve = gw::GainCurve::build (*base->plan, take, ranges, settings.source, {});
    view->locks = ranges;

    // As after an edit: the take's audible frames were sorted out by an earlier rebuild.
    const GainwrightProcessor::FairLock::Scoped lock (project.processor.editLock);
    project.processor.measureFigures (*view->curve, settings.silenceDb);
    for (auto _ : state)
    {
        // As the rebuild measures them: the window's figures of the View on a thread beside, then
        // the window's poll reads them from the View.
        const auto figures = project.processor.measureFigures (*view, settings.silenceDb);
        const auto shown = gw::ui::takeFiguresOf (view.get());
        benchmark::DoNotOptimize (figures.overallRideDb);
        benchmark::DoNotOptimize (shown.averageRideDb);
    }
    state.counters["hops"] = (double) take.frames.size();
}
BENCHMARK (BM_TakeFigures3Hours)->Arg (0)->Arg (200)->Unit (benchmark::kMillisecond);

/** A saved project whose frames come in pairs far apart (every other frame starts a new stretch):
    the host's whole load, the closing rebuild and prepareToPlay included. */
void BM_StateLoadScatteredFrames (benchmark::State& state)
{
    gw::bench::ensureJuceInitialised();
    gwtest::TempUserFolder home { "gw-bench-scattered" };
    const int frames = (int) state.range (0);
    juce::MemoryBlock saved;
    {
        GainwrightProcessor source;
        const GainwrightProcessor::FairLock::Scoped lock (source.editLock);
        source.take.sampleRate = gwtest::longtake::rate;
        source.take.hop = gwtest::longtake::hop;
        for (int i = 0; i < frames; ++i)
            source.take.frames.emplace_hint (source.take.frames.end(), (std::int64_t) (i / 2) * 1000 + i % 2,
                                             gwtest::longtake::frameOf (-20.0 - (i % 7), 0.1, -6.0, 8.0));
        source.getStateInformation (saved);
    }
    for (auto _ : state)
    {
        GainwrightProcessor p;
        p.setStateInformation (saved.getData(), (int) saved.getSize());
        p.prepareToPlay (gwtest::longtake::rate, 512);
        if (p.take.frames.size() != (std::size_t) frames)
            state.SkipWithError ("the take did not load");
    }
    state.counters["bytes"] = (double) saved.getSize();
}
BENCHMARK (BM_StateLoadScatteredFrames)->Arg (300000)->Unit (benchmark::kMillisecond)->Iterations (1);
} // namespace
