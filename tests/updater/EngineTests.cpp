// The update engine against the loopback server: due checks from the state file, manual checks,
// skipped versions, the answers stored, and that nothing is delivered once the engine is gone.
#include "UpdaterTestSupport.h"

#include "updater/Streams.h"

#include <limits>

using updatertest::EventLog;
using updatertest::FeedServer;
using updatertest::gainwright;
using gwtest::runMessages;
using gwtest::runMessagesUntil;

namespace
{
// 3,600,000 still fits an int, so the product is complete before it widens to 64 bits.
constexpr juce::int64 hourMs = 60 * 60 * 1000;

/** A fetcher that waits at a gate before it fetches, so a test can act while a check runs. */
struct GatedFetcher
{
    // Both events are manual-reset (true): once signalled they stay signalled. A test that starts
    // waiting late still sees that the fetch was entered, and an opened gate stays open for later
    // fetches.
    std::shared_ptr<juce::WaitableEvent> entered = std::make_shared<juce::WaitableEvent> (true);
    std::shared_ptr<juce::WaitableEvent> gate = std::make_shared<juce::WaitableEvent> (true);

    // Call this before the check starts, since it replaces the fetcher. The old fetcher is kept in
    // the lambda and does the real work behind the gate. The events are captured as shared
    // pointers, so the lambda can outlive this struct on the check's thread.
    void wrap (fernwick::Updater& updater)
    {
        updater.fetchText = [entered = entered, gate = gate, fetch = updater.fetchText] (const juce::String& url)
        {
            entered->signal();
            // The wait is bounded, so a test that fails before it opens the gate does not leave
            // the check's thread blocked for ever.
            gate->wait (10000);
            return fetch (url);
        };
    }
};

// Tests reach into the updater's core and take its lock themselves, because the check works on
// another thread. Events arrive only while a test pumps messages, which lets a test choose when
// delivery can happen.
class Engine : public ::testing::Test
{
protected:
    // The members, the updater among them, are already built when this runs. A failed assertion
    // here makes the framework skip the test body.
    void SetUp() override
    {
        ASSERT_TRUE (server.isRunning()) << "the loopback feed server did not start";
        updatertest::clearStateFile();
        // The feed also holds an entry for another product, so a test can tell whether only this
        // product's part gets stored.
        server.writeFile ("updates.json", updatertest::feedWith ("1.9.0", {}, "\"other\": {\"version\": \"5.0\"}, "));
        log.attach (*updater);
    }

    // Runs before the members are destroyed, so the fixture's updater still exists here unless the
    // test has reset it.
    void TearDown() override { updatertest::clearStateFile(); }

    // Succeeds on count or more events. A test that needs an exact number pumps messages a little
    // longer and then compares the size, so that a surplus event has time to show up.
    bool eventsArrive (size_t count, int timeoutMs = 5000)
    {
        return runMessagesUntil ([&] { return log.size() >= count; }, timeoutMs);
    }

    bool isChecking()
    {
        const juce::ScopedLock sl (updater->core->lock);
        return updater->core->checking;
    }

    /** Waits until the state queue has run everything queued so far. */
    static void drainStateQueue()
    {
        // Works because the queue runs its jobs in order: once this last job signals, the earlier
        // ones are done. A failed assertion leaves only this function; the calling test goes on
        // with the failure recorded.
        juce::WaitableEvent done;
        fernwick::runOnStateQueue ([&] { done.signal(); });
        ASSERT_TRUE (done.wait (5000));
    }

    // The order matters: members are built from the top and destroyed from the bottom. The updater
    // is created when the server and the site setting are in place, and it goes before either of
    // them.
    FeedServer server;
    const updatertest::SiteOnServer site { server };
    std::unique_ptr<fernwick::Updater> updater = std::make_unique<fernwick::Updater> (gainwright);
    EventLog log;
};
} // namespace

