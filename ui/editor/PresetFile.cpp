// The user presets' files: written through a temporary file beside the target, read back with
// every value repaired to what its knob accepts, deleted through the Trash.

#include "ui/editor/PresetFile.h"

#include "processor/ReplaceFile.h"

#include <algorithm>
#include <cmath>

namespace presetFile
{
namespace
{
/** A decimal attribute: its leading number in single precision, the default when it is missing
    or not finite, else kept within the knob's range. */
float decimal (const juce::XmlElement& e, const char* name, float fallback, float lowest, float highest)
{
    if (! e.hasAttribute (name))
        return fallback;
    const auto v = (float) e.getStringAttribute (name).getDoubleValue();
    return std::isfinite (v) ? juce::jlimit (lowest, highest, v) : fallback;
}

/** The split switch: on when the first character after any white space is 1, t or y. */
bool switchedOn (const juce::XmlElement& e, const char* name)
{
    const auto first = e.getStringAttribute (name).trimStart()[0];
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

/** Character: the leading whole number, 1 when missing, below 1 as Natural, above 2 as Forward. */
int characterOf (const juce::XmlElement& e)
{
    if (! e.hasAttribute ("character"))
        return 1;
    const int c = e.getStringAttribute ("character").getIntValue();
    return c < 1 ? 0 : std::min (c, 2);
}
} // namespace

std::function<bool (const juce::File&)> moveToTrash = [] (const juce::File& f) { return f.moveToTrash(); };

std::unique_ptr<juce::XmlElement> elementOf (const Preset& p)
{
    auto e = std::make_unique<juce::XmlElement> (elementName);
    // Doubles, so the framework writes them as it serialises numbers for XML ("55.0", "2.5").
    e->setAttribute ("ride", (double) p.ride);
    e->setAttribute ("preserve", (double) p.preserve);
    e->setAttribute ("range", (double) p.range);
    e->setAttribute ("split", p.split ? "1" : "0");
    e->setAttribute ("boost", (double) p.boost);
    e->setAttribute ("cut", (double) p.cut);
    e->setAttribute ("character", p.character);
    e->setAttribute ("silence", (double) p.silence);
    return e;
}

juce::String documentText (const Preset& p)
{
    return elementOf (p)->toString(); // the default text format: UTF-8 declaration, CR LF, wrap at 60
}

juce::File fileFor (const juce::File& folder, const juce::String& name)
{
    return folder.getChildFile (name + extension);
}

bool write (const juce::File& folder, const juce::String& name, const Preset& values)
{
    if (! folder.createDirectory().wasOk())
        return false;
    // Through a hidden temporary file whose write is checked before it replaces the target, so
    // a full disk leaves an existing preset as it was and lists no half-written one.
    const auto target = fileFor (folder, name);
    const auto text = documentText (values).toStdString();
    if (! gw::files::replaceContent (target, text.data(), text.size()).wasOk())
        return false;
    gw::files::removeStaleTemporaries (target);
    return true;
}

std::optional<Preset> read (const juce::File& file)
{
    // The framework's parser makes what it can of a damaged document and says so only in its
    // error text: a file cut short is no preset.
    juce::XmlDocument document (file);
    const auto xml = document.getDocumentElement();
    if (xml == nullptr || document.getLastParseError().isNotEmpty() || ! xml->getTagName().equalsIgnoreCase (elementName))
        return std::nullopt;

    Preset p;
    p.name = file.getFileNameWithoutExtension();
    p.description = "Your preset";
    p.ride = decimal (*xml, "ride", 55.0f, 0.0f, 100.0f);
    p.preserve = decimal (*xml, "preserve", 80.0f, 0.0f, 100.0f);
    p.range = decimal (*xml, "range", 4.0f, 0.5f, 12.0f);
    p.split = switchedOn (*xml, "split");
    p.boost = decimal (*xml, "boost", 4.0f, 0.5f, 12.0f);
    p.cut = decimal (*xml, "cut", 4.0f, 0.5f, 12.0f);
    p.character = characterOf (*xml);
    p.silence = decimal (*xml, "silence", -50.0f, -70.0f, -30.0f);
    return p;
}

std::vector<Preset> readFolder (const juce::File& folder)
{
    auto files = folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + extension);
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b) {
        return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0;
    });

    std::vector<Preset> presets;
    for (const auto& f : files)
        if (auto p = read (f))
            presets.push_back (std::move (*p));
    return presets;
}

void remove (const juce::File& file)
{
    if (file.existsAsFile() && ! (moveToTrash && moveToTrash (file)))
        file.deleteFile();
}
} // namespace presetFile
