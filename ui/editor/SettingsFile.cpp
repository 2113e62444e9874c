#include "ui/editor/SettingsFile.h"

#include "processor/ReplaceFile.h"

namespace settingsFile
{
juce::var readSettings (const juce::File& file)
{
    auto* settings = new juce::DynamicObject();
    juce::var result (settings);

    if (! file.existsAsFile() || file.getSize() > sizeLimit)
        return result;

    const auto parsed = juce::JSON::parse (file.loadFileAsString());
    if (auto* read = parsed.getDynamicObject(); read != nullptr && ! parsed.isArray())
        for (const auto& property : read->getProperties())
            settings->setProperty (property.name, property.value);
    return result;
}

bool tourSwitchedOff (const juce::File& file)
{
    return (bool) readSettings (file).getProperty ("tourOff", false);
}

bool switchTourOff (const juce::File& file)
{
    auto settings = readSettings (file);
    settings.getDynamicObject()->setProperty ("tourOff", true);

    if (! file.getParentDirectory().createDirectory())
        return false;
    const auto json = juce::JSON::toString (settings, false);
    if (! gw::files::replaceText (file, json).wasOk())
        return false;
    gw::files::removeStaleTemporaries (file);
    return true;
}
} // namespace settingsFile
