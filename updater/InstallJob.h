#pragma once

#include "Updater.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>
#include <vector>

namespace fernwick
{
/** One started install: downloads the offered package into the download folder (or finds it
    there already), checks its size and checksum, has the installer check judge it and then
    opens it. Runs once on the updates pool. Everything it has to say reaches the window as
    update events: "progress" while downloading, then exactly one final "installerOpened" or
    "error" (none when the window has gone). */
struct InstallJob
{
    std::shared_ptr<Updater::Core> core;
    Updater* updater = nullptr; ///< only the address events are delivered to
    UpdateInfo updateInfo;
    juce::File downloadFolder;
    std::function<bool (const juce::File&, juce::String&)> verifyInstaller;
    std::function<bool (const juce::File&)> openInstaller;
    juce::int64 maxBytes = packageSizeLimit;

    /** The job body, on a thread of the updates pool. */
    void run();

    /** Delivers one event to the window (dropped once the engine is gone). */
    void post (const juce::var& event) const;

    /** The final event of a stopped job: "Stopped. Nothing was installed." while the engine
        lives, nothing once it is gone. */
    juce::var stoppedEvent() const;

    /** Lock files that cannot even be opened this many times in a row end the job. */
    static constexpr int maxUnavailableLockTries = 10;

private:
    struct Files;
    bool stopped() const;
    juce::var claimAndLock (const Files&, class PackageLock&, bool& claimed);
    juce::var download (const Files&);
    juce::var checkAndOpen (const Files&);
};

/** The lock names held by install jobs of this process: keeps two windows of one process from
    working on one package at once (the inter-process lock cannot tell two threads of one
    process apart). */
struct InProcessClaims
{
    static InProcessClaims& get();

    /** Adds the name unless it is held; true when it was added. */
    bool tryClaim (const juce::String& lockName);
    /** Removes every entry equal to the name. */
    void unclaim (const juce::String& lockName);

    /** Whether the name is held now. */
    bool isHeld (const juce::String& lockName);

    // Plain standard types: the list lives until the process ends, past the framework's leak
    // checks.
    std::mutex lock;
    std::vector<juce::String> held;
};
} // namespace fernwick
