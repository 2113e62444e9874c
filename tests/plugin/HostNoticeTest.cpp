// The host hears of every change to the saved state besides the parameters: edits, decisions,
// marks, undo and redo, Clear analysis, a new analysis and the window settings the project keeps,
// once per change and from the tick; a state the host loaded itself is no change.

#include "ListeningTestHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

using gwtest::Rig;

namespace
{
/** Counts what the processor tells its host (the format wrappers listen the same way). */
struct HostEar : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged)
        {
            ++stateChanges;
            onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        }
    }
    int stateChanges = 0;
    bool onMessageThread = true;
};

const std::vector<float> wordLevels { -20.0f, -32.0f, -22.0f, -18.0f, -34.0f, -21.0f, -24.0f, -19.0f };

std::int64_t firstMoveStart (const GainwrightProcessor& p)
{
    for (const auto& s : p.loadView()->plan->segments)
        if (gw::isMove (s) && std::abs (s.appliedDb) >= 1.0f)
            return s.start;
    return -1;
}

/** A processor holding an analysed take with one rejected move and a Lock, as the host has it. */
struct Heard
{
    Heard()
    {
        p.addListener (&ear);
        {
            const GainwrightProcessor::FairLock::Scoped lock (p.editLock);
            p.take = gwtest::syntheticTake (wordLevels);
            p.rebuildNow();
        }
        move = firstMoveStart (p);
        p.setDecision (move, gw::decisionReject);
        p.addLock (1000, 20000);
        // The host saves and reloads: from here on it has this state.
        juce::MemoryBlock saved;
        p.getStateInformation (saved);
        p.setStateInformation (saved.getData(), (int) saved.getSize());
        rig.tick();
        ear.stateChanges = 0;
    }
    ~Heard() { p.removeListener (&ear); }

    Rig rig;
    GainwrightProcessor& p = *rig.proc;
    HostEar ear;
    std::int64_t move = -1;
};

using Change = std::function<void (Heard&)>;

struct Case
{
    const char* name;
    Change change;
};

void setUnderLock (GainwrightProcessor& p, const std::function<void()>& f)
{
    const GainwrightProcessor::FairLock::Scoped lock (p.editLock);
    f();
}

const Case cases[] = {
    { "Keep", [] (Heard& h) { h.p.setDecision (h.move, gw::decisionKeep); } },
    { "Reduce", [] (Heard& h) { h.p.setDecision (h.move, gw::decisionReduce); } },
    { "amount", [] (Heard& h) {
          auto e = h.p.edits;
          e.decisions[h.move] = gw::decisionCustom;
          e.amounts[h.move] = 0.3f;
          h.p.changeEdits (e, true);
      } },
    { "Lock", [] (Heard& h) { h.p.addLock (30000, 60000); } },
    { "Protect", [] (Heard& h) { h.p.addProtect (30000, 60000); } },
    { "removed Lock", [] (Heard& h) { h.p.removeLockAt (5000); } },
    { "chorus lift", [] (Heard& h) {
          auto e = h.p.edits;
          e.chorusLiftDb = 2.5f;
          h.p.changeEdits (e, true);
      } },
    { "drag", [] (Heard& h) {
          h.p.beginEdit();
          auto e = h.p.edits;
          e.chorusLiftDb = 2.0f;
          h.p.changeEdits (e, false);
          h.p.endEdit();
      } },
    { "Clear analysis", [] (Heard& h) {
          setUnderLock (h.p, [&] { // what the window's "Clear analysis" does to the processor
              h.p.pushUndo (true);
              h.p.take.frames.clear();
              h.p.edits = gw::UserEdits {};
              h.p.rebuildNow();
          });
      } },
    { "theme", [] (Heard& h) { setUnderLock (h.p, [&] { h.p.themeName = "Dark"; }); } },
    { "window size", [] (Heard& h) { setUnderLock (h.p, [&] { h.p.scale = 1.25f; }); } },
    { "knob preset", [] (Heard& h) { setUnderLock (h.p, [&] { h.p.preset = "Gentle"; }); } },
    { "review filter", [] (Heard& h) { setUnderLock (h.p, [&] { h.p.reviewFilter = 2; }); } },
    { "small moves", [] (Heard& h) { setUnderLock (h.p, [&] { h.p.showSmall = true; }); } },
    { "card", [] (Heard& h) { setUnderLock (h.p, [&] { h.p.cardCompact = true; }); } },
    { "planner", [] (Heard& h) { h.p.planner.store (3); } },
    { "style learning", [] (Heard& h) {
          auto e = h.p.edits;
          e.styleOn = ! e.styleOn;
          h.p.changeEdits (e, true);
      } },
};
} // namespace

