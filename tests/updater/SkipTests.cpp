// Skipping a version: nothing is written before an answer is known, the entry's other keys
// survive, and the skipped version stays quiet for automatic reports of every later window
// until the feed offers another one.
#include "UpdaterTestSupport.h"

using updatertest::gainwright;
using gwtest::runMessagesUntil;

namespace
{
void drainStateQueue()
{
    juce::WaitableEvent done;
    fernwick::runOnStateQueue ([&] { done.signal(); });
    ASSERT_TRUE (done.wait (5000));
}

/** What a newly opened window's due check reports from the state file. */
juce::var automaticReport()
{
    fernwick::Updater window (gainwright);
    updatertest::EventLog log;
    log.attach (window);
    window.checkIfDue();
    if (! runMessagesUntil ([&] { return log.size() == 1; }, 5000))
        return {};
    return log.events[0];
}
} // namespace

TEST (Skip, NothingIsWrittenBeforeAnAnswerIsKnown)
{
    updatertest::clearStateFile();
    fernwick::Updater updater (gainwright);
    updater.skip();
    drainStateQueue();
    EXPECT_FALSE (fernwick::UpdateState::file().exists());
}

TEST (Skip, TheVersionIsStoredBesideTheAnswerAndQuietensAutomaticReportsUntilAnotherComes)
{
    updatertest::clearStateFile();
    const auto checkedAt = fernwick::wallClockMs();
    updatertest::storeAnswer ("1.9.0", checkedAt);
    const auto before = fernwick::UpdateState::load ("gainwright");

    fernwick::Updater updater (gainwright);
    {
        const juce::ScopedLock sl (updater.core->lock);
        updater.core->cachedInfo = updatertest::answerFor ("1.9.0");
    }
    updater.skip();
    drainStateQueue();

    const auto after = fernwick::UpdateState::load ("gainwright");
    EXPECT_EQ (after["skip"].toString(), "1.9.0");
    EXPECT_EQ (after["answer"].toString(), before["answer"].toString());
    EXPECT_EQ ((double) after["checkedAt"], (double) checkedAt);
    EXPECT_FALSE (updater.core->cachedInfo.skipped) << "nothing in memory changes";

    for (int opening = 0; opening < 2; ++opening)
    {
        const auto report = automaticReport();
        EXPECT_TRUE ((bool) report["skipped"]) << opening;
        EXPECT_EQ (report["latest"].toString(), "1.9.0");
    }

    updatertest::storeAnswer ("1.9.1", checkedAt, "1.9.0");
    const auto report = automaticReport();
    EXPECT_EQ (report["latest"].toString(), "1.9.1");
    EXPECT_FALSE ((bool) report["skipped"]) << "only the exact version is skipped";
    updatertest::clearStateFile();
}
