#pragma once

#include "PluginInfo.h"

#include <juce_core/juce_core.h>

#include <cstddef>

namespace fernwick
{
/** One product's answer from the maker's update feed, validated. A plain copyable value. */
struct UpdateInfo
{
    bool ok = false;          ///< the feed has a valid "version" for this product
    bool newer = false;       ///< latest is newer than current
    bool skipped = false;     ///< the user chose to skip exactly this latest version
    bool canInstall = false;  ///< a package that may be downloaded and opened is offered
    bool osTooOld = false;    ///< latest is newer but needs a newer macOS than this one
    juce::String current;
    juce::String latest;
    juce::String notes;
    juce::String url;
    juce::String sha256;
    juce::String page;
    juce::String minMacOS;
    juce::int64 bytes = 0;
    juce::int64 checkedAt = 0; ///< ms since 1970 when the answer was read; 0 when not ok

    /** The "info" update event: type, the flags, the texts (without package address and
        checksum) and the two numbers. */
    juce::var toVar() const;
};

/** The feed's text read at most, in bytes of UTF-8: the fetch stops at 1,048,576 characters. */
inline constexpr std::size_t mostFeedBytes = 4 * 1024 * 1024;

/** JSON text from outside the process (the feed, the state file, an answer stored there) parsed
    only when the bounded check of outside text lets it through (engine/OutsideText.h): at most
    `mostBytes`, 64 levels deep and 4096 member names, none of which a real feed comes near;
    void otherwise. The framework's parser recurses once per level: a feed of 100,000 nested
    arrays from a captive portal would take the host's thread past the end of its stack. */
juce::var parseOutsideJson (const juce::String& text, std::size_t mostBytes);

/** Reads this product's entry of the feed text. Never fails: bad input gives ok false. */
UpdateInfo parseUpdates (const juce::String& text, const PluginInfo& pluginInfo);

/** A number from outside (the feed, the state file) as a 64-bit integer truncated toward zero:
    not-a-number gives 0 and values beyond the integer's range give its nearest limit. */
juce::int64 toInt64Clamped (double value);

/** The current wall-clock time in milliseconds since 1970. */
juce::int64 wallClockMs();
} // namespace fernwick
