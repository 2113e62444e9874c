#pragma once

#include "processor/PlatformWords.h"

#include <vector>

namespace gwtest
{
/** The two tables the texts are pinned under: macOS's, and Linux's with a host the framework
    names. A test puts each in place (gw::ScopedPlatformWords) and expects that table's texts. */
struct PlatformCase
{
    const char* name;
    gw::PlatformWords words;
    bool mac;

    /** The text this case expects: the macOS one or the Linux one. */
    const char* pick (const char* macText, const char* linuxText) const { return mac ? macText : linuxText; }
};

inline std::vector<PlatformCase> bothPlatforms()
{
    return { { "macOS", gw::macWords(), true }, { "Linux in Ardour", gw::linuxWords ("Ardour"), false } };
}
} // namespace gwtest
