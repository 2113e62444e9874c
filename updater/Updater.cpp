#include "Updater.h"

#include "Canceller.h"
#include "PackageCheck.h"
#include "PlatformOpen.h"
#include "Streams.h"
#include "UpdatePools.h"
#include "UpdateSettings.h"
#include "UpdateState.h"

#include <juce_cryptography/juce_cryptography.h>
#include <juce_events/juce_events.h>

namespace fernwick
{
namespace
{
using CorePtr = std::shared_ptr<Updater::Core>;
using Fetcher = std::function<juce::String (const juce::String&)>;

// A stored "checkedAt" further ahead than this was written by a clock that was set wrong; it
// counts as stale so that automatic checks do not stop until the clock catches up with it.
constexpr juce::int64 maxFutureCheckedAtMs = 24 * 60 * 60 * 1000;

juce::String skippedVersion (const juce::var& entry)
{
    return entry.getProperty ("skip", juce::var()).toString();
}

/** Whether an answer fetched at checkedAt is younger than the interval. Written without
    subtracting checkedAt from now, which overflows for a stored time near the 64-bit limit. */
bool isFresh (juce::int64 checkedAt, juce::int64 intervalMs)
{
    const auto now = wallClockMs();
    if (checkedAt > now)
        return checkedAt - now <= maxFutureCheckedAtMs;
    return checkedAt >= now - juce::jmax ((juce::int64) 0, intervalMs);
}

/** The event answering a check: the info for a good answer (a manual request always sees the
    version, skipped or not), the "check" error for a manual request without one, and nothing
    for a failed automatic check. */
juce::var checkEvent (UpdateInfo info, bool manual, const juce::String& name)
{
    if (info.ok)
    {
        if (manual)
            info.skipped = false;
        auto event = info.toVar();
        event.getDynamicObject()->setProperty ("auto", ! manual);
        return event;
    }
    if (manual)
        return errorEvent ("check", "The Fernwick site didn't answer. " + name + " keeps working as it is.");
    return {};
}

/** The slug's entry of the feed text as stored in the state file: a one-line JSON object with
    that entry alone, exactly as the feed gave it; empty when it is longer than any real entry
    (UpdateState::mostAnswerLength), which is then not stored. */
juce::String answerToStore (const juce::String& feedText, const juce::String& slug)
{
    auto* answer = new juce::DynamicObject();
    answer->setProperty (juce::Identifier (slug),
                         parseOutsideJson (feedText, mostFeedBytes).getProperty (juce::Identifier (slug), juce::var()));
    const auto text = juce::JSON::toString (juce::var (answer), true);
    return text.length() <= UpdateState::mostAnswerLength ? text : juce::String();
}

/** Stores the answer for the slug; the skipped version is kept from the entry as it is stored at
    the moment of writing. */
void saveAnswer (const juce::String& slug, const juce::String& answer, juce::int64 checkedAt)
{
    UpdateState::update (slug, [&] (const juce::var& old)
                         {
                             auto* entry = new juce::DynamicObject();
                             entry->setProperty ("answer", answer);
                             entry->setProperty ("checkedAt", (double) checkedAt);
                             entry->setProperty ("skip", skippedVersion (old));
                             return juce::var (entry);
                         });
}

/** Carries out an Update now that came while a check ran, after the check's own events. */
void installOnMessageThread (Updater* updater, const CorePtr& core)
{
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr || messages->hasStopMessageBeenSent())
        return;
    // As in deliver: while alive is set on the message thread the Updater still exists.
    juce::MessageManager::callAsync ([updater, core]
                                     {
                                         if (! core->alive.load())
                                             return;
                                         updater->install();
                                         if (updater->isInstalling() && updater->onEvent)
                                             updater->onEvent (installStartedEvent());
                                     });
}

void runCheckJob (const CorePtr& core, Updater* updater, const Fetcher& fetcher, const PluginInfo& info)
{
    const auto text = fetcher && core->alive.load() ? fetcher (siteRoot() + "/updates.json") : juce::String();
    if (! core->alive.load())
    {
        const juce::ScopedLock sl (core->lock);
        core->checking = false;
        return;
    }

    auto result = parseUpdates (text, info);
    bool manual;
    {
        const juce::ScopedLock sl (core->lock);
        manual = core->manualPending;
        core->manualPending = false;
    }

    if (result.ok)
    {
        result.skipped = skippedVersion (UpdateState::load (info.slug)) == result.latest;
        // An entry too long to store is answered this time and fetched again next time.
        if (auto answer = answerToStore (text, info.slug); answer.isNotEmpty())
            runOnStateQueue ([slug = info.slug, answer = std::move (answer), checkedAt = result.checkedAt]
                             { saveAnswer (slug, answer, checkedAt); });
    }

    bool late, installAfter;
    {
        const juce::ScopedLock sl (core->lock);
        if (result.ok)
            core->cachedInfo = result;
        late = core->manualPending;
        core->manualPending = false;
        installAfter = core->installPending;
        core->installPending = false;
        core->checking = false;
    }

    const auto event = checkEvent (result, manual, info.name);
    if (! event.isVoid())
        deliver (updater, core, event);

    // A manual request that came in while this check was already past reading it gets its own
    // answer.
    if (late && ! manual)
        deliver (updater, core, checkEvent (result, true, info.name));

    if (installAfter)
        installOnMessageThread (updater, core);
}

void startCheck (const CorePtr& core, Updater* updater, const Fetcher& fetcher, const PluginInfo& info, bool automatic)
{
    {
        const juce::ScopedLock sl (core->lock);
        if (! core->alive.load() || core->installing)
            return;
        if (! automatic)
            core->manualPending = true;
        if (core->checking)
            return;
        core->checking = true;
    }
    runOnPool ([core, updater, fetcher, info] { runCheckJob (core, updater, fetcher, info); });
}

void runDueCheck (const CorePtr& core, Updater* updater, const Fetcher& fetcher, const PluginInfo& info,
                  juce::int64 intervalMs)
{
    if (! core->alive.load())
        return;

    const auto entry = UpdateState::load (info.slug);
    auto stored = parseUpdates (entry.getProperty ("answer", juce::var()).toString(), info);
    stored.checkedAt = toInt64Clamped ((double) entry.getProperty ("checkedAt", juce::var()));

    if (stored.ok)
    {
        stored.skipped = skippedVersion (entry) == stored.latest;
        {
            const juce::ScopedLock sl (core->lock);
            if (! core->checking)
                core->cachedInfo = stored;
        }
        deliver (updater, core, checkEvent (stored, false, info.name));
        if (isFresh (stored.checkedAt, intervalMs))
            return;
    }
    startCheck (core, updater, fetcher, info, true);
}
} // namespace