TEST (HostNotice, EveryKindOfChangeToTheSavedStateIsToldOnceFromTheTick)
{
    for (const auto& c : cases)
    {
        Heard h;
        c.change (h);
        EXPECT_EQ (h.ear.stateChanges, 0) << c.name << ": told by the tick, not where the change was made";
        h.rig.tick();
        EXPECT_EQ (h.ear.stateChanges, 1) << c.name;
        h.rig.tick();
        h.rig.tick();
        EXPECT_EQ (h.ear.stateChanges, 1) << c.name << ": told once";
        EXPECT_TRUE (h.ear.onMessageThread) << c.name;
    }
}

TEST (HostNotice, UndoAndRedoAreEachToldAndTheStepBackToWhatTheHostHasToo)
{
    Heard h;
    h.p.setDecision (h.move, gw::decisionKeep);
    h.rig.tick();
    h.p.undo();
    h.rig.tick();
    h.p.redo();
    h.rig.tick();
    EXPECT_EQ (h.ear.stateChanges, 3);

    // Undoing the step that brought a cleared take back, and redoing it.
    setUnderLock (h.p, [&] {
        h.p.pushUndo (true);
        h.p.take.frames.clear();
        h.p.rebuildNow();
    });
    h.rig.tick();
    h.p.undo();
    h.rig.tick();
    EXPECT_FALSE (h.p.take.frames.empty());
    h.p.redo();
    h.rig.tick();
    EXPECT_EQ (h.ear.stateChanges, 6);
}

TEST (HostNotice, ANewAnalysisIsToldOnceItIsDoneAndNotWhileItListens)
{
    Heard h;
    h.p.pressAnalyze();
    h.rig.head.position = 0;
    for (int i = 0; i < 10; ++i)
    {
        h.rig.play (0.1, gwtest::words ({ 0.1f, 0.02f, 0.08f }, h.rig.rate));
        h.rig.tick();
    }
    EXPECT_TRUE (h.p.listening);
    EXPECT_EQ (h.ear.stateChanges, 0);
    ASSERT_GT (h.rig.ticksUntilFinished(), 0);
    h.rig.tick();
    EXPECT_EQ (h.ear.stateChanges, 1);
}

TEST (HostNotice, WhatTheHostLoadsOrSetsItselfIsNoChange)
{
    Heard h;
    auto other = gwtest::syntheticTake ({ -25.0f, -30.0f, -18.0f });
    Rig second;
    {
        const GainwrightProcessor::FairLock::Scoped lock (second.proc->editLock);
        second.proc->take = other;
        second.proc->themeName = "Dark";
        second.proc->rebuildNow();
    }
    juce::MemoryBlock state;
    second.proc->getStateInformation (state);
    h.p.setStateInformation (state.getData(), (int) state.getSize());
    h.rig.tick();
    EXPECT_EQ (h.p.take.frames.size(), other.frames.size());
    EXPECT_EQ (h.ear.stateChanges, 0) << "a loaded state";

    // A parameter is the host's own: it follows it without being told.
    h.p.parameters.getParameter (ids::ride)->setValueNotifyingHost (0.2f);
    h.rig.tick();
    h.rig.tick();
    EXPECT_EQ (h.ear.stateChanges, 0) << "a parameter";

    h.p.setAudition (h.move); // hearing a move without its correction is not saved
    h.rig.tick();
    EXPECT_EQ (h.ear.stateChanges, 0) << "an audition";
}

// ---- opening a project is no change ------------------------------------------------------
// A user who opens a project and is asked to save it without having changed anything has lost
// trust in the question. Whatever the instance, the host's state and the window settle into on
// opening is what the host has.

namespace
{
/** Plays the host's part on opening: a sample rate, ticks, the window opened and closed. */
void openAsAHostDoes (Rig& rig, HostEar& ear, double rate)
{
    auto& p = *rig.proc;
    p.prepareToPlay (rate, Rig::blockSize);
    for (int i = 0; i < 3; ++i)
        rig.tick();
    EXPECT_EQ (ear.stateChanges, 0) << "before the window opened";
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
        ASSERT_NE (editor, nullptr);
        for (int i = 0; i < 3; ++i)
            rig.tick();
        EXPECT_EQ (ear.stateChanges, 0) << "with the window open";
        // An X11 host embeds the window at a passing size before it gives it its own.
        const auto opened = editor->getBounds();
        editor->setSize (1, 1);
        rig.tick();
        editor->setBounds (opened);
        rig.tick();
        EXPECT_EQ (ear.stateChanges, 0) << "a host's passing size";
    }
    for (int i = 0; i < 3; ++i)
        rig.tick();
    EXPECT_EQ (ear.stateChanges, 0) << "after the window closed";
}

juce::MemoryBlock stateOfThisCode (const std::function<void (GainwrightProcessor&)>& settings)
{
    Rig maker;
    auto& p = *maker.proc;
    {
        const GainwrightProcessor::FairLock::Scoped lock (p.editLock);
        p.take = gwtest::syntheticTake (wordLevels);
        settings (p);
        p.rebuildNow();
    }
    p.addLock (1000, 20000);
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    return saved;
}

