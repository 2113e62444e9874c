// The install job against the loopback server: packages served with and without a length,
// stalling, cut off, exactly at the size limit and one byte over, with wrong bytes; reuse of a
// package already there; Stop, a closed window, two jobs for one package, a lock file that
// cannot be opened; and the refusals of install() itself. The download folder and HOME are
// temporary folders; the installer check and opener are stand-ins unless a test says otherwise.
#include "UpdaterTestSupport.h"

#include "updater/PackageLock.h"
#include "updater/PackageNames.h"

#include <juce_cryptography/juce_cryptography.h>

#include <mutex>

using updatertest::FeedServer;
using updatertest::gainwright;
using gwtest::runMessages;
using gwtest::runMessagesUntil;

namespace
{
// Hashes the UTF-8 bytes without the terminating null, so the digest is that of a file holding
// just this text. The lower-case hex goes into the offered feed entry as its sha256.
juce::String sha256Text (const juce::String& text)
{
    return juce::SHA256 (text.toRawUTF8(), text.getNumBytesAsUTF8()).toHexString().toLowerCase();
}

// Repeats one ASCII character, so the string's length() is also its size in bytes and the tests
// can pass it on as the package's size. Two fillers at one size, such as 900 of 'p' and 900 of
// 'q', differ only in their checksum.
juce::String packageBytes (int size, char c = 'p')
{
    return juce::String::repeatedString (juce::String::charToString (c), size);
}

/** What the stand-in installer check and opener saw, from the job's thread. */
struct Outside
{
    // Held by both callbacks on the job's thread. The tests read the two lists without it, so they
    // do so only after the job's final event has arrived.
    std::mutex m;
    juce::StringArray verified, opened;
    // The answers the next job gets from the checker and the opener. Change them only between
    // jobs, as the job's thread reads them.
    bool verdict = true, opens = true;

    // Replaces the updater's two hooks with ones that record the path and return the preset
    // answer. Both capture this object, so it has to live until the last job of that updater has
    // made its calls.
    void attach (fernwick::Updater& updater)
    {
        updater.verifyInstaller = [this] (const juce::File& f, juce::String& reason)
        {
            const std::lock_guard<std::mutex> hold (m);
            verified.add (f.getFullPathName());
            if (! verdict)
                reason = "the installer isn't notarized";
            return verdict;
        };
        updater.openInstaller = [this] (const juce::File& f)
        {
            const std::lock_guard<std::mutex> hold (m);
            opened.add (f.getFullPathName());
            return opens;
        };
    }
};

class Install : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (server.isRunning());
        updatertest::clearStateFile();
        // createTempFile only picks an unused name and creates nothing. The download folder below
        // it is therefore missing at first, and a test that wants a file there before the job runs
        // must create the folder itself.
        folder = juce::File::createTempFile ("gw-downloads");
        updater->downloadFolder = folder.getChildFile ("Downloads").getChildFile ("Fernwick Updates");
        outside.attach (*updater);
        attachLog (*updater, log);
    }

    void TearDown() override
    {
        updater.reset();
        runMessages (50);
        folder.deleteRecursively();
        // This version and the recorded requests are not part of the fixture, so a test that sets
        // them would otherwise pass them on to the next one in the same process.
        fernwick::setNonMacOSVersion ({});
        fernwick::platform::clearRecordedRequests();
    }

    // The callback keeps a reference to the log, so the log must outlive every delivery. Assigning
    // onEvent replaces an earlier callback: one updater writes to one log.
    static void attachLog (fernwick::Updater& u, updatertest::EventLog& l)
    {
        u.onEvent = [&l] (const juce::var& event) { l.events.push_back (event); };
    }

    /** Offers the version with a package at the path of the server, as a good feed answer. */
    void offer (fernwick::Updater& u, const juce::String& path, const juce::String& sha, juce::int64 bytes,
                const juce::String& version = "1.9.0", const juce::String& extra = {})
    {
        // Builds the feed entry as text and sends it through the real parser, so the job gets an
        // answer in the form a check would have produced. A size of 0 leaves the "bytes" field out
        // altogether, which is how the tests describe a feed that doesn't give the size.
        auto entry = ", \"pkg\": {\"url\": \"" + server.url (path) + "\", \"sha256\": \"" + sha + "\"";
        if (bytes != 0)
            entry << ", \"bytes\": " << bytes;
        entry << "}" << extra;
        const auto info = fernwick::parseUpdates (updatertest::feedWith (version, entry), gainwright);
        // Only the assignment needs the lock, because the job's thread can share the core. Parsing
        // is done before it is taken.
        const juce::ScopedLock sl (u.core->lock);
        u.core->cachedInfo = info;
    }
    void offer (const juce::String& path, const juce::String& sha, juce::int64 bytes, const juce::String& version = "1.9.0")
    {
        offer (*updater, path, sha, bytes, version);
    }

    // A job ends with one of these two types. "progress" comes from a running job and "info" from
    // a check, so neither ends the wait.
    static bool isFinal (const juce::var& e)
    {
        const auto type = e["type"].toString();
        return type == "installerOpened" || type == "error";
    }

    /** Starts an install with an empty log and returns its final event. */
    juce::var installAndWait()
    {
        // finalEvent() looks at the last logged event, so a final event left from an earlier job
        // would be returned at once as the answer of this one.
        log.events.clear();
        updater->install();
        return finalEvent();
    }

    /** Waits for the job's final event and returns it. */
    juce::var finalEvent (updatertest::EventLog& l, int timeoutMs = 15000)
    {
        // After a timeout the result is a void var. Its properties read as empty strings, so the
        // caller's comparison with the expected type or message fails with a readable text instead
        // of crashing.
        if (! runMessagesUntil ([&] { return ! l.events.empty() && isFinal (l.events.back()); }, timeoutMs))
            return {};
        return l.events.back();
    }
    juce::var finalEvent (int timeoutMs = 15000) { return finalEvent (log, timeoutMs); }

    // Looks only at the top level of the download folder, where the part file lies beside the
    // package. A folder that doesn't exist gives an empty list.
    juce::Array<juce::File> partFiles() const
    {
        return updater->downloadFolder.findChildFiles (juce::File::findFiles, false, "*.part");
    }

    juce::File package (const juce::String& version = "1.9.0") const
    {
        return updater->downloadFolder.getChildFile ("Gainwright-" + version + ".pkg");
    }

    // Reads the flag under the core's lock, since the job clears it from another thread. It looks
    // at the core directly and needs no messages to be pumped.
    bool installing() const
    {
        const juce::ScopedLock sl (updater->core->lock);
        return updater->core->installing;
    }

    // The order matters: site is built from server, so server has to come first, and members are
    // destroyed in the reverse order.
    FeedServer server;
    const updatertest::SiteOnServer site { server };
    juce::File folder;
    std::unique_ptr<fernwick::Updater> updater = std::make_unique<fernwick::Updater> (gainwright);
    Outside outside;
    updatertest::EventLog log;
};
} // namespace

