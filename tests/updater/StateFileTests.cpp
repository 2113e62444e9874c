// The per-user update state file: per-product entries merged under the locks, written through a
// temporary file with CR LF line ends.
#include "UpdaterTestSupport.h"

using fernwick::UpdateState;
using updatertest::gainwright;

namespace
{
// Names the variable that turns this binary into a writer process. Its value is the slug to save
// under, so one variable carries both the request and the product.
constexpr const char* writerVariable = "GW_UPDATER_STATE_WRITER";
// Each writer stores the counters 0 to 39 as checkedAt, so a final 39 shows that its last save was
// kept.
constexpr int savesPerWriter = 40;

// Builds an entry with the three keys of a stored product. The object is reference counted and the
// returned var holds it, so the plain new needs no delete.
juce::var entry (const juce::String& answer, double checkedAt, const juce::String& skip)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("answer", answer);
    object->setProperty ("checkedAt", checkedAt);
    object->setProperty ("skip", skip);
    return juce::var (object);
}

// The loop counter goes into checkedAt, which makes every save different and lets a test tell the
// last one from an older one that overwrote it.
void saveRepeatedly (const juce::String& slug)
{
    for (int i = 0; i < savesPerWriter; ++i)
        UpdateState::save (slug, entry ("{}", i, ""));
}
} // namespace

namespace updatertest
{
// Gives -1 when the variable is not set, 2 when the configuration folder is not a test's own, and
// 0 once all saves are done. The process test accepts only exit code 0 from its children.
int runStateWriterIfAsked()
{
    const char* slug = std::getenv (writerVariable);
    if (slug == nullptr)
        return -1;
    // Only ever into a test's temporary folder, never the user's own.
    const char* config = std::getenv ("XDG_CONFIG_HOME");
    if (config == nullptr || ! juce::String (config).contains ("gw-updater-tests"))
        return 2;
    saveRepeatedly (slug);
    return 0;
}
} // namespace updatertest

namespace
{
// Removes the state folder before and after each test, so none sees entries of another and each
// first save has to create the folder again.
class StateFile : public ::testing::Test
{
protected:
    void SetUp() override { updatertest::clearStateFile(); }
    void TearDown() override { updatertest::clearStateFile(); }
    // Only a path, worked out before SetUp runs. Asking for it creates nothing, which the test of
    // a missing file relies on.
    const juce::File file = UpdateState::file();
};
} // namespace

TEST_F (StateFile, LivesInTheApplicationDataFolder)
{
    const auto expected = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("Application Support/Fernwick/Updates/state.json");
    EXPECT_EQ (file, expected);
    // The suite's folders are temporary ones, never the user's own.
    EXPECT_TRUE (file.getFullPathName().contains ("gw-updater-tests")) << file.getFullPathName();
}

TEST_F (StateFile, LoadOfAMissingFileOrKeyIsVoidAndCreatesNothing)
{
    // Covers both ways an entry can be absent: first no file at all, then a file that holds only
    // another product. Loading must not create even the parent folder.
    EXPECT_TRUE (UpdateState::load ("gainwright").isVoid());
    EXPECT_FALSE (file.exists());
    EXPECT_FALSE (file.getParentDirectory().exists());

    UpdateState::save ("other", entry ("{}", 1, ""));
    EXPECT_TRUE (UpdateState::load ("gainwright").isVoid());
}

TEST_F (StateFile, SavingOneProductKeepsTheOthers)
{
    // Product a is saved on both sides of b. The third save must replace a's entry whole (10
    // becomes 30) and carry b's over as it was (still 20).
    UpdateState::save ("a", entry ("{\"a\":1}", 10, ""));
    UpdateState::save ("b", entry ("{\"b\":2}", 20, "1.9.0"));
    UpdateState::save ("a", entry ("{\"a\":3}", 30, "2.0"));

    const auto a = UpdateState::load ("a");
    EXPECT_EQ (a["answer"].toString(), "{\"a\":3}");
    EXPECT_DOUBLE_EQ ((double) a["checkedAt"], 30.0);
    EXPECT_EQ (a["skip"].toString(), "2.0");

    const auto b = UpdateState::load ("b");
    EXPECT_EQ (b["answer"].toString(), "{\"b\":2}");
    EXPECT_DOUBLE_EQ ((double) b["checkedAt"], 20.0);
    EXPECT_EQ (b["skip"].toString(), "1.9.0");
}

