#include "PluginProcessor.h"
#include "FloatNarrowing.h"
#include "StateTextCheck.h"

#include "../engine/EditRanges.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

// The project state: one XML document in the framework's binary wrapper. Both directions run on a
// host thread under the edit lock's priority acquisition. Whatever the host hands back may be cut,
// corrupt or from an older version: nothing here trusts a count, a number or an allocation size
// that the text itself does not back up.

namespace
{
constexpr const char* stateVersion = "1.8.0";
constexpr std::uint32_t wrapperMagic = 0x21324356; // "VC2!"
constexpr int wrapperHeaderBytes = 8;

constexpr int frameRecordBytes = 28;       // hop index, weighted, full, above 4 kHz, peak, above 1.2 kHz
constexpr int legacyFrameRecordBytes = 24; // the same without the 1.2 kHz power

constexpr double lowestTakeRate = 8000.0;
constexpr double highestTakeRate = 1536000.0;
constexpr std::int64_t longestHop = 65536;
constexpr std::int64_t styleCountAtMost = 100000;

// ---- numbers in text ---------------------------------------------------------------------
// The framework's integer readers are 32-bit and overflow silently; positions and hop indexes
// are 64-bit, and a corrupt digit run must not wrap into a plausible value.

/** Leading integer of the text (spaces, optional sign, digits; the rest ignored), saturated to
    the 64-bit range. Nothing when there is no digit. */
std::optional<std::int64_t> readInt64 (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }
    if (! p.isDigit())
        return std::nullopt;

    const std::uint64_t limit = negative ? (std::uint64_t) std::numeric_limits<std::int64_t>::max() + 1u
                                         : (std::uint64_t) std::numeric_limits<std::int64_t>::max();
    std::uint64_t magnitude = 0;
    for (; p.isDigit(); ++p)
    {
        const auto digit = (std::uint64_t) (*p - '0');
        magnitude = magnitude > (limit - digit) / 10u ? limit : magnitude * 10u + digit;
    }
    if (! negative)
        return (std::int64_t) magnitude;
    if (magnitude == limit)
        return std::numeric_limits<std::int64_t>::min();
    return -(std::int64_t) magnitude;
}

/** A decimal number, the whole text (surrounding spaces allowed): sign, digits with an optional
    point, an optional exponent of at most four digits. Nothing for anything else. */
std::optional<double> readDouble (const juce::String& raw)
{
    const auto text = raw.trim();
    auto p = text.getCharPointer();
    if (*p == '-' || *p == '+')
        ++p;
    int digits = 0;
    for (; p.isDigit(); ++p)
        ++digits;
    if (*p == '.')
        for (++p; p.isDigit(); ++p)
            ++digits;
    if (digits == 0)
        return std::nullopt;
    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '-' || *p == '+')
            ++p;
        int exponentDigits = 0;
        for (; p.isDigit(); ++p)
            ++exponentDigits;
        if (exponentDigits == 0 || exponentDigits > 4)
            return std::nullopt;
    }
    if (! p.isEmpty())
        return std::nullopt;
    return text.getDoubleValue();
}

using gw::numbers::toFloat;

std::optional<std::int64_t> intAttribute (const juce::XmlElement& e, const char* name)
{
    if (! e.hasAttribute (name))
        return std::nullopt;
    return readInt64 (e.getStringAttribute (name));
}

std::optional<double> doubleAttribute (const juce::XmlElement& e, const char* name)
{
    if (! e.hasAttribute (name))
        return std::nullopt;
    return readDouble (e.getStringAttribute (name));
}

/** A finite double attribute, else the fallback. */
double finiteOr (const juce::XmlElement& e, const char* name, double fallback)
{
    const auto v = doubleAttribute (e, name);
    return v && std::isfinite (*v) ? *v : fallback;
}

// ---- frames in the framework's memory-block text form -------------------------------------

void putLE32 (std::uint8_t* d, std::uint32_t v) noexcept
{
    for (int i = 0; i < 4; ++i)
        d[i] = (std::uint8_t) (v >> (8 * i));
}

void putLE64 (std::uint8_t* d, std::uint64_t v) noexcept
{
    for (int i = 0; i < 8; ++i)
        d[i] = (std::uint8_t) (v >> (8 * i));
}

