#pragma once

#include <juce_core/juce_core.h>

namespace gw::userfiles
{
/** Names of the two environment variables that move the settings and style files. */
inline constexpr const char* settingsFileVariable = "GW_SETTINGS_FILE";
inline constexpr const char* styleFileVariable = "GW_STYLE_FILE";

/** The file an environment variable names, when it is set and not empty; otherwise `fallback`.
    A relative value is resolved against the working directory, as the framework would. */
juce::File fileFromEnvironment (const char* variable, const juce::File& fallback);
} // namespace gw::userfiles
