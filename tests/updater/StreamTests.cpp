// Fetching the feed over the loopback server: answers, error statuses, stalled and silent
// servers cut off by the time-outs and the watchdog, oversized bodies, and redirects followed
// one hop at a time.
#include "UpdaterTestSupport.h"

#include "updater/Canceller.h"
#include "updater/Streams.h"

using updatertest::FeedServer;
using updatertest::gainwright;

namespace
{
using Core = fernwick::Updater::Core;

// The watchdog cancels within 50 ms of a deadline; on Linux the framework's curl loop notices
// the cancel only when its wait for the socket (at most about a second) ends.
constexpr double cancelLatencyMs = 1500.0;

// Gives each test its own server and its own engine core. The domain override lasts as long as the
// fixture and makes the loopback host count as the maker's, without which its plain http address
// would be refused.
class Streams : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running against a port of 0.
        ASSERT_TRUE (server.isRunning()) << "the loopback feed server did not start";
        server.writeFile ("feed.json", updatertest::feedWith ("1.9.0"));
    }

    juce::String fetch (const juce::String& path)
    {
        // Runs on the calling thread and returns when the fetch has ended, so the core's state can
        // be checked right after it.
        return fernwick::fetchFeedText (core, gainwright.slug, gainwright.version, server.url (path));
    }

    static double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

    FeedServer server;
    const gwtest::ScopedEnvironment domain { fernwick::makerDomainVariable, "127.0.0.1" };
    std::shared_ptr<Core> core = std::make_shared<Core> (gainwright);
};
} // namespace

TEST_F (Streams, AGoodFeedIsReadWhole)
{
    EXPECT_EQ (fetch ("/files/feed.json"), updatertest::feedWith ("1.9.0"));
    // A finished fetch leaves no stream registered, and a deadline of 0 means that nothing is
    // being timed.
    EXPECT_EQ (core->activeStream, nullptr);
    EXPECT_EQ (core->watchdogDeadline.load(), 0u);
    EXPECT_FALSE (core->timedOut.load());
}

TEST_F (Streams, ErrorStatusesGiveEmptyTextWithoutAWatchdogCancel)
{
    // 204 is a success status without a body and ends in empty text like the errors. The timedOut
    // flag tells such an answer from a fetch that was cut off.
    for (const char* path : { "/status/404", "/status/500", "/status/204", "/files/missing.json" })
    {
        EXPECT_EQ (fetch (path), "") << path;
        EXPECT_FALSE (core->timedOut.load()) << path;
        EXPECT_EQ (core->activeStream, nullptr) << path;
    }

    // Starts at a value no server sends, so the 500 below must have been written by openStream
    // although it returns no stream.
    int status = -1;
    EXPECT_EQ (fernwick::openStream (core, server.url ("/status/500"), 2000, {}, status), nullptr);
    EXPECT_EQ (status, 500);
}

TEST_F (Streams, AStalledBodyIsCutOffByTheWatchdogAtTheReadDeadline)
{
    // The padding comes before the feed, so even a small part of the body would be non-empty text
    // and fail the comparison if it were returned.
    server.writeFile ("long.json", juce::String::repeatedString (" ", 5000) + updatertest::feedWith ("1.9.0"));
    core->feedReadTimeoutMs = 1200; // the product waits 15 s; the rule is the same

    const auto before = nowMs();
    EXPECT_EQ (fetch ("/stall/long.json"), "") << "whatever arrived is discarded";
    const auto took = nowMs() - before;

    EXPECT_TRUE (core->timedOut.load());
    EXPECT_GE (took, 1200.0);
    // With the latency allowance the fetch must end between 1200 and 2700 ms.
    EXPECT_LT (took, 1200.0 + cancelLatencyMs);
}

