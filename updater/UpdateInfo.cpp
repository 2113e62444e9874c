/*
 * Turns untrusted feed text into an UpdateInfo, and that into the event the window shows. The text
 * passes a size and nesting check before it is parsed, then the product's entry is picked by slug
 * and its fields are checked one by one. A bad version ends the reading with ok false, while a bad
 * package address or checksum only clears canInstall.
 */
#include "UpdateInfo.h"

#include "AddressRules.h"
#include "Versions.h"

#include "../engine/OutsideText.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace fernwick
{
namespace
{
constexpr int maxVersionLength = 32;
constexpr int maxNotesLength = 400;
constexpr int maxMinMacOSLength = 12;

bool isValidVersionText (const juce::String& version)
{
    // Capitals are refused: "1.9.0-beta" passes, "1.9.0-RC1" does not.
    return version.isNotEmpty() && version.length() <= maxVersionLength
           && version.containsOnly ("0123456789.-abcdefghijklmnopqrstuvwxyz");
}

juce::String validMinMacOS (const juce::String& text)
{
    // Unusable text becomes empty, which parseUpdates takes as no minimum.
    return text.length() <= maxMinMacOSLength && text.containsOnly ("0123456789.") ? text : juce::String();
}

bool isSha256Text (const juce::String& text)
{
    return text.length() == 64 && text.containsOnly ("0123456789abcdef");
}

juce::var entryFor (const juce::String& text, const juce::String& slug)
{
    // An Identifier must not be made from an empty string.
    if (slug.isEmpty())
        return {};
    const auto feed = parseOutsideJson (text, mostFeedBytes);
    if (feed.getDynamicObject() == nullptr)
        return {};
    return feed.getProperty (juce::Identifier (slug), juce::var());
}
} // namespace

juce::var parseOutsideJson (const juce::String& text, std::size_t mostBytes)
{
    constexpr int deepestNesting = 64;
    constexpr int mostMembers = 4096;
    const auto* utf8 = text.toRawUTF8();
    if (gw::outsidetext::checkJson (utf8, std::strlen (utf8), { mostBytes, deepestNesting, mostMembers })
        != gw::outsidetext::Verdict::readable)
        return {};
    return juce::JSON::parse (text);
}

juce::int64 toInt64Clamped (double value)
{
    // Must come first: NaN fails both comparisons below and would reach the cast, which is
    // undefined for it.
    if (std::isnan (value))
        return 0;
    // 2^63 is exactly representable; anything at or above it saturates, as does anything below -2^63.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit)
        return std::numeric_limits<juce::int64>::max();
    // Strictly less, as -2^63 itself fits the integer.
    if (value < -limit)
        return std::numeric_limits<juce::int64>::min();
    return (juce::int64) value;
}

juce::int64 wallClockMs()
{
    return juce::Time::currentTimeMillis();
}

UpdateInfo parseUpdates (const juce::String& text, const PluginInfo& pluginInfo)
{
    UpdateInfo info;
    info.current = pluginInfo.version;
    info.page = pageUrl (pluginInfo.slug);

    const auto entry = entryFor (text, pluginInfo.slug);
    const auto version = entry.getProperty ("version", juce::var()).toString().trim();
    // Current version and page are already set, so even a failed answer carries them.
    if (! isValidVersionText (version))
        return info;

    info.ok = true;
    info.latest = version;
    info.newer = compareVersions (info.current, info.latest) < 0;
    info.notes = entry.getProperty ("notes", juce::var()).toString().substring (0, maxNotesLength);
    info.minMacOS = validMinMacOS (entry.getProperty ("minMacOS", juce::var()).toString().trim());

    const auto runningMacOS = currentMacOSVersion();
    // An unknown running version or minimum does not count as too old.
    info.osTooOld = info.newer && info.minMacOS.isNotEmpty() && runningMacOS.isNotEmpty()
                    && compareVersions (runningMacOS, info.minMacOS) < 0;

    const auto package = entry.getProperty ("pkg", juce::var());
    info.url = package.getProperty ("url", juce::var()).toString();
    // Lower-cased first because isSha256Text refuses capitals.
    info.sha256 = package.getProperty ("sha256", juce::var()).toString().trim().toLowerCase();
    info.bytes = toInt64Clamped ((double) package.getProperty ("bytes", juce::var()));

    // Needs osTooOld, url and sha256 from above. The skipped flag is not set here and stays false.
    info.canInstall = ! info.osTooOld && isMakerAddress (info.url) && isSha256Text (info.sha256);
    info.checkedAt = wallClockMs();
    return info;
}

juce::var UpdateInfo::toVar() const
{
    auto* event = new juce::DynamicObject();
    event->setProperty ("type", "info");
    event->setProperty ("ok", ok);
    event->setProperty ("newer", newer);
    event->setProperty ("skipped", skipped);
    event->setProperty ("canInstall", canInstall);
    event->setProperty ("osTooOld", osTooOld);
    event->setProperty ("minMacOS", minMacOS);
    event->setProperty ("current", current);
    event->setProperty ("latest", latest);
    event->setProperty ("notes", notes);
    event->setProperty ("page", page);
    // A double holds whole numbers exactly up to 2^53, far above any millisecond time of today.
    event->setProperty ("bytes", (double) bytes);
    event->setProperty ("checkedAt", (double) checkedAt);
    return juce::var (event);
}
} // namespace fernwick
