#include "UserFiles.h"

#include "PluginProcessor.h"

#include <cstdlib>

namespace gw::userfiles
{
juce::File fileFromEnvironment (const char* variable, const juce::File& fallback)
{
    const char* value = std::getenv (variable);
    if (value == nullptr || *value == 0)
        return fallback;

    // getChildFile takes an absolute path (or "~/...") as it is and anchors anything else at the
    // working directory, without the framework's debug complaint about relative paths.
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (value));
}
} // namespace gw::userfiles

juce::File GainwrightProcessor::userDir()
{
    // The same sub-path on every platform, so the folder reads alike in every support answer.
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Application Support")
        .getChildFile ("Fernwick")
        .getChildFile ("Gainwright");
}

juce::File GainwrightProcessor::settingsFile()
{
    return gw::userfiles::fileFromEnvironment (gw::userfiles::settingsFileVariable,
                                               userDir().getChildFile ("settings.json"));
}

juce::File GainwrightProcessor::styleFile()
{
    return gw::userfiles::fileFromEnvironment (gw::userfiles::styleFileVariable,
                                               userDir().getChildFile ("style.json"));
}
