#pragma once

#include <juce_core/juce_core.h>

namespace fernwick
{
/** Who is asking for updates: the window passes the slug "gainwright" with the plug-in's name and
    version as the build defines them. */
struct PluginInfo
{
    juce::String slug;     ///< lower-case product key: feed key, state-file key, product-page name
    juce::String name;     ///< display name used in messages
    juce::String version;  ///< the running version
};
} // namespace fernwick
