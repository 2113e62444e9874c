#include "StyleFile.h"

#include "PluginProcessor.h"
#include "FloatNarrowing.h"

#include <cmath>

namespace
{
bool isNumber (const juce::var& v) noexcept { return v.isInt() || v.isInt64() || v.isDouble(); }

using gw::numbers::toFloat;

juce::InterProcessLock& processWideFileLock()
{
    static juce::InterProcessLock lock (gw::stylefile::lockName);
    return lock;
}

juce::var newObject() { return juce::var (new juce::DynamicObject()); }
} // namespace

namespace gw::stylefile
{
Pooled pool (const juce::var& root, const juce::String& ownId)
{
    Pooled result;
    auto* songs = root.getProperty ("songs", {}).getDynamicObject();
    if (songs == nullptr)
        return result;

    for (const auto& song : songs->getProperties())
    {
        if (song.name.toString() == ownId || ! song.value.isArray())
            continue;

        const auto* pairs = song.value.getArray();
        bool counted = false;
        for (int i = 0; i < gw::styleClassCount && i < pairs->size(); ++i)
        {
            const auto& pair = pairs->getReference (i);
            if (! pair.isArray() || pair.size() < 2 || ! isNumber (pair[0]) || ! isNumber (pair[1]))
                continue;
            const float v = toFloat ((double) pair[0]);
            const double c = (double) pair[1];
            if (! std::isfinite (v) || ! (c >= 1.0 && c <= countAtMost))
                continue;

            const auto n = (std::int32_t) c;
            auto& base = result.base[(size_t) i];
            base.amountSum += juce::jlimit (0.0f, (float) n, v);
            base.count += n;
            counted = true;
        }

        if (counted && ++result.songs > songsPooledAfter)
            break;
    }
    return result;
}

juce::var songEntry (const gw::StyleStats& stats)
{
    juce::Array<juce::var> pairs;
    for (const auto& p : stats)
        pairs.add (juce::var (juce::Array<juce::var> { juce::var ((double) p.amountSum), juce::var ((int) p.count) }));
    return juce::var (pairs);
}

bool writeSong (const juce::File& file, const juce::String& songId, const gw::StyleStats& stats)
{
    auto root = GainwrightProcessor::readStyleJson (file);
    auto* object = root.getDynamicObject();
    object->setProperty ("v", 1);
    if (object->getProperty ("songs").getDynamicObject() == nullptr)
        object->setProperty ("songs", newObject());
    auto* songs = object->getProperty ("songs").getDynamicObject();

    bool anyCounted = false;
    for (const auto& p : stats)
        anyCounted = anyCounted || p.count > 0;

    if (anyCounted)
        songs->setProperty (songId, songEntry (stats));
    else
        songs->removeProperty (songId);

    file.getParentDirectory().createDirectory();

    // The replacement is one rename, so a reader in another process sees the old file or the new
    // one, never half of it. The temporary file is deleted by its destructor if it is still there.
    juce::TemporaryFile temporary (file);
    const auto text = juce::JSON::toString (root, true);
    if (! temporary.getFile().replaceWithText (text, false, false, "\r\n"))
        return false;
    return temporary.overwriteTargetFileWithTemporary();
}

ScopedWriteLock::ScopedWriteLock()
{
    // Waits as long as another process writes; a lock file that cannot be made is not a reason to
    // stop learning, and the rename keeps the file whole either way.
    processWideFileLock().enter (-1);
    GainwrightProcessor::styleFileGuard().enter();
}

ScopedWriteLock::~ScopedWriteLock()
{
    GainwrightProcessor::styleFileGuard().exit();
    processWideFileLock().exit();
}
} // namespace gw::stylefile

juce::var GainwrightProcessor::readStyleJson (const juce::File& file)
{
    const auto parsed = juce::JSON::parse (file.loadFileAsString());
    if (parsed.getDynamicObject() == nullptr)
        return newObject();
    return parsed;
}

juce::CriticalSection& GainwrightProcessor::styleFileGuard()
{
    static juce::CriticalSection guard;
    return guard;
}

void GainwrightProcessor::refreshStyleBase()
{
    const auto pooled = gw::stylefile::pool (readStyleJson (styleFile()), styleId);
    edits.styleBase = pooled.base;
    edits.styleSongs = pooled.songs;
}

void GainwrightProcessor::writeStyleIfChanged()
{
    const auto current = loadView();
    if (current == nullptr || current->plan == nullptr)
        return;

    const gw::StyleStats stats = current->plan->style;
    if (styleSnapshotValid && stats == styleSnapshot)
        return;

    bool anyCounted = false;
    for (const auto& p : stats)
        anyCounted = anyCounted || p.count > 0;

    const auto file = styleFile();
    if (! anyCounted && ! file.existsAsFile())
    {
        // Nothing learned and nothing written before: nothing to remove.
        styleSnapshot = stats;
        styleSnapshotValid = true;
        return;
    }

    const gw::stylefile::ScopedWriteLock writeLock;

    juce::String songId;
    {
        const FairLock::Scoped lock (editLock);
        songId = styleId;
    }
    if (songId.isEmpty())
        return;

    if (gw::stylefile::writeSong (file, songId, stats))
    {
        styleSnapshot = stats;
        styleSnapshotValid = true;
    }
}