TEST_F (Engine, FirstOpeningFetchesAndStoresTheAnswerTheSecondReadsItWithoutARequest)
{
    // Atomic because the fetcher writes it on the updates thread while the test reads it on its
    // own.
    std::atomic<bool> fetchedOnUpdatesThread { false };
    updater->fetchText = [&, fetch = updater->fetchText] (const juce::String& url)
    {
        fetchedOnUpdatesThread = juce::Thread::getCurrentThread()->getThreadName() == "Fernwick updates";
        return fetch (url);
    };
    bool deliveredOnMessageThread = false;
    // This handler has to fill the log itself, as eventsArrive counts what is in there.
    updater->onEvent = [&] (const juce::var& event)
    {
        deliveredOnMessageThread = juce::MessageManager::existsAndIsCurrentThread();
        log.events.push_back (event);
    };

    updater->checkIfDue();
    ASSERT_TRUE (eventsArrive (1));
    EXPECT_TRUE (fetchedOnUpdatesThread.load());
    EXPECT_TRUE (deliveredOnMessageThread);
    EXPECT_EQ (server.requests(), juce::StringArray ({ "/updates.json" }));

    const auto event = log.events[0];
    EXPECT_EQ (event["type"].toString(), "info");
    EXPECT_TRUE ((bool) event["auto"]);
    EXPECT_TRUE ((bool) event["newer"]);
    EXPECT_EQ (event["latest"].toString(), "1.9.0");
    // Names count from 0. The info event has thirteen properties, 0 to 12, so "auto" at 13 is the
    // fourteenth and comes directly behind them.
    EXPECT_EQ (event.getDynamicObject()->getProperties().getName (13).toString(), "auto") << "added after the info";

    // Only this product's entry is stored, as the feed gave it.
    drainStateQueue();
    // Load only after draining: the event can arrive before the state queue has written the
    // answer.
    const auto stored = fernwick::UpdateState::load ("gainwright");
    EXPECT_EQ (stored["answer"].toString(), "{\"gainwright\": {\"version\": \"1.9.0\", \"notes\": \"Fixes\"}}");
    EXPECT_NEAR ((double) stored["checkedAt"], (double) fernwick::wallClockMs(), 10000.0);
    EXPECT_EQ (stored["skip"].toString(), "");

    // A second window: one automatic event from the state file, no request.
    fernwick::Updater second (gainwright);
    EventLog secondLog;
    secondLog.attach (second);
    second.checkIfDue();
    ASSERT_TRUE (runMessagesUntil ([&] { return secondLog.size() == 1; }, 5000));
    // An unwanted second event can only be ruled out by giving it time to arrive.
    runMessages (300);
    EXPECT_EQ (secondLog.size(), 1u);
    EXPECT_TRUE ((bool) secondLog.events[0]["auto"]);
    EXPECT_EQ (secondLog.events[0]["latest"].toString(), "1.9.0");
    // Still the one request counted above, so the second updater added none.
    EXPECT_EQ (server.requests().size(), 1);
}