TEST_F (Install, DownloadsChecksAndOpensThePackage)
{
    // The size is given both to the feed entry and by the served file, so the progress total can
    // be checked exactly below.
    const auto bytes = packageBytes (300000);
    server.writeFile ("pkg.bin", bytes);
    offer ("/files/pkg.bin", sha256Text (bytes), bytes.length());

    updater->install();
    // The flag is already set when install() returns, before a single message has been pumped.
    // That is what lets a second call right afterwards see that a job runs.
    EXPECT_TRUE (installing());
    const auto last = finalEvent();
    ASSERT_EQ (last["type"].toString(), "installerOpened") << juce::JSON::toString (last);
    EXPECT_EQ (last["file"].toString(), package().getFullPathName());
    EXPECT_EQ (last["latest"].toString(), "1.9.0");
    EXPECT_FALSE (installing()) << "cleared before the final event";

    EXPECT_EQ (package().loadFileAsString(), bytes);
    EXPECT_TRUE (partFiles().isEmpty());
    EXPECT_EQ (outside.verified, juce::StringArray (package().getFullPathName()));
    EXPECT_EQ (outside.opened, juce::StringArray (package().getFullPathName()));

    // At least one progress event and the final one. The loop below stops one short of the end for
    // that reason.
    ASSERT_GE (log.size(), 2u);
    EXPECT_EQ (log.type (0), "progress") << "the first chunk always reports";
    for (size_t i = 0; i + 1 < log.size(); ++i)
    {
        EXPECT_EQ (log.type (i), "progress");
        EXPECT_EQ ((double) log.events[i]["total"], 300000.0);
        EXPECT_LE ((double) log.events[i]["got"], 300000.0);
    }
    // One request in all, with the plugin's slug and its installed version in the user agent. The
    // empty field after the last tab is where another header would have shown.
    EXPECT_EQ (server.requestLines().size(), 1);
    EXPECT_EQ (server.requestLines()[0], "/files/pkg.bin\tFernwick-gainwright/1.8.0\t") << "no other extra header";
}