std::uint32_t getLE32 (const std::uint8_t* d) noexcept
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= (std::uint32_t) d[i] << (8 * i);
    return v;
}

std::uint64_t getLE64 (const std::uint8_t* d) noexcept
{
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= (std::uint64_t) d[i] << (8 * i);
    return v;
}

std::uint32_t floatBits (float f) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &f, sizeof bits);
    return bits;
}

float bitsFloat (std::uint32_t bits) noexcept
{
    float f;
    std::memcpy (&f, &bits, sizeof f);
    return f;
}

// The framework's memory-block text form: the byte count in decimal, ".", then the bits taken six
// at a time from the lowest bit of the first byte upwards, over the framework's own alphabet. The
// framework's encoder and decoder go bit by bit; a 10-minute take is 1.7 MB, so these do the same
// a byte at a time and give exactly the framework's text and bytes.
constexpr char blockAlphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
constexpr int firstAlphabetChar = '+';
constexpr std::int8_t blockValues[] = { // by character - '+', for '+' .. 'z'; other characters count as 0
    63, 0, 0, 0, 0, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 0, 0, 0, 0, 0, 0, 0,
    1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
    0, 0, 0, 0, 0, 0, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52
};

void appendBlockText (const std::uint8_t* d, size_t size, juce::MemoryOutputStream& out)
{
    out << juce::String ((unsigned int) size) << ".";
    const size_t numChars = ((size << 3) + 5) / 6;
    juce::HeapBlock<char> chars (numChars);
    std::uint32_t bits = 0;
    int held = 0;
    size_t next = 0;
    for (size_t c = 0; c < numChars; ++c)
    {
        if (held < 6)
        {
            bits |= (std::uint32_t) (next < size ? d[next] : 0u) << held;
            ++next;
            held += 8;
        }
        chars[c] = blockAlphabet[bits & 63u];
        bits >>= 6;
        held -= 6;
    }
    out.write (chars.get(), numChars);
}

juce::MemoryBlock frameRecords (const gw::AnalysisData& take)
{
    juce::MemoryBlock block (take.frames.size() * (size_t) frameRecordBytes);
    auto* d = static_cast<std::uint8_t*> (block.getData());
    for (const auto& [hopIndex, f] : take.frames)
    {
        putLE64 (d, (std::uint64_t) hopIndex);
        putLE32 (d + 8, floatBits (f.weighted));
        putLE32 (d + 12, floatBits (f.full));
        putLE32 (d + 16, floatBits (f.above4k));
        putLE32 (d + 20, floatBits (f.peak));
        putLE32 (d + 24, floatBits (f.above1k2));
        d += frameRecordBytes;
    }
    return block;
}

/** Decodes the framework's memory-block text form. The framework sizes its buffer from the byte
    count before the "." alone, so a corrupt count could ask for gigabytes: the count must be
    plain digits and no more than the characters after the "." can carry. */
bool decodeBlock (const juce::String& text, juce::MemoryBlock& out)
{
    const char* s = text.toRawUTF8();
    const char* dot = std::strchr (s, '.');
    if (dot == nullptr || dot == s)
        return false;

    std::uint64_t count = 0;
    for (const char* p = s; p < dot; ++p)
    {
        if (*p < '0' || *p > '9')
            return false;
        count = count * 10u + (std::uint64_t) (*p - '0');
        if (count > (std::uint64_t) std::numeric_limits<int>::max())
            return false;
    }

    const auto characters = (std::uint64_t) std::strlen (dot + 1);
    if (count * 8u > characters * 6u)
        return false;

    out.setSize ((size_t) count, true);
    auto* d = static_cast<std::uint8_t*> (out.getData());
    std::uint32_t bits = 0;
    int held = 0;
    size_t written = 0;
    for (const char* p = dot + 1; *p != 0 && written < count; ++p)
    {
        // Like the framework: characters outside '+' .. 'z' are skipped, others inside it count.
        const int c = (int) (std::uint8_t) *p - firstAlphabetChar;
        if (c < 0 || c >= (int) sizeof (blockValues))
            continue;
        bits |= (std::uint32_t) blockValues[c] << held;
        held += 6;
        if (held >= 8)
        {
            d[written++] = (std::uint8_t) bits;
            bits >>= 8;
            held -= 8;
        }
    }
    if (held > 0 && written < count)
        d[written] = (std::uint8_t) bits;
    return true;
}

