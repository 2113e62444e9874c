#include "UpdateState.h"

#include "../processor/ReplaceFile.h"

namespace fernwick
{
namespace
{
constexpr const char* interProcessLockName = "FernwickUpdateState";
constexpr int interProcessLockWaitMs = 500;
constexpr int interProcessLockAttempts = 4;

juce::var readStateFile()
{
    return juce::JSON::parse (UpdateState::file().loadFileAsString());
}

// A busy machine can keep another process inside its short write for longer than one wait, and
// a write without the lock may drop that process's entry: try a few times before going ahead.
bool enterWithRetries (juce::InterProcessLock& lock)
{
    for (int attempt = 0; attempt < interProcessLockAttempts; ++attempt)
        if (lock.enter (interProcessLockWaitMs))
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
    juce::InterProcessLock interProcess (interProcessLockName);
    const bool locked = enterWithRetries (interProcess);

    auto state = readStateFile();
    const auto entry = change (entryIn (state, slug));
    writeReplacing (target, mergedInto (state, slug, entry));

    if (locked)
        interProcess.exit();
}
} // namespace fernwick
