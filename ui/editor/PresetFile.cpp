// The user presets' files: written through a temporary file beside the target, read back with
// every value repaired to what its knob accepts, deleted through the Trash.

#include "ui/editor/PresetFile.h"

#include "processor/OutsideFiles.h"
#include "processor/ReplaceFile.h"

#include <algorithm>
#include <cmath>

namespace presetFile
{
namespace
{
/** A preset file read at most: one is about 200 bytes. */
constexpr std::size_t mostPresetBytes = 64 * 1024;
/** A preset is one element with eight attributes; the bounds keep damaged files on short paths. */
constexpr gw::outsidetext::XmlBounds presetBounds { mostPresetBytes, 16, 64 };

bool isAsciiSpace (juce::juce_wchar c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isAsciiDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }

/** The leading decimal number of the text (after any white space), or nothing when the text
    does not start with one. The framework's reader is given only the number itself, with an
    exponent of at most four digits: it sums exponent digits in an int unchecked. */
std::optional<double> leadingDecimal (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (isAsciiSpace (*p))
        ++p;
    const auto start = p;
    if (*p == '-' || *p == '+')
        ++p;
    int digits = 0;
    for (; isAsciiDigit (*p); ++p)
        ++digits;
    if (*p == '.')
        for (++p; isAsciiDigit (*p); ++p)
            ++digits;
    if (digits == 0)
        return std::nullopt;
    if (*p == 'e' || *p == 'E')
    {
        auto exponent = p + 1;
        if (*exponent == '-' || *exponent == '+')
            ++exponent;
        int exponentDigits = 0;
        for (; isAsciiDigit (*exponent); ++exponent)
            ++exponentDigits;
        if (exponentDigits > 4)
            return std::nullopt;
        if (exponentDigits > 0)
            p = exponent;
    }
    return juce::String (start, p).getDoubleValue();
}

/** A decimal attribute: its leading number in single precision, the default when it is missing,
    not a number or not finite, else kept within the knob's range. */
float decimal (const juce::XmlElement& e, const char* name, float fallback, float lowest, float highest)
{
    if (! e.hasAttribute (name))
        return fallback;
    const auto read = leadingDecimal (e.getStringAttribute (name));
    if (! read)
        return fallback;
    const auto v = (float) *read;
    return std::isfinite (v) ? juce::jlimit (lowest, highest, v) : fallback;
}

/** The split switch: on when the first character after any white space is 1, t or y. */
bool switchedOn (const juce::XmlElement& e, const char* name)
{
    const auto first = e.getStringAttribute (name).trimStart()[0];
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

/** Character: the leading whole number, 1 when missing or not a number, below 1 as Natural,
    above 2 as Forward. Read digit by digit, so a number of any length keeps its side of the
    range instead of wrapping. */
int characterOf (const juce::XmlElement& e)
{
    if (! e.hasAttribute ("character"))
        return 1;
    const auto text = e.getStringAttribute ("character");
    auto p = text.getCharPointer();
    while (isAsciiSpace (*p))
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    if (! isAsciiDigit (*p))
        return 1;
    int value = 0; // the number, stopped at 3: anything above 2 reads the same
    for (; isAsciiDigit (*p); ++p)
        value = std::min (3, value * 10 + (int) (*p - '0'));
    if (negative && value > 0)
        return 0;
    return value < 1 ? 0 : std::min (value, 2);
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
    // Only a regular file of a preset's size is opened (a FIFO in the folder would hold the
    // window for ever), and the framework's parser sees only what the bounded check lets
    // through, which refuses a document cut off inside its element; the parser itself makes
    // what it can of other damage and says so only in its error text.
    const auto text = gw::outsidefiles::readText (file, mostPresetBytes);
    if (! text)
        return std::nullopt;
    const auto xml = gw::outsidefiles::parseXml (*text, presetBounds);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (elementName))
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
