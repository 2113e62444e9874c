// The style file when things go wrong: a file that does not read is kept aside, never overwritten;
// a lock that cannot be had stops the write (retried until it lands, the user told when that
// takes long), never a write without it; a path that cannot be written is said;
// temporary files left by writers that died are cleared away.
#include "StyleFileTestSupport.h"
#include "processor/StyleFile.h"
#include "processor/StyleFileLock.h"

#include <gtest/gtest.h>

#include <functional>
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
using LockAt = gwtest::PrivateStyleLock;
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

/** The status line of a riding take, where the style file's troubles are told. */
juce::String ridingStatus (GainwrightProcessor& p)
{
    p.status.store (4);
    return p.getStatusText();
}

// The reproducer: a folder where the lock file should be. The framework's lock reported it held;
// later the write gave up on the song after a few tries, so it never reached the file.
TEST (StyleFileDamage, ALockFileThatCannotBeOpenedStopsTheWriteWhichLandsOnceItCan)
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
    for (int attempt = 1; attempt < gw::stylefile::failuresBeforeSaying; ++attempt)
    {
        tickWrite (p);
        EXPECT_EQ (p.styleSaving.failuresInARow(), attempt);
        EXPECT_EQ (ridingStatus (p), "Riding") << "not told of a lock that may free itself at once";
    }
    tickWrite (p);
    EXPECT_EQ (ridingStatus (p), "Riding - learned style not saved yet: the style file is in use, still trying");
    for (int attempt = 0; attempt < 3 * gw::stylefile::failuresBeforeSaying; ++attempt)
        tickWrite (p); // tried on and on, never given up
    EXPECT_EQ (f.style().loadFileAsString(), threeSongs); // never written without the lock
    EXPECT_FALSE (p.styleSnapshotValid);

    // The lock comes back: the same statistics land at the next try, and the status clears.
    ASSERT_TRUE (lockPath.deleteRecursively());
    tickWrite (p);
    EXPECT_TRUE (p.styleSnapshotValid);
    EXPECT_EQ (GainwrightProcessor::readStyleJson (f.style())["songs"].getDynamicObject()->getProperties().size(), 4);
    EXPECT_EQ (ridingStatus (p), "Riding");
}

// A style path that cannot be written was silent: the song never reached the file.
TEST (StyleFileDamage, AStylePathThatCannotBeWrittenIsSaidAndTheSongLandsOnceItCan)
{
    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> block;
    };
    const Case cases[] = {
        { "a folder with something in it",
          [] (const juce::File& style) { ASSERT_TRUE (style.getChildFile ("inside").create().wasOk()); } },
        { "a link to nowhere",
          [] (const juce::File& style) {
              ASSERT_TRUE (style.getSiblingFile ("gone").createSymbolicLink (style, true));
              ASSERT_TRUE (style.isSymbolicLink());
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StyleFolder f;
        c.block (f.style());
        GainwrightProcessor p;
        publishPlanStyle (p, stats ({ { 0.5f, 1 } }));
        for (int attempt = 0; attempt < gw::stylefile::failuresBeforeSaying; ++attempt)
            tickWrite (p);
        EXPECT_FALSE (p.styleSnapshotValid);
        EXPECT_EQ (ridingStatus (p), "Riding - learned style not saved yet: the style file can't be written, still trying");
        EXPECT_EQ (f.folder.findChildFiles (juce::File::findFiles, false, "*.tmp").size(), 0) << "no temporary file left";

        // Fixed by the user: the song lands at the next try.
        if (f.style().isSymbolicLink())
            ASSERT_TRUE (f.style().deleteFile());
        else
            ASSERT_TRUE (f.style().deleteRecursively());
        tickWrite (p);
        EXPECT_TRUE (p.styleSnapshotValid);
        EXPECT_EQ (ridingStatus (p), "Riding");
    }
}

TEST (StyleFileDamage, AWriteThroughALinkReplacesWhatItPointsToAndKeepsTheLink)
{
    StyleFolder f;
    const auto real = f.folder.getChildFile ("elsewhere").getChildFile ("mine.json");
    ASSERT_TRUE (real.getParentDirectory().createDirectory());
    ASSERT_TRUE (real.replaceWithText (threeSongs));
    ASSERT_TRUE (real.createSymbolicLink (f.style(), true));
    GainwrightProcessor p;
    publishPlanStyle (p, stats ({ { 0.5f, 1 } }));
    tickWrite (p);
    ASSERT_TRUE (p.styleSnapshotValid);
    EXPECT_TRUE (f.style().isSymbolicLink());
    EXPECT_EQ (GainwrightProcessor::readStyleJson (real)["songs"].getDynamicObject()->getProperties().size(), 4);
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

    /** Ends the holder and waits until its lock is free (the system frees it with the process). */
    void release()
    {
        process.kill();
        process.waitForProcessToFinish (-1);
        const LockAt lockAt (lockPath);
        while (! gw::stylefile::ScopedWriteLock().held())
            juce::Thread::sleep (1);
    }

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

// The reproducer: the write waited up to a second on the message thread, under the edit lock,
// and then gave the song up.
TEST (StyleFileDamage, ALockHeldByAnotherProcessIsNotWaitedForAndTheWriteLandsAfterIt)
{
    StyleFolder f;
    LockHolder holder (f.folder, 600.0);
    ASSERT_TRUE (holder.holding);
    const auto [waited, held] = holder.timeTheWriteLock();
    EXPECT_FALSE (held);
    EXPECT_LT (waited, 900u) << "a lock another process holds is tried, not waited for";

    const LockAt lockAt (holder.lockPath);
    f.writeStyle (threeSongs);
    GainwrightProcessor p;
    publishPlanStyle (p, stats ({ { 0.5f, 1 } }));
    tickWrite (p);
    EXPECT_FALSE (p.styleSnapshotValid);
    EXPECT_EQ (f.style().loadFileAsString(), threeSongs);

    holder.release();
    tickWrite (p);
    EXPECT_TRUE (p.styleSnapshotValid) << "the next try after the holder let go lands";
    EXPECT_EQ (GainwrightProcessor::readStyleJson (f.style())["songs"].getDynamicObject()->getProperties().size(), 4);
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
        // hidden ones: of a text replace through a temporary file, killed in its second step
        { ".style_tempdeadbeef_temp1a2b3c4d.json", true, true },
        { ".style_tempcafe_tempbeef.json", false, false },
        { ".style_temp5e6f.json", true, true },
        { ".style.json.0123456789abcdef.tmp", true, true },
        { "style.json.0123456789abcdef0123456789abcdef.tmp", true, true },
        { ".style.json.notes.tmp", true, false },
        { ".other.json.0123.tmp", true, false },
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