TEST_F (Install, EachWayADownloadCanGoWrongEndsWithItsMessageAndLeavesNoPartFile)
{
    const auto bytes = packageBytes (900);
    server.writeFile ("pkg.bin", bytes);
    server.writeFile ("short.bin", bytes.substring (0, 800));
    server.writeFile ("other.bin", packageBytes (900, 'q'));
    const auto sha = sha256Text (bytes);
    // /big/N sends N times the letter 'a', so the checksum of this text is right for N = 1000. The
    // case with 1001 bytes also carries its correct checksum, which leaves the size as the only
    // reason to refuse it.
    const auto limit = packageBytes (1000, 'a');
    // A small limit lets both sides of the boundary be served quickly: 1000 bytes pass and 1001 do
    // not. The shortened stall time keeps the stalling case from waiting for the usual 30 seconds.
    updater->maxPackageBytes = 1000;
    updater->core->stallTimeoutMs = 400;

    // A bytes value of 0 means the feed names no size. For the successful rows stage and message
    // are empty, because the installerOpened event has no such properties and they read as empty
    // strings.
    const struct
    {
        const char* name;
        juce::String path, sha;
        juce::int64 bytes;
        juce::String type, stage, message;
        bool packageKept;
    } cases[] = {
        { "no length, no size in the feed", "/nolength/pkg.bin", sha, 0, "installerOpened", "", "", true },
        { "no size in the feed, the server's length", "/files/pkg.bin", sha, 0, "installerOpened", "", "", true },
        { "exactly at the size limit", "/big/1000", sha256Text (limit), 1000, "installerOpened", "", "", true },
        { "one byte over the size limit", "/big/1001", sha256Text (limit + "a"), 0, "error", "download",
          "The download is far bigger than expected, so it was stopped.", false },
        { "wrong bytes", "/files/other.bin", sha, 900, "error", "verify",
          "The download doesn't match Fernwick's checksum, so it was deleted and nothing was installed.", false },
        { "shorter than the feed says", "/files/short.bin", sha, 900, "error", "download",
          "The download was cut off. Try again.", false },
        { "stalls after 300 bytes", "/stallat/300/pkg.bin", sha, 900, "error", "download",
          "The download stopped moving, so it was cancelled. Nothing was installed. Try again later.", false },
        { "not found", "/files/missing.bin", sha, 900, "error", "download",
          "The download didn't start (404). Try again, or get it from the plugin's page.", false },
        { "an error status", "/status/503", sha, 900, "error", "download",
          "The download didn't start (503). Try again, or get it from the plugin's page.", false },
    };
    for (const auto& c : cases)
    {
        // All cases share the name Gainwright-1.9.0.pkg. A package kept by one case with the right
        // checksum would be reused by the next, which would then succeed without downloading: the
        // stalling case, for one, expects the same checksum as the first.
        updater->downloadFolder.deleteRecursively();
        offer (c.path, c.sha, c.bytes);
        const auto last = installAndWait();
        EXPECT_EQ (last["type"].toString(), c.type) << c.name << ": " << juce::JSON::toString (last);
        EXPECT_EQ (last["stage"].toString(), c.stage) << c.name;
        EXPECT_EQ (last["message"].toString(), c.message) << c.name;
        EXPECT_EQ (package().existsAsFile(), c.packageKept) << c.name;
        EXPECT_TRUE (partFiles().isEmpty()) << c.name;
        EXPECT_FALSE (installing()) << c.name;
    }

    // Without any size the progress has no total to show a percentage of.
    updater->downloadFolder.deleteRecursively();
    // With neither a feed size nor a length from the server, the job reports a total of zero or
    // less. Whoever shows the progress has to test for that before dividing by it.
    offer ("/nolength/pkg.bin", sha, 0);
    installAndWait();
    ASSERT_EQ (log.type (0), "progress");
    EXPECT_LE ((double) log.events[0]["total"], 0.0);
}