TEST_F (Engine, AStoredAnswerIsFreshForTheIntervalAndAFarFutureOneIsStale)
{
    // Taken once, with all cases relative to it. The limit is 72,000,000 ms, which is 20 hours: an
    // answer 19 h 59 min old is fresh, one a second over 20 hours is stale. The spare minute keeps
    // the time the loop itself takes from ageing the fresh case past the limit. For the smallest
    // 64-bit value, now minus checkedAt would not fit in 64 bits, so the age cannot be a plain
    // subtraction.
    const auto now = fernwick::wallClockMs();
    const struct
    {
        juce::int64 checkedAt;
        bool fetches;
    } cases[] = {
        { now - 1000, false },
        { now - 72000000 + 60000, false },
        { now - 72000000 - 1000, true },
        { now + 2 * hourMs, false },   // a little ahead: a clock that is slightly off
        { now + 25 * hourMs, true },   // far ahead: a clock that was set wrong once
        { 0, true },
        { std::numeric_limits<juce::int64>::min(), true },
        { std::numeric_limits<juce::int64>::max(), true },
    };
    for (const auto& c : cases)
    {
        // The stored version differs from the 1.9.0 in the feed, so each event shows whether it
        // came from the file or from the server.
        updatertest::storeAnswer ("1.8.5", c.checkedAt);
        // The server's list grows over all cases, so each case looks at the difference.
        const auto requestsBefore = server.requests().size();
        fernwick::Updater engine (gainwright);
        EventLog events;
        events.attach (engine);
        engine.checkIfDue();

        // A stale answer is still reported, and the fetched one follows it: two events. A fresh
        // one gives only the first.
        const size_t expected = c.fetches ? 2u : 1u;
        ASSERT_TRUE (runMessagesUntil ([&] { return events.size() >= expected; }, 5000)) << "checkedAt " << c.checkedAt;
        runMessages (200);
        EXPECT_EQ (events.size(), expected) << "checkedAt " << c.checkedAt;
        EXPECT_EQ (events.events[0]["latest"].toString(), "1.8.5") << "the stored answer comes first";
        if (c.fetches)
        {
            EXPECT_EQ (events.events[1]["latest"].toString(), "1.9.0");
            EXPECT_TRUE ((bool) events.events[1]["auto"]);
        }
        EXPECT_EQ (server.requests().size() - requestsBefore, c.fetches ? 1 : 0) << "checkedAt " << c.checkedAt;
        // Without this, an answer fetched in this case could be written after the next case has
        // stored its own.
        drainStateQueue();
    }
}

TEST_F (Engine, ADamagedStateFileStartsACheckAtOnce)
{
    // The folder may not exist yet, and the write below needs it.
    fernwick::UpdateState::file().getParentDirectory().createDirectory();
    // The outer text is valid JSON; the damage is inside, with an answer that breaks off and a
    // time far beyond the 64-bit range. The damaged answer yields no event, so the first one
    // already carries the fetched 1.9.0.
    fernwick::UpdateState::file().replaceWithText ("{\"gainwright\": {\"answer\": \"[oops\", \"checkedAt\": 1e300}}");
    updater->checkIfDue();
    ASSERT_TRUE (eventsArrive (1));
    EXPECT_EQ (log.events[0]["latest"].toString(), "1.9.0");
    EXPECT_EQ (server.requests().size(), 1);
}

TEST_F (Engine, ASkippedVersionIsSkippedOnlyForAutomaticReports)
{
    // The last argument is the skipped version. The answer is fresh, so the automatic report comes
    // from the file alone and the manual check below makes the first request.
    updatertest::storeAnswer ("1.9.0", fernwick::wallClockMs(), "1.9.0");
    updater->checkIfDue();
    ASSERT_TRUE (eventsArrive (1));
    EXPECT_TRUE ((bool) log.events[0]["skipped"]);
    EXPECT_TRUE ((bool) log.events[0]["auto"]);

    updater->runCheck();
    ASSERT_TRUE (eventsArrive (2));
    EXPECT_FALSE ((bool) log.events[1]["skipped"]);
    EXPECT_FALSE ((bool) log.events[1]["auto"]);

    // The stored skip survives the new answer, and a later version is reported again.
    drainStateQueue();
    EXPECT_EQ (fernwick::UpdateState::load ("gainwright")["skip"].toString(), "1.9.0");
    server.writeFile ("updates.json", updatertest::feedWith ("1.9.1"));
    fernwick::Updater later (gainwright);
    EventLog laterLog;
    laterLog.attach (later);
    // Time 0 makes the answer stale, so two reports follow: the stored 1.9.1 and the fetched
    // 1.9.1. Neither equals the skipped 1.9.0. The file is written after the updater was built,
    // since checkIfDue is what reads it.
    updatertest::storeAnswer ("1.9.1", 0, "1.9.0");
    later.checkIfDue();
    ASSERT_TRUE (runMessagesUntil ([&] { return laterLog.size() == 2; }, 5000));
    EXPECT_FALSE ((bool) laterLog.events[0]["skipped"]);
    EXPECT_FALSE ((bool) laterLog.events[1]["skipped"]);
}

