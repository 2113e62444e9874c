#pragma once

// A window over a processor for the move review tests: the per-user files in a folder of their
// own (the tour switched off there), a hand-built View or a planned take, and the map's
// selection set the way a click on the map sets it.

#include "tests/plugin/ListeningTestHarness.h"
#include "tests/support/SungTake.h"
#include "tests/support/PrivateStyleLock.h"
#include "tests/support/TempUserFolder.h"
#include "tests/support/ViewBuilder.h"
#include "ui/editor/PluginEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <tuple>
#include <vector>

namespace reviewTest
{
/** A curve that holds `gain` over each hop range given and 0 elsewhere, without fades. */
inline std::shared_ptr<const gw::GainCurve> stepCurve (const std::vector<std::tuple<std::int64_t, std::int64_t, float>>& ranges,
                                                       std::int32_t hop = 480, std::vector<gw::LockRange> locks = {})
{
    auto c = std::make_shared<gw::GainCurve>();
    c->sampleRate = 48000.0;
    c->hop = hop;
    c->regionFade = 1;
    c->shortFade = 1;
    c->regions = { { 0, 1000000000 } };
    c->zeroRanges = std::move (locks);
    std::int64_t at = 0;
    for (const auto& [a, b, gain] : ranges)
    {
        c->points.push_back ({ at, 0.0f });
        c->points.push_back ({ a * hop - 1, 0.0f });
        c->points.push_back ({ a * hop, gain });
        c->points.push_back ({ b * hop - 1, gain });
        at = b * hop;
    }
    c->points.push_back ({ at, 0.0f });
    return c;
}

/** A mouse event of the main pointer over `c` at `p` (c's coordinates). */
inline juce::MouseEvent pointerOver (juce::Component& c, juce::Point<int> p)
{
    return { juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(), {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &c, &c, juce::Time::getCurrentTime(), p.toFloat(), juce::Time::getCurrentTime(), 0, false };
}

struct ReviewRig
{
    ReviewRig()
    {
        files.folder.getChildFile ("settings.json").replaceWithText ("{\"tourOff\": true}");
        processor = std::make_unique<GainwrightProcessor>();
    }

    ~ReviewRig()
    {
        editor.reset();
        processor.reset();
    }

    /** Opens the window the way the host does. */
    GainwrightEditor& open()
    {
        editor.reset (dynamic_cast<GainwrightEditor*> (processor->createEditor()));
        return *editor;
    }

    /** A sung-like take with uneven words, planned: the processor rides it (status 4). */
    void analyse() { gwtest::analyseSungTake (*processor); }

    /** The moves of the current plan, in time order. */
    std::vector<gw::Segment> moves() const
    {
        std::vector<gw::Segment> list;
        const auto view = processor->loadView();
        if (view->plan != nullptr)
            for (const auto& s : view->plan->segments)
                if (gw::isMove (s))
                    list.push_back (s);
        return list;
    }

    /** Selects a move as a click on the map does, and lets the window follow. */
    void select (std::int64_t start)
    {
        editor->timeline.selectedStart = start;
        editor->timeline.selectedLock = editor->timeline.selectedProtect = -1;
        editor->timeline.onSelectionChanged();
    }

    int undoSteps() const
    {
        GainwrightProcessor::FairLock::Scoped hold (processor->editLock);
        return (int) processor->undoStack.size();
    }

    gw::UserEdits edits() const
    {
        GainwrightProcessor::FairLock::Scoped hold (processor->editLock);
        return processor->edits;
    }

    gwtest::TempUserFolder files { "gw-review" }; // first, so it outlives the processor
    gwtest::PrivateStyleLock styleLock { files.folder.getChildFile ("locks").getChildFile ("style.lock") };
    std::unique_ptr<GainwrightProcessor> processor;
    std::unique_ptr<GainwrightEditor> editor;
};
} // namespace reviewTest
