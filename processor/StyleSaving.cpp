#include "StyleSaving.h"

#include "PluginProcessor.h"
#include "ReplaceFile.h"
#include "StyleFile.h"

#include <algorithm>

namespace gw::stylefile
{
juce::Result resetFile (const juce::File& path)
{
    if (path == juce::File())
        return juce::Result::fail ("no style file");

    if (path.existsAsFile())
    {
        // A style file that is itself named like the copy is only emptied. A copy that cannot be
        // written leaves the older copy as it was, and the reset goes on.
        const auto backup = path.getSiblingFile (backupName);
        juce::MemoryBlock bytes;
        if (! backup.getFullPathName().equalsIgnoreCase (path.getFullPathName()) && path.loadFileAsData (bytes))
        {
            const auto copied = gw::files::replaceContent (backup, bytes.getData(), bytes.getSize());
            if (copied.wasOk())
                gw::files::removeStaleTemporaries (backup);
            else
                juce::Logger::writeToLog ("Gainwright: the style file's copy before the reset was not kept: "
                                          + copied.getErrorMessage());
        }
    }

    const auto emptied = gw::files::replaceText (path, emptyText);
    if (emptied.wasOk())
        gw::files::removeStaleTemporaries (path);
    return emptied;
}

juce::String troubleText (Trouble trouble, bool resetWaiting)
{
    if (trouble == Trouble::none)
        return {};
    const juce::String what = resetWaiting ? "Reset what it learned not done yet" : "learned style not saved yet";
    const juce::String why = trouble == Trouble::inUse ? "the style file is in use" : "the style file can't be written";
    return what + ": " + why + ", still trying";
}

void Saving::landed() noexcept
{
    failures = 0;
    last = Trouble::none;
}

void Saving::lockNotHad() noexcept
{
    failed (Trouble::inUse, "its lock (" + juce::String (lockName) + ") is held by another process or cannot be had");
}

void Saving::writeFailed (const juce::String& reason)
{
    failed (Trouble::unwritable, reason);
}

void Saving::failed (Trouble kind, const juce::String& reason)
{
    failures = std::min (failures + 1, failuresBeforeSaying + 1);
    const bool newsForTheUser = failures == failuresBeforeSaying || (failures > failuresBeforeSaying && kind != last);
    last = kind;
    if (newsForTheUser)
        juce::Logger::writeToLog ("Gainwright: the learned style cannot be saved to the style file yet, still trying: " + reason);
}

Trouble Saving::trouble() const noexcept
{
    return failures >= failuresBeforeSaying ? last : Trouble::none;
}
} // namespace gw::stylefile

namespace
{
bool countsAnything (const gw::StyleStats& stats) noexcept
{
    return std::any_of (stats.begin(), stats.end(), [] (const gw::StylePair& p) { return p.count > 0; });
}
} // namespace

bool GainwrightProcessor::landStyleReset()
{
    // Never waited for: a lock another process holds makes this a try, and the tick tries again.
    const gw::stylefile::ScopedWriteLock writing;
    if (! writing.held())
    {
        styleSaving.lockNotHad();
        return false;
    }
    const auto reset = gw::stylefile::resetFile (styleFile());
    if (! reset.wasOk())
    {
        styleSaving.writeFailed (reset.getErrorMessage());
        return false;
    }
    styleResetPending = false;
    styleSaving.landed();
    // The take's own choices still count: the next write puts this song into the emptied file.
    styleSnapshotValid = false;
    return true;
}

void GainwrightProcessor::resetLearnedStyle()
{
    // The processor's own style writes take these locks in the same order: edit lock, then the
    // file's inter-process lock, then the process-wide section.
    const FairLock::Scoped hold (editLock);
    styleResetPending = true;
    landStyleReset();

    // The take forgets the other songs at once; while the reset waits for the file, reading the
    // file does not bring them back (refreshStyleBase).
    styleSnapshotValid = false;
    edits.styleBase = {};
    edits.styleSongs = 0;
    rebuildNow();
}

void GainwrightProcessor::writeStyleIfChanged()
{
    // A reset first: this song goes into the emptied file once the reset has landed.
    if (styleResetPending && ! landStyleReset())
        return;

    const auto current = loadView();
    if (current == nullptr || current->plan == nullptr)
        return;

    const gw::StyleStats stats = current->plan->style;
    if (styleSnapshotValid && stats == styleSnapshot)
    {
        styleSaving.landed(); // nothing waits to be written
        return;
    }

    const auto file = styleFile();
    if (! countsAnything (stats) && ! file.existsAsFile())
    {
        // Nothing learned and nothing written before: nothing to remove.
        styleSnapshot = stats;
        styleSnapshotValid = true;
        styleSaving.landed();
        return;
    }

    // The edit lock is the caller's, so the edit lock always comes before the style file's locks.
    if (styleId.isEmpty())
        return;

    // Never unlocked: another process's write in between would lose its song or this one. A lock
    // not had now is tried again at the next style tick, with the same statistics or newer ones,
    // until the write lands.
    const gw::stylefile::ScopedWriteLock writeLock;
    if (! writeLock.held())
    {
        styleSaving.lockNotHad();
        return;
    }

    const auto written = gw::stylefile::writeSong (file, styleId, stats);
    if (! written.wasOk())
    {
        styleSaving.writeFailed (written.getErrorMessage());
        return;
    }
    styleSaving.landed();
    styleSnapshot = stats;
    styleSnapshotValid = true;
}
