/*
 * Takes an offered update from the request to an opened installer. Updater::install judges the
 * offer and queues an InstallJob, whose run claims the package name, reuses or downloads the file,
 * then verifies and opens it. The steps hand back a juce::var: void means carry on, anything else
 * is the event that ends the job. The installing flag, set by install and cleared by run under the
 * Core's lock, keeps a second job from starting on the same Core.
 */
#include "InstallJob.h"

#include "PackageLock.h"
#include "PackageNames.h"
#include "PlatformOpen.h"
#include "Streams.h"
#include "UpdatePools.h"
#include "Versions.h"

#include <algorithm>

namespace fernwick
{
namespace
{
constexpr int claimRetryMs = 25;
constexpr int lockTryMs = 200;
constexpr int connectTimeoutMs = 15000;
constexpr int readBufferBytes = 65536;
constexpr int fileBufferBytes = 16384;
constexpr juce::uint32 progressEveryMs = 121;

juce::var progressEvent (juce::int64 got, juce::int64 total)
{
    auto* event = new juce::DynamicObject();
    event->setProperty ("type", "progress");
    event->setProperty ("got", (double) got);
    event->setProperty ("total", (double) total);
    return juce::var (event);
}

juce::var installerOpenedEvent (const juce::File& package, const juce::String& latest)
{
    auto* event = new juce::DynamicObject();
    event->setProperty ("type", "installerOpened");
    event->setProperty ("file", package.getFullPathName());
    event->setProperty ("latest", latest);
    return juce::var (event);
}

juce::var downloadError (const juce::String& message)
{
    return errorEvent ("download", message);
}

/** Deletes the part file on every way out of the job, moved or not. */
struct PartCleanup
{
    // After a successful move nothing is left under this name, so the deletion does no harm to the
    // package.
    juce::File file;
    ~PartCleanup() { file.deleteFile(); }
};

/** Gives the claim back on every way out of the job, once it was taken. */
struct Unclaim
{
    juce::String lockName;
    bool claimed = false;
    ~Unclaim()
    {
        if (claimed)
            InProcessClaims::get().unclaim (lockName);
    }
};
} // namespace

struct InstallJob::Files
{
    juce::File package, part;
    juce::String lockName;
};

InProcessClaims& InProcessClaims::get()
{
    // Lives until the process ends: jobs still running at shutdown may use it.
    static auto* claims = new InProcessClaims();
    return *claims;
}

// Never waits. Search and insertion share one lock hold, so two jobs cannot both take the same
// name.
bool InProcessClaims::tryClaim (const juce::String& lockName)
{
    const std::lock_guard<std::mutex> hold (lock);
    if (std::find (held.begin(), held.end(), lockName) != held.end())
        return false;
    held.push_back (lockName);
    return true;
}

void InProcessClaims::unclaim (const juce::String& lockName)
{
    const std::lock_guard<std::mutex> hold (lock);
    held.erase (std::remove (held.begin(), held.end(), lockName), held.end());
}

bool InProcessClaims::isHeld (const juce::String& lockName)
{
    const std::lock_guard<std::mutex> hold (lock);
    return std::find (held.begin(), held.end(), lockName) != held.end();
}

// True after a cancel, after the engine has gone, or when the pool wants its thread back. The long
// steps poll this, as nothing interrupts them from outside except a cancelled stream.
bool InstallJob::stopped() const
{
    return core->cancelled.load() || ! core->alive.load() || juce::Thread::currentThreadShouldExit();
}

void InstallJob::post (const juce::var& event) const
{
    deliver (updater, core, event);
}

juce::var InstallJob::stoppedEvent() const
{
    // With the engine gone there is nobody to tell, so the event is void. That makes void
    // ambiguous, and run therefore also checks that the lock is held.
    if (! core->alive.load())
        return {};
    return downloadError ("Stopped. Nothing was installed.");
}

void InstallJob::run()
{
    downloadFolder.createDirectory(); // a failure shows when the part file cannot be written

    const auto packageName = packageFileName (core->info.name, updateInfo.latest);
    // The part name carries a fresh Uuid, so each job writes a file of its own, while the package
    // and lock names are the same for every job on this version.
    const Files files { downloadFolder.getChildFile (packageName),
                        downloadFolder.getChildFile (partFileName (packageName, juce::Uuid().toString())),
                        installLockName (packageName) };

    juce::var outcome;
    {
        // Released in reverse: the part file goes first, then the inter-process lock, then the claim.
        Unclaim unclaim { files.lockName };
        PackageLock interProcess (files.lockName);
        outcome = claimAndLock (files, interProcess, unclaim.claimed);
        if (outcome.isVoid() && interProcess.isHeld())
        {
            PartCleanup cleanup { files.part };
            // A folder of that name is no package (existsAsFile is false for it).
            const bool reusable = files.package.existsAsFile() && Updater::sha256Of (files.package) == updateInfo.sha256;
            // A package left from an earlier run is used again if its checksum matches, which
            // skips the download but not the verification below.
            if (! reusable)
                outcome = download (files);
            if (outcome.isVoid())
                outcome = checkAndOpen (files);
        }
    }

    {
        // Cleared after the claim, lock and part file are released and before the outcome is
        // posted, so whoever reacts to the event by installing again is not turned away.
        const juce::ScopedLock sl (core->lock);
        core->installing = false;
    }
    if (! outcome.isVoid())
        post (outcome);
}

juce::var InstallJob::claimAndLock (const Files& files, PackageLock& interProcess, bool& claimed)
{
    for (;;)
    {
        if (stopped())
            return stoppedEvent();
        if (InProcessClaims::get().tryClaim (files.lockName))
            break;
        juce::Thread::sleep (claimRetryMs);
    }
    // Set through the reference to run's Unclaim, so every later return gives the claim back.
    claimed = true;

    // A lock file that cannot be opened fails at once on every try; without a limit the job would
    // try for ever, and nothing in the window could stop it.
    int unavailableInARow = 0;
    for (;;)
    {
        if (stopped())
            return stoppedEvent();
        const auto entry = interProcess.enter (lockTryMs);
        if (entry == PackageLock::Entry::entered)
            return {};
        if (entry == PackageLock::Entry::busy)
        {
            // Only failures in a row count. A busy lock shows that the file can be opened, so the
            // count starts again.
            unavailableInARow = 0;
            continue;
        }
        if (++unavailableInARow >= maxUnavailableLockTries)
            return downloadError ("The update couldn't start, because its lock file in "
                                  + PackageLock::lockFolder().getFullPathName()
                                  + " can't be opened. Nothing was installed.");
        // An unavailable lock returns at once, so this pause keeps the loop from spinning.
        juce::Thread::sleep (lockTryMs);
    }
}

juce::var InstallJob::download (const Files& files)
{
    // FileOutputStream appends to an existing file, so leftovers would end up in front of the new
    // bytes.
    files.part.deleteFile();
    int status = 0;
    auto stream = openStream (core, updateInfo.url, connectTimeoutMs,
                              "User-Agent: Fernwick-" + core->info.slug + "/" + core->info.version, status);
    // Tested before the null check, so an open that failed because of a cancel is reported as
    // stopped and not as a download that didn't start.
    if (stopped())
    {
        if (stream != nullptr)
            releaseStream (*core);
        return stoppedEvent();
    }
    if (stream == nullptr)
        return downloadError ("The download didn't start (" + juce::String (status)
                              + "). Try again, or get it from the plugin's page.");

    // The size named by the update info wins. The server's own length is the fallback and can be
    // negative when it is unknown; it serves the progress display alone.
    const juce::int64 total = updateInfo.bytes > 0 ? updateInfo.bytes : stream->getTotalLength();
    auto out = std::make_unique<juce::FileOutputStream> (files.part, (size_t) fileBufferBytes);
    if (out->failedToOpen())
    {
        releaseStream (*core);
        return downloadError ("Couldn't write to " + downloadFolder.getFullPathName());
    }

    juce::HeapBlock<char> buffer ((size_t) readBufferBytes);
    juce::int64 received = 0;
    juce::uint32 lastPost = 0;
    for (;;)
    {
        if (stopped())
        {
            releaseStream (*core);
            out.reset();
            return stoppedEvent();
        }
        // Armed again before each read, so the limit applies to one stall and not to the whole
        // download. When it runs out, the Canceller sets timedOut and cancels the stream, which
        // ends the read.
        armWatchdog (*core, core->stallTimeoutMs);
        const int got = stream->read (buffer.get(), readBufferBytes);
        // End of data, a network error and a cancel all leave the loop here; the checks after it
        // tell them apart.
        if (got <= 0)
            break;
        if (! out->write (buffer.get(), (size_t) got))
        {
            releaseStream (*core);
            return downloadError ("The disk is full or not writable.");
        }
        received += got;
        // Checked after the write, so the part file can exceed the limit by at most one buffer of
        // 65536 bytes.
        if (received > maxBytes)
        {
            releaseStream (*core);
            return downloadError ("The download is far bigger than expected, so it was stopped.");
        }
        const auto now = juce::Time::getMillisecondCounter();
        // The unsigned difference stays right when the counter wraps. With lastPost at 1000, the
        // next event goes out at 1121 or later.
        if ((juce::uint32) (now - lastPost) >= progressEveryMs)
        {
            post (progressEvent (received, total));
            lastPost = now;
        }
    }

    releaseStream (*core);
    out->flush();
    // Read after the flush, which can still fail on buffered bytes, and before the reset, which
    // destroys the stream. The file has to be closed before it is measured, hashed and moved.
    const bool writeFailed = out->getStatus().failed();
    out.reset();
    if (stopped())
        return stoppedEvent();
    if (core->timedOut.load())
        return downloadError ("The download stopped moving, so it was cancelled. Nothing was installed. Try again later.");
    if (writeFailed)
        return downloadError ("The download couldn't be saved.");

    // A short file would fail the checksum as well, but this gives the clearer message. Without a
    // known size the checksum alone decides.
    if (updateInfo.bytes > 0 && juce::jmax ((juce::int64) 0, files.part.getSize()) != updateInfo.bytes)
        return downloadError ("The download was cut off. Try again.");
    if (Updater::sha256Of (files.part) != updateInfo.sha256)
        return errorEvent ("verify", "The download doesn't match Fernwick's checksum, so it was deleted and nothing was installed.");

    // The package name is given only now, after the size and checksum tests, so an unfinished
    // download does not appear under it.
    files.package.deleteFile();
    if (! files.part.moveFileTo (files.package))
        return downloadError ("Couldn't save " + files.package.getFullPathName());
    return {};
}

juce::var InstallJob::checkAndOpen (const Files& files)
{
    if (stopped())
        return stoppedEvent();
    juce::String reason;
    // A missing verifier counts as a failed check, so no package is opened unverified. Reused
    // packages pass through here too.
    if (! verifyInstaller || ! verifyInstaller (files.package, reason))
        return errorEvent ("verify", "Nothing was installed: " + reason + ". The file is in "
                                         + downloadFolder.getFullPathName() + ".");

    // Verification can take a while, so a stop is looked for once more before the installer opens.
    if (stopped())
        return stoppedEvent();
    if (openInstaller && openInstaller (files.package))
        return installerOpenedEvent (files.package, updateInfo.latest);
    return errorEvent ("open", "Installer didn't open. Double-click " + files.package.getFileName()
                                   + " in Downloads/Fernwick Updates.");
}

void Updater::install()
{
    {
        // The offer is judged on the running check's answer, which is not in yet.
        const juce::ScopedLock sl (core->lock);
        if (core->installing)
            return;
        if (core->checking)
        {
            // Leaves the request as a flag and returns, so the caller is not held up while the
            // check runs.
            core->installPending = true;
            return;
        }
    }

    UpdateInfo offered;
    {
        const juce::ScopedLock sl (core->lock);
        // A copy taken under the lock, so all the tests below and the job itself work on one and
        // the same offer.
        offered = core->cachedInfo;
    }

    if (! (offered.ok && offered.newer))
    {
        deliver (this, core, downloadError ("There is no newer version to install."));
        return;
    }

    // Comes before the canInstall test, so a Mac that is too old gets the reason and not a web
    // page.
    if (offered.osTooOld)
    {
        deliver (this, core,
                 errorEvent ("os", info.name + " " + offered.latest + " needs macOS " + offered.minMacOS
                                       + " or newer. This Mac has macOS " + currentMacOSVersion() + ", so "
                                       + info.name + " " + offered.current + " stays as it is."));
        return;
    }

    if (! offered.canInstall)
    {
        const auto page = pageUrl (info.slug);
        const auto cannot = info.name + " " + offered.latest + " can't be installed from here yet";
        deliver (this, core,
                 downloadError (platform::openWebPage (page)
                                    ? cannot + ", so its page is open in your browser."
                                    : cannot + ", and your browser didn't open its page. It is at " + page + "."));
        return;
    }

    {
        const juce::ScopedLock sl (core->lock);
        // The lock was given up since the first test, so the state is tested again in the same
        // hold that sets installing. Otherwise two callers could both get this far and start a job
        // each.
        if (core->checking || core->installing)
            return;
        core->installing = true;
        core->manualPending = false;
    }
    // An earlier cancel would make stopped() true at the new job's first look, so the flag is
    // cleared before the job is queued.
    core->cancelled.exchange (false);

    // The job takes the offer and settings as they are now, so later changes to the cached info do
    // not reach a running install.
    InstallJob job { core, this, offered, downloadFolder, verifyInstaller, openInstaller, maxPackageBytes };
    runOnPool ([job]() mutable { job.run(); });
}
} // namespace fernwick