bool openInstallerPackage (const juce::File& package)
{
    if (package.getFullPathName().isEmpty() || ! package.existsAsFile())
        return false;
    return platform::openDocument (package);
}

juce::var installStartedEvent()
{
    auto* event = new juce::DynamicObject();
    event->setProperty ("type", "progress");
    event->setProperty ("got", 0.0);
    event->setProperty ("total", 0.0);
    return juce::var (event);
}

juce::var errorEvent (const juce::String& stage, const juce::String& message)
{
    auto* event = new juce::DynamicObject();
    event->setProperty ("type", "error");
    event->setProperty ("stage", stage);
    event->setProperty ("message", message);
    return juce::var (event);
}

void deliver (Updater* updater, std::shared_ptr<Updater::Core> core, const juce::var& event)
{
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr || messages->hasStopMessageBeenSent())
        return;

    // The destructor runs on the message thread and clears alive first, so while alive is set
    // here the Updater behind the address still exists.
    juce::MessageManager::callAsync ([updater, core = std::move (core), event]
                                     {
                                         if (core->alive.load() && updater->onEvent)
                                             updater->onEvent (event);
                                     });
}

Updater::Updater (const PluginInfo& pluginInfo)
    : downloadFolder (juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                          .getChildFile ("Downloads")
                          .getChildFile ("Fernwick Updates")),
      core (std::make_shared<Core> (pluginInfo)),
      info (core->info)
{
    verifyInstaller = verifyInstallerPackage;
    openInstaller = openInstallerPackage;
    fetchText = [weakCore = std::weak_ptr<Core> (core), slug = info.slug, version = info.version] (const juce::String& url)
    { return fetchFeedText (weakCore, slug, version, url); };
}

Updater::~Updater()
{
    core->alive.exchange (false);
    core->cancelled.exchange (true);

    bool streamOpen;
    {
        const juce::ScopedLock sl (core->lock);
        streamOpen = core->activeStream != nullptr;
    }
    if (streamOpen)
        cancelStreamSoon();
}

void Updater::stopInstall()
{
    core->cancelled.exchange (true);
    // Handed over even when no stream is open at this moment: the job may be about to open one.
    if (isInstalling())
        cancelStreamSoon();
}

bool Updater::isInstalling() const
{
    const juce::ScopedLock sl (core->lock);
    return core->installing;
}

bool Updater::isBusy() const
{
    const juce::ScopedLock sl (core->lock);
    return core->checking || core->installing;
}

void Updater::cancelStreamSoon()
{
    // Only when the watchdog cannot be had (the process is shutting down) is the stream cancelled
    // on this thread.
    if (auto* watchdog = Canceller::getInstance())
        watchdog->cancelSoon (core);
    else
        cancelActiveStream (*core);
}

void Updater::checkIfDue()
{
    runOnStateQueue ([core = core, fetcher = fetchText, pluginInfo = info, updater = this, interval = checkIntervalMs]
                     { runDueCheck (core, updater, fetcher, pluginInfo, interval); });
}

void Updater::runCheck()
{
    startCheck (core, this, fetchText, info, false);
}

juce::String Updater::sha256Of (const juce::File& file)
{
    if (file.isDirectory())
        return {};
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};
    return juce::SHA256 (in).toHexString().toLowerCase();
}
} // namespace fernwick
