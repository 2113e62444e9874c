// The host saves and loads the state on its own thread while the window polls the settings on
// the message thread: every setting the state writes is read under the edit lock or is atomic,
// so the thread sanitizer build finds no race here.
#include "ProjectStateTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace gwstate;

TEST (ProjectStateConcurrency, SaveAndLoadOnAHostThreadWhileTheWindowPolls)
{
    PrivateHome home;
    GainwrightProcessor source;
    editEverything (source, 200);
    const auto state = save (source);
    GainwrightProcessor fresh;
    const auto empty = save (fresh);

    GainwrightProcessor p;
    std::atomic<bool> done { false };
    std::thread host ([&] {
        for (int i = 0; i < 40; ++i)
        {
            load (p, (i % 2) == 0 ? state : empty);
            juce::MemoryBlock block;
            p.getStateInformation (block);
        }
        done = true;
    });

    int polls = 0;
    while (! done || polls == 0)
    {
        // What the poll reads without the lock ...
        const auto settings = p.currentSettings();
        EXPECT_GE (settings.plannerVersion, 1);
        EXPECT_LE (settings.plannerVersion, 4);
        // ... and what it reads under it, as the window does.
        {
            const GainwrightProcessor::FairLock::Scoped lock (p.editLock);
            EXPECT_TRUE (p.themeName == "Dark" || p.themeName == "Light");
            EXPECT_GE (p.scale, 0.9f);
            EXPECT_GE (p.reviewFilter, 0);
            EXPECT_FALSE (p.preset.isEmpty());
            EXPECT_EQ (p.styleId.length(), 32);
            juce::ignoreUnused (p.showSmall, p.cardCompact);
        }
        ++polls;
    }
    host.join();
    EXPECT_GT (polls, 0);
}