TEST_F (Engine, FailedChecksAreSilentWhenAutomaticAndReportedWhenManual)
{
    server.folder.getChildFile ("files/updates.json").deleteFile(); // 404
    updater->checkIfDue();
    // A silent failure gives no event to wait for, so the test watches the request and the flag.
    // The request count is needed as well: the flag is also false before the check has started.
    ASSERT_TRUE (runMessagesUntil ([&] { return server.requests().size() == 1 && ! isChecking(); }, 5000));
    runMessages (200);
    EXPECT_EQ (log.size(), 0u);
    drainStateQueue();
    EXPECT_FALSE (fernwick::UpdateState::file().exists()) << "nothing stored, so the next opening tries again";

    updater->runCheck();
    ASSERT_TRUE (eventsArrive (1));
    EXPECT_EQ (log.type (0), "error");
    EXPECT_EQ (log.events[0]["stage"].toString(), "check");
    EXPECT_EQ (log.events[0]["message"].toString(), "The Fernwick site didn't answer. Gainwright keeps working as it is.");

    // Now the server does answer, but the version has capitals and a space. An unusable feed
    // counts as a failed check, just like a missing one.
    server.writeFile ("updates.json", "{\"gainwright\": {\"version\": \"NOT VALID\"}}");
    updater->runCheck();
    ASSERT_TRUE (eventsArrive (2));
    EXPECT_EQ (log.type (1), "error");
}

TEST_F (Engine, ManualRequestsWhileACheckRunsShareItsOneRequestAndGetOneManualAnswer)
{
    // Two manual requests during a manual check, and one that arrives before a running
    // automatic check has read the pending request (which turns its answer into the manual one).
    const struct
    {
        bool startAutomatically;
        int requestsWhileRunning;
    } cases[] = { { false, 2 }, { true, 1 } };
    for (const auto& c : cases)
    {
        // A stored answer would add an event of its own in the automatic case and spoil the count
        // of one.
        updatertest::clearStateFile();
        fernwick::Updater engine (gainwright);
        EventLog events;
        events.attach (engine);
        GatedFetcher gated;
        gated.wrap (engine);
        const auto requestsBefore = server.requests().size();

        if (c.startAutomatically)
            engine.checkIfDue();
        else
            engine.runCheck();
        // Only once the fetch has been entered is it certain that the requests below meet a
        // running check.
        ASSERT_TRUE (gated.entered->wait (5000));
        for (int i = 0; i < c.requestsWhileRunning; ++i)
            engine.runCheck();
        gated.gate->signal();

        ASSERT_TRUE (runMessagesUntil ([&] { return events.size() >= 1; }, 5000));
        runMessages (300);
        ASSERT_EQ (events.size(), 1u) << c.startAutomatically;
        EXPECT_FALSE ((bool) events.events[0]["auto"]) << c.startAutomatically;
        EXPECT_EQ (server.requests().size() - requestsBefore, 1) << c.startAutomatically;
        drainStateQueue();
    }
}

TEST_F (Engine, AManualRequestWhileAnInstallRunsDoesNothing)
{
    {
        // The flag is set by hand, under the lock that guards it, so no real install is needed.
        const juce::ScopedLock sl (updater->core->lock);
        updater->core->installing = true;
    }
    updater->runCheck();
    updater->checkIfDue();
    runMessages (400);
    EXPECT_EQ (log.size(), 0u);
    EXPECT_TRUE (server.requests().isEmpty());
    EXPECT_FALSE (isChecking());
}

