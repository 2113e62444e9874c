// The style file when things go wrong: a file that does not read is kept aside, never overwritten;
// a lock that cannot be had stops the write (retried, then given up), never a write without it;
// temporary files left by writers that died are cleared away.
#include "StyleFileTestSupport.h"
#include "processor/StyleFile.h"
#include "processor/StyleFileLock.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using namespace gwstyle;

namespace
{
const juce::String threeSongs = R"({"v":1,"songs":{"aa":[[1,2]],"bb":[[0.5,1]],"cc":[[3,4],[1,1]]},"extra":true})";

juce::Array<juce::File> keptAside (const juce::File& folder)
{
    return folder.findChildFiles (juce::File::findFiles, false, "style-unreadable-*.json");
}

/** Puts the process's style lock on a file of the test's choosing, and back when done. */
struct LockAt
{
    explicit LockAt (const juce::File& file) { gw::stylefile::useLockFile (file); }
    ~LockAt() { gw::stylefile::useLockFile ({}); }
};
} // namespace

// The reproducers: each of these lost every other song at the next write.
TEST (StyleFileDamage, AnUnreadableFileIsKeptAsideAndAFreshOneWritten)
{
    const juce::String unreadable[] = {
        threeSongs.dropLastCharacters (1), // cut short by one byte
        "",
        "[1,2,3]",
        R"({"v":1,"songs":[["aa",[[1,2]]]]})",
        R"({"v":1,"songs":"aa"})",
    };
    for (const auto& text : unreadable)
    {
        SCOPED_TRACE (text.toStdString());
        StyleFolder f;
        f.writeStyle (text);
        GainwrightProcessor p;
        publishPlanStyle (p, stats ({ { 0.5f, 1 } }));
        tickWrite (p);

        const auto aside = keptAside (f.folder);
        ASSERT_EQ (aside.size(), 1);
        EXPECT_EQ (aside[0].loadFileAsString(), text); // byte for byte what was there
        const auto root = GainwrightProcessor::readStyleJson (f.style());
        EXPECT_EQ ((int) root["songs"][juce::Identifier (p.styleId)][0][1], 1);
        EXPECT_TRUE (p.styleSnapshotValid);

        // The next write finds a readable file and keeps nothing else aside.
        publishPlanStyle (p, stats ({ { 0.5f, 2 } }));
        tickWrite (p);
        EXPECT_EQ (keptAside (f.folder).size(), 1);
    }
}

TEST (StyleFileDamage, ReadableFilesAreUpdatedInPlace)
{
    for (const auto& text : { threeSongs, juce::String (R"({"v":1})"), juce::String ("{}") })
    {
        StyleFolder f;
        f.writeStyle (text);
        GainwrightProcessor p;
        publishPlanStyle (p, stats ({ { 0.5f, 1 } }));
        tickWrite (p);
        EXPECT_TRUE (keptAside (f.folder).isEmpty());
        const auto songs = GainwrightProcessor::readStyleJson (f.style())["songs"];
        ASSERT_NE (songs.getDynamicObject(), nullptr);
        EXPECT_EQ (songs.getDynamicObject()->getProperties().size(), text == threeSongs ? 4 : 1);
    }
}

TEST (StyleFileDamage, KeptAsideNamesSayWhatAndWhen)
{
    const juce::Time when (2026, 11, 31, 14, 25, 7, 0, true);
    EXPECT_EQ (gw::stylefile::keepAsideName (juce::File ("/x/style.json"), when), "style-unreadable-20261231-142507.json");
    EXPECT_EQ (gw::stylefile::keepAsideName (juce::File ("/x/mine.txt"), when), "mine-unreadable-20261231-142507.txt");
}

// The reproducer: a folder where the lock file should be. The framework's lock reported it held.
TEST (StyleFileDamage, ALockFileThatCannotBeOpenedStopsTheWriteUntilItGivesUp)
{
    StyleFolder f;
    const auto lockPath = f.folder.getChildFile ("lock-in-the-way");
    ASSERT_TRUE (lockPath.createDirectory());
    const LockAt lockAt (lockPath);
    {
        const gw::stylefile::ScopedWriteLock lock;
        EXPECT_FALSE (lock.held());
    }

    f.writeStyle (threeSongs);
    GainwrightProcessor p;
    const auto learned = stats ({ { 0.5f, 1 } });
    publishPlanStyle (p, learned);
    for (int attempt = 1; attempt < gw::stylefile::lockAttemptsAtMost; ++attempt)
    {
        tickWrite (p);
        EXPECT_EQ (p.styleLockRetries.failuresInARow(), attempt);
        EXPECT_TRUE (p.styleLockRetries.shouldTry (learned));
    }
    tickWrite (p); // the last attempt gives up on these statistics
    EXPECT_FALSE (p.styleLockRetries.shouldTry (learned));
    EXPECT_EQ (f.style().loadFileAsString(), threeSongs); // never written without the lock
    EXPECT_FALSE (p.styleSnapshotValid);

    // The lock comes back: statistics given up on stay so, new ones are written.
    ASSERT_TRUE (lockPath.deleteRecursively());
    tickWrite (p);
    EXPECT_EQ (f.style().loadFileAsString(), threeSongs);
    const auto more = stats ({ { 0.5f, 2 } });
    publishPlanStyle (p, more);
    tickWrite (p);
    EXPECT_TRUE (p.styleSnapshotValid);
    EXPECT_EQ (GainwrightProcessor::readStyleJson (f.style())["songs"].getDynamicObject()->getProperties().size(), 4);
    EXPECT_TRUE (p.styleLockRetries.shouldTry (learned));
}

