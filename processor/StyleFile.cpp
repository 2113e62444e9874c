#include "StyleFile.h"

#include "PluginProcessor.h"
#include "FloatNarrowing.h"

#include <algorithm>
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

bool countsAnything (const gw::StyleStats& stats) noexcept
{
    return std::any_of (stats.begin(), stats.end(), [] (const gw::StylePair& p) { return p.count > 0; });
}

/** An amount sum as the file holds it: at most 15 decimals. The framework's JSON
    writer gives a widened float below 1 up to 20 decimals (0.35f becomes 0.3499999940395355) or
    an exponent, so those are written here; 15 decimals still bring back the same float. */
juce::String amountSumText (float sum)
{
    const auto d = (double) sum;
    const auto magnitude = std::abs (d);
    if (! std::isfinite (d) || magnitude >= 1.0 || d == 0.0)
        return juce::JSON::toString (juce::var (d)); // the framework keeps these within 15 decimals

    auto text = juce::String (d, 15);
    const int point = text.indexOfChar ('.');
    int end = text.length();
    while (end > point + 2 && text[end - 1] == '0')
        --end;
    return text.substring (0, end);
}

/** The own song's six pairs as JSON text, in place of what the framework would write. */
juce::String songEntryText (const gw::StyleStats& stats)
{
    juce::StringArray pairs;
    for (const auto& p : stats)
        pairs.add ("[" + amountSumText (p.amountSum) + "," + juce::String ((int) p.count) + "]");
    return "[" + pairs.joinIntoString (",") + "]";
}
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

bool writeSong (const juce::File& file, const juce::String& songId, const gw::StyleStats& stats)
{
    auto root = GainwrightProcessor::readStyleJson (file);
    auto* object = root.getDynamicObject();
    object->setProperty ("v", 1);
    if (object->getProperty ("songs").getDynamicObject() == nullptr)
        object->setProperty ("songs", newObject());
    auto* songs = object->getProperty ("songs").getDynamicObject();

    const bool anyCounted = countsAnything (stats);

    // The own song's pairs are written by songEntryText; the framework writes everything else as
    // read. A fresh random marker holds the song's place, so no other text can be mistaken for it.
    const auto marker = juce::Uuid().toString();
    if (anyCounted)
        songs->setProperty (songId, marker);
    else
        songs->removeProperty (songId);

    file.getParentDirectory().createDirectory();

    // The replacement is one rename, so a reader in another process sees the old file or the new
    // one, never half of it. The temporary file is deleted by its destructor if it is still there.
    juce::TemporaryFile temporary (file);
    auto text = juce::JSON::toString (root, true);
    if (anyCounted)
        text = text.replaceFirstOccurrenceOf (juce::JSON::toString (juce::var (marker)), songEntryText (stats));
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

    const auto file = styleFile();
    if (! countsAnything (stats) && ! file.existsAsFile())
    {
        // Nothing learned and nothing written before: nothing to remove.
        styleSnapshot = stats;
        styleSnapshotValid = true;
        return;
    }

    // The edit lock is the caller's, so the edit lock always comes before the style file's locks.
    if (styleId.isEmpty())
        return;

    const gw::stylefile::ScopedWriteLock writeLock;
    if (gw::stylefile::writeSong (file, styleId, stats))
    {
        styleSnapshot = stats;
        styleSnapshotValid = true;
    }
}