/** Whether a hop's samples lie where timeline arithmetic stays within 64 bits: positions up to
    2^62 samples either side, so that a position, its hop's end and the distance between any two
    positions are all representable. A saved take is nowhere near (2^62 samples are 95,000 years
    at the highest rate); a corrupt hop index is dropped rather than overflow later. */
bool onTheTimeline (std::int64_t hopIndex, std::int32_t hop) noexcept
{
    const std::int64_t limit = ((std::int64_t) 1 << 62) / std::max<std::int64_t> (1, hop);
    return hopIndex >= -limit && hopIndex < limit;
}

/** Whether a sample position lies within 2^62 samples of the timeline's origin (see above). */
bool positionOnTheTimeline (std::int64_t position) noexcept
{
    const std::int64_t limit = (std::int64_t) 1 << 62;
    return position >= -limit && position < limit;
}

/** Fills the take's frames from records of `recordBytes`; a partial last record and records whose
    hop index lies off the timeline are ignored. */
bool decodeFrames (const juce::String& text, int recordBytes, gw::AnalysisData& take)
{
    juce::MemoryBlock block;
    if (! decodeBlock (text, block))
        return false;

    const auto* d = static_cast<const std::uint8_t*> (block.getData());
    const auto records = block.getSize() / (size_t) recordBytes;
    for (size_t r = 0; r < records; ++r, d += recordBytes)
    {
        gw::Frame f;
        f.weighted = bitsFloat (getLE32 (d + 8));
        f.full = bitsFloat (getLE32 (d + 12));
        f.above4k = bitsFloat (getLE32 (d + 16));
        f.peak = bitsFloat (getLE32 (d + 20));
        f.above1k2 = recordBytes >= frameRecordBytes ? bitsFloat (getLE32 (d + 24)) : -1.0f;
        f = gw::cleanFrame (f); // a damaged project's values are taken as the planner takes them
        const auto hopIndex = (std::int64_t) getLE64 (d);
        if (! onTheTimeline (hopIndex, take.hop))
            continue;
        // Saved takes are in hop order, so the end is almost always the right place; a repeated
        // index keeps the later record.
        if (take.frames.empty() || hopIndex > take.frames.rbegin()->first)
            take.frames.emplace_hint (take.frames.end(), hopIndex, f);
        else
            take.frames[hopIndex] = f;
    }
    return true;
}

// ---- the wrapper ------------------------------------------------------------------------

/** Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF). The framework's
    text classes step over a broken multi-byte sequence by its lead byte alone and can then read
    past the end of the text, so corrupt bytes never reach them. */
