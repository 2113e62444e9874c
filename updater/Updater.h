#pragma once

#include "PluginInfo.h"
#include "UpdateInfo.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

namespace fernwick
{
/** 400 MiB: a package download that brings more is stopped, whatever the feed or the server says. */
constexpr juce::int64 packageSizeLimit = 419430400;

/** The update engine of one open plug-in window. It checks the maker's feed when the stored
    answer is due and on request, keeps the last good answer in memory and in the update state
    file, and reports every result as one update event on the message thread. Its blocking work
    runs on the process-wide pools; the state those jobs share with it lives in the Core, which
    they hold by shared ownership, so a job that outlives the window delivers nothing. */
class Updater
{
public:
    /** What the engine's jobs share with it. */
    struct Core
    {
        explicit Core (const PluginInfo& pluginInfo) : info (pluginInfo) {}

        const PluginInfo info;
        std::atomic<bool> alive { true };       ///< cleared once, when the Updater is destroyed
        std::atomic<bool> cancelled { false };  ///< the running install must stop
        juce::CriticalSection lock;             ///< guards the fields below up to activeStream
        UpdateInfo cachedInfo;                  ///< the last good answer known to this engine
        bool checking = false;                  ///< a feed check job is queued or running
        bool installing = false;                ///< an install job is queued or running
        bool manualPending = false;             ///< a manual check still needs its answer
        bool installPending = false;            ///< Update now came while a check ran: install at its end
        juce::WebInputStream* activeStream = nullptr; ///< open now by a job; not owned here
        std::atomic<juce::uint32> watchdogDeadline { 0 }; ///< millisecond-counter time; 0: none
        std::atomic<bool> timedOut { false };   ///< the watchdog cancelled for the deadline
        int feedReadTimeoutMs = 15000;          ///< reading the feed body
        int stallTimeoutMs = 30000;             ///< each read of a package download
    };

    /** Message thread. */
    explicit Updater (const PluginInfo& pluginInfo);

    /** Message thread. Marks the jobs dead and cancelled and has an open stream cancelled; no
        event is delivered after this. */
    ~Updater();

    /** Message thread: delivers the stored answer as an automatic "info" event and fetches the
        feed when that answer is missing or older than the check interval. Returns at once. */
    void checkIfDue();

    /** Message thread: a manual check, answered with an "info" or a "check" "error" event. */
    void runCheck();

    /** Message thread: starts downloading, checking and opening the offered package, or reports
        with an "error" event why it cannot. While an install runs it does nothing; while a check
        runs the request waits for the check's answer and is then carried out on it, the job's
        start announced with `installStartedEvent`. */
    void install();

    /** Message thread: the offered version is not to be reported by automatic checks again. It
        is stored for the product in the update state file; no event. */
    void skip();

    /** Message thread: asks the running install to stop. The job answers with "Stopped. Nothing
        was installed."; its open stream is cancelled by the watchdog thread, because cancelling
        a stream waits for the locks its reader holds. */
    void stopInstall();

    /** Whether an install job is queued or running. Any thread. */
    bool isInstalling() const;

    /** Whether a feed check or an install job is queued or running. Any thread. */
    bool isBusy() const;

    /** The SHA-256 of the whole file as 64 lower-case hex digits; empty when unreadable. */
    static juce::String sha256Of (const juce::File& file);

    /** Receives every update event, on the message thread. Set by the owner. */
    std::function<void (const juce::var&)> onEvent;

    /** The installer check and opener the install job uses: by default the build's package
        checker with the maker's team, and the system's opening of the package. */
    std::function<bool (const juce::File&, juce::String&)> verifyInstaller;
    std::function<bool (const juce::File&)> openInstaller;

    /** Fetches a text from an address; empty text when there is no answer. */
    std::function<juce::String (const juce::String&)> fetchText;

    juce::File downloadFolder;
    juce::int64 checkIntervalMs = 72000000;
    juce::int64 maxPackageBytes = packageSizeLimit; ///< a download that brings more is stopped
    const std::shared_ptr<Core> core;
    const PluginInfo& info; ///< the identity, kept once: in the Core, which lives as long as this

    Updater (const Updater&) = delete;
    Updater& operator= (const Updater&) = delete;

private:
    void cancelStreamSoon();
};

/** The default installer opener: false for a missing file, else what the system reports when
    asked to open it with its default application. */
bool openInstallerPackage (const juce::File& package);

/** What an install reports from the moment its job runs until its first progress: a "progress"
    event with nothing received and no total yet. */
juce::var installStartedEvent();

/** {"type": "error", "stage": stage, "message": message}. */
juce::var errorEvent (const juce::String& stage, const juce::String& message);

/** Hands an event to the message thread; there it reaches the Updater's onEvent only while the
    Core is alive. Dropped when there is no message loop or it is quitting. */
void deliver (Updater* updater, std::shared_ptr<Updater::Core> core, const juce::var& event);
} // namespace fernwick