TEST_F (Install, TheCheckersNoOrTheOpenersFailureIsReportedAndThePackageStays)
{
    const auto bytes = packageBytes (2000);
    server.writeFile ("pkg.bin", bytes);
    offer ("/files/pkg.bin", sha256Text (bytes), bytes.length());

    // The build's own checker: absent on this system, so the package is never opened.
    fernwick::Updater plain (gainwright);
    // Shares the folder with the fixture's updater, so the package this job downloads and keeps is
    // what the two later installs find and reuse.
    plain.downloadFolder = updater->downloadFolder;
    updatertest::EventLog plainLog;
    attachLog (plain, plainLog);
    offer (plain, "/files/pkg.bin", sha256Text (bytes), bytes.length());
    plain.install();
    auto last = finalEvent (plainLog);
    EXPECT_EQ (last["stage"].toString(), "verify");
    EXPECT_EQ (last["message"].toString(), "Nothing was installed: pkgutil didn't run. The file is in "
                                               + updater->downloadFolder.getFullPathName() + ".");
    EXPECT_TRUE (package().existsAsFile());

    outside.verdict = false;
    last = installAndWait();
    EXPECT_EQ (last["message"].toString(), "Nothing was installed: the installer isn't notarized. The file is in "
                                               + updater->downloadFolder.getFullPathName() + ".");
    // The opener is called only after the checker has said yes.
    EXPECT_TRUE (outside.opened.isEmpty());

    outside.verdict = true;
    outside.opens = false;
    last = installAndWait();
    EXPECT_EQ (last["stage"].toString(), "open");
    EXPECT_EQ (last["message"].toString(),
               "Installer didn't open. Double-click Gainwright-1.9.0.pkg in Downloads/Fernwick Updates.");
    EXPECT_TRUE (package().existsAsFile());
    // Three jobs ran, but only the first had to download. A refusal by the checker or a failure of
    // the opener doesn't cost the user a second download.
    EXPECT_EQ (server.requests().size(), 1) << "the package with the right checksum was used again";
}

TEST_F (Install, APackageAlreadyThereIsUsedOnlyWhenItsChecksumIsRight)
{
    const auto bytes = packageBytes (3000);
    server.writeFile ("pkg.bin", bytes);
    offer ("/files/pkg.bin", sha256Text (bytes), bytes.length());
    // No job has run yet, so the folder isn't there, and the file placed next needs it.
    updater->downloadFolder.createDirectory();

    package().replaceWithText (bytes);
    EXPECT_EQ (installAndWait()["type"].toString(), "installerOpened");
    EXPECT_TRUE (server.requests().isEmpty());
    EXPECT_EQ (log.type (0), "installerOpened") << "no progress without a download";

    package().replaceWithText ("an older, broken download");
    // The wrong checksum makes the job download and put the new file in the old one's place. It is
    // not reported as an error.
    EXPECT_EQ (installAndWait()["type"].toString(), "installerOpened");
    EXPECT_EQ (server.requests().size(), 1);
    EXPECT_EQ (package().loadFileAsString(), bytes);

    // A folder of that name is no package: downloaded, and the move into place fails.
    package().deleteFile();
    ASSERT_TRUE (package().createDirectory());
    // With something inside, the folder can't be removed the way an empty one could, so the
    // finished download has no way to take its name.
    ASSERT_TRUE (package().getChildFile ("inside").replaceWithText ("x"));
    const auto last = installAndWait();
    EXPECT_EQ (last["message"].toString(), "Couldn't save " + package().getFullPathName());
    // One request from the broken file and one from this job: the folder is noticed as an obstacle
    // only when the download is moved into place, and the part file is removed after that failure.
    EXPECT_EQ (server.requests().size(), 2);
    EXPECT_TRUE (partFiles().isEmpty());
}

TEST_F (Install, InstallRefusesWhatItCannotInstall)
{
    // Stands for the system's version on a machine that isn't a Mac. The third case needs it: 11.2
    // is below the feed's minMacOS of 12.0, so the refusal comes before the missing package is
    // considered.
    fernwick::setNonMacOSVersion ("11.2");
    const struct
    {
        const char* name;
        // The part before the bar is the version and the part after it is added to the entry, so
        // "1.9.0|" is a newer version with no package.
        juce::String feedEntry; // empty: no answer at all
        juce::String stage, message;
        bool pageOpened;
    } cases[] = {
        { "no answer yet", {}, "download", "There is no newer version to install.", false },
        { "the same version", "1.8.0", "download", "There is no newer version to install.", false },
        { "this Mac is too old", "1.9.0|, \"minMacOS\": \"12.0\"", "os",
          "Gainwright 1.9.0 needs macOS 12.0 or newer. This Mac has macOS 11.2, so Gainwright 1.8.0 stays as it is.",
          false },
        { "no package", "1.9.0|", "download",
          "Gainwright 1.9.0 can't be installed from here yet, so its page is open in your browser.", true },
    };
    for (const auto& c : cases)
    {
        fernwick::platform::clearRecordedRequests();
        log.events.clear();
        {
            const juce::ScopedLock sl (updater->core->lock);
            updater->core->cachedInfo = c.feedEntry.isEmpty() ? fernwick::UpdateInfo() : updatertest::answerFor (c.feedEntry);
        }
        updater->install();
        // The refusal is decided within install() itself, so no job is ever marked as running. Its
        // error event still comes through the message queue and has to be waited for.
        EXPECT_FALSE (installing()) << c.name;
        ASSERT_TRUE (runMessagesUntil ([&] { return log.size() == 1; }, 3000)) << c.name;
        EXPECT_EQ (log.events[0]["stage"].toString(), c.stage) << c.name;
        EXPECT_EQ (log.events[0]["message"].toString(), c.message) << c.name;
        const auto requests = fernwick::platform::recordedRequests();
        // This assertion also guards the access to the first request below. Only the case without
        // a package opens a page; the others leave the browser alone.
        ASSERT_EQ (requests.size(), c.pageOpened ? 1u : 0u) << c.name;
        if (c.pageOpened)
        {
            EXPECT_EQ (requests[0].target, server.root() + "/plugins/gainwright.html");
        }
    }
    EXPECT_TRUE (server.requests().isEmpty());
}