TEST_F (Streams, ASilentServerEndsWithinTheConnectionTimeOut)
{
    // The framework's connection time-out ends the wait; the watchdog would cancel 2 s later.
    int status = -1;
    const auto before = nowMs();
    EXPECT_EQ (fernwick::openStream (core, server.url ("/silent"), 1000, {}, status), nullptr);
    const auto took = nowMs() - before;
    // The 1000 ms time-out, the watchdog's 2000 ms margin and 500 ms of slack allow 3500 ms in
    // all.
    EXPECT_LT (took, 1000.0 + 2000.0 + 500.0);
    EXPECT_EQ (core->activeStream, nullptr);
    EXPECT_EQ (core->watchdogDeadline.load(), 0u);
}

TEST_F (Streams, AnOversizedBodyIsCutToTheLimit)
{
    // Asks for 1118576 bytes, 70000 more than the limit of 1024 * 1024. The text is shortened to
    // the limit and still returned, unlike a stalled body, which is dropped.
    const auto text = fetch ("/big/" + juce::String (1048576 + 70000));
    EXPECT_EQ (text.length(), 1048576);
    EXPECT_TRUE (text.containsOnly ("a"));
}

TEST_F (Streams, ABodyOfAByteOrderMarkAloneIsNoText)
{
    // The three bytes EF BB BF and nothing after them: the framework would read past the body.
    server.writeFile ("mark.json", juce::String::charToString ((juce::juce_wchar) 0xfeff));
    EXPECT_EQ (fetch ("/files/mark.json"), juce::String());
    EXPECT_FALSE (core->timedOut.load());
}

TEST_F (Streams, RedirectsAreFollowedUpToThreeHopsOnTheMakersDomain)
{
    EXPECT_EQ (fetch ("/hop/2/files/feed.json"), updatertest::feedWith ("1.9.0")) << "three redirects";
    EXPECT_EQ (fetch ("/hop/3/files/feed.json"), "") << "four redirects";

    // The target is escaped as a parameter, so its own colons, slashes and @ reach the server as
    // part of one value.
    const auto to = [this] (int code, const juce::String& target)
    { return "/to?" + juce::String (code) + "&" + juce::URL::addEscapeChars (target, true); };
    for (int code : { 301, 302, 303, 307, 308 })
        EXPECT_EQ (fetch (to (code, server.url ("/files/feed.json"))), updatertest::feedWith ("1.9.0")) << code;

    // Every hop must stay on the maker's domain with a secure scheme.
    const auto port = juce::String (server.port);
    // In turn: another name for the same machine, the allowed host used only as user information
    // before the real one, a secure address on a foreign domain, the allowed host with a wrong
    // scheme, and an empty target. The localhost ones would reach this same server, so following
    // them would show in its log.
    for (const juce::String& target : juce::StringArray { "http://localhost:" + port + "/files/feed.json",
                                       "http://127.0.0.1:" + port + "@localhost:" + port + "/files/feed.json",
                                       "https://maker.example/files/feed.json",
                                       "ftp://127.0.0.1:" + port + "/files/feed.json",
                                       juce::String() })
    {
        const auto before = server.requests().size();
        EXPECT_EQ (fetch (to (302, target)), "") << target;
        EXPECT_EQ (server.requests().size(), before + 1) << "no request follows a refused redirect: " << target;
    }
}

TEST_F (Streams, TheFeedRequestSaysWhoAsksAndWantsNoCachedCopy)
{
    EXPECT_NE (fetch ("/files/feed.json"), "");
    const auto lines = server.requestLines();
    ASSERT_EQ (lines.size(), 1);
    // The agent is made of the slug and version passed to the fetch, here those of the shared
    // gainwright product.
    EXPECT_EQ (lines[0], "/files/feed.json\tFernwick-gainwright/1.8.0\tno-cache");
}

TEST_F (Streams, AnOpenStreamIsRegisteredUntilReleased)
{
    int status = 0;
    auto stream = fernwick::openStream (core, server.url ("/files/feed.json"), 2000, {}, status);
    ASSERT_NE (stream, nullptr);
    EXPECT_EQ (status, 200);
    // The core holds a plain pointer while the caller owns the stream. Releasing only clears the
    // registration, so it has to happen before the stream is destroyed, or the core would point at
    // freed memory.
    EXPECT_EQ (core->activeStream, stream.get());
    EXPECT_NE (core->watchdogDeadline.load(), 0u);
    EXPECT_GE (fernwick::Canceller::getInstance()->getNumWatched(), 1);

    fernwick::releaseStream (*core);
    EXPECT_EQ (core->activeStream, nullptr);
    EXPECT_EQ (core->watchdogDeadline.load(), 0u);
}

