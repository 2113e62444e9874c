#pragma once

// A temporary folder that HOME and both per-user files point into for as long as it lives, so a
// test or benchmark never reads or writes the real user's settings and style. The updater's site
// is a loopback port where nothing listens, so an opened window's update check never leaves the
// machine.

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace gwtest
{
/** The discard port of the loopback host: connections are refused at once. */
inline constexpr const char* noUpdateSite = "http://127.0.0.1:9";

struct TempUserFolder
{
    explicit TempUserFolder (const char* prefix)
    {
        folder = juce::File::createTempFile (prefix);
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        // The per-user application-data folder (the user presets live there) on Linux.
        setenv ("XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        setenv ("GW_SETTINGS_FILE", folder.getChildFile ("settings.json").getFullPathName().toRawUTF8(), 1);
        setenv ("GW_STYLE_FILE", folder.getChildFile ("style.json").getFullPathName().toRawUTF8(), 1);
        setenv ("GW_UPDATE_SITE_ROOT", noUpdateSite, 1);
        setenv ("GW_UPDATE_DOMAIN", "127.0.0.1", 1);
    }
    ~TempUserFolder() { folder.deleteRecursively(); }

    TempUserFolder (const TempUserFolder&) = delete;
    TempUserFolder& operator= (const TempUserFolder&) = delete;

    juce::File folder;
};
} // namespace gwtest
