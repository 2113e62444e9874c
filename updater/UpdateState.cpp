#include "UpdateState.h"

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
    // The framework's variant reports an array as an object too: only a dynamic object will do.
    if (state.getDynamicObject() == nullptr)
        state = juce::var (new juce::DynamicObject());
    state.getDynamicObject()->setProperty (juce::Identifier (slug), entry);
    return state;
}

/** Writes through a sibling temporary file that then replaces the target, so a reader in another
    process sees the old file or the new one, never half of one. */
void writeReplacing (const juce::File& target, const juce::var& state)
{
    const auto uuid = juce::Uuid().toDashedString().removeCharacters ("-").toLowerCase();
    const auto temporary = target.getSiblingFile (target.getFileName() + "." + uuid + ".tmp");

    bool written = false;
    {
        juce::FileOutputStream out (temporary);
        if (out.openedOk())
        {
            out.setPosition (0);
            out.truncate();
            written = out.writeText (juce::JSON::toString (state, false), false, false, "\r\n");
            out.flush();
            written = written && out.getStatus().wasOk();
        }
    }

    if (! written)
    {
        temporary.deleteFile();
        return;
    }
    if (! temporary.replaceFileIn (target))
        temporary.deleteFile();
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
    const auto state = readStateFile();
    return state.getDynamicObject() != nullptr ? state.getProperty (juce::Identifier (slug), juce::var()) : juce::var();
}

void UpdateState::save (const juce::String& slug, const juce::var& entry)
{
    const juce::ScopedLock sl (stateLock());
    if (slug.isEmpty())
        return;

    const auto target = file();
    auto state = mergedInto (readStateFile(), slug, entry);
    target.getParentDirectory().createDirectory();

    // Another process may have written its own product's entry since the first read: read again
    // under the inter-process lock so that entry survives. Without the lock the write still
    // happens, from what was read first.
    juce::InterProcessLock interProcess (interProcessLockName);
    const bool locked = enterWithRetries (interProcess);
    if (locked)
    {
        const auto current = readStateFile();
        if (current.getDynamicObject() != nullptr)
            state = mergedInto (current, slug, entry);
    }

    writeReplacing (target, state);

    if (locked)
        interProcess.exit();
}
} // namespace fernwick
