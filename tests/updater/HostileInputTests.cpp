// The updater's outside text when it is hostile: a feed nested far deeper than the parser's stack
// allows (a captive portal, anyone in the path), numbers the parser overflows on, a feed entry far
// longer than any real one, a state file nested or grown beyond any the engine writes, and a lock
// file that cannot be opened. Nothing crashes; a bad feed is a failed check, a bad state file
// counts as empty.
#include "UpdaterTestSupport.h"

#include <sys/stat.h>

using updatertest::EventLog;
using updatertest::FeedServer;
using updatertest::gainwright;
using gwtest::runMessages;
using gwtest::runMessagesUntil;

namespace
{
juce::String nested (const juce::String& open, const juce::String& close, int depth, const juce::String& inside = "1")
{
    return juce::String::repeatedString (open, depth) + inside + juce::String::repeatedString (close, depth);
}

/** Feeds that must give no answer, whatever the parser would have made of them. */
juce::StringArray hostileFeeds()
{
    return {
        juce::String::repeatedString ("[", 100000),
        juce::String::repeatedString ("[", 300000),
        nested ("[", "]", 100000),
        "{\"gainwright\": " + nested ("{\"a\": ", "}", 100000) + "}",
        "{\"gainwright\": {\"version\": \"2.0\", \"x\": " + nested ("[", "]", 65) + "}}",
        "{\"gainwright\": {\"version\": \"2.0\", \"pkg\": {\"bytes\": -",
        "{\"gainwright\": {\"version\": \"2.0\", \"pkg\": {\"bytes\": 99999999999999999999}}}",
        "{\"gainwright\": {\"version\": \"2.0\", \"pkg\": {\"bytes\": 1e99999999999}}}",
    };
}

void waitForStateQueue()
{
    juce::WaitableEvent done;
    fernwick::runOnStateQueue ([&] { done.signal(); });
    ASSERT_TRUE (done.wait (5000));
}
} // namespace

TEST (HostileFeed, ParsingGivesNoAnswer)
{
    for (const auto& feed : hostileFeeds())
        EXPECT_FALSE (fernwick::parseUpdates (feed, gainwright).ok) << feed.substring (0, 80);
    // Nested within the bound, the entry still reads.
    const auto within = "{\"gainwright\": {\"version\": \"2.0\", \"x\": " + nested ("[", "]", 60) + "}}";
    EXPECT_TRUE (fernwick::parseUpdates (within, gainwright).ok);
}

class HostileServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (server.isRunning()) << "the loopback feed server did not start";
        updatertest::clearStateFile();
    }
    void TearDown() override { updatertest::clearStateFile(); }

    FeedServer server;
    const updatertest::SiteOnServer site { server };
};

TEST_F (HostileServer, AHostileFeedIsAFailedCheck)
{
    for (const auto& feed : hostileFeeds())
    {
        SCOPED_TRACE (feed.substring (0, 60).toStdString());
        server.writeFile ("updates.json", feed);
        fernwick::Updater updater (gainwright);
        EventLog log;
        log.attach (updater);
        updater.runCheck();
        ASSERT_TRUE (runMessagesUntil ([&] { return log.size() >= 1; }, 10000));
        EXPECT_EQ (log.type (0), "error");
        EXPECT_EQ (log.events[0]["stage"].toString(), "check");
        waitForStateQueue();
        EXPECT_FALSE (fernwick::UpdateState::file().exists()) << "nothing stored";
    }
}