TEST_F (Install, WhenTheBrowserDoesNotTakeThePageTheMessageSaysSoAndWhereItIs)
{
    // The second argument is the result the recorded opening reports: false here acts as a browser
    // that refuses. It is set back to true as soon as the event has arrived, because the setting
    // isn't the fixture's own.
    fernwick::platform::recordInsteadOfOpening (true, false);
    {
        const juce::ScopedLock sl (updater->core->lock);
        updater->core->cachedInfo = updatertest::answerFor ("1.9.0|");
    }
    updater->install();
    ASSERT_TRUE (runMessagesUntil ([&] { return log.size() == 1; }, 3000));
    fernwick::platform::recordInsteadOfOpening (true, true);
    EXPECT_EQ (log.events[0]["message"].toString(),
               "Gainwright 1.9.0 can't be installed from here yet, and your browser didn't open its page. It is at "
                   + server.root() + "/plugins/gainwright.html.");
    // The attempt was made and recorded even though it failed; the message with the address is
    // what follows from it.
    ASSERT_EQ (fernwick::platform::recordedRequests().size(), 1u);
}

TEST_F (Install, UpdateNowWhileACheckRunsIsCarriedOutOnTheChecksAnswer)
{
    const auto bytes = packageBytes (20000);
    server.writeFile ("pkg.bin", bytes);
    const auto offered = ", \"pkg\": {\"url\": \"" + server.url ("/files/pkg.bin") + "\", \"sha256\": \""
                         + sha256Text (bytes) + "\", \"bytes\": " + juce::String (bytes.length()) + "}";
    struct Case
    {
        const char* name;
        juce::String feed;
        juce::String finalType, finalMessage;
    };
    const Case cases[] = {
        { "the check offers the package", updatertest::feedWith ("1.9.0", offered), "installerOpened", {} },
        { "the check finds no newer version", updatertest::feedWith ("1.8.0"), "error",
          "There is no newer version to install." },
    };
    // Kept from before the loop, so each case wraps the real fetcher and not the wrapper of the
    // case before it.
    const auto fetch = updater->fetchText;
    for (const auto& c : cases)
    {
        server.writeFile ("updates.json", c.feed);
        package().deleteFile();
        log.events.clear();
        // The answer known before the check offers the package, as a stored answer would.
        offer ("/files/pkg.bin", sha256Text (bytes), bytes.length());

        // Manual-reset events stay signalled, so it doesn't matter which side arrives first. They
        // are shared with the callback because it may still be running on the check's thread when
        // this scope ends.
        auto entered = std::make_shared<juce::WaitableEvent> (true);
        auto gate = std::make_shared<juce::WaitableEvent> (true);
        // Holds the check between its start and its request. The 10 second limit on the gate lets
        // the thread go on even when the test gives up before signalling.
        updater->fetchText = [entered, gate, fetch] (const juce::String& url)
        {
            entered->signal();
            gate->wait (10000);
            return fetch (url);
        };
        updater->runCheck();
        // Blocks without pumping messages, so the check must have reached the fetcher on a thread
        // of its own. From here on it is surely running.
        ASSERT_TRUE (entered->wait (5000)) << c.name;

        updater->install(); // Update now, while the check waits for the feed
        // The cached answer already offers 1.9.0, yet the job waits for the check. In the second
        // case the feed then says 1.8.0, so the known offer is dropped and the user is told there
        // is nothing newer.
        EXPECT_FALSE (installing()) << c.name << ": nothing starts before the check's answer";
        gate->signal();

        const auto last = finalEvent();
        ASSERT_EQ (last["type"].toString(), c.finalType) << c.name << ": " << juce::JSON::toString (last);
        if (c.finalMessage.isNotEmpty())
            EXPECT_EQ (last["message"].toString(), c.finalMessage) << c.name;
        else
            EXPECT_EQ (package().loadFileAsString(), bytes) << c.name;

        // The check's own answer came first; a started job was announced before its progress.
        ASSERT_GE (log.size(), 2u) << c.name;
        EXPECT_EQ (log.type (0), "info") << c.name;
        if (c.finalType == "installerOpened")
        {
            EXPECT_EQ (log.type (1), "progress") << c.name;
            // A job started by the check's answer first reports zero bytes, so the display can
            // change before the first chunk arrives.
            EXPECT_EQ ((double) log.events[1]["got"], 0.0) << c.name;
        }
    }
}

