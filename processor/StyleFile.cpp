#include "StyleFile.h"

#include "PluginProcessor.h"
#include "FloatNarrowing.h"
#include "StyleFileLock.h"
#include "ReplaceFile.h"
#include "OutsideFiles.h"

#include <algorithm>
#include <cmath>

namespace
{
bool isNumber (const juce::var& v) noexcept { return v.isInt() || v.isInt64() || v.isDouble(); }

using gw::numbers::toFloat;

std::unique_ptr<gw::stylefile::SharedLock>& lockInUse()
{
    static std::unique_ptr<gw::stylefile::SharedLock> lock;
    return lock;
}

juce::File& lockFileChosen()
{
    static juce::File file;
    return file;
}

gw::stylefile::SharedLock& processWideFileLock()
{
    auto& lock = lockInUse();
    if (lock == nullptr)
        lock = std::make_unique<gw::stylefile::SharedLock> (gw::stylefile::defaultLockFile (gw::stylefile::lockName));
    return *lock;
}

/** Moves an unreadable style file aside under a name that says so; false when it stays. */
bool keepAside (const juce::File& file)
{
    auto aside = file.getSiblingFile (gw::stylefile::keepAsideName (file, juce::Time::getCurrentTime()));
    if (aside.exists())
        aside = aside.getNonexistentSibling (false);
    if (! file.moveFileTo (aside))
    {
        // Tried again at every write: said once.
        static juce::String saidFor;
        if (saidFor == file.getFullPathName())
            return false;
        saidFor = file.getFullPathName();
        juce::Logger::writeToLog ("Gainwright: the style file " + file.getFullPathName()
                                  + " cannot be read and cannot be moved aside; learned style is not saved until it is fixed");
        return false;
    }
    juce::Logger::writeToLog ("Gainwright: the style file " + file.getFullPathName() + " could not be read; it was kept as "
                              + aside.getFullPathName() + " and a new one was started");
    return true;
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

juce::String readStyleText (const juce::File& file)
{
    return gw::outsidefiles::readText (file, mostStyleBytes).value_or (juce::String());
}

juce::var parseStyleText (const juce::String& text)
{
    // Four levels deep as written; every song is one member name.
    constexpr gw::outsidetext::JsonBounds bounds { mostStyleBytes, 64, mostStyleMembers };
    const auto parsed = gw::outsidefiles::parseJson (text, bounds);
    auto* object = parsed.getDynamicObject();
    if (object == nullptr)
        return {};
    if (object->hasProperty ("songs") && object->getProperty ("songs").getDynamicObject() == nullptr)
        return {};
    return parsed;
}

bool readableStyleText (const juce::String& text)
{
    return ! parseStyleText (text).isVoid();
}

juce::String keepAsideName (const juce::File& file, juce::Time when)
{
    return file.getFileNameWithoutExtension() + "-unreadable-" + when.formatted ("%Y%m%d-%H%M%S") + file.getFileExtension();
}

juce::Result writeSong (const juce::File& file, const juce::String& songId, const gw::StyleStats& stats)
{
    // An existing file that does not read (cut short, emptied, another shape) may still hold
    // every other song: it is kept, never overwritten.
    auto root = newObject();
    if (file.existsAsFile())
    {
        const auto parsed = parseStyleText (readStyleText (file));
        if (! parsed.isVoid())
            root = parsed;
        else if (! keepAside (file))
            return juce::Result::fail ("the style file " + file.getFullPathName()
                                       + " cannot be read and cannot be moved aside");
    }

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

    auto text = juce::JSON::toString (root, true);
    if (anyCounted)
        text = text.replaceFirstOccurrenceOf (juce::JSON::toString (juce::var (marker)), songEntryText (stats));
    const auto written = gw::files::replaceText (file, text);
    if (written.wasOk())
        gw::files::removeStaleTemporaries (file);
    return written;
}

void useLockFile (const juce::File& lockFile)
{
    lockInUse() = lockFile == juce::File() ? nullptr : std::make_unique<SharedLock> (lockFile);
    lockFileChosen() = lockFile;
}

juce::File lockFileInUse()
{
    return lockFileChosen();
}

ScopedWriteLock::ScopedWriteLock()
{
    isHeld = processWideFileLock().tryEnter();
    if (isHeld)
        GainwrightProcessor::styleFileGuard().enter();
}

ScopedWriteLock::~ScopedWriteLock()
{
    if (! isHeld)
        return;
    GainwrightProcessor::styleFileGuard().exit();
    processWideFileLock().exit();
}
} // namespace gw::stylefile

juce::var GainwrightProcessor::readStyleJson (const juce::File& file)
{
    const auto parsed = gw::stylefile::parseStyleText (gw::stylefile::readStyleText (file));
    return parsed.isVoid() ? newObject() : parsed;
}

juce::CriticalSection& GainwrightProcessor::styleFileGuard()
{
    static juce::CriticalSection guard;
    return guard;
}

void GainwrightProcessor::refreshStyleBase()
{
    // The file's songs are being forgotten: a reset that has not reached the file yet must not
    // bring them back.
    if (styleResetPending)
    {
        edits.styleBase = {};
        edits.styleSongs = 0;
        return;
    }
    const auto pooled = gw::stylefile::pool (readStyleJson (styleFile()), styleId);
    edits.styleBase = pooled.base;
    edits.styleSongs = pooled.songs;
}