TEST_F (Engine, AManualRequestAfterTheAutomaticCheckReadItGetsItsOwnAnswer)
{
    updatertest::storeAnswer ("1.9.0", 0, "1.9.0"); // stale and skipped: the manual answer must show it anyway
    GatedFetcher gated;
    gated.wrap (*updater);
    updater->checkIfDue();
    ASSERT_TRUE (eventsArrive (1)) << "the stored answer";
    ASSERT_TRUE (gated.entered->wait (5000));

    {
        // Holding the state lock stops the check just after it has read the pending request,
        // where it looks up the skipped version.
        const juce::ScopedLock stateHeld (fernwick::stateLock());
        // Opened only after the state lock is held; the other way round, the check could run past
        // the lookup before the lock is taken.
        gated.gate->signal();
        // Time for the check to fetch, read the pending request and stop at the lock. The manual
        // request below then comes too late to change the automatic answer.
        juce::Thread::sleep (300);
        updater->runCheck();
    }

    // Three events: the stored answer, the automatic one, then the manual one. The single request
    // counted below shows that the manual answer reuses the text already fetched.
    ASSERT_TRUE (eventsArrive (3));
    runMessages (300);
    ASSERT_EQ (log.size(), 3u);
    EXPECT_TRUE ((bool) log.events[1]["auto"]);
    EXPECT_TRUE ((bool) log.events[1]["skipped"]);
    EXPECT_FALSE ((bool) log.events[2]["auto"]);
    EXPECT_FALSE ((bool) log.events[2]["skipped"]);
    EXPECT_EQ (server.requests().size(), 1);
}

TEST_F (Engine, NothingIsDeliveredOnceTheEngineIsGone)
{
    // 1. Destroyed while its feed check waits: the check ends without event or state write.
    GatedFetcher gated;
    gated.wrap (*updater);
    // This copy keeps the core alive after the updater is destroyed, so its flag can still be
    // read.
    const auto core = updater->core;
    updater->checkIfDue();
    ASSERT_TRUE (gated.entered->wait (5000));
    updater.reset();
    // The wrapper still calls the original fetcher after the gate opens, so it is that fetcher
    // which has to end without a request.
    gated.gate->signal();
    ASSERT_TRUE (runMessagesUntil ([&] { const juce::ScopedLock sl (core->lock); return ! core->checking; }, 5000));
    runMessages (300);
    EXPECT_EQ (log.size(), 0u);
    EXPECT_TRUE (server.requests().isEmpty()) << "a dead engine does not fetch";
    drainStateQueue();
    EXPECT_FALSE (fernwick::UpdateState::file().exists());

    // 2. Destroyed while its due check is still queued behind other state work.
    juce::WaitableEvent stateGate (true);
    // Occupies the state queue, so the due check queued next cannot start until the gate is
    // signalled, by which time its updater is gone.
    fernwick::runOnStateQueue ([&] { stateGate.wait (5000); });
    auto queued = std::make_unique<fernwick::Updater> (gainwright);
    log.attach (*queued);
    queued->checkIfDue();
    queued.reset();
    stateGate.signal();
    drainStateQueue();
    runMessages (300);
    EXPECT_EQ (log.size(), 0u);
    EXPECT_TRUE (server.requests().isEmpty());

    // 3. Destroyed after its answer was posted to the message thread but before delivery.
    auto answered = std::make_unique<fernwick::Updater> (gainwright);
    log.attach (*answered);
    const auto answeredCore = answered->core;
    answered->runCheck();
    // Polls for at most 500 times 10 ms, 5 seconds. The inner braces release the lock before each
    // sleep, so the check can take it and finish.
    for (int i = 0; i < 500; ++i)
    {
        {
            const juce::ScopedLock sl (answeredCore->lock);
            if (! answeredCore->checking)
                break;
        }
        juce::Thread::sleep (10); // no pumping: the event stays in the message queue
    }
    answered.reset();
    runMessages (300);
    EXPECT_EQ (log.size(), 0u);
    // This one belongs to the third updater; the first two ended without any.
    EXPECT_EQ (server.requests().size(), 1);
}