TEST_F (HostileServer, AnEntryLongerThanAnyRealOneIsAnsweredButNotStored)
{
    const auto longNotes = juce::String::repeatedString ("x", 800 * 1024);
    server.writeFile ("updates.json", "{\"gainwright\": {\"version\": \"1.9.0\", \"notes\": \"" + longNotes + "\"}}");
    fernwick::Updater updater (gainwright);
    EventLog log;
    log.attach (updater);
    updater.runCheck();
    ASSERT_TRUE (runMessagesUntil ([&] { return log.size() >= 1; }, 10000));
    EXPECT_EQ (log.type (0), "info");
    EXPECT_EQ (log.events[0]["latest"].toString(), "1.9.0");
    EXPECT_EQ (log.events[0]["notes"].toString().length(), 400);
    waitForStateQueue();
    EXPECT_TRUE (fernwick::UpdateState::load ("gainwright").isVoid());

    // One of a real size is stored as before.
    server.writeFile ("updates.json", updatertest::feedWith ("1.9.1"));
    updater.runCheck();
    ASSERT_TRUE (runMessagesUntil ([&] { return log.size() >= 2; }, 10000));
    waitForStateQueue();
    EXPECT_EQ (fernwick::UpdateState::load ("gainwright")["answer"].toString(),
               "{\"gainwright\": {\"version\": \"1.9.1\", \"notes\": \"Fixes\"}}");
}

namespace
{
class HostileStateFile : public ::testing::Test
{
protected:
    void SetUp() override { updatertest::clearStateFile(); }
    void TearDown() override
    {
        fernwick::UpdateState::useLockFile ({});
        updatertest::clearStateFile();
    }
    const juce::File file = fernwick::UpdateState::file();
};

juce::String entryWith (const juce::String& inside)
{
    return "{\"gainwright\": {\"answer\": \"{}\", \"checkedAt\": 1, \"skip\": \"1.9.0\", \"x\": " + inside + "}}";
}
} // namespace

TEST_F (HostileStateFile, CountsAsEmptyAndIsReplacedByTheNextSave)
{
    const juce::String cases[] = {
        juce::String::repeatedString ("[", 100000),
        entryWith (nested ("[", "]", 100000)),
        entryWith (nested ("{\"a\": ", "}", 100000)),
        entryWith (nested ("[", "]", 65)),
        entryWith ("-"),
        entryWith ("99999999999999999999"),
        // Readable, but larger than the file is read.
        entryWith ("\"" + juce::String::repeatedString ("x", (int) fernwick::UpdateState::mostFileBytes) + "\""),
    };
    for (const auto& text : cases)
    {
        SCOPED_TRACE (text.substring (0, 60).toStdString());
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (text));
        EXPECT_TRUE (fernwick::UpdateState::load ("gainwright").isVoid());
        updatertest::storeAnswer ("1.9.0", 5);
        EXPECT_EQ ((double) fernwick::UpdateState::load ("gainwright")["checkedAt"], 5.0);
        EXPECT_LT (file.getSize(), 1000);
    }
    // Nested within the bound and of a real size, it reads.
    ASSERT_TRUE (file.replaceWithText (entryWith (nested ("[", "]", 60))));
    EXPECT_EQ (fernwick::UpdateState::load ("gainwright")["skip"].toString(), "1.9.0");
}

TEST_F (HostileStateFile, AFifoInTheFilesPlaceCountsAsEmpty)
{
    file.getParentDirectory().createDirectory();
    ASSERT_EQ (mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_TRUE (fernwick::UpdateState::load ("gainwright").isVoid());
}

TEST_F (HostileStateFile, ALockFileThatCannotBeOpenedIsNotEntered)
{
    const juce::TemporaryFile lockFolder;
    ASSERT_TRUE (lockFolder.getFile().createDirectory());
    // A folder where the lock file belongs cannot be opened as one: the framework's lock counted
    // it as entered, and a change then believed itself alone.
    fernwick::UpdateState::useLockFile (lockFolder.getFile());
    EXPECT_FALSE (fernwick::UpdateState::canTakeInterProcessLock());
    // Without the lock the change is still made, from the file as read.
    updatertest::storeAnswer ("1.9.0", 7);
    EXPECT_EQ ((double) fernwick::UpdateState::load ("gainwright")["checkedAt"], 7.0);
    lockFolder.getFile().deleteRecursively();

    const juce::TemporaryFile lockFile;
    fernwick::UpdateState::useLockFile (lockFile.getFile());
    EXPECT_TRUE (fernwick::UpdateState::canTakeInterProcessLock());
    EXPECT_TRUE (fernwick::UpdateState::canTakeInterProcessLock()) << "left after each use";
}
