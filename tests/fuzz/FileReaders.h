#pragma once

// What the per-user files' and the feed's fuzz targets do with one input, shared with the plug-in
// suite, which runs every seed and every kept case through the same steps (FuzzCasesTest.cpp).
// Each reader takes the bytes as it would find them (a file in a folder of the caller's, or the
// feed's text), and what it makes of them must hold the reader's own promises; a broken promise
// is a trap, which both the fuzzer and the suite report.

#include "processor/OutsideFiles.h"
#include "processor/StyleFile.h"
#include "ui/editor/PresetFile.h"
#include "ui/editor/SettingsFile.h"
#include "updater/FernwickUpdate.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace gwfuzz
{
/** The readers, by the name of their folder of seeds and kept cases. */
inline constexpr const char* readers[] = { "feed", "update-state", "settings", "style", "preset" };

inline void holds (bool promise)
{
    if (! promise)
        __builtin_trap();
}

inline juce::String textOf (const std::uint8_t* data, size_t size)
{
    return gw::outsidefiles::textOfBytes (data, size);
}

inline bool writeFile (const juce::File& file, const std::uint8_t* data, size_t size)
{
    return file.replaceWithData (data, size);
}

inline void readFeed (const std::uint8_t* data, size_t size)
{
    static const fernwick::PluginInfo info { "gainwright", "Gainwright", "1.8.0" };
    const auto update = fernwick::parseUpdates (textOf (data, size), info);
    holds (update.notes.length() <= 400);
    holds (! update.canInstall || update.sha256.length() == 64);
    update.toVar();
}

/** The state file lives in the application-data folder, which the caller points at its own. */
inline void readUpdateState (const std::uint8_t* data, size_t size)
{
    const auto file = fernwick::UpdateState::file();
    file.getParentDirectory().createDirectory();
    if (! writeFile (file, data, size))
        return;
    fernwick::UpdateState::load ("gainwright");
    // A save rewrites whatever it read; what it wrote reads back.
    fernwick::UpdateState::update ("other", [] (const juce::var&) { return juce::var ("x"); });
    holds (fernwick::UpdateState::load ("other").toString() == "x");
}

inline void readSettings (const juce::File& folder, const std::uint8_t* data, size_t size)
{
    const auto file = folder.getChildFile ("settings.json");
    if (! writeFile (file, data, size))
        return;
    holds (settingsFile::readSettings (file).getDynamicObject() != nullptr);
    settingsFile::tourSwitchedOff (file);
}

inline void readStyle (const std::uint8_t* data, size_t size)
{
    const auto root = gw::stylefile::parseStyleText (textOf (data, size));
    const auto pooled = gw::stylefile::pool (root, "own");
    holds (pooled.songs >= 0 && pooled.songs <= gw::stylefile::songsPooledAfter + 1);
    for (const auto& pair : pooled.base)
        holds (std::isfinite (pair.amountSum) && pair.amountSum >= 0.0f && pair.count >= 0);
}

inline void readPreset (const juce::File& folder, const std::uint8_t* data, size_t size)
{
    const auto file = folder.getChildFile ("x.gwpreset");
    if (! writeFile (file, data, size))
        return;
    const auto p = presetFile::read (file);
    if (! p)
        return;
    // A preset never carries a value its knob cannot take.
    holds (p->ride >= 0.0f && p->ride <= 100.0f && p->preserve >= 0.0f && p->preserve <= 100.0f);
    holds (p->range >= 0.5f && p->range <= 12.0f && p->boost >= 0.5f && p->boost <= 12.0f);
    holds (p->cut >= 0.5f && p->cut <= 12.0f && p->silence >= -70.0f && p->silence <= -30.0f);
    holds (p->character >= 0 && p->character <= 2);
}

/** Runs the named reader over one input; `folder` holds the files of those that read one. */
inline void readAs (const juce::String& reader, const juce::File& folder, const std::uint8_t* data, size_t size)
{
    if (reader == "feed")
        readFeed (data, size);
    else if (reader == "update-state")
        readUpdateState (data, size);
    else if (reader == "settings")
        readSettings (folder, data, size);
    else if (reader == "style")
        readStyle (data, size);
    else if (reader == "preset")
        readPreset (folder, data, size);
    else
        holds (false);
}
} // namespace gwfuzz