bool isStrictUtf8 (const std::uint8_t* s, size_t length) noexcept
{
    for (size_t i = 0; i < length;)
    {
        const auto b = s[i];
        if (b < 0x80)
        {
            ++i;
            continue;
        }
        int extra;
        std::uint32_t cp;
        if ((b & 0xe0) == 0xc0) { extra = 1; cp = b & 0x1fu; }
        else if ((b & 0xf0) == 0xe0) { extra = 2; cp = b & 0x0fu; }
        else if ((b & 0xf8) == 0xf0) { extra = 3; cp = b & 0x07u; }
        else return false;
        if (i + (size_t) extra >= length)
            return false;
        for (int k = 1; k <= extra; ++k)
        {
            const auto c = s[i + (size_t) k];
            if ((c & 0xc0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3fu);
        }
        static constexpr std::uint32_t smallest[] = { 0, 0x80, 0x800, 0x10000 };
        if (cp < smallest[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        i += (size_t) extra + 1;
    }
    return true;
}

/** The XML of a state block, or nothing when it is not one: too short, no magic, text the parser
    must not be given (see StateTextCheck.h), XML that is not well-formed or not whole.
    The length field is not trusted; the text runs to the first zero byte or the block's end. */
std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < wrapperHeaderBytes + 1)
        return nullptr;

    const auto* bytes = static_cast<const std::uint8_t*> (data);
    if (getLE32 (bytes) != wrapperMagic)
        return nullptr;

    const auto* text = reinterpret_cast<const char*> (bytes + wrapperHeaderBytes);
    const auto available = (size_t) sizeInBytes - (size_t) wrapperHeaderBytes;
    const auto length = strnlen (text, available);

    if (length > (size_t) std::numeric_limits<int>::max() || ! isStrictUtf8 (bytes + wrapperHeaderBytes, length))
        return nullptr;
    // The parser recurses per nested element on the host's thread: text that could take it too
    // deep, or down a path that grows faster than the text, is refused before it starts.
    if (gw::statetext::check (text, length) != gw::statetext::Verdict::readable)
        return nullptr;
    const auto xmlText = juce::String::fromUTF8 (text, (int) length);

    // The framework's parser carries on over many faults and accepts a document cut short after
    // any complete element; a state that is not whole is not read at all.
    juce::XmlDocument document (xmlText);
    auto xml = document.getDocumentElement();
    if (xml == nullptr || document.getLastParseError().isNotEmpty() || ! xml->hasTagName ("Gainwright"))
        return nullptr;
    const auto ending = xmlText.trimEnd();
    if (! ending.endsWith ("</Gainwright>") && ! ending.endsWith ("/>"))
        return nullptr;
    return xml;
}

constexpr const char* framesMarker = "GwFramesTextGoesHere";

/** The framework's state wrapper around the document, as copyXmlToBinary writes it, with the
    frames' text in place of the marker. */
void writeWrapper (const juce::XmlElement& root, const juce::MemoryBlock& frames, juce::MemoryBlock& destData)
{
    juce::MemoryOutputStream xml;
    root.writeTo (xml, juce::XmlElement::TextFormat().singleLine());

    // Quotes inside attribute values are escaped, so only an attribute itself matches. The
    // parameter tree, written before the take, keeps whatever a loaded project put into it; what
    // follows the take has fixed attribute names, so the take's own attribute is the last match.
    const std::string attribute = std::string ("frames2=\"") + framesMarker + "\"";
    const auto* text = static_cast<const char*> (xml.getData());
    const auto* textEnd = text + xml.getDataSize();
    const auto* found = std::find_end (text, textEnd, attribute.begin(), attribute.end());
    const bool marked = found != textEnd;
    jassert (marked);
    const auto markerAt = marked ? (size_t) (found - text) + std::strlen ("frames2=\"") : xml.getDataSize();
    const auto markerEnd = marked ? markerAt + std::strlen (framesMarker) : xml.getDataSize();

    {
        juce::MemoryOutputStream out (destData, false);
        out.writeInt ((int) wrapperMagic);
        out.writeInt (0);
        out.write (text, markerAt);
        if (marked)
            appendBlockText (static_cast<const std::uint8_t*> (frames.getData()), frames.getSize(), out);
        out.write (text + markerEnd, xml.getDataSize() - markerEnd);
        out.writeByte (0);
    }
    // The length of the text, as the framework writes it (it is not read back).
    putLE32 (static_cast<std::uint8_t*> (destData.getData()) + 4, (std::uint32_t) (destData.getSize() - 9));
}

// ---- pieces of the document --------------------------------------------------------------

juce::String styleBaseText (const gw::StyleStats& base)
{
    juce::StringArray pairs;
    for (const auto& p : base)
        pairs.add (juce::String ((double) p.amountSum, 4) + ":" + juce::String (p.count));
    return pairs.joinIntoString (",");
}

gw::StyleStats readStyleBase (const juce::String& text)
{
    gw::StyleStats base {};
    const auto items = juce::StringArray::fromTokens (text, ",", {});
    for (int i = 0; i < gw::styleClassCount && i < items.size(); ++i)
    {
        const auto& item = items[i];
        const int colon = item.indexOfChar (':');
        if (colon < 0)
            continue;
        const auto value = readDouble (item.substring (0, colon));
        const auto count = readInt64 (item.substring (colon + 1));
        if (! value || ! count)
            continue;
        const float v = toFloat (*value);
        if (std::isfinite (v) && *count >= 1 && *count <= styleCountAtMost)
            base[(size_t) i] = { v, (std::int32_t) *count };
    }
    return base;
}

juce::String themeFromOlderNumber (std::int64_t theme)
{
    if (theme == 1)
        return "Fernwick Light";
    if (theme == 2)
        return "Fernwick Ribbon";
    return "Fernwick";
}

// The framework appends a child by walking the whole child list, so a list built front to back
// costs time in the square of its length (100,000 marks took seconds). Children are therefore
// added at the front, last one first: each addition is one step and the order is as written.

void writeRanges (juce::XmlElement& parent, const char* tag, const std::vector<gw::LockRange>& ranges, bool withReview)
{
    for (auto r = ranges.rbegin(); r != ranges.rend(); ++r)
    {
        auto* e = new juce::XmlElement (tag);
        e->setAttribute ("s", juce::String (r->start));
        e->setAttribute ("e", juce::String (r->end));
        if (withReview && r->review)
            e->setAttribute ("r", 1);
        parent.prependChildElement (e);
    }
}

void writeDecisions (juce::XmlElement& parent, const gw::UserEdits& edits)
{
    for (auto entry = edits.decisions.rbegin(); entry != edits.decisions.rend(); ++entry)
    {
        const auto& [startHop, d] = *entry;
        auto* e = new juce::XmlElement ("D");
        e->setAttribute ("f", juce::String (startHop));
        e->setAttribute ("d", (int) d);
        if (d == gw::decisionCustom)
            if (const auto a = edits.amounts.find (startHop); a != edits.amounts.end())
                e->setAttribute ("a", (double) a->second);
        parent.prependChildElement (e);
    }
}

std::vector<gw::LockRange> readRanges (const juce::XmlElement* parent, const char* tag, bool withReview)
{
    std::vector<gw::LockRange> ranges;
    if (parent == nullptr)
        return ranges;
    for (auto* e : parent->getChildWithTagNameIterator (tag))
    {
        const auto s = intAttribute (*e, "s");
        const auto end = intAttribute (*e, "e");
        if (! s || ! end)
            continue;
        // Marks off the timeline can only come from a damaged block: like frames there, they are
        // dropped, since the curve's distances between positions would overflow.
        if (! positionOnTheTimeline (*s) || ! positionOnTheTimeline (*end))
            continue;
        // A mark that ends where it starts, or before, acts on no sample and no click can reach it
        // to remove it (the plug-in writes none): a Protect one flagged for review would ask the
        // user for good to check a mark there is no finding.
        if (*end <= *s)
            continue;
        ranges.push_back ({ *s, *end, withReview && e->getBoolAttribute ("r", false) });
    }
    return ranges;
}

/** A parameter value that the parameter tree can take: a finite number. */
bool usableParameterValue (const juce::var& v)
{
    if (v.isString())
    {
        const auto d = readDouble (v.toString());
        return d && std::isfinite (*d);
    }
    return (v.isInt() || v.isInt64() || v.isDouble() || v.isBool()) && std::isfinite ((double) v);
}

/** Drops "base64:" attributes (the value-tree reader decodes them as memory blocks, sized by
    their own count) whose count the text cannot back. */
void dropImplausibleBlocks (juce::XmlElement& e)
{
    for (int i = e.getNumAttributes(); --i >= 0;)
    {
        const auto name = e.getAttributeName (i);
        if (! name.startsWith ("base64:"))
            continue;
        const auto value = e.getAttributeValue (i);
        const int dot = value.indexOfChar ('.');
        bool plausible = dot > 0 && value.substring (0, dot).containsOnly ("0123456789");
        if (plausible)
        {
            const auto count = readInt64 (value.substring (0, dot)).value_or (-1);
            plausible = count >= 0 && (std::uint64_t) count * 8u <= (std::uint64_t) (value.length() - dot - 1) * 6u;
        }
        if (! plausible)
            e.removeAttribute (name);
    }
    for (auto* child : e.getChildIterator())
        dropImplausibleBlocks (*child);
}
} // namespace

void GainwrightProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const FairLock::ScopedPriority lock (editLock);

    juce::XmlElement root ("Gainwright");
    root.setAttribute ("version", stateVersion);
    root.setAttribute ("themeName", themeName);
    root.setAttribute ("cardCompact", cardCompact ? 1 : 0);
    root.setAttribute ("reviewFilter", (int) reviewFilter);
    root.setAttribute ("showSmall", showSmall ? 1 : 0);
    root.setAttribute ("preset", preset);
    root.setAttribute ("scale", (double) scale);
    root.setAttribute ("planner", (int) planner);
    root.setAttribute ("styleOn", edits.styleOn ? 1 : 0);
    root.setAttribute ("styleId", styleId);
    root.setAttribute ("styleSongs", (int) edits.styleSongs);
    root.setAttribute ("styleBase", styleBaseText (edits.styleBase));

    // copyState flushes every parameter's current value into the tree under the tree's own lock.
    if (auto params = parameters.copyState().createXml())
        root.addChildElement (params.release());

    // While a capture replaces the take, the project is still the earlier take with the edits
    // made on it: the capture's part-take, planned with decisions keyed to the earlier plan's
    // moves, is no project to come back to.
    const auto& savedTake = projectTake();
    auto* analysis = root.createNewChildElement ("Analysis");
    analysis->setAttribute ("sr", savedTake.sampleRate);
    analysis->setAttribute ("hop", (int) savedTake.hop);
    // The frames' text needs no escaping and is most of the document: it is spliced into the
    // written bytes in place of a marker rather than going through the XML writer.
    analysis->setAttribute ("frames2", framesMarker);

    writeRanges (*root.createNewChildElement ("Locks"), "L", edits.locks, false);
    writeRanges (*root.createNewChildElement ("Protects"), "P", edits.protects, true);

    if (edits.chorusLiftDb != 1.5f || ! edits.chorusOn || ! edits.choruses.empty())
    {
        auto* choruses = root.createNewChildElement ("Choruses");
        choruses->setAttribute ("lift", (double) edits.chorusLiftDb);
        choruses->setAttribute ("on", edits.chorusOn ? 1 : 0);
        writeRanges (*choruses, "C", edits.choruses, false);
    }

    writeDecisions (*root.createNewChildElement ("Decisions"), edits);

    writeWrapper (root, frameRecords (savedTake), destData);
}

void GainwrightProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    loadState (data, sizeInBytes);
}

bool GainwrightProcessor::loadState (const void* data, int sizeInBytes)
{
    const FairLock::ScopedPriority lock (editLock);
    if (! restoreState (data, sizeInBytes))
        return false;
    rebuildNow();
    // What the host just gave is what it has: no change to tell it of.
    takeStateAsHostsOwn();
    return true;
}

bool GainwrightProcessor::restoreState (const void* data, int sizeInBytes)
{
    const FairLock::Scoped lock (editLock);

    const auto xml = parseStateBlock (data, sizeInBytes);
    if (xml == nullptr)
        return false;

    // ---- window settings
    cardCompact = xml->getBoolAttribute ("cardCompact", false);
    showSmall = xml->getBoolAttribute ("showSmall", false);
    reviewFilter = (std::int32_t) juce::jlimit<std::int64_t> (0, 4, intAttribute (*xml, "reviewFilter").value_or (0));
    if (xml->hasAttribute ("preset"))
        preset = xml->getStringAttribute ("preset");
    if (xml->hasAttribute ("themeName"))
        themeName = xml->getStringAttribute ("themeName");
    else
        themeName = themeFromOlderNumber (intAttribute (*xml, "theme").value_or (0));
    scale = (float) juce::jlimit (0.9, 2.5, finiteOr (*xml, "scale", 1.0));
    // A project from before planner versions keeps the planner it was made with.
    planner = (std::int32_t) juce::jlimit<std::int64_t> (1, 4, intAttribute (*xml, "planner").value_or (1));

    // ---- parameters
    if (const auto* stored = xml->getChildByName (parameters.state.getType()))
    {
        juce::XmlElement checked (*stored);
        dropImplausibleBlocks (checked);
        auto tree = juce::ValueTree::fromXml (checked);
        if (tree.isValid())
        {
            static const juce::Identifier idKey ("id"), valueKey ("value");
            for (auto* id : ids::all)
            {
                auto* parameter = parameters.getParameter (id);
                if (parameter == nullptr)
                    continue;
                // Older projects have no Aim mode: they were made without it, so it stays off.
                const bool isAim = juce::String (id) == ids::aimMode;
                const float defaultValue = parameter->convertFrom0to1 (parameter->getDefaultValue());
                const float missingValue = isAim ? 0.0f : defaultValue;

                bool found = false;
                for (auto child : tree)
                {
                    if (child.getProperty (idKey).toString() != id)
                        continue;
                    found = true;
                    if (! child.hasProperty (valueKey))
                        child.setProperty (valueKey, missingValue, nullptr);
                    else if (! usableParameterValue (child.getProperty (valueKey)))
                        child.setProperty (valueKey, defaultValue, nullptr);
                }
                if (! found)
                {
                    juce::ValueTree child ("PARAM");
                    child.setProperty (idKey, id, nullptr);
                    child.setProperty (valueKey, missingValue, nullptr);
                    tree.appendChild (child, nullptr);
                }
            }
            parameters.replaceState (tree);
        }
    }

    // ---- take
    gw::AnalysisData loaded;
    if (const auto* analysis = xml->getChildByName ("Analysis"))
    {
        const auto rate = doubleAttribute (*analysis, "sr");
        const auto hop = intAttribute (*analysis, "hop");
        if (rate && hop && *rate >= lowestTakeRate && *rate <= highestTakeRate && *hop >= 1 && *hop <= longestHop)
        {
            loaded.sampleRate = *rate;
            loaded.hop = (std::int32_t) *hop;
            bool readable = true;
            if (analysis->hasAttribute ("frames2"))
                readable = decodeFrames (analysis->getStringAttribute ("frames2"), frameRecordBytes, loaded);
            else if (analysis->hasAttribute ("frames"))
                readable = decodeFrames (analysis->getStringAttribute ("frames"), legacyFrameRecordBytes, loaded);
            if (! readable)
                loaded.clear();
        }
    }
    take = std::move (loaded);

    // ---- marks, style and decisions, into a fresh set of edits
    gw::UserEdits restored;
    restored.locks = readRanges (xml->getChildByName ("Locks"), "L", false);
    gw::mergeRanges (restored.locks);
    restored.protects = readRanges (xml->getChildByName ("Protects"), "P", true);
    if (const auto* choruses = xml->getChildByName ("Choruses"))
    {
        restored.choruses = readRanges (choruses, "C", false);
        gw::mergeRanges (restored.choruses);
        restored.chorusLiftDb = (float) juce::jlimit (0.5, 3.0, finiteOr (*choruses, "lift", 1.5));
        restored.chorusOn = choruses->getBoolAttribute ("on", true);
    }

    restored.styleOn = xml->getBoolAttribute ("styleOn", edits.styleOn);
    restored.styleSongs = (std::int32_t) juce::jlimit<std::int64_t> (0, styleCountAtMost,
                                                                     intAttribute (*xml, "styleSongs").value_or (0));
    if (xml->hasAttribute ("styleId"))
    {
        // The last write was of the song this instance held until now: another song's entry has
        // not been written, even when its statistics happen to be the same.
        const auto restoredId = xml->getStringAttribute ("styleId");
        if (restoredId != styleId)
            styleSnapshotValid = false;
        styleId = restoredId;
    }
    restored.styleBase = readStyleBase (xml->getStringAttribute ("styleBase"));

    if (const auto* decisions = xml->getChildByName ("Decisions"))
    {
        for (auto* e : decisions->getChildWithTagNameIterator ("D"))
        {
            const auto key = intAttribute (*e, "f");
            const auto d = intAttribute (*e, "d");
            if (! key || ! d || *d < gw::decisionKeep || *d > gw::decisionCustom)
                continue;
            // A repeated key keeps the later entry, amount included.
            restored.decisions[*key] = (gw::Decision) *d;
            restored.amounts.erase (*key);
            if (*d == gw::decisionCustom && e->hasAttribute ("a"))
            {
                const float a = toFloat (readDouble (e->getStringAttribute ("a")).value_or (std::numeric_limits<double>::quiet_NaN()));
                restored.amounts[*key] = std::isfinite (a) ? juce::jlimit (0.0f, 1.0f, a) : 1.0f;
            }
        }
    }
    edits = std::move (restored);

    // ---- what a restored project starts from
    // A capture in progress belonged to the project that is gone: it ends here, and what it
    // heard is dropped, since it would land in the restored take and be planned with its edits.
    if (listening)
    {
        engine.captureFlag.exchange (0);
        engine.ring.discardAll();
        listening = false;
        heard = false;
        newTake = false;
        earlierTake.clear();
        earlierPlan.reset();
    }
    undoStack.clear();
    redoStack.clear();
    // A drag under way goes on over the restored edits: it undoes to them, never to the edits of
    // the project that is gone.
    if (dragging)
        gestureStart = std::make_unique<gw::UserEdits> (edits);
    audition = -1;
    engine.requestReset();
    engine.clearAudioFlags();
    status = take.frames.empty() ? 0 : 4;
    return true;
}
