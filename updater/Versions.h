#pragma once

#include <juce_core/juce_core.h>

/** Version strings, the running macOS version and the product page. Pure and thread-safe. */
namespace fernwick
{
/** -1 when a is older than b, 1 when newer, 0 when both name the same version. A version is an
    optional leading "v", dotted numbers and an optional tag after the first "-", "+" or space;
    a tagged version is older than the same numbers without a tag. */
int compareVersions (const juce::String& a, const juce::String& b);

/** The running macOS product version as dotted text (such as 14.5); empty when the system does
    not tell, which is always the case on other systems unless a value was set below. */
juce::String currentMacOSVersion();

/** Where there is no macOS, the value currentMacOSVersion reports (empty by default), so that
    the release rules that depend on it can be exercised. No effect on macOS. */
void setNonMacOSVersion (const juce::String& version);

/** The product page for a product key: site root + "/plugins/" + slug + ".html", or the site
    root + "/" when the slug is not a plain lower-case key of at most 40 characters. */
juce::String pageUrl (const juce::String& slug);
} // namespace fernwick
