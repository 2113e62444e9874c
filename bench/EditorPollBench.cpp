// One poll of the open window while the host plays a 10-minute take, at 1120 x 700, with the
// meters moving: the poll itself and the paint of everything it asked to repaint, as the window's
// peer paints it (the invalidated region only).

#include "BenchSupport.h"
#include "tests/support/LongSungTake.h"
#include "tests/support/RepaintRecorder.h"

#include "processor/PluginProcessor.h"
#include "tests/support/TempUserFolder.h"
#include "ui/editor/PluginEditor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using gwtest::RepaintRecorder;

void BM_EditorPollPlaying (benchmark::State& state)
{
    gw::bench::ensureJuceInitialised();
    gwtest::TempUserFolder home { "gw-bench-poll" };
    home.folder.getChildFile ("settings.json").replaceWithText ("{\"tourOff\": true}");

    GainwrightProcessor processor;
    {
        const GainwrightProcessor::FairLock::Scoped lock (processor.editLock);
        processor.take = gwtest::longtake::takeOf (10);
        processor.rebuildNow();
    }
    processor.prepareToPlay (gwtest::longtake::rate, 512);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto* window = dynamic_cast<GainwrightEditor*> (editor.get());
    if (window == nullptr)
    {
        state.SkipWithError ("no editor");
        return;
    }
    window->setVisible (true);

    auto& engine = processor.engine;
    engine.playing.store (true);
    std::int64_t position = (std::int64_t) gwtest::longtake::rate * 60;
    engine.playPosition.store (position);
    // A few polls first, so the meters and the View settle as they do in a playing host.
    for (int i = 0; i < 10; ++i)
        window->timerCallback();

    juce::Image image (juce::Image::ARGB, window->getWidth(), window->getHeight(), true, juce::SoftwareImageType());
    // The window keeps the recorder; painting the window itself (not through its parent) passes it by.
    juce::RectangleList<int> region;
    window->setCachedComponentImage (new RepaintRecorder (region));
    double paintedShare = 0.0;
    std::int64_t polls = 0;
    for (auto _ : state)
    {
        region.clear();
        position += 1584; // 33 ms of play
        engine.playPosition.store (position);
        // The meters move as the audio thread leaves them after each block of a sung take.
        const float swing = (float) (polls % 8) - 4.0f;
        engine.inputMeterDb.store (-20.0f + swing);
        engine.rideDb.store (0.5f * swing);
        engine.outputMeterDb.store (-18.0f - swing);
        window->timerCallback();

        region.clipTo (window->getLocalBounds());
        if (! region.isEmpty())
        {
            juce::Graphics g (image);
            g.reduceClipRegion (region);
            window->paintEntireComponent (g, true);
        }
        double area = 0.0;
        for (const auto& r : region)
            area += (double) r.getWidth() * r.getHeight();
        paintedShare += area / ((double) window->getWidth() * window->getHeight());
        ++polls;
    }
    engine.playing.store (false);
    window->setCachedComponentImage (nullptr);
    state.counters["width"] = window->getWidth();
    state.counters["height"] = window->getHeight();
    state.counters["paintedShare"] = polls > 0 ? paintedShare / (double) polls : 0.0;
}
BENCHMARK (BM_EditorPollPlaying)->Unit (benchmark::kMillisecond);
} // namespace
