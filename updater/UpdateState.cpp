#include "UpdateState.h"

#include "UpdateInfo.h"

#include "../engine/OutsideText.h"
#include "../processor/OutsideFiles.h"
#include "../processor/ReplaceFile.h"
#include "../processor/StyleFileLock.h"

#include <memory>

namespace fernwick
{
namespace
{
constexpr const char* interProcessLockName = "FernwickUpdateState";
// Each attempt waits up to a second.
constexpr int interProcessLockAttempts = 2;

/** The lock in use: the framework's inter-process lock of that name (the same file and the same
    kind of lock, so older versions in other processes are excluded too), but one that counts as
    entered only when it is held: the framework's counts a lock file it could not open as
    entered. POSIX record locks belong to the process, so there is one for the whole process. */
std::unique_ptr<gw::stylefile::SharedLock>& lockInUse()
{
    static std::unique_ptr<gw::stylefile::SharedLock> lock;
    return lock;
}

gw::stylefile::SharedLock& interProcessLock()
{
    auto& lock = lockInUse();
    if (lock == nullptr)
        lock = std::make_unique<gw::stylefile::SharedLock> (gw::stylefile::defaultLockFile (interProcessLockName));
    return *lock;
}

juce::var readStateFile()
{
    std::string bytes;
    const auto path = UpdateState::file().getFullPathName();
    if (gw::outsidetext::readFile (path.toRawUTF8(), UpdateState::mostFileBytes, bytes) != gw::outsidetext::FileRead::read)
        return {};
    return parseOutsideJson (gw::outsidefiles::textOfBytes (bytes.data(), bytes.size()), UpdateState::mostFileBytes);
}

// A busy machine can keep another process inside its short write for longer than one wait, and
// a write without the lock may drop that process's entry: try again before going ahead.
bool enterWithRetries (gw::stylefile::SharedLock& lock)
{
    for (int attempt = 0; attempt < interProcessLockAttempts; ++attempt)
        if (lock.enter())
            return true;
    return false;
}

/** The object read from the file with the slug's entry set; a new object when the file did not
    hold one. */
juce::var mergedInto (juce::var state, const juce::String& slug, const juce::var& entry)
{
    if (state.getDynamicObject() == nullptr)
        state = juce::var (new juce::DynamicObject());
    state.getDynamicObject()->setProperty (juce::Identifier (slug), entry);
    return state;
}

/** Writes through a sibling temporary file that then replaces the target, so a reader in another
    process sees the old file or the new one, never half of one; a write that fails leaves the
    old file as it was and no temporary file. */
void writeReplacing (const juce::File& target, const juce::var& state)
{
    if (gw::files::replaceText (target, juce::JSON::toString (state, false)).wasOk())
        gw::files::removeStaleTemporaries (target);
}

juce::var entryIn (const juce::var& state, const juce::String& slug)
{
    // The framework's variant reports an array as an object too: only a dynamic object will do.
    return state.getDynamicObject() != nullptr ? state.getProperty (juce::Identifier (slug), juce::var()) : juce::var();
}
} // namespace

juce::CriticalSection& stateLock()
{
    static juce::CriticalSection lock;
    return lock;
}

juce::File UpdateState::file()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Application Support")
        .getChildFile ("Fernwick")
        .getChildFile ("Updates")
        .getChildFile ("state.json");
}

bool UpdateState::canTakeInterProcessLock()
{
    const juce::ScopedLock sl (stateLock());
    auto& lock = interProcessLock();
    if (! lock.enter())
        return false;
    lock.exit();
    return true;
}

void UpdateState::useLockFile (const juce::File& lockFile)
{
    const juce::ScopedLock sl (stateLock());
    lockInUse() = lockFile == juce::File() ? nullptr : std::make_unique<gw::stylefile::SharedLock> (lockFile);
}

juce::var UpdateState::load (const juce::String& slug)
{
    const juce::ScopedLock sl (stateLock());
    if (slug.isEmpty())
        return {};
    return entryIn (readStateFile(), slug);
}

void UpdateState::save (const juce::String& slug, const juce::var& entry)
{
    update (slug, [&entry] (const juce::var&) { return entry; });
}

void UpdateState::update (const juce::String& slug, const std::function<juce::var (const juce::var&)>& change)
{
    const juce::ScopedLock sl (stateLock());
    if (slug.isEmpty())
        return;

    const auto target = file();
    target.getParentDirectory().createDirectory();

    // Read only once the inter-process lock is held: an entry another process wrote in the
    // meantime is then the one changed here, and survives. Without the lock the write still
    // happens.
    auto& interProcess = interProcessLock();
    const bool locked = enterWithRetries (interProcess);

    auto state = readStateFile();
    const auto entry = change (entryIn (state, slug));
    writeReplacing (target, mergedInto (state, slug, entry));

    if (locked)
        interProcess.exit();
}
} // namespace fernwick
