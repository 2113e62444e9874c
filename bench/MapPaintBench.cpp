// One paint of the performance map over a 10-minute take at the editor's size (819 x 332): the
// map repaints on every 33 ms poll while the host plays, so a frame must stay well under 50 ms.
// The take is the example take played back to back for ten minutes and analysed through the
// processor, with a selection, the hover card and the playhead shown.

#include "BenchSupport.h"

#include "tests/support/ExampleTake.h"
#include "tests/support/TempUserFolder.h"
#include "ui/look/GWLook.h"
#include "ui/look/map/TimelineView.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
struct LongTake
{
    LongTake()
    {
        const auto wav = files.folder.getChildFile ("example-take.wav");
        juce::AudioBuffer<float> audio;
        double rate = 0.0;
        if (! gwtest::writeExampleTake (wav) || ! gwtest::readWav (wav, audio, rate) || audio.getNumSamples() == 0)
            return;
        const int repeats = (int) std::ceil (600.0 * rate / audio.getNumSamples());
        ready = gwtest::analyse (processor, audio, rate, { repeats });
        map = std::make_unique<TimelineView> (processor);
        map->setSize (819, 332);
        map->theme = &look.theme;

        const auto view = processor.loadView();
        minutes = view->levels.empty() ? 0.0 : (double) view->levels.size() * view->hop / view->sampleRate / 60.0;
        moves = map->reviewCount (TimelineView::filterAll);
        const auto list = map->reviewList (*view, 0);
        if (! list.empty())
            map->selectedStart = list[list.size() / 2]->start;
    }

    gw::bench::JuceOnce juceOnce;
    gwtest::TempUserFolder files { "gw-bench-map" };
    GainwrightProcessor processor;
    GWLook look;
    std::unique_ptr<TimelineView> map;
    bool ready = false;
    double minutes = 0.0;
    int moves = 0;
};

LongTake& longTake()
{
    static LongTake take;
    return take;
}

/** Paints frames of the map into one image; `zoomHops` > 0 shows that many hops about the middle. */
void paintFrames (benchmark::State& state, double zoomHops, bool playing)
{
    auto& take = longTake();
    if (! take.ready)
    {
        state.SkipWithError ("the example take could not be analysed");
        return;
    }
    auto& map = *take.map;
    map.fitAll = zoomHops <= 0.0;
    if (! map.fitAll)
    {
        const auto view = take.processor.loadView();
        const double middle = (double) view->levels[view->levels.size() / 2].hopIndex;
        map.viewStart = middle - zoomHops / 2.0;
        map.viewEnd = middle + zoomHops / 2.0;
    }
    map.hoverX = map.mainArea.getCentreX();
    take.processor.engine.playing.store (playing);
    take.processor.engine.playPosition.store ((std::int64_t) ((map.viewStart + map.viewEnd) / 2.0 * 480.0));

    juce::Image image (juce::Image::ARGB, 819, 332, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.fillAll (take.look.theme.colour (0));
        map.paint (g);
        benchmark::ClobberMemory();
    }
    take.processor.engine.playing.store (false);
    state.counters["minutes"] = take.minutes;
    state.counters["moves"] = take.moves;
}

/** The same paint zoomed to 20 hops inside one mark that spans the whole take. */
void paintZoomedOverLongMark (benchmark::State& state, bool protect)
{
    auto& take = longTake();
    if (! take.ready)
    {
        state.SkipWithError ("the example take could not be analysed");
        return;
    }
    auto& p = take.processor;
    const auto kept = p.edits;
    {
        const GainwrightProcessor::FairLock::Scoped lock (p.editLock);
        const auto view = p.loadView();
        const gw::LockRange whole { view->levels.front().hopIndex * view->hop, (view->levels.back().hopIndex + 1) * view->hop,
                                    protect };
        (protect ? p.edits.protects : p.edits.locks) = { whole };
        p.rebuildNow();
    }
    paintFrames (state, 20.0, true);
    const GainwrightProcessor::FairLock::Scoped lock (p.editLock);
    p.edits = kept;
    p.rebuildNow();
}

void BM_MapPaintTenMinutesFitAll (benchmark::State& state) { paintFrames (state, 0.0, false); }
void BM_MapPaintZoomedOverLongLock (benchmark::State& state) { paintZoomedOverLongMark (state, false); }
/** A Protect mark that needs review: its outline is dashed. */
void BM_MapPaintZoomedOverLongProtect (benchmark::State& state) { paintZoomedOverLongMark (state, true); }
void BM_MapPaintTenMinutesFitAllPlaying (benchmark::State& state) { paintFrames (state, 0.0, true); }
void BM_MapPaintTenMinutesZoomed20s (benchmark::State& state) { paintFrames (state, 2000.0, true); }
} // namespace

BENCHMARK (BM_MapPaintTenMinutesFitAll)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_MapPaintTenMinutesFitAllPlaying)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_MapPaintTenMinutesZoomed20s)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_MapPaintZoomedOverLongLock)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_MapPaintZoomedOverLongProtect)->Unit (benchmark::kMillisecond);