TEST_F (StateFile, DamagedContentIsReplacedByAnObjectWithTheSavedEntry)
{
    // An array, a bare number, malformed text and an empty file: none holds an object that entries
    // could be merged into.
    for (const char* damaged : { "[1, 2, 3]", "42", "{ not json", "" })
    {
        // SetUp removed the folder, so the first round has to create it before the damaged text
        // can be written.
        file.getParentDirectory().createDirectory();
        file.replaceWithText (damaged);
        EXPECT_TRUE (UpdateState::load ("gainwright").isVoid()) << damaged;

        UpdateState::save ("gainwright", entry ("x", 1, ""));
        const auto state = juce::JSON::parse (file.loadFileAsString());
        ASSERT_TRUE (state.isObject()) << damaged;
        // Exactly one property: nothing of the damaged content is carried into the new object.
        EXPECT_EQ (state.getDynamicObject()->getProperties().size(), 1) << damaged;
        EXPECT_EQ (state["gainwright"]["answer"].toString(), "x") << damaged;
    }
}

TEST_F (StateFile, WrittenWithCrLfAndNoTemporaryFileLeft)
{
    UpdateState::save ("a", entry ("{\"a\":1}", 10, ""));
    UpdateState::save ("b", entry ("{\"b\":1}", 10, ""));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto text = bytes.toString();
    // Without this check the loop below would also pass on text that has no line ends at all.
    EXPECT_TRUE (text.contains ("\r\n"));
    for (int i = 0; i < text.length(); ++i)
    {
        if (text[i] == '\n')
        {
            ASSERT_EQ (text[i - 1], '\r') << "a bare LF at " << i;
        }
    }

    const auto leftovers = file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.tmp");
    EXPECT_TRUE (leftovers.isEmpty());
    // One file in the folder, the state file itself, so a leftover under another name than *.tmp
    // is noticed too.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST_F (StateFile, ConcurrentSavesOfDifferentProductsAllSurvive)
{
    // Inside one process the state lock serialises the read-merge-write of every save.
    constexpr int threads = 4, savesEach = 20;
    std::vector<std::unique_ptr<std::thread>> workers;
    // The thread number is captured by value because the loop changes it while the threads already
    // run. Each thread owns one slug, p0 to p3, and ends at 19; a save that merged into an
    // outdated copy would set another thread's entry back or drop it.
    for (int t = 0; t < threads; ++t)
        workers.push_back (std::make_unique<std::thread> ([t] {
            for (int i = 0; i < savesEach; ++i)
                UpdateState::save ("p" + juce::String (t), entry ("n", i, ""));
        }));
    for (auto& worker : workers)
        worker->join();

    for (int t = 0; t < threads; ++t)
        EXPECT_DOUBLE_EQ ((double) UpdateState::load ("p" + juce::String (t))["checkedAt"], savesEach - 1.0) << t;
}

TEST_F (StateFile, ProcessesSavingAtTheSameTimeKeepEachOthersEntries)
{
    // Two more processes (this binary in its writer mode) save their own products while this
    // one saves its own; the re-read under the inter-process lock keeps every product.
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    juce::ChildProcess writers[2];
    for (int i = 0; i < 2; ++i)
    {
        // Set for the start only: a failed start must not turn later children into writers.
        const gwtest::ScopedEnvironment writer (writerVariable, "writer" + juce::String (i));
        // The child gets no arguments; it learns its role and slug from the inherited environment.
        // No output is captured, since nothing here would read it.
        ASSERT_TRUE (writers[i].start (juce::StringArray { self }, 0));
    }
    saveRepeatedly ("parent");

    for (auto& writer : writers)
    {
        ASSERT_TRUE (writer.waitForProcessToFinish (30000));
        EXPECT_EQ (writer.getExitCode(), 0u);
    }
    // All three entries must stand at 39. A writer that merged into a copy read before it had the
    // lock could leave an older number or no entry for another slug.
    for (const char* slug : { "parent", "writer0", "writer1" })
        EXPECT_DOUBLE_EQ ((double) UpdateState::load (slug)["checkedAt"], savesPerWriter - 1.0) << slug;
    EXPECT_TRUE (file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.tmp").isEmpty());
}

namespace
{
/** Another process inside its own write of the state file: a child that holds the inter-process
    lock (the framework's lock file, locked with the same kind of record lock) from start() until
    release(). */
class OtherProcessWriting
{
public:
    // createTempFile only chooses an unused name, so the folder for the two marker files is
    // created here.
    OtherProcessWriting() : markers (juce::File::createTempFile ("gw-state-lock"))
    {
        markers.createDirectory();
        const juce::File tmp ("/var/tmp");
        // This must be the very file the framework locks for that name, including the fallback to
        // /tmp. With any other path the engine would not wait and the test would prove nothing.
        const auto lockFile = (tmp.isDirectory() ? tmp : juce::File ("/tmp")).getChildFile ("FernwickUpdateState");
        // The first marker is written only after lockf has returned, so its existence proves that
        // the lock is held. The loop ends after 10 seconds even if no go marker comes, so an
        // abandoned child cannot keep the lock for good.
        const juce::String script = "import fcntl, os, sys, time\n"
                                    "fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT, 0o644)\n"
                                    "fcntl.lockf(fd, fcntl.LOCK_EX)\n"
                                    "open(sys.argv[2], 'w').close()\n"
                                    "end = time.time() + 10\n"
                                    "while not os.path.exists(sys.argv[3]) and time.time() < end:\n"
                                    "    time.sleep(0.005)\n";
        started = child.start (juce::StringArray { "/usr/bin/python3", "-c", script, lockFile.getFullPathName(),
                                                   locked().getFullPathName(), go().getFullPathName() },
                               0);
    }

    // Releases first, so a test that leaves early through an ASSERT still ends the child. The
    // folder goes last because the go marker is created in it.
    ~OtherProcessWriting()
    {
        release();
        markers.deleteRecursively();
    }

    /** Waits until the child holds the lock. */
    bool holdsTheLock() const
    {
        // Polls for at most 2000 times 5 ms, about 10 seconds, and not at all when the child
        // failed to start; the result is then false.
        for (int i = 0; started && i < 2000 && ! locked().exists(); ++i)
            juce::Thread::sleep (5);
        return locked().exists();
    }

    // The lock falls when the child exits, so this waits for the exit and not just for the marker
    // to be created. The destructor's second call finds the marker in place and the child
    // finished.
    void release()
    {
        go().create();
        child.waitForProcessToFinish (5000);
    }

private:
    juce::File locked() const { return markers.getChildFile ("locked"); }
    juce::File go() const { return markers.getChildFile ("go"); }

    juce::File markers;
    juce::ChildProcess child;
    bool started = false;
};

/** Writes the file as another process would, bypassing this process's locks. */
void writeAsAnotherProcess (const juce::var& gainwrightEntry)
{
    // Replaces the whole file without merging. The entry "other" is stored nowhere else in the
    // test that calls this, so finding it afterwards shows that the engine read the file again
    // after this write.
    auto* state = new juce::DynamicObject();
    state->setProperty ("gainwright", gainwrightEntry);
    state->setProperty ("other", entry ("{}", 7, "5.0"));
    UpdateState::file().replaceWithText (juce::JSON::toString (juce::var (state), false), false, false, "\r\n");
}

// Queues a job and waits until it has run; the tests count on jobs queued earlier being finished
// by then.
void drainStateQueue()
{
    juce::WaitableEvent done;
    fernwick::runOnStateQueue ([&] { done.signal(); });
    ASSERT_TRUE (done.wait (10000));
}
} // namespace

TEST_F (StateFile, UpdateHandsTheChangeTheStoredEntryAndKeepsTheOthers)
{
    std::vector<juce::var> seen;
    // Records what it is handed and changes only the skip. On the first call the old entry is
    // void, so the new one gets an empty answer and the time 0.
    const auto addSkip = [&] (const juce::var& old)
    {
        seen.push_back (old);
        return entry (old["answer"].toString(), (double) old["checkedAt"], "1.9.0");
    };
    UpdateState::update ("gainwright", addSkip);
    ASSERT_EQ (seen.size(), 1u);
    EXPECT_TRUE (seen[0].isVoid()) << "nothing stored yet";
    EXPECT_EQ (UpdateState::load ("gainwright")["skip"].toString(), "1.9.0");

    UpdateState::save ("other", entry ("{\"other\":1}", 5, ""));
    UpdateState::save ("gainwright", entry ("{\"gainwright\":2}", 20, ""));
    UpdateState::update ("gainwright", addSkip);
    ASSERT_EQ (seen.size(), 2u);
    EXPECT_EQ (seen[1]["answer"].toString(), "{\"gainwright\":2}");
    const auto stored = UpdateState::load ("gainwright");
    EXPECT_EQ (stored["answer"].toString(), "{\"gainwright\":2}");
    EXPECT_DOUBLE_EQ ((double) stored["checkedAt"], 20.0);
    EXPECT_EQ (stored["skip"].toString(), "1.9.0");
    EXPECT_EQ (UpdateState::load ("other")["answer"].toString(), "{\"other\":1}");

    // An empty slug must not even call the change, so the count stays at 2.
    UpdateState::update ({}, addSkip);
    EXPECT_EQ (seen.size(), 2u) << "no product, no change";
    EXPECT_TRUE (file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.tmp").isEmpty());
}

TEST_F (StateFile, TheEnginesWritesKeepWhatAnotherProcessStoredWhileTheyWaitedForTheLock)
{
    // Each write of the engine waits for the inter-process lock while another process stores its
    // own view of the product's entry; the engine's write then changes only its own key of it.
    const auto answerOf = [] (const juce::String& version) { return "{\"gainwright\": {\"version\": \"" + version + "\"}}"; };
    // Each case starts from answer 1.9.0 at time 1000. In the first, the other process stores
    // 1.9.1 at 2000 and the skip must leave both alone; a write based on the earlier read would
    // bring back 1.9.0 and 1000.
    const struct
    {
        const char* name;
        bool skipping; // else: a manual check's answer is stored
        juce::var othersEntry;
        juce::String answer, skip;
        // A lower bound, because a manual check stamps the current time, which is not known
        // exactly when the table is built.
        double checkedAtAtLeast;
    } cases[] = {
        { "a skip keeps the answer stored meanwhile", true, entry (answerOf ("1.9.1"), 2000, ""), answerOf ("1.9.1"),
          "1.9.0", 2000 },
        { "an answer keeps the skip stored meanwhile", false, entry (answerOf ("1.9.0"), 3000, "1.9.0"),
          juce::JSON::toString (juce::JSON::parse (updatertest::feedWith ("1.9.0")), true), "1.9.0",
          (double) fernwick::wallClockMs() },
    };
    for (const auto& c : cases)
    {
        updatertest::clearStateFile();
        UpdateState::save ("gainwright", entry (answerOf ("1.9.0"), 1000, ""));

        fernwick::Updater updater (gainwright);
        updatertest::EventLog log;
        log.attach (updater);
        updater.fetchText = [] (const juce::String&) { return updatertest::feedWith ("1.9.0"); };
        {
            // A skip writes nothing until an answer is known, so one is put in place, under the
            // lock that guards it.
            const juce::ScopedLock sl (updater.core->lock);
            updater.core->cachedInfo = updatertest::answerFor ("1.9.0");
        }

        OtherProcessWriting other;
        ASSERT_TRUE (other.holdsTheLock()) << c.name;
        if (c.skipping)
        {
            updater.skip();
        }
        else
        {
            updater.runCheck();
            // The event arrives while the other process still holds the lock, so reporting an
            // answer does not wait for storing it.
            ASSERT_TRUE (gwtest::runMessagesUntil ([&] { return log.size() == 1; }, 5000)) << c.name;
        }
        juce::Thread::sleep (300); // the state queue's job is now waiting for the lock
        // Must come before the release: the engine then gets the lock only when the file already
        // differs from what it held at the start.
        writeAsAnotherProcess (c.othersEntry);
        other.release();
        drainStateQueue();

        const auto stored = UpdateState::load ("gainwright");
        EXPECT_EQ (stored["answer"].toString(), c.answer) << c.name;
        EXPECT_EQ (stored["skip"].toString(), c.skip) << c.name;
        EXPECT_GE ((double) stored["checkedAt"], c.checkedAtAtLeast) << c.name;
        EXPECT_EQ (UpdateState::load ("other")["skip"].toString(), "5.0") << c.name;
    }
}
