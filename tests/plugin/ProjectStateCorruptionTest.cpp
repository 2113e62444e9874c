// Corrupt project states: real saved blocks, mutated at random (bytes flipped, cut short, counts
// changed, bytes inserted), loaded into a fresh processor. Loading must never crash or read out of
// bounds (this suite also runs under AddressSanitizer), a block that fails the wrapper test must
// change nothing, and whatever loads must lie within the clamps.
#include "ProjectStateTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

using namespace gwstate;

namespace
{
/** UTF-8 as RFC 3629 defines it: shortest forms only, no surrogates, nothing above U+10FFFF. */
bool validUtf8 (const std::string& s)
{
    for (size_t i = 0; i < s.size();)
    {
        const auto b = (unsigned char) s[i];
        const int extra = b < 0x80 ? 0 : (b & 0xe0) == 0xc0 ? 1 : (b & 0xf0) == 0xe0 ? 2 : (b & 0xf8) == 0xf0 ? 3 : -1;
        if (extra < 0 || i + (size_t) extra >= s.size() + (extra == 0 ? 1 : 0))
            return false;
        std::uint32_t cp = extra == 0 ? b : (std::uint32_t) (b & (0x3f >> extra));
        for (int k = 1; k <= extra; ++k)
        {
            const auto c = (unsigned char) s[i + (size_t) k];
            if ((c & 0xc0) != 0x80)
                return false;
            cp = cp << 6 | (c & 0x3f);
        }
        const std::uint32_t smallest[] = { 0, 0x80, 0x800, 0x10000 };
        if (cp < smallest[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        i += (size_t) extra + 1;
    }
    return true;
}

/** Whether the block passes the wrapper test: long enough, the magic, UTF-8 text, and a whole,
    well-formed "Gainwright" document without parse errors. */
bool passesWrapper (const juce::MemoryBlock& block)
{
    if (block.getSize() < 9 || std::memcmp (block.getData(), "VC2!", 4) != 0)
        return false;
    const auto* text = static_cast<const char*> (block.getData()) + 8;
    const auto length = strnlen (text, block.getSize() - 8);
    std::string copy (text, length);
    if (! validUtf8 (copy))
        return false;
    const auto xmlText = juce::String::fromUTF8 (copy.c_str(), (int) copy.size());
    juce::XmlDocument document (xmlText);
    auto xml = document.getDocumentElement();
    const auto ending = xmlText.trimEnd();
    return xml != nullptr && document.getLastParseError().isEmpty() && xml->hasTagName ("Gainwright")
        && (ending.endsWith ("</Gainwright>") || ending.endsWith ("/>"));
}

void expectWithinClamps (GainwrightProcessor& p, size_t blockSize)
{
    EXPECT_GE (p.reviewFilter, 0);
    EXPECT_LE (p.reviewFilter, 4);
    EXPECT_TRUE (std::isfinite (p.scale));
    EXPECT_GE (p.scale, 0.9f);
    EXPECT_LE (p.scale, 2.5f);
    EXPECT_GE ((int) p.planner, 1);
    EXPECT_LE ((int) p.planner, 4);

    const auto& e = p.edits;
    EXPECT_GE (e.styleSongs, 0);
    EXPECT_LE (e.styleSongs, 100000);
    for (const auto& pair : e.styleBase)
    {
        EXPECT_TRUE (std::isfinite (pair.amountSum));
        EXPECT_TRUE (pair.count == 0 || (pair.count >= 1 && pair.count <= 100000)) << pair.count;
        if (pair.count == 0)
        {
            EXPECT_EQ (pair.amountSum, 0.0f);
        }
    }
    EXPECT_TRUE (std::isfinite (e.chorusLiftDb));
    EXPECT_GE (e.chorusLiftDb, 0.5f);
    EXPECT_LE (e.chorusLiftDb, 3.0f);
    for (const auto& [key, d] : e.decisions)
    {
        EXPECT_GE (d, 0);
        EXPECT_LE (d, 3);
    }
    for (const auto& [key, a] : e.amounts)
    {
        EXPECT_TRUE (std::isfinite (a));
        EXPECT_GE (a, 0.0f);
        EXPECT_LE (a, 1.0f);
        ASSERT_TRUE (e.decisions.count (key) == 1);
        EXPECT_EQ (e.decisions.at (key), 3);
    }
    for (const auto* ranges : { &e.locks, &e.choruses })
        for (size_t i = 1; i < ranges->size(); ++i)
            EXPECT_LT ((*ranges)[i - 1].end, (*ranges)[i].start) << "merged ranges do not touch";

    if (p.take.frames.empty())
        return;
    EXPECT_GE (p.take.sampleRate, 8000.0);
    EXPECT_LE (p.take.sampleRate, 1536000.0);
    EXPECT_GE (p.take.hop, 1);
    EXPECT_LE (p.take.hop, 65536);
    EXPECT_LE (p.take.frames.size() * 28, blockSize); // no frame without its bytes in the block

    for (auto* parameter : p.getParameters())
    {
        const float v = parameter->getValue();
        EXPECT_TRUE (std::isfinite (v));
        EXPECT_GE (v, 0.0f);
        EXPECT_LE (v, 1.0f);
    }
}

/** Replaces the byte count in front of the frames' text. */
juce::MemoryBlock withFrameCount (const juce::MemoryBlock& block, const juce::String& count)
{
    auto xml = xmlOf (block);
    if (xml == nullptr)
        return block;
    auto* analysis = xml->getChildByName ("Analysis");
    const auto text = analysis->getStringAttribute ("frames2");
    analysis->setAttribute ("frames2", count + "." + text.fromFirstOccurrenceOf (".", false, false));
    return wrap (*xml);
}

/** Replaces the digits of one numeric attribute found in the block's text. */
juce::MemoryBlock withNumberChanged (const juce::MemoryBlock& block, std::mt19937& random)
{
    auto text = juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
    static const char* names[] = { "sr=\"", "hop=\"", "s=\"", "e=\"", "f=\"", "d=\"", "a=\"", "lift=\"",
                                   "scale=\"", "planner=\"", "reviewFilter=\"", "styleSongs=\"", "value=\"" };
    const juce::String name = names[random() % std::size (names)];
    const int at = text.indexOf (name);
    if (at < 0)
        return block;
    const int start = at + name.length();
    const int end = text.indexOfChar (start, '"');
    static const char* replacements[] = { "-1", "0", "1e308", "-1e308", "nan", "inf", "99999999999999999999",
                                          "-9223372036854775808", "2147483648", "4294967296", "1.5e-320", "", "x" };
    text = text.substring (0, start) + replacements[random() % std::size (replacements)] + text.substring (end);
    auto xml = juce::parseXML (text);
    return xml != nullptr ? wrap (*xml) : block;
}

juce::MemoryBlock mutate (const juce::MemoryBlock& original, std::mt19937& random)
{
    auto block = original;
    auto* bytes = static_cast<std::uint8_t*> (block.getData());
    const auto size = block.getSize();
    switch (random() % 6)
    {
        case 0: // bytes flipped
            for (int n = 1 + (int) (random() % 8); --n >= 0;)
                bytes[random() % size] ^= (std::uint8_t) (1u << (random() % 8));
            return block;
        case 1: // cut short
            block.setSize (random() % size);
            return block;
        case 2: // the frame count changed
        {
            const auto xml = xmlOf (original);
            const auto text = xml->getChildByName ("Analysis")->getStringAttribute ("frames2");
            const auto count = text.upToFirstOccurrenceOf (".", false, false).getLargeIntValue();
            const juce::String counts[] = { juce::String (count + 1 + (juce::int64) (random() % 64)),
                                            juce::String (count - (juce::int64) (random() % 40)),
                                            juce::String (count * 2), "2147483647", "4294967295", "-1", "0",
                                            juce::String ((juce::int64) (random() % 100000)) };
            return withFrameCount (original, counts[random() % std::size (counts)]);
        }
        case 3: // a number of the document changed
            return withNumberChanged (original, random);
        case 4: // bytes inserted
        {
            juce::MemoryBlock inserted;
            for (int n = 1 + (int) (random() % 16); --n >= 0;)
            {
                const auto b = (std::uint8_t) random();
                inserted.append (&b, 1);
            }
            block.insert (inserted.getData(), inserted.getSize(), random() % size);
            return block;
        }
        default: // a run of bytes overwritten
        {
            const auto at = random() % size;
            for (size_t i = at; i < std::min (size, at + 1 + random() % 64); ++i)
                bytes[i] = (std::uint8_t) random();
            return block;
        }
    }
}
} // namespace

TEST (ProjectStateCorruption, MutatedStatesNeverCrashAndLoadOnlyClampedValues)
{
    PrivateHome home;

    std::vector<juce::MemoryBlock> originals;
    {
        GainwrightProcessor fresh;
        originals.push_back (save (fresh));
        GainwrightProcessor edited;
        editEverything (edited, 120);
        originals.push_back (save (edited));
        GainwrightProcessor big;
        editEverything (big, 600);
        big.take.hop = 441;
        big.take.sampleRate = 44100.0;
        originals.push_back (save (big));
    }

    std::mt19937 random (20261231);
    int rejected = 0, loaded = 0;
    for (int round = 0; round < 1500; ++round)
    {
        const auto& original = originals[(size_t) round % originals.size()];
        const auto block = mutate (original, random);
        SCOPED_TRACE ("round " + std::to_string (round));

        GainwrightProcessor p;
        const auto before = save (p);
        load (p, block);
        if (! passesWrapper (block))
        {
            ++rejected;
            EXPECT_TRUE (save (p) == before) << "a block that fails the wrapper test changed the state";
            continue;
        }
        ++loaded;
        expectWithinClamps (p, block.getSize());

        // What loaded saves and loads again like any other state.
        GainwrightProcessor again;
        load (again, save (p));
        // The style base is written to four decimals, so only a value once saved comes back exactly.
        auto reloaded = again.edits;
        reloaded.styleBase = p.edits.styleBase;
        EXPECT_TRUE (reloaded == p.edits);
        EXPECT_EQ (again.take.frames.size(), p.take.frames.size());
        if (HasFailure())
            break;
    }
    // The mutations must reach both paths, or the test proves little.
    EXPECT_GT (rejected, 50);
    EXPECT_GT (loaded, 100);
}
