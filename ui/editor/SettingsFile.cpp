#include "ui/editor/SettingsFile.h"

#include "processor/OutsideFiles.h"
#include "processor/ReplaceFile.h"

namespace settingsFile
{
namespace
{
// The window writes one key; the bounds leave room for every other one a user or a later
// version keeps there, while keeping the framework's parser on a short path.
constexpr gw::outsidetext::JsonBounds bounds { (std::size_t) sizeLimit, 64, 4096 };
} // namespace

juce::var readSettings (const juce::File& file)
{
    auto* settings = new juce::DynamicObject();
    juce::var result (settings);

    const auto text = gw::outsidefiles::readText (file, (std::size_t) sizeLimit);
    if (! text)
        return result;

    const auto parsed = gw::outsidefiles::parseJson (*text, bounds);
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