juce::MemoryBlock seed (const char* name)
{
    juce::MemoryBlock bytes;
    juce::File (GW_FUZZ_FOLDER).getChildFile ("seeds").getChildFile (name).loadFileAsData (bytes);
    return bytes;
}

} // namespace

TEST (HostNotice, AFreshInstanceTellsNothingUntilSomethingChanges)
{
    Rig rig;
    HostEar ear;
    rig.proc->addListener (&ear);
    openAsAHostDoes (rig, ear, 48000.0);
    {
        const GainwrightProcessor::FairLock::Scoped lock (rig.proc->editLock);
        rig.proc->reviewFilter = 1;
    }
    rig.tick();
    EXPECT_EQ (ear.stateChanges, 1) << "a change after all";
    rig.proc->removeListener (&ear);
}

TEST (HostNotice, OpeningAProjectTellsNothingWhateverCodeSavedIt)
{
    struct Saved
    {
        const char* name;
        juce::MemoryBlock state;
    };
    const Saved states[] = {
        { "this code's defaults", stateOfThisCode ([] (GainwrightProcessor&) {}) },
        { "this code, settings changed", stateOfThisCode ([] (GainwrightProcessor& p) {
              p.themeName = "Dark";
              p.scale = 1.25f;
              p.reviewFilter = 2;
              p.showSmall = true;
              p.cardCompact = true;
              p.preset = "Gentle";
          }) },
        { "this code, a window dragged to an odd size", stateOfThisCode ([] (GainwrightProcessor& p) { p.scale = 1.337f; }) },
        { "this code, following the desktop", stateOfThisCode ([] (GainwrightProcessor& p) { p.themeName = "Match macOS"; }) },
        // Older versions named their themes otherwise and let the window grow to 250 %.
        { "an older theme name", stateOfThisCode ([] (GainwrightProcessor& p) { p.themeName = "Fernwick"; }) },
        { "an unknown theme name", stateOfThisCode ([] (GainwrightProcessor& p) { p.themeName = "Sepia"; }) },
        { "an older largest size", stateOfThisCode ([] (GainwrightProcessor& p) { p.scale = 2.5f; }) },
        { "legacy seed", seed ("legacy.state") },
        { "edited seed", seed ("edited.state") },
        { "no-take seed", seed ("no-take.state") },
        { "ride seed", seed ("ride.state") },
    };
    for (const auto& saved : states)
    {
        SCOPED_TRACE (saved.name);
        ASSERT_GT (saved.state.getSize(), 0u);
        Rig rig;
        HostEar ear;
        rig.proc->addListener (&ear);
        rig.proc->setStateInformation (saved.state.getData(), (int) saved.state.getSize());
        openAsAHostDoes (rig, ear, 44100.0);
        // A second opening, as when the user looks again before saving.
        openAsAHostDoes (rig, ear, 44100.0);
        rig.proc->removeListener (&ear);
    }
}

TEST (HostNotice, AStateLoadedOnTheHostsOwnThreadWhileTheTickRunsIsNoChange)
{
    const auto state = stateOfThisCode ([] (GainwrightProcessor& p) { p.themeName = "Dark"; p.scale = 1.5f; });
    Rig rig;
    HostEar ear;
    rig.proc->addListener (&ear);
    std::atomic<bool> loaded { false };
    std::thread host ([&] {
        rig.proc->setStateInformation (state.getData(), (int) state.getSize());
        loaded = true;
    });
    while (! loaded.load())
        rig.tick();
    host.join();
    openAsAHostDoes (rig, ear, 48000.0);
    EXPECT_EQ (rig.proc->themeName, "Dark");
    rig.proc->removeListener (&ear);
}

TEST (HostNotice, AChangeNotYetToldWhenTheWindowOpensIsStillTold)
{
    const auto state = stateOfThisCode ([] (GainwrightProcessor& p) { p.themeName = "Fernwick"; });
    Rig rig;
    HostEar ear;
    rig.proc->addListener (&ear);
    rig.proc->setStateInformation (state.getData(), (int) state.getSize());
    rig.tick();
    {
        const GainwrightProcessor::FairLock::Scoped lock (rig.proc->editLock);
        rig.proc->showSmall = true; // made on the host's thread, the window opens before the tick
    }
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (rig.proc->createEditor());
        rig.tick();
        EXPECT_EQ (ear.stateChanges, 1);
        // And what the user changes in the open window is told as ever.
        {
            const GainwrightProcessor::FairLock::Scoped lock (rig.proc->editLock);
            rig.proc->reviewFilter = 3;
        }
        rig.tick();
        EXPECT_EQ (ear.stateChanges, 2);
    }
    rig.tick();
    EXPECT_EQ (ear.stateChanges, 2);
    rig.proc->removeListener (&ear);
}