TEST_F (Streams, NothingOpensForADeadEngineOrAnInsecureAddress)
{
    int status = -1;
    EXPECT_EQ (fernwick::openStream (core, "http://maker.example/feed.json", 1000, {}, status), nullptr);
    // The status is reset from -1 to 0 even though no request was made.
    EXPECT_EQ (status, 0);

    // The address is now an acceptable one, so only the cleared flag can be what stops it; the
    // empty server log confirms that no request went out.
    core->alive = false;
    EXPECT_EQ (fernwick::openStream (core, server.url ("/files/feed.json"), 1000, {}, status), nullptr);
    EXPECT_TRUE (server.requests().isEmpty());
}

TEST_F (Streams, ClosingOneWindowCancelsOnlyItsOwnStream)
{
    // With 20 seconds against 1.5, the first stream can end early only through the cancel, while
    // the second reaches its own deadline within the test.
    core->feedReadTimeoutMs = 20000;
    auto other = std::make_shared<Core> (gainwright);
    other->feedReadTimeoutMs = 1500;
    server.writeFile ("long.json", juce::String::repeatedString (" ", 5000));

    std::atomic<double> endedOne { 0 }, endedOther { 0 };
    const auto start = nowMs();
    std::thread one ([&] { fernwick::fetchFeedText (core, "gainwright", "1.8.0", server.url ("/stall/long.json")); endedOne = nowMs(); });
    std::thread two ([&] { fernwick::fetchFeedText (other, "gainwright", "1.8.0", server.url ("/stall/long.json")); endedOther = nowMs(); });

    // Both streams are open and reading; the first window closes.
    ASSERT_TRUE (gwtest::runMessagesUntil ([&] {
        // The stream pointers are set on the two fetching threads, so each is read under its own
        // core's lock.
        const juce::ScopedLock a (core->lock), b (other->lock);
        return core->activeStream != nullptr && other->activeStream != nullptr;
    }, 5000));
    juce::Thread::sleep (200);
    core->alive = false;
    fernwick::Canceller::getInstance()->cancelSoon (core);
    one.join();
    two.join();

    // Counted from before the threads start: 200 ms of sleep plus the 1500 ms allowance, far below
    // the 20 second deadline.
    EXPECT_LT (endedOne.load() - start, 200.0 + cancelLatencyMs) << "cancelled at once";
    EXPECT_FALSE (core->timedOut.load()) << "a close is no time-out";
    EXPECT_GE (endedOther.load() - start, 1500.0) << "the other runs on to its own deadline";
    EXPECT_TRUE (other->timedOut.load());
}

TEST_F (Streams, AnIdleWatchdogWakesOnceASecondWithNothingWatched)
{
    EXPECT_NE (fetch ("/files/feed.json"), "");
    auto* watchdog = fernwick::Canceller::getInstance();
    // The watchdog is one instance shared by the whole process, so the test first waits until no
    // stream is watched any more.
    ASSERT_TRUE (gwtest::runMessagesUntil ([&] { return watchdog->getNumWatched() == 0; }, 2000));

    juce::Thread::sleep (1100); // let it settle into its idle wait
    const auto before = watchdog->getNumRounds();
    juce::Thread::sleep (2500);
    const auto rounds = watchdog->getNumRounds() - before;
    // How many one-second wakes fall into 2.5 seconds depends on where the window starts: wakes at
    // 0.9 and 1.9 give two, wakes at 0.1, 1.1 and 2.1 give three.
    EXPECT_GE (rounds, 2u);
    EXPECT_LE (rounds, 3u);
    EXPECT_EQ (watchdog->getNumWatched(), 0);
}