TEST_F (Engine, ClosingTheWindowDuringAFeedFetchCancelsTheStream)
{
    server.writeFile ("long.json", juce::String::repeatedString (" ", 5000));
    // Ignores the address it is given and fetches the stalling one instead, through the original
    // fetcher, so the real stream handling is under test.
    updater->fetchText = [fetch = updater->fetchText, url = server.url ("/stall/long.json")] (const juce::String&)
    { return fetch (url); };
    const auto core = updater->core;

    updater->checkIfDue();
    // The stream must exist before the updater is destroyed, or there would be nothing to cancel.
    ASSERT_TRUE (runMessagesUntil ([&] { const juce::ScopedLock sl (core->lock); return core->activeStream != nullptr; }, 5000));
    juce::Thread::sleep (100);

    const auto closedAt = juce::Time::getMillisecondCounterHiRes();
    updater.reset();
    ASSERT_TRUE (runMessagesUntil ([&] { const juce::ScopedLock sl (core->lock); return ! core->checking; }, 5000));
    // Cancelled at once, not at the 15 s read deadline (the framework's curl loop on Linux sees
    // the cancel when its wait for the socket, at most about a second, ends).
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - closedAt, 1500.0);
    // Tells the two ways of ending apart: the stream was cancelled and did not run into its
    // deadline.
    EXPECT_FALSE (core->timedOut.load());

    runMessages (300);
    EXPECT_EQ (log.size(), 0u);
    drainStateQueue();
    EXPECT_FALSE (fernwick::UpdateState::file().exists());
}

TEST_F (Engine, WindowsOpeningTogetherCheckOneAfterAnotherAtMostTwoAtATime)
{
    std::atomic<int> fetching { 0 }, peak { 0 };
    std::vector<std::unique_ptr<fernwick::Updater>> windows;
    // Sized up front and not grown later, so a log keeps its address after it is attached.
    std::vector<EventLog> logs (3);
    for (int i = 0; i < 3; ++i)
    {
        windows.push_back (std::make_unique<fernwick::Updater> (gainwright));
        logs[(size_t) i].attach (*windows.back());
        windows.back()->fetchText = [&, fetch = windows.back()->fetchText] (const juce::String& url)
        {
            const int now = ++fetching;
            // Raises the peak without losing a higher value from another thread. With peak 1 and
            // now 2 it writes 2; if another thread wrote 2 first, the failed exchange reloads seen
            // as 2 and the loop ends.
            for (int seen = peak.load(); now > seen && ! peak.compare_exchange_weak (seen, now);)
            {
            }
            // Long enough for checks that may run together to overlap here.
            juce::Thread::sleep (300);
            --fetching;
            return fetch (url);
        };
    }
    for (auto& window : windows)
        window->checkIfDue();

    ASSERT_TRUE (runMessagesUntil ([&] { return logs[0].size() == 1 && logs[1].size() == 1 && logs[2].size() == 1; }, 10000));
    // Exactly 2 proves both halves: two checks did run together, and the third had to wait.
    EXPECT_EQ (peak.load(), 2);
    EXPECT_EQ (server.requests().size(), 3) << "no answer was stored before the three checks started";
}

// A missing file and a folder both give an empty text, not the checksum of empty input, so a
// caller can tell a failed read from a real result.
TEST (EngineHash, Sha256OfAFile)
{
    const auto file = juce::File::createTempFile ("sha");
    file.replaceWithText ("abc");
    EXPECT_EQ (fernwick::Updater::sha256Of (file), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    file.deleteFile();
    EXPECT_EQ (fernwick::Updater::sha256Of (file), "");
    EXPECT_EQ (fernwick::Updater::sha256Of (juce::File::getSpecialLocation (juce::File::tempDirectory)), "");
}