/** Another process holding the style file's POSIX record lock, as every writer takes it, for a
    while; started() is true once it holds it. */
struct LockHolder
{
    LockHolder (const juce::File& folder, double seconds) : lockPath (folder.getChildFile ("style.lock"))
    {
        const auto held = folder.getChildFile ("held");
        const auto script = "import fcntl, time, sys\n"
                            "f = open(sys.argv[1], 'a+')\n"
                            "fcntl.lockf(f, fcntl.LOCK_EX)\n"
                            "open(sys.argv[2], 'w').close()\n"
                            "time.sleep(float(sys.argv[3]))\n";
        if (! process.start (juce::StringArray { "python3", "-c", script, lockPath.getFullPathName(), held.getFullPathName(),
                                                 juce::String (seconds) },
                             0))
            return;
        const auto giveUpAt = juce::Time::getMillisecondCounter() + 10000;
        while (! held.exists() && juce::Time::getMillisecondCounter() < giveUpAt)
            juce::Thread::sleep (5);
        holding = held.exists();
    }
    ~LockHolder() { process.kill(); }

    /** Milliseconds a write lock took to be had or given up, and whether it was held. */
    std::pair<juce::uint32, bool> timeTheWriteLock() const
    {
        const LockAt lockAt (lockPath);
        const auto started = juce::Time::getMillisecondCounter();
        const gw::stylefile::ScopedWriteLock lock;
        return { juce::Time::getMillisecondCounter() - started, lock.held() };
    }

    juce::File lockPath;
    juce::ChildProcess process;
    bool holding = false;
};

TEST (StyleFileDamage, ALockHeldByAnotherProcessIsWaitedFor)
{
    StyleFolder f;
    const LockHolder holder (f.folder, 0.3);
    ASSERT_TRUE (holder.holding);
    const auto [waited, held] = holder.timeTheWriteLock();
    EXPECT_TRUE (held);
    EXPECT_GE (waited, 150u); // had only once the holder let go
}

TEST (StyleFileDamage, ALockHeldOnAndOnIsGivenUpWithinASecond)
{
    // A writer stopped while it holds the lock must not freeze the host's message thread: the
    // write fails (and is tried again later) instead.
    StyleFolder f;
    const LockHolder holder (f.folder, 30.0);
    ASSERT_TRUE (holder.holding);
    const auto [waited, held] = holder.timeTheWriteLock();
    EXPECT_FALSE (held);
    EXPECT_GE (waited, 900u);
    EXPECT_LT (waited, 5000u);
}

TEST (StyleFileDamage, StaleTemporaryFilesAreRemovedAtTheNextWrite)
{
    StyleFolder f;
    const auto longAgo = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (2);
    struct Case { const char* name; bool old; bool removed; };
    const Case cases[] = {
        { "style_tempdeadbeef.json", true, true },
        { "style_temp0a1b2c3d_2.json", true, true },
        { "style_tempCAFE1.json", true, true },
        { "style_tempcafe.json", false, false }, // another writer's, still working
        { "style_notes.json", true, false },
        { "style_tempnotes.json", true, false },
        { "other_temp12.json", true, false },
        { "style_temp12.txt", true, false },
    };
    for (const auto& c : cases)
    {
        const auto file = f.folder.getChildFile (c.name);
        ASSERT_TRUE (file.replaceWithText ("x"));
        if (c.old)
        {
            ASSERT_TRUE (file.setLastModificationTime (longAgo));
        }
    }

    GainwrightProcessor p;
    publishPlanStyle (p, stats ({ { 0.5f, 1 } }));
    tickWrite (p);
    ASSERT_TRUE (p.styleSnapshotValid);
    for (const auto& c : cases)
        EXPECT_EQ (f.folder.getChildFile (c.name).exists(), ! c.removed) << c.name;
}
