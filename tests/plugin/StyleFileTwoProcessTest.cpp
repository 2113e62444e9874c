// Two processes writing the style file at the same time: the inter-process lock must make every
// read-modify-write see the other's songs, so no song is lost. The second process is this test
// binary again, running only the helper test below.
#include "processor/PluginProcessor.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempUserFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <memory>

namespace
{
constexpr const char* roleVariable = "GW_STYLE_WRITER_HELPER";
constexpr int songsPerProcess = 150;

juce::File sharedFolder() { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }
juce::File readyFlag() { return sharedFolder().getChildFile ("helper-ready"); }
juce::File goFlag() { return sharedFolder().getChildFile ("go"); }

bool waitFor (const juce::File& flag, int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (! flag.exists())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::Thread::yield(); // both writers should start as close together as possible
    }
    return true;
}

juce::String songName (const juce::String& prefix, int i) { return prefix + juce::String (i).paddedLeft ('0', 3); }

/** Tries of one song's write, a millisecond apart, before the test calls it lost: far more than
    the other writer's whole run needs on the slowest machine. */
constexpr int triesAtMost = 600000;

/** Writes songs one after another through the tick's write, each with its own statistics. A write
    that finds the lock taken by the other process is tried again, as later ticks would, until it
    lands; the number of tries is reported. */
void writeSongs (const juce::String& prefix)
{
    GainwrightProcessor p;
    const GainwrightProcessor::FairLock::Scoped lock (p.editLock);
    int retried = 0;
    for (int i = 0; i < songsPerProcess; ++i)
    {
        auto plan = std::make_shared<gw::Plan>();
        plan->style[0] = { 0.5f, i + 1 };
        auto view = std::make_shared<GainwrightProcessor::View>();
        view->plan = plan;
        p.storeView (view);
        p.styleId = songName (prefix, i);
        int tries = 0;
        for (p.writeStyleIfChanged(); ! (p.styleSnapshotValid && p.styleSnapshot == plan->style); p.writeStyleIfChanged())
        {
            if (++tries >= triesAtMost)
            {
                ADD_FAILURE() << "write " << i << " did not land in " << tries << " tries";
                return;
            }
            juce::Thread::sleep (1);
        }
        retried += tries;
    }
    std::cout << prefix << ": " << retried << " writes found the lock taken and were tried again\n";
}

/** The count of a song's first pair; -1 when the song or the pair is missing or malformed. */
int firstCount (const juce::var& song)
{
    if (! song.isArray() || song.size() < 1 || ! song[0].isArray() || song[0].size() < 2)
        return -1;
    return (int) song[0][1];
}

/** The second writer. It exists only in the child process the test below starts (which has the
    role variable set), so no ordinary run lists it, not even as skipped. */
struct HelperWritesItsSongs : ::testing::Test
{
    void TestBody() override
    {
        ASSERT_TRUE (readyFlag().create());
        ASSERT_TRUE (waitFor (goFlag(), 30000));
        writeSongs ("helper");
    }
};

const bool helperRegistered = []
{
    if (std::getenv (roleVariable) == nullptr)
        return false;
    ::testing::RegisterTest ("StyleFileTwoProcesses", "HelperWritesItsSongs", nullptr, nullptr, __FILE__, __LINE__,
                             []() -> ::testing::Test* { return new HelperWritesItsSongs; });
    return true;
}();
} // namespace

TEST (StyleFileTwoProcesses, ConcurrentWritersLoseNoSong)
{
    if (std::getenv (roleVariable) != nullptr)
        GTEST_SKIP() << "this is the helper process";

    const gwtest::TempUserFolder home ("gw-style2");
    ASSERT_TRUE (home.folder.isDirectory());
    const auto style = home.folder.getChildFile ("style.json");

    // The helper inherits this environment: the same HOME and style file.
    juce::ChildProcess helper;
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    bool started = false;
    {
        const gwtest::ScopedEnvironment role (roleVariable, "1");
        started = helper.start (juce::StringArray { self.getFullPathName(),
                                                    "--gtest_filter=StyleFileTwoProcesses.HelperWritesItsSongs" });
    }
    ASSERT_TRUE (started);

    ASSERT_TRUE (waitFor (readyFlag(), 60000)) << helper.readAllProcessOutput();
    ASSERT_TRUE (goFlag().create());
    writeSongs ("parent");

    const auto output = helper.readAllProcessOutput();
    ASSERT_TRUE (helper.waitForProcessToFinish (60000));
    ASSERT_EQ (helper.getExitCode(), 0u) << output;

    const auto songs = GainwrightProcessor::readStyleJson (style)["songs"];
    ASSERT_NE (songs.getDynamicObject(), nullptr);
    EXPECT_EQ (songs.getDynamicObject()->getProperties().size(), 2 * songsPerProcess);
    for (const auto* prefix : { "parent", "helper" })
        for (int i = 0; i < songsPerProcess; ++i)
        {
            EXPECT_EQ (firstCount (songs[juce::Identifier (songName (prefix, i))]), i + 1) << prefix << i;
        }
}