// A web scheme alone isn't enough. A query, an escaped space (%20) and a fragment pass, while
// https addresses with a quote, a backquote, $(, a backslash or a plain space are refused, as are
// other schemes, bare paths and the empty string.
TEST (PlatformOpen, OnlyPlainWebAddressesGoToTheBrowser)
{
    const struct
    {
        const char* url;
        bool plain;
    } cases[] = {
        { "https://fernwick.example/plugins/gainwright.html", true },
        { "http://127.0.0.1:8123/plugins/gainwright.html", true },
        { "https://fernwick.example/a?b=c&d=%20#top", true },
        { "ftp://fernwick.example/", false },
        { "file:///etc/passwd", false },
        { "/usr/bin/xterm", false },
        { "https://fernwick.example/\"; touch x; \"", false },
        { "https://fernwick.example/$(touch x)", false },
        { "https://fernwick.example/`touch x`", false },
        { "https://fernwick.example/a\\b", false },
        { "https://fernwick.example/a b", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (fernwick::platform::isPlainWebAddress (c.url), c.plain) << c.url;
}

TEST_F (Install, ASecondUpdateNowWhileOneRunsStartsNothingAndStopEndsIt)
{
    // Large enough that, served slowly, the download is still running when the later steps of the
    // test are reached.
    const auto bytes = packageBytes (1024 * 1024);
    server.writeFile ("pkg.bin", bytes);
    offer ("/slow/pkg.bin", sha256Text (bytes), bytes.length());

    updater->install();
    ASSERT_TRUE (runMessagesUntil ([&] { return log.size() >= 1; }, 5000));
    updater->install(); // starts nothing, says nothing
    updater->runCheck(); // no check while installing either
    // Gives a wrongly started job or check time to show itself in the log before the events are
    // looked at.
    runMessages (300);
    EXPECT_TRUE (installing());
    for (const auto& e : log.events)
        EXPECT_EQ (e["type"].toString(), "progress");

    // Stop, as the banner does it.
    updater->core->cancelled.exchange (true);
    {
        // The job sets and clears the active stream under this lock, so holding it keeps the
        // stream alive during cancel(). The flag is set before, for a job that has no stream at
        // this moment; cancelling is for one that is waiting inside a read.
        const juce::ScopedLock sl (updater->core->lock);
        if (updater->core->activeStream != nullptr)
            updater->core->activeStream->cancel();
    }
    const auto last = finalEvent();
    EXPECT_EQ (last["stage"].toString(), "download");
    EXPECT_EQ (last["message"].toString(), "Stopped. Nothing was installed.");
    EXPECT_FALSE (package().existsAsFile());
    EXPECT_TRUE (partFiles().isEmpty());
    // The one request is the first job's. Neither the second install nor the check reached the
    // server.
    EXPECT_EQ (server.requests(), juce::StringArray ({ "/slow/pkg.bin" }));
}

TEST_F (Install, StopInstallCancelsAReadThatWaitsForBytesAndTheNextInstallRunsAgain)
{
    const auto bytes = packageBytes (900);
    server.writeFile ("pkg.bin", bytes);
    offer ("/stallat/300/pkg.bin", sha256Text (bytes), bytes.length(), "1.9.4");

    updater->stopInstall(); // nothing runs: nothing to stop, and no event
    EXPECT_FALSE (updater->isInstalling());
    EXPECT_FALSE (updater->isBusy());

    updater->install();
    EXPECT_TRUE (updater->isInstalling());
    EXPECT_TRUE (updater->isBusy());
    // The server sends 300 bytes and then nothing: the job's read waits inside the stream (for
    // the 30 s stall deadline) without a single progress report.
    ASSERT_TRUE (gwtest::runMessagesUntil ([&] {
        // The stream is set by the job's thread, so it is polled under the lock. Stopping before
        // it exists would test the flag and not the interrupted read.
        const juce::ScopedLock sl (updater->core->lock);
        return updater->core->activeStream != nullptr;
    }, 5000));
    gwtest::runMessages (300);

    // The watchdog's thread cancels the stream, which cuts the read short.
    const auto stoppedAt = juce::Time::getMillisecondCounter();
    updater->stopInstall();
    const auto last = finalEvent();
    // Far below the 30 second stall deadline, so a stop that only took effect when that deadline
    // passed would fail here. The unsigned difference stays right when the counter wraps.
    EXPECT_LT (juce::Time::getMillisecondCounter() - stoppedAt, 5000u);
    EXPECT_EQ (last["stage"].toString(), "download");
    EXPECT_EQ (last["message"].toString(), "Stopped. Nothing was installed.");
    EXPECT_FALSE (updater->isInstalling());
    EXPECT_FALSE (updater->core->timedOut.load()) << "stopped, not timed out";
    EXPECT_FALSE (package().existsAsFile());
    EXPECT_TRUE (partFiles().isEmpty());

    // A stop belongs to the install it stopped.
    offer ("/files/pkg.bin", sha256Text (bytes), bytes.length(), "1.9.4");
    // The flag set by stopInstall() must be cleared when a job starts, or this install would end
    // at once as stopped.
    EXPECT_EQ (installAndWait()["type"].toString(), "installerOpened");
}

TEST_F (Install, ClosingTheWindowDuringADownloadStopsTheJobSilentlyAndReleasesEverything)
{
    const auto bytes = packageBytes (1024 * 1024);
    server.writeFile ("pkg.bin", bytes);
    // A version of its own: test processes running beside this one lock 1.9.0.
    offer ("/slow/pkg.bin", sha256Text (bytes), bytes.length(), "1.9.3");
    // Copied now, because the updater that holds the path is gone by the time the folder is
    // examined.
    const auto downloads = updater->downloadFolder;

    updater->install();
    ASSERT_TRUE (runMessagesUntil ([&] { return log.size() >= 1; }, 5000));
    // A shared reference keeps the core alive after the updater is destroyed, so the test can
    // watch the job's flag. No event will come to wait for.
    const auto core = updater->core;
    updater.reset();

    ASSERT_TRUE (runMessagesUntil ([&] {
        const juce::ScopedLock sl (core->lock);
        return ! core->installing;
    }, 10000));
    // An event posted late would be delivered in this time and then be caught by the loop below.
    runMessages (200);
    for (const auto& e : log.events)
        EXPECT_EQ (e["type"].toString(), "progress") << "no final event once the window is gone";
    EXPECT_TRUE (downloads.findChildFiles (juce::File::findFiles, false, "*").isEmpty());

    // Two separate guards have to be released: the claim among windows of this process and the
    // lock between processes. Entering with a wait of 0 succeeds only if nobody holds the second
    // one any more.
    EXPECT_FALSE (fernwick::InProcessClaims::get().isHeld ("FernwickUpdate-Gainwright-1.9.3.pkg"));
    fernwick::PackageLock lock ("FernwickUpdate-Gainwright-1.9.3.pkg");
    EXPECT_EQ (lock.enter (0), fernwick::PackageLock::Entry::entered) << "the inter-process lock was left";
}

TEST_F (Install, TwoWindowsInstallingOnePackageTakeTurnsAndTheLaterOneUsesTheDownload)
{
    const auto bytes = packageBytes (20 * 1024);
    server.writeFile ("pkg.bin", bytes);
    fernwick::Updater second (gainwright);
    second.downloadFolder = updater->downloadFolder;
    Outside secondOutside;
    secondOutside.attach (second);
    updatertest::EventLog secondLog;
    attachLog (second, secondLog);
    offer ("/slow/pkg.bin", sha256Text (bytes), bytes.length());
    offer (second, "/slow/pkg.bin", sha256Text (bytes), bytes.length());

    updater->install();
    second.install();
    // Waiting for the first log pumps messages for both updaters, so the second one's final event
    // may already be there when its turn comes.
    EXPECT_EQ (finalEvent()["type"].toString(), "installerOpened");
    EXPECT_EQ (finalEvent (secondLog)["type"].toString(), "installerOpened");
    EXPECT_EQ (server.requests().size(), 1);
    // Only a job that downloads logs progress, while one that finds the finished package logs
    // installerOpened first. Which of the two wins the lock isn't fixed, so the test asks only
    // that they differ.
    const bool firstDownloaded = log.type (0) == "progress", secondDownloaded = secondLog.type (0) == "progress";
    EXPECT_NE (firstDownloaded, secondDownloaded) << "the one that came second downloaded nothing";
}

TEST_F (Install, ALockFileThatCannotBeOpenedEndsTheJobInsteadOfTryingForEver)
{
    const auto bytes = packageBytes (100);
    server.writeFile ("pkg.bin", bytes);
    offer ("/files/pkg.bin", sha256Text (bytes), bytes.length(), "1.9.7");
    // A folder where the lock file belongs cannot be opened as one.
    const auto blocker = fernwick::PackageLock::lockFolder().getChildFile ("FernwickUpdate-Gainwright-1.9.7.pkg");
    // Clears away an ordinary lock file that an earlier run may have left under this name, which
    // would stop the folder from being created.
    blocker.deleteFile();
    ASSERT_TRUE (blocker.createDirectory());

    updater->install();
    const auto last = finalEvent (10000);
    // Removed before the expectations, since the lock folder lies outside the fixture's temporary
    // folder and TearDown() doesn't touch it.
    blocker.deleteRecursively();
    EXPECT_EQ (last["stage"].toString(), "download");
    EXPECT_EQ (last["message"].toString(), "The update couldn't start, because its lock file in "
                                               + fernwick::PackageLock::lockFolder().getFullPathName()
                                               + " can't be opened. Nothing was installed.");
    // The lock is taken before anything is requested, so a failure there costs no download.
    EXPECT_TRUE (server.requests().isEmpty());
    EXPECT_FALSE (installing());
}

TEST (InstallNames, PackagePartAndLockNamesAreDerivedFromNameAndVersion)
{
    // Slashes, backslashes and colons are dropped from both parts: "1:9/0" becomes "190". The
    // lock's name is derived from the package's name and loses spaces and parentheses too, so
    // "Gain wright (beta)" becomes "Gainwrightbeta" there.
    const struct
    {
        const char* name;
        const char* version;
        const char* package;
        const char* lock;
    } cases[] = {
        { "Gainwright", "1.9.0", "Gainwright-1.9.0.pkg", "FernwickUpdate-Gainwright-1.9.0.pkg" },
        { "Gain/wri\\ght:", "1:9/0", "Gainwright-190.pkg", "FernwickUpdate-Gainwright-190.pkg" },
        { "Gain wright (beta)", "2.0-rc1", "Gain wright (beta)-2.0-rc1.pkg", "FernwickUpdate-Gainwrightbeta-2.0-rc1.pkg" },
    };
    for (const auto& c : cases)
    {
        const auto package = fernwick::packageFileName (c.name, c.version);
        EXPECT_EQ (package, c.package);
        EXPECT_EQ (fernwick::installLockName (package), c.lock);
    }
    const juce::Uuid uuid;
    const auto part = fernwick::partFileName ("Gainwright-1.9.0.pkg", uuid.toString());
    // The first 12 characters of the id are enough to tell jobs apart, so two jobs for one package
    // write to different part files.
    EXPECT_EQ (part, "Gainwright-1.9.0.pkg." + uuid.toString().substring (0, 12) + ".part");
    EXPECT_NE (part, fernwick::partFileName ("Gainwright-1.9.0.pkg", juce::Uuid().toString()));
}

TEST (InstallOpener, TheDefaultOpenerOpensOnlyAnExistingFileAndHereOpensNothing)
{
    fernwick::platform::clearRecordedRequests();
    // Only a name so far: the first call below meets a file that doesn't exist.
    const auto file = juce::File::createTempFile (".pkg");
    EXPECT_FALSE (fernwick::openInstallerPackage (file)) << "missing";
    EXPECT_FALSE (fernwick::openInstallerPackage (juce::File()));
    // Both refusals come before the platform is asked, so not even an attempt is recorded.
    EXPECT_TRUE (fernwick::platform::recordedRequests().empty());

    file.replaceWithText ("#!/bin/sh\ntouch opened\n");
    file.setExecutePermission (true);
    EXPECT_FALSE (fernwick::openInstallerPackage (file)) << "nothing opens a package on this system";
    // Unlike the missing file, this one was handed to the platform as a document. The false result
    // above is the platform's answer, not a refusal beforehand.
    const auto requests = fernwick::platform::recordedRequests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].kind, "document");
    EXPECT_EQ (requests[0].target, file.getFullPathName());
    EXPECT_FALSE (file.getSiblingFile ("opened").exists()) << "and nothing was run";
    file.deleteFile();
}
