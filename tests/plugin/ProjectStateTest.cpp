// The project state the host saves: the wrapper, the document, the frames, older keys, clamps
// and what a restored project starts from.
#include "ProjectStateTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <random>

using namespace gwstate;

namespace
{
// Keeps the names in document order, so a test that joins them into one string pins both which
// attributes exist and the order they are written in.
juce::StringArray attributeNames (const juce::XmlElement& e)
{
    juce::StringArray names;
    for (int i = 0; i < e.getNumAttributes(); ++i)
        names.add (e.getAttributeName (i));
    return names;
}

// Takes the tags of the direct children alone, in document order and with repeats, so a missing,
// extra or moved element changes the joined string.
juce::StringArray childNames (const juce::XmlElement& e)
{
    juce::StringArray names;
    for (auto* c : e.getChildIterator())
        names.add (c->getTagName());
    return names;
}

/** A fresh processor's saved document, changed by `edit`, wrapped and loaded into `into`. */
void loadEdited (GainwrightProcessor& into, const std::function<void (juce::XmlElement&)>& edit,
                 GainwrightProcessor* source = nullptr)
{
    // Built even when a source is given; its save is used only when `source` is null. The edit
    // works on a parsed copy of the saved document, so the source itself is not touched by it.
    GainwrightProcessor fresh;
    auto xml = xmlOf (save (source != nullptr ? *source : fresh));
    edit (*xml);
    // Wrapping the edited tree writes the header again, so each test sends a well-formed block
    // whose only oddity is the one its edit put in.
    load (into, wrap (*xml));
}

/** Loads a saved document whose take, at 48 kHz in 480-sample hops, carries `frames2` as its
    frame records. */
void loadFrameRecords (GainwrightProcessor& into, const juce::String& frames2)
{
    // A fresh document has 0 for both rate and hop, and a take with either out of range is dropped
    // whole. Both must be set here or the records under test would never be looked at.
    loadEdited (into, [&] (juce::XmlElement& xml) {
        auto* a = xml.getChildByName ("Analysis");
        a->setAttribute ("sr", 48000.0);
        a->setAttribute ("hop", 480);
        a->setAttribute ("frames2", frames2);
    });
}

// Packs each record as an 8-byte hop index followed by the leading floats, in stored order:
// weighted, full, above4k, peak, above1k2. With `recordBytes` 28 all five floats go in (20 bytes);
// with 24 only four do (16 bytes) and the fifth is left out. More than 28 would read past the
// array.
juce::MemoryBlock framesBlock (const std::vector<std::pair<std::int64_t, std::array<float, 5>>>& records, int recordBytes)
{
    juce::MemoryBlock block;
    for (const auto& [k, v] : records)
    {
        block.append (&k, 8);
        block.append (v.data(), (size_t) (recordBytes - 8));
    }
    return block;
}
} // namespace

// ---- the saved bytes ---------------------------------------------------------------------

TEST (ProjectStateSave, FreshInstanceSavesTheDefaultDocument)
{
    // Declared before the processor, so it is built first and destroyed last and is in place for
    // the processor's whole life. The other tests keep the same order.
    PrivateHome home;
    GainwrightProcessor p;
    const auto block = save (p);
    const auto* bytes = static_cast<const std::uint8_t*> (block.getData());

    // Nine bytes is the smallest wrapper: four of magic, four of length and a closing zero. The
    // test must stop here if there are fewer, because the unsigned `getSize() - 9` below would
    // wrap round to a huge number.
    ASSERT_GE (block.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    // Copied out with memcpy rather than read through a cast pointer, which keeps the read free of
    // alignment and aliasing rules.
    std::uint32_t length = 0;
    std::memcpy (&length, bytes + 4, 4);
    // The length counts the text alone: the 8 header bytes and the final zero are not part of it.
    EXPECT_EQ (length, block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);
    const auto text = juce::String::fromUTF8 ((const char*) bytes + 8, (int) length);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_TRUE (text.endsWith ("</Gainwright>"));
    // Measuring the decoded text again ties the length field to the text itself, not just to the
    // size of the block.
    EXPECT_EQ ((size_t) text.getNumBytesAsUTF8(), (size_t) length);

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Gainwright");
    // The whole list is compared as one string, so adding, renaming or moving a root attribute
    // fails here and has to be a deliberate change of the format.
    EXPECT_EQ (attributeNames (*xml).joinIntoString (" "),
               "version themeName cardCompact reviewFilter showSmall preset scale planner styleOn styleId styleSongs styleBase");
    EXPECT_EQ (xml->getStringAttribute ("version"), "1.8.0");
    EXPECT_EQ (xml->getStringAttribute ("themeName"), "Light");
    EXPECT_EQ (xml->getStringAttribute ("cardCompact"), "0");
    EXPECT_EQ (xml->getStringAttribute ("reviewFilter"), "0");
    EXPECT_EQ (xml->getStringAttribute ("showSmall"), "0");
    EXPECT_EQ (xml->getStringAttribute ("preset"), "Default");
    EXPECT_EQ (xml->getDoubleAttribute ("scale"), 1.0);
    EXPECT_EQ (xml->getStringAttribute ("planner"), "4");
    EXPECT_EQ (xml->getStringAttribute ("styleOn"), "1");
    // Compared with the processor's own id, not with a literal, since the test sets none itself.
    EXPECT_EQ (xml->getStringAttribute ("styleId"), p.styleId);
    EXPECT_EQ (xml->getStringAttribute ("styleSongs"), "0");
    // Six pairs of a value with four decimals and a count. Entries without data are written as
    // zeros, so a pair's position in the list always says which entry it belongs to.
    EXPECT_EQ (xml->getStringAttribute ("styleBase"), "0.0000:0,0.0000:0,0.0000:0,0.0000:0,0.0000:0,0.0000:0");

    // There is no Choruses element here because the chorus settings are at their defaults; the
    // other three lists are written even when they are empty.
    EXPECT_EQ (childNames (*xml).joinIntoString (" "), "params Analysis Locks Protects Decisions");
    const auto* analysis = xml->getChildByName ("Analysis");
    EXPECT_EQ (attributeNames (*analysis).joinIntoString (" "), "sr hop frames2");
    // A fresh save writes the take's own rate: an empty take has none.
    EXPECT_EQ (analysis->getDoubleAttribute ("sr", -1.0), 0.0);
    EXPECT_EQ (analysis->getStringAttribute ("hop"), "0");
    // The framework's text form of a block is its byte count, a dot and then the data, so an empty
    // block is just "0.".
    EXPECT_EQ (analysis->getStringAttribute ("frames2"), "0.");
    for (const char* empty : { "Locks", "Protects", "Decisions" })
        EXPECT_EQ (xml->getChildByName (empty)->getNumChildElements(), 0) << empty;
}

// A record is an 8-byte index and five 4-byte floats, 28 bytes in all. The frames go in out of
// order, so the test also shows that the records come out by ascending index, negative ones first.
TEST (ProjectStateSave, FramesAre28ByteRecordsInHopOrderWith64BitIndexes)
{
    PrivateHome home;
    GainwrightProcessor p;
    // 2^40 + 3 does not fit in 32 bits: an index cut to 32 bits would come back as 3 and fail the
    // key comparison below.
    const std::int64_t far = ((std::int64_t) 1 << 40) + 3;
    p.take.sampleRate = 44100.0;
    p.take.hop = 441;
    p.take.frames[far] = { 1.0f, 2.0f, 3.0f, 4.0f, 5.0f }; // weighted, full, above4k, above1k2, peak
    // The -1 is the value a frame gets for above1k2 when it is loaded from an older record without
    // that power; it must be written as it stands.
    p.take.frames[-2] = { 0.5f, 0.25f, 0.125f, -1.0f, 0.75f };
    p.take.frames[7] = { 10.0f, 20.0f, 30.0f, 40.0f, 50.0f };

    const auto xml = xmlOf (save (p));
    const auto* analysis = xml->getChildByName ("Analysis");
    EXPECT_EQ (analysis->getDoubleAttribute ("sr"), 44100.0);
    EXPECT_EQ (analysis->getStringAttribute ("hop"), "441");
    const auto text = analysis->getStringAttribute ("frames2");
    // Three records of 28 bytes make 84, the byte count in front of the dot.
    EXPECT_TRUE (text.startsWith ("84."));

    juce::MemoryBlock records;
    ASSERT_TRUE (records.fromBase64Encoding (text));
    ASSERT_EQ (records.getSize(), 3u * 28u);
    const std::int64_t expectedKeys[] = { -2, 7, far };
    for (int r = 0; r < 3; ++r)
    {
        const auto* d = static_cast<const char*> (records.getData()) + r * 28;
        std::int64_t k;
        float v[5];
        // Records follow each other without padding, so the second starts at byte 28, which is not
        // a multiple of 8. The index and the floats are therefore copied out, not read in place.
        std::memcpy (&k, d, 8);
        std::memcpy (v, d + 8, 20);
        EXPECT_EQ (k, expectedKeys[r]);
        // `at` throws for an index the take does not hold, so a wrong key cannot be compared
        // against a frame made up on the spot.
        const auto& f = p.take.frames.at (k);
        EXPECT_EQ (v[0], f.weighted);
        EXPECT_EQ (v[1], f.full);
        EXPECT_EQ (v[2], f.above4k);
        EXPECT_EQ (v[3], f.peak);     // the peak comes before
        EXPECT_EQ (v[4], f.above1k2); // the power above 1.2 kHz
    }
}

// Zero to seven frames cover each way the text can end. Four characters carry three bytes, and 28,
// 56 and 84 bytes leave remainders of 1, 2 and 0 when divided by 3, so the padding of the last
// character is tried in each form.
TEST (ProjectStateSave, BytesAreExactlyTheFrameworksWrapperAndTextForm)
{
    PrivateHome home;
    for (int frames = 0; frames <= 7; ++frames)
    {
        SCOPED_TRACE (frames);
        GainwrightProcessor p;
        if (frames > 0)
            editEverything (p, frames);
        // The saved block is parsed and written again through `wrap`. Equal bytes mean that
        // attribute order, escaping, number text, spacing and the length field all match what the
        // framework would write.
        const auto block = save (p);
        const auto xml = xmlOf (block);
        ASSERT_NE (xml, nullptr);
        // The framework writing the same document gives the same bytes.
        EXPECT_TRUE (wrap (*xml) == block);

        // The frames' text is the framework's own encoding of the records.
        const auto text = xml->getChildByName ("Analysis")->getStringAttribute ("frames2");
        juce::MemoryBlock records;
        ASSERT_TRUE (records.fromBase64Encoding (text));
        // Decoding alone would accept stray characters and odd trailing bits. Encoding the decoded
        // records again and getting the same text rules both out.
        EXPECT_EQ (records.toBase64Encoding(), text);
        EXPECT_EQ (records.getSize(), p.take.frames.size() * 28);
    }
}

// The framework's decoder is the reference: the same text goes through `fromBase64Encoding` and
// through a project load, and both must yield the same frames. Even rounds use clean text, odd
// rounds text with foreign characters in it.
TEST (ProjectStateLoad, FramesTextIsDecodedAsTheFrameworkDecodesIt)
{
    PrivateHome home;
    // The standard fixes this generator's sequence for a given seed, so the test does not draw a
    // new stream on each run.
    std::mt19937 random (99);
    for (int round = 0; round < 40; ++round)
    {
        // One to nine records, 28 to 252 bytes, so the lengths pass through all three remainders
        // of a division by 3.
        juce::MemoryBlock records ((size_t) (28 * (1 + round % 9)));
        for (size_t i = 0; i < records.getSize(); ++i)
            records[i] = (char) random();
        for (size_t r = 0; r < records.getSize(); r += 28) // random hop indexes, on the timeline
        {
            // The index falls in -2^40 up to but not including 2^40, far inside the limit of about
            // 9.6e15 for a 480-sample hop. Wholly random bytes would mostly land off the timeline
            // and leave few frames to compare.
            const auto k = (std::int64_t) (((std::uint64_t) random() << 32 | random()) % ((std::uint64_t) 1 << 41)) - ((std::int64_t) 1 << 40);
            std::memcpy (static_cast<char*> (records.getData()) + r, &k, 8);
        }
        auto text = records.toBase64Encoding();
        // Characters outside the alphabet: some the framework skips, some it reads as zero bits.
        if (round % 2 == 1)
            for (const char* odd : { " ", "\t", "*", ":", "~", "@", "\xc3\xa9" })
            {
                // The position lies between the first dot and the last character, so the byte
                // count in front stays readable and only the data is disturbed. The text grows
                // with each insertion, so the range is worked out anew each time.
                const int at = text.indexOfChar ('.') + 1 + (int) (random() % (unsigned) (text.length() - text.indexOfChar ('.') - 1));
                text = text.substring (0, at) + juce::String::fromUTF8 (odd) + text.substring (at);
            }

        // The count before the dot fixes the size of the block. Inserted characters that read as
        // zero bits therefore push later bits along, and do not make the block longer.
        juce::MemoryBlock expected;
        ASSERT_TRUE (expected.fromBase64Encoding (text));
        GainwrightProcessor p;
        loadFrameRecords (p, text);
        std::map<std::int64_t, gw::Frame> frames;
        for (size_t r = 0; r + 28 <= expected.getSize(); r += 28)
        {
            const auto* d = static_cast<const char*> (expected.getData()) + r;
            std::int64_t k;
            // The peak is stored fourth and above1k2 fifth, while `gw::Frame` holds them the other
            // way round. That is why v[4] comes before v[3] where the frame is built below.
            float v[5];
            std::memcpy (&k, d, 8);
            std::memcpy (v, d + 8, 20);
            // Characters read as zero bits shift what follows: a hop index may land off the timeline.
            const std::int64_t limit = ((std::int64_t) 1 << 62) / 480;
            if (k < -limit || k >= limit)
                continue;
            // Values that are no sound power or peak (most random bits) are read as the planner
            // reads them; every other value arrives bit for bit.
            frames[k] = gw::cleanFrame (gw::Frame { v[0], v[1], v[2], v[4], v[3] });
        }
        // The sizes must agree first: the loop below walks the expected frames only and would not
        // notice an extra one in the take.
        ASSERT_EQ (p.take.frames.size(), frames.size()) << round;
        for (const auto& [k, f] : frames)
        {
            const auto& got = p.take.frames.at (k);
            // Comparing with == would call a NaN different from itself and -0 equal to 0;
            // comparing the bytes does neither.
            EXPECT_EQ (std::memcmp (&got, &f, sizeof f), 0) << round; // bit for bit
        }
    }
}

TEST (ProjectStateSave, MarksAndDecisionsAsTheyAreWritten)
{
    PrivateHome home;
    GainwrightProcessor p;
    editEverything (p);
    const auto xml = xmlOf (save (p));

    EXPECT_EQ (childNames (*xml).joinIntoString (" "), "params Analysis Locks Protects Choruses Decisions");
    const auto* locks = xml->getChildByName ("Locks");
    ASSERT_EQ (locks->getNumChildElements(), 2);
    EXPECT_EQ (attributeNames (*locks->getChildElement (0)).joinIntoString (" "), "s e");
    // 1099511627776 is 2^40, so a mark position written through a 32-bit integer would fail here.
    EXPECT_EQ (locks->getChildElement (1)->getStringAttribute ("s"), "1099511627776");

    const auto* protects = xml->getChildByName ("Protects");
    EXPECT_EQ (attributeNames (*protects->getChildElement (0)).joinIntoString (" "), "s e r");
    EXPECT_EQ (protects->getChildElement (0)->getStringAttribute ("r"), "1");
    EXPECT_EQ (attributeNames (*protects->getChildElement (1)).joinIntoString (" "), "s e"); // no review flag, no "r"

    const auto* choruses = xml->getChildByName ("Choruses");
    EXPECT_EQ (attributeNames (*choruses).joinIntoString (" "), "lift on");
    // 2.25 has an exact binary form, so the value can be compared without a tolerance.
    EXPECT_EQ (choruses->getDoubleAttribute ("lift"), 2.25);
    EXPECT_EQ (choruses->getStringAttribute ("on"), "0");
    EXPECT_EQ (childNames (*choruses).joinIntoString (" "), "C");

    const auto* decisions = xml->getChildByName ("Decisions");
    // Each decision becomes "key/code", with "/amount" added only where the attribute exists. So
    // 42/3/0.37 is a custom decision with an amount and 77/3 one without, which must not gain an
    // "a". Keys come in ascending order from -5 to 34359738368, which is 2^35.
    juce::StringArray written;
    for (auto* d : decisions->getChildIterator())
        written.add (d->getStringAttribute ("f") + "/" + d->getStringAttribute ("d")
                     + (d->hasAttribute ("a") ? "/" + juce::String (d->getDoubleAttribute ("a"), 2) : juce::String()));
    EXPECT_EQ (written.joinIntoString (" "), "-5/2 10/0 42/3/0.37 77/3 34359738368/1");
    // The last pair holds 100000, the highest count that is still read back; one more and the pair
    // would load as zero.
    EXPECT_EQ (xml->getStringAttribute ("styleBase"), "3.2500:4,0.0000:0,0.0000:0,0.5000:1,0.0000:0,12.0000:100000");
}

TEST (ProjectStateSave, ChorusElementOnlyWhenTheChorusSettingsDifferFromTheirDefaults)
{
    PrivateHome home;
    struct Case { float lift; bool on; bool ranges; bool written; };
    // The first case is all defaults: lift 1.5, switched on, no ranges. Each of the others changes
    // exactly one of the three, so each setting is shown to be enough to have the element written.
    for (const auto& c : { Case { 1.5f, true, false, false }, Case { 1.6f, true, false, true },
                           Case { 1.5f, false, false, true }, Case { 1.5f, true, true, true } })
    {
        GainwrightProcessor p;
        p.edits.chorusLiftDb = c.lift;
        p.edits.chorusOn = c.on;
        if (c.ranges)
            p.edits.choruses = { { 0, 1000, false } };
        const auto xml = xmlOf (save (p));
        const auto* choruses = xml->getChildByName ("Choruses");
        EXPECT_EQ (choruses != nullptr, c.written) << c.lift << c.on << c.ranges;
        if (choruses != nullptr)
        {
            // With only the lift or the switch changed the element carries its attributes and no
            // children; a range adds one.
            EXPECT_EQ (choruses->getNumChildElements(), c.ranges ? 1 : 0);
        }
    }
}

// ---- round trip --------------------------------------------------------------------------

TEST (ProjectStateRoundTrip, AFullProjectResavesToTheSameBytes)
{
    PrivateHome home;
    GainwrightProcessor original;
    editEverything (original);
    const auto first = save (original);

    GainwrightProcessor restored;
    load (restored, first);
    // Saving the restored project again catches whatever the load lost, rounded or put in another
    // order, since any of these would change the bytes.
    const auto second = save (restored);
    EXPECT_EQ (first.getSize(), second.getSize());
    EXPECT_TRUE (first == second);

    // Equal bytes cannot reveal a field that is never written, because both saves would lack it.
    // The values are therefore also compared one by one with those of the edited project.
    EXPECT_EQ (restored.themeName, "Dark");
    EXPECT_EQ (restored.scale, 1.25f);
    EXPECT_EQ ((int) restored.planner, 3);
    EXPECT_EQ (restored.reviewFilter, 2);
    EXPECT_TRUE (restored.showSmall);
    EXPECT_TRUE (restored.cardCompact);
    EXPECT_EQ (restored.preset, original.preset);
    EXPECT_EQ (restored.styleId, original.styleId);
    EXPECT_EQ (restored.take.sampleRate, original.take.sampleRate);
    EXPECT_EQ (restored.take.hop, original.take.hop);
    EXPECT_TRUE (restored.take.frames == original.take.frames);
    EXPECT_TRUE (restored.edits == original.edits);
    for (const char* id : { ids::ride, ids::source, ids::split, ids::boost, ids::silence, ids::output, ids::aimMode, ids::character })
        EXPECT_EQ (parameterValue (restored, id), parameterValue (original, id)) << id;
}

TEST (ProjectStateRoundTrip, ParameterTreeTextThatLooksLikeTheFramesCannotTakeTheirPlace)
{
    PrivateHome home;
    GainwrightProcessor source;
    editEverything (source, 50);

    // The parameter tree keeps whatever a loaded project put into it and is written before the
    // take; an attribute there that reads like the frames' placeholder must stay what it is.
    GainwrightProcessor p;
    loadEdited (p, [] (juce::XmlElement& xml) {
        // The tree comes before the Analysis element in the document, so a search from the front
        // for the attribute name or for this text would meet this one first.
        xml.getChildByName ("params")->getChildElement (0)->setAttribute ("frames2", "GwFramesTextGoesHere");
    }, &source);
    // First the load: the frames must come from the Analysis element although another attribute of
    // the same name stands earlier in the document.
    ASSERT_TRUE (p.take.frames == source.take.frames);

    const auto block = save (p);
    const auto xml = xmlOf (block);
    ASSERT_NE (xml, nullptr);
    // Then the save: had the frames' text gone into the wrong attribute, or into both, the values
    // checked here and after reopening would differ.
    EXPECT_TRUE (wrap (*xml) == block);
    EXPECT_EQ (xml->getChildByName ("params")->getChildElement (0)->getStringAttribute ("frames2"), "GwFramesTextGoesHere");

    GainwrightProcessor reopened;
    load (reopened, block);
    EXPECT_TRUE (reopened.take.frames == source.take.frames);
}

TEST (ProjectStateRoundTrip, ARestoredProjectStartsWithoutHistoryOrAudition)
{
    PrivateHome home;
    GainwrightProcessor source;
    editEverything (source, 300);
    const auto block = save (source);

    GainwrightProcessor p;
    // The processor is given history and an audition before the load; a fresh one has nothing that
    // the load would need to clear.
    p.undoStack.push_back ({});
    p.redoStack.push_back ({});
    p.audition = 12;
    load (p, block);
    EXPECT_TRUE (p.undoStack.empty());
    EXPECT_TRUE (p.redoStack.empty());
    EXPECT_EQ (p.audition.load(), -1);
    // The status tells the two loads apart: 4 after a project with a take, 0 after the empty
    // project below.
    EXPECT_EQ (p.status.load(), 4);
    EXPECT_NE (p.loadView()->plan, nullptr);

    // Loading an empty project into the same processor must replace the earlier take, not leave it
    // standing because the new document has no frames.
    GainwrightProcessor empty;
    load (p, save (empty));
    EXPECT_EQ (p.status.load(), 0);
    EXPECT_TRUE (p.take.frames.empty());
}

// ---- reading older and odd documents -----------------------------------------------------

TEST (ProjectStateLoad, OlderFramesAttributeHas24ByteRecordsWithoutThe1k2Power)
{
    PrivateHome home;
    // The fifth value of each entry is only there to fill the array: at 24 bytes per record it is
    // not written. The -1 expected for above1k2 below thus comes from the loader and not from the
    // data.
    const auto legacy = framesBlock ({ { 5, { 1.0f, 2.0f, 3.0f, 4.0f, 0.0f } }, { ((std::int64_t) 1 << 36), { 5.0f, 6.0f, 7.0f, 8.0f, 0.0f } } }, 24);
    GainwrightProcessor p;
    loadEdited (p, [&] (juce::XmlElement& xml) {
        auto* a = xml.getChildByName ("Analysis");
        a->setAttribute ("sr", 48000.0);
        a->setAttribute ("hop", 480);
        // A fresh document already has a "frames2" attribute, which takes precedence, so it must
        // go for the older one to be read.
        a->removeAttribute ("frames2");
        a->setAttribute ("frames", legacy.toBase64Encoding());
    });
    ASSERT_EQ (p.take.frames.size(), 2u);
    const auto& f = p.take.frames.at ((std::int64_t) 1 << 36);
    EXPECT_EQ (f.weighted, 5.0f);
    EXPECT_EQ (f.full, 6.0f);
    EXPECT_EQ (f.above4k, 7.0f);
    EXPECT_EQ (f.peak, 8.0f);
    EXPECT_EQ (f.above1k2, -1.0f);

    // Where both are present the 28-byte records win.
    const auto current = framesBlock ({ { 9, { 1.0f, 1.0f, 1.0f, 1.0f, 0.5f } } }, 28);
    // The same processor is loaded again, so the single frame expected below also shows that the
    // two older ones were replaced and not merged with it.
    loadEdited (p, [&] (juce::XmlElement& xml) {
        auto* a = xml.getChildByName ("Analysis");
        a->setAttribute ("sr", 48000.0);
        a->setAttribute ("hop", 480);
        a->setAttribute ("frames2", current.toBase64Encoding());
        a->setAttribute ("frames", legacy.toBase64Encoding());
    });
    ASSERT_EQ (p.take.frames.size(), 1u);
    EXPECT_EQ (p.take.frames.at (9).above1k2, 0.5f);
}

TEST (ProjectStateLoad, OlderIntegerThemeMapsToTheOldThemeNames)
{
    PrivateHome home;
    struct Case { const char* theme; const char* name; };
    for (const auto& c : { Case { "1", "Fernwick Light" }, Case { "2", "Fernwick Ribbon" }, Case { "0", "Fernwick" },
                           Case { "7", "Fernwick" }, Case { nullptr, "Fernwick" } })
    {
        GainwrightProcessor p;
        loadEdited (p, [&] (juce::XmlElement& xml) {
            // The name has to be removed, because the older number counts only when no name is
            // there. Numbers other than 1 and 2, and no number at all, give the plain old name.
            xml.removeAttribute ("themeName");
            if (c.theme != nullptr)
                xml.setAttribute ("theme", c.theme);
        });
        EXPECT_EQ (p.themeName, c.name) << (c.theme != nullptr ? c.theme : "absent");
    }
    GainwrightProcessor p;
    // With both present the name wins: theme 1 would otherwise have given the old light theme.
    loadEdited (p, [] (juce::XmlElement& xml) { xml.setAttribute ("themeName", "Dark"); xml.setAttribute ("theme", 1); });
    EXPECT_EQ (p.themeName, "Dark");
}

TEST (ProjectStateLoad, MissingParametersTakeTheirDefaultsAndAMissingAimIsOff)
{
    PrivateHome home;
    GainwrightProcessor source;
    // The source's values differ from what is expected after the load, apart from ride, whose
    // entry is left alone. So 4 for range and 0 for the aim can come neither from the source's 7
    // nor from its 2.
    gwtest::setPlain (source, ids::ride, 90.0f);
    gwtest::setPlain (source, ids::range, 7.0f);
    gwtest::setPlain (source, ids::aimMode, 2.0f);

    GainwrightProcessor p;
    gwtest::setPlain (p, ids::preserve, 10.0f); // the loaded project does not have it: back to its default
    loadEdited (p, [] (juce::XmlElement& xml) {
        auto* params = xml.getChildByName ("params");
        // Runs from the last child to the first: removing one shifts only those after it, which
        // have been visited already, so none is skipped.
        for (int i = params->getNumChildElements(); --i >= 0;)
        {
            auto* child = params->getChildElement (i);
            const auto id = child->getStringAttribute ("id");
            if (id == ids::aimMode || id == ids::preserve)
                params->removeChildElement (child, true);
            else if (id == ids::range)
                child->setAttribute ("value", "not a number");
        }
    }, &source);
    EXPECT_EQ (parameterValue (p, ids::ride), 90.0f);
    EXPECT_EQ (parameterValue (p, ids::preserve), 80.0f);
    EXPECT_EQ (parameterValue (p, ids::range), 4.0f);
    EXPECT_EQ (parameterValue (p, ids::aimMode), 0.0f);
}

TEST (ProjectStateLoad, EveryValueIsClampedOrFallsBackToItsDefault)
{
    PrivateHome home;
    struct Case
    {
        const char* element; // nullptr: the root
        const char* attribute;
        const char* value;   // nullptr: removed
        std::function<void (GainwrightProcessor&)> check;
    };
    // Each helper returns a check that holds its expected value by copy, since the check runs long
    // after the helper's argument is gone.
    const auto scaleIs = [] (float v) { return [v] (GainwrightProcessor& p) { EXPECT_FLOAT_EQ (p.scale, v); }; };
    const auto plannerIs = [] (int v) { return [v] (GainwrightProcessor& p) { EXPECT_EQ ((int) p.planner, v); }; };
    const auto filterIs = [] (int v) { return [v] (GainwrightProcessor& p) { EXPECT_EQ (p.reviewFilter, v); }; };
    const auto liftIs = [] (float v) { return [v] (GainwrightProcessor& p) { EXPECT_FLOAT_EQ (p.edits.chorusLiftDb, v); }; };
    const auto songsAre = [] (int v) { return [v] (GainwrightProcessor& p) { EXPECT_EQ (p.edits.styleSongs, v); }; };
    const auto amountIs = [] (float v) { return [v] (GainwrightProcessor& p) { EXPECT_FLOAT_EQ (p.edits.amounts.at (42), v); }; };

    // A finite number out of range goes to the nearest bound, while a missing, unreadable or
    // non-finite one takes the default. So scale 3.0 gives 2.5, but 1e9999, which overflows to
    // infinity, gives 1.0. A missing planner loads as 1, although a fresh project saves 4: the
    // absence marks an older document.
    const Case cases[] = {
        { nullptr, "scale", "3.0", scaleIs (2.5f) },
        { nullptr, "scale", "0.5", scaleIs (0.9f) },
        { nullptr, "scale", "1.7", scaleIs (1.7f) },
        { nullptr, "scale", "nan", scaleIs (1.0f) },
        { nullptr, "scale", "1e9999", scaleIs (1.0f) },
        { nullptr, "scale", "wide", scaleIs (1.0f) },
        { nullptr, "scale", nullptr, scaleIs (1.0f) },
        { nullptr, "planner", nullptr, plannerIs (1) },
        { nullptr, "planner", "7", plannerIs (4) },
        { nullptr, "planner", "0", plannerIs (1) },
        { nullptr, "planner", "99999999999999999999", plannerIs (4) },
        { nullptr, "planner", "2", plannerIs (2) },
        { nullptr, "reviewFilter", "9", filterIs (4) },
        { nullptr, "reviewFilter", "-3", filterIs (0) },
        { nullptr, "reviewFilter", "-2147483648", filterIs (0) },
        { nullptr, "reviewFilter", nullptr, filterIs (0) },
        { "Choruses", "lift", "5", liftIs (3.0f) },
        { "Choruses", "lift", "0.1", liftIs (0.5f) },
        { "Choruses", "lift", "inf", liftIs (1.5f) },
        { "Choruses", "lift", nullptr, liftIs (1.5f) },
        { nullptr, "styleSongs", "200000", songsAre (100000) },
        { nullptr, "styleSongs", "-4", songsAre (0) },
        { nullptr, "styleSongs", "abc", songsAre (0) },
        { "D42", "a", "1.7", amountIs (1.0f) },
        { "D42", "a", "-0.2", amountIs (0.0f) },
        { "D42", "a", "nan", amountIs (1.0f) },
        { "D42", "a", "1e300", amountIs (1.0f) },
        { "D42", "a", "0.25", amountIs (0.25f) },
    };

    GainwrightProcessor source;
    // All cases start from this project because it has what they change: a Choruses element and a
    // decision at key 42 with an amount.
    editEverything (source, 100);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.element != nullptr ? c.element : "root") + " " + c.attribute + "="
                      + (c.value != nullptr ? c.value : "(absent)"));
        GainwrightProcessor p;
        loadEdited (p, [&] (juce::XmlElement& xml) {
            juce::XmlElement* e = &xml;
            // "D42" is not a tag but stands for the decision whose key is 42. Wrapping it in a
            // String compares the text and not the two pointers.
            if (c.element != nullptr && juce::String (c.element) == "D42")
            {
                for (auto* d : xml.getChildByName ("Decisions")->getChildIterator())
                    if (d->getStringAttribute ("f") == "42")
                        e = d;
            }
            else if (c.element != nullptr)
                e = xml.getChildByName (c.element);
            // Inside the lambda a failed ASSERT leaves only the lambda; the load and the check
            // after it still run.
            ASSERT_NE (e, nullptr);
            if (c.value != nullptr)
                e->setAttribute (c.attribute, c.value);
            else
                e->removeAttribute (c.attribute);
        }, &source);
        c.check (p);
    }
}

TEST (ProjectStateLoad, StyleBasePairsOutsideTheirRulesReadAsZero)
{
    PrivateHome home;
    GainwrightProcessor p;
    loadEdited (p, [] (juce::XmlElement& xml) {
        // Only the first and sixth pairs hold. The others fail in turn on unreadable text, a count
        // of 0, a count above 100000 and a value too large for a float. The seventh lies past the
        // six entries and is ignored.
        xml.setAttribute ("styleBase", "1.5000:2,abc,2.0000:0,3.0000:100001,1e40:3,0.5000:7,9.0000:9");
        xml.setAttribute ("styleOn", "0");
        xml.setAttribute ("styleId", "restoredsong");
    });
    gw::StyleStats expected {};
    expected[0] = { 1.5f, 2 };
    // The good pair stays at index 5: a rejected pair leaves a zero in its own place and the later
    // ones do not move up.
    expected[5] = { 0.5f, 7 };
    EXPECT_TRUE (p.edits.styleBase == expected);
    EXPECT_FALSE (p.edits.styleOn);
    EXPECT_EQ (p.styleId, "restoredsong");
}

TEST (ProjectStateLoad, AnImplausibleRateOrHopDropsOnlyTheTake)
{
    PrivateHome home;
    GainwrightProcessor source;
    editEverything (source, 200);
    struct Case { const char* attribute; const char* value; bool kept; };
    // Both bounds belong to the range: rates from 8000 to 1536000 and hops from 1 to 65536 are
    // kept. The cases test each bound, and all but the lower rate bound with the very next value
    // outside it.
    for (const auto& c : { Case { "sr", "4000", false }, Case { "sr", "1536001", false }, Case { "sr", "nan", false },
                           Case { "sr", nullptr, false }, Case { "hop", "0", false }, Case { "hop", "65537", false },
                           Case { "hop", "-480", false }, Case { "hop", nullptr, false }, Case { "sr", "8000", true },
                           Case { "sr", "1536000", true }, Case { "hop", "65536", true }, Case { "hop", "1", true } })
    {
        SCOPED_TRACE (juce::String (c.attribute) + "=" + (c.value != nullptr ? c.value : "(absent)"));
        GainwrightProcessor p;
        loadEdited (p, [&] (juce::XmlElement& xml) {
            auto* a = xml.getChildByName ("Analysis");
            if (c.value != nullptr)
                a->setAttribute (c.attribute, c.value);
            else
                a->removeAttribute (c.attribute);
        }, &source);
        EXPECT_EQ (! p.take.frames.empty(), c.kept);
        if (! c.kept)
        {
            // The rate goes along with the frames, so the state is that of an empty take and not
            // of a take with a rate but no frames.
            EXPECT_EQ (p.take.sampleRate, 0.0);
        }
        EXPECT_TRUE (p.edits == source.edits); // marks and decisions stay
        EXPECT_EQ (p.themeName, "Dark");
    }
}

TEST (ProjectStateLoad, MarksOffTheTimelineAreDropped)
{
    PrivateHome home;
    GainwrightProcessor p;
    loadEdited (p, [] (juce::XmlElement& xml) {
        // Both ends must lie on the timeline. The second mark starts at 100 and is still dropped
        // for its end alone; the last shows that -2^62 itself is allowed.
        const std::pair<const char*, const char*> marks[] = {
            { "-9223372036854775808", "-9223372036854775798" }, // a damaged Lock would flatten the ride
            { "100", "9223372036854775807" },
            { "4611686018427387904", "4611686018427388904" },    // 2^62: just off
            { "-4611686018427387904", "48000" },                 // -2^62: just on
        };
        for (const char* tag : { "Locks", "Protects" })
        {
            auto* parent = xml.getChildByName (tag);
            for (auto [s, e] : marks)
            {
                // The tag of a mark is the first letter of its list's tag, "L" or "P", so one loop
                // can fill both lists.
                auto* m = parent->createNewChildElement (juce::String (tag).substring (0, 1));
                m->setAttribute ("s", s);
                m->setAttribute ("e", e);
            }
        }
    });
    for (const auto* list : { &p.edits.locks, &p.edits.protects })
    {
        ASSERT_EQ (list->size(), 1u);
        EXPECT_EQ ((*list)[0].start, -((std::int64_t) 1 << 62));
        EXPECT_EQ ((*list)[0].end, 48000);
    }
}

TEST (ProjectStateLoad, MarksThatEndWhereTheyStartOrBeforeAreDropped)
{
    // Only a damaged or hand-made project holds them: they act on no sample, and no click of the
    // user's can reach one to remove it. A Protect mark of that kind flagged for review would ask
    // for a review of a mark the user cannot find, for good.
    PrivateHome home;
    GainwrightProcessor p;
    loadEdited (p, [] (juce::XmlElement& xml) {
        // One mark runs backwards, one is empty and one is good. The good one comes last, so a
        // loader that gave up on the list at the first bad mark would fail too.
        const std::pair<const char*, const char*> marks[] = { { "60000", "20000" }, { "5000", "5000" }, { "100", "2000" } };
        for (const char* tag : { "Locks", "Protects", "Choruses" })
        {
            auto* parent = xml.getChildByName (tag);
            // A fresh document has no Choruses element, so it is added here; the other two lists
            // exist already.
            if (parent == nullptr)
                parent = xml.createNewChildElement (tag);
            for (auto [s, e] : marks)
            {
                auto* m = parent->createNewChildElement (juce::String (tag).substring (0, 1));
                m->setAttribute ("s", s);
                m->setAttribute ("e", e);
                if (juce::String (tag) == "Protects")
                    m->setAttribute ("r", 1);
            }
        }
    });
    for (const auto* list : { &p.edits.locks, &p.edits.protects, &p.edits.choruses })
    {
        ASSERT_EQ (list->size(), 1u);
        EXPECT_EQ ((*list)[0].start, 100);
        EXPECT_EQ ((*list)[0].end, 2000);
    }
}

TEST (ProjectStateLoad, MarksAreReadMergedAndProtectsKeepTheirOrder)
{
    PrivateHome home;
    GainwrightProcessor p;
    loadEdited (p, [] (juce::XmlElement& xml) {
        auto* locks = xml.getChildByName ("Locks");
        // Given out of order on purpose: 100 to 2000 and 1500 to 3000 overlap and join into 100 to
        // 3000, which then comes before 5000 to 6000.
        for (auto [s, e] : { std::pair<const char*, const char*> { "5000", "6000" }, { "100", "2000" }, { "1500", "3000" } })
        {
            auto* l = locks->createNewChildElement ("L");
            l->setAttribute ("s", s);
            l->setAttribute ("e", e);
        }
        locks->createNewChildElement ("L")->setAttribute ("s", "1"); // no end: not a mark
        auto* protects = xml.getChildByName ("Protects");
        // All three share one far end and so overlap, yet they must stay three marks in the order
        // 9000, 100, 200, each with its own review flag. Joining them would lose the flags.
        for (auto [s, r] : { std::pair<const char*, bool> { "9000", true }, { "100", false }, { "200", true } })
        {
            auto* e = protects->createNewChildElement ("P");
            e->setAttribute ("s", s);
            e->setAttribute ("e", "9999999999999");
            if (r)
                e->setAttribute ("r", 1);
        }
        // The element has ranges but neither "lift" nor "on", so both settings must come from
        // their defaults, 1.5 and on. Its two ranges overlap and join into 0 to 500.
        auto* choruses = xml.createNewChildElement ("Choruses");
        for (const char* s : { "400", "0" })
        {
            auto* e = choruses->createNewChildElement ("C");
            e->setAttribute ("s", s);
            e->setAttribute ("e", "500");
        }
    });
    ASSERT_EQ (p.edits.locks.size(), 2u);
    EXPECT_EQ (p.edits.locks[0].start, 100);
    EXPECT_EQ (p.edits.locks[0].end, 3000);
    EXPECT_EQ (p.edits.locks[1].start, 5000);
    ASSERT_EQ (p.edits.protects.size(), 3u);
    EXPECT_EQ (p.edits.protects[0].start, 9000);
    EXPECT_TRUE (p.edits.protects[0].review);
    EXPECT_FALSE (p.edits.protects[1].review);
    EXPECT_EQ (p.edits.protects[2].end, 9999999999999);
    ASSERT_EQ (p.edits.choruses.size(), 1u);
    EXPECT_EQ (p.edits.choruses[0].start, 0);
    EXPECT_EQ (p.edits.choruses[0].end, 500);
    EXPECT_EQ (p.edits.chorusLiftDb, 1.5f);
    EXPECT_TRUE (p.edits.chorusOn);
}

TEST (ProjectStateLoad, TheLengthFieldIsNotTrusted)
{
    PrivateHome home;
    GainwrightProcessor source;
    // The theme differs from the default "Light", so seeing "Dark" after the load proves that the
    // document was read.
    source.themeName = "Dark";
    auto block = save (source);
    // A loader that believed this length would see only "<?x", the first three bytes of the text,
    // and find no document in it.
    const std::uint32_t wrong = 3;
    std::memcpy (static_cast<char*> (block.getData()) + 4, &wrong, 4);
    GainwrightProcessor p;
    load (p, block);
    EXPECT_EQ (p.themeName, "Dark");
}

// ---- corrupt blocks ----------------------------------------------------------------------

TEST (ProjectStateLoad, ABlockThatFailsTheWrapperTestChangesNothing)
{
    PrivateHome home;
    GainwrightProcessor p;
    // The processor holds a full project, so a bad block that cleared or half replaced anything
    // would show in the next save.
    editEverything (p, 150);
    const auto before = save (p);

    std::vector<juce::MemoryBlock> bad;
    bad.push_back (juce::MemoryBlock (before.getData(), 8));           // too short
    auto noMagic = before;
    static_cast<char*> (noMagic.getData())[0] = 'X';
    bad.push_back (noMagic);
    // `sizeof` takes in the zeros of the length field and the closing zero of the literal, so the
    // wrapper is whole and only the text is at fault.
    const char garbage[] = "VC2!\0\0\0\0<Gainwright version=";       // not well-formed
    bad.push_back (juce::MemoryBlock (garbage, sizeof garbage));
    juce::XmlElement other ("SomethingElse");
    bad.push_back (wrap (other));
    bad.push_back (juce::MemoryBlock (before.getData(), 9));           // the header and one byte
    // The last cut takes the final zero, the 13 characters of the closing tag and six more bytes.
    // Nearly the whole project is there and it must still be refused, not loaded in part.
    for (const size_t cut : { size_t (60), before.getSize() / 2, before.getSize() - 20 }) // cut short
        bad.push_back (juce::MemoryBlock (before.getData(), cut));
    auto document = xmlOf (before);
    document->setAttribute ("preset", "x");
    // The entity is put in after the document has become text: set as an attribute value, its
    // ampersand would be escaped on writing and arrive as plain characters.
    const auto text = document->toString (juce::XmlElement::TextFormat().singleLine())
                          .replace ("preset=\"x\"", "preset=\"&bogus;\""); // an entity the parser skips over
    juce::MemoryBlock withEntity ("VC2!\0\0\0\0", 8);
    withEntity.append (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
    bad.push_back (withEntity);
    // In turn: a lead byte with nothing after it, an overlong form of '/', a surrogate, a code
    // point above U+10FFFF, a byte UTF-8 never uses, and a three-byte character missing its last
    // byte.
    for (const char* broken : { "\xf0", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xff", "\xe2\x82" })
    {
        // A preset name whose bytes are not UTF-8: the text is not a state.
        const auto good = document->toString (juce::XmlElement::TextFormat().singleLine()).toStdString();
        // The 8 characters of preset=" are skipped, so the bytes land inside the quotes and the
        // markup around them stays well formed.
        const auto at = good.find ("preset=\"x\"") + 8;
        const auto corrupt = good.substr (0, at) + broken + good.substr (at);
        juce::MemoryBlock block ("VC2!\0\0\0\0", 8);
        block.append (corrupt.data(), corrupt.size() + 1);
        bad.push_back (block);
    }

    // All blocks go into the same processor one after another, each followed by a full save, so a
    // change is pinned to the block that caused it.
    for (const auto& block : bad)
    {
        load (p, block);
        EXPECT_TRUE (save (p) == before) << block.getSize();
    }
    // These go straight to the processor, since a null pointer or a negative size cannot be
    // expressed as a memory block.
    p.setStateInformation (nullptr, 0);
    p.setStateInformation (before.getData(), -5);
    EXPECT_TRUE (save (p) == before);
}

TEST (ProjectStateLoad, AFrameCountTheTextCannotCarryDropsTheTake)
{
    PrivateHome home;
    GainwrightProcessor source;
    editEverything (source, 50);
    const auto frames = xmlOf (save (source))->getChildByName ("Analysis")->getStringAttribute ("frames2");
    // The framework's alphabet has a dot of its own, so the data may hold more of them; only the
    // first one ends the count.
    const auto body = frames.fromFirstOccurrenceOf (".", false, false);

    // The large counts promise far more bytes than the text holds, and 1429 is 29 more than the
    // 1400 of fifty records. The signed, spaced and empty ones are not plain digits: a lenient
    // reader would take "+28" or " 28" for one record.
    for (const juce::String count : { "2147483647", "4294967295", "99999999999999", "-28", "", "+28", " 28", "1429" })
    {
        SCOPED_TRACE (count.toStdString());
        GainwrightProcessor p;
        loadEdited (p, [&] (juce::XmlElement& xml) {
            xml.getChildByName ("Analysis")->setAttribute ("frames2", count + "." + body);
        }, &source);
        EXPECT_TRUE (p.take.frames.empty());
        EXPECT_TRUE (p.edits == source.edits);
    }
}

TEST (ProjectStateLoad, APartialLastRecordIsIgnored)
{
    PrivateHome home;
    GainwrightProcessor p;
    auto records = framesBlock ({ { 1, { 1, 1, 1, 1, 1 } }, { 2, { 2, 2, 2, 2, 2 } } }, 28);
    // Two records and ten more bytes make 66. The count in the text is right for that size, so the
    // take is not dropped: the two whole records load and the rest is left out.
    records.append ("0123456789", 10);
    loadFrameRecords (p, records.toBase64Encoding());
    ASSERT_EQ (p.take.frames.size(), 2u);
    EXPECT_EQ (p.take.frames.at (2).peak, 2.0f);
}

TEST (ProjectStateLoad, FramesWhoseHopIndexLiesOffTheTimelineAreSkipped)
{
    PrivateHome home;
    // For a 480-sample hop this is 9607679205057058. A frame at that index would start 64 samples
    // before 2^62 and run past it, so the last index allowed is one less, while -limit is still on
    // the timeline.
    const std::int64_t limit = ((std::int64_t) 1 << 62) / 480;
    const auto records = framesBlock ({ { limit - 1, { 1, 1, 1, 1, 1 } }, { limit, { 2, 2, 2, 2, 2 } },
                                        { -limit, { 3, 3, 3, 3, 3 } }, { -limit - 1, { 4, 4, 4, 4, 4 } },
                                        { std::numeric_limits<std::int64_t>::max(), { 5, 5, 5, 5, 5 } },
                                        { std::numeric_limits<std::int64_t>::min(), { 6, 6, 6, 6, 6 } } }, 28);
    GainwrightProcessor p;
    loadFrameRecords (p, records.toBase64Encoding());
    // Of the six only limit - 1 and -limit remain. One bad index costs its own record and not the
    // take. For the two extreme indexes, multiplying by the hop would overflow 64 bits.
    ASSERT_EQ (p.take.frames.size(), 2u);
    EXPECT_EQ (p.take.frames.count (limit - 1), 1u);
    EXPECT_EQ (p.take.frames.count (-limit), 1u);
}

TEST (ProjectStateLoad, DecisionsWithUnknownCodesOrNoKeyAreSkipped)
{
    PrivateHome home;
    GainwrightProcessor p;
    loadEdited (p, [] (juce::XmlElement& xml) {
        auto* decisions = xml.getChildByName ("Decisions");
        struct D { const char* f; const char* d; };
        // Codes 0 to 3 are valid and both attributes are needed. 2147483651 is 2^31 + 3, too large
        // for a signed 32-bit integer, and must not wrap into some valid code. Key 7 comes twice,
        // first as custom and then as 0.
        for (const auto& d : { D { "1", "4" }, D { "2", "-1" }, D { "3", "3" }, D { "4", "1" }, D { nullptr, "2" },
                               D { "5", nullptr }, D { "6", "2147483651" }, D { "-9223372036854775808", "2" },
                               D { "7", "3" }, D { "7", "0" } })
        {
            auto* e = decisions->createNewChildElement ("D");
            if (d.f != nullptr)
                e->setAttribute ("f", d.f);
            if (d.d != nullptr)
                e->setAttribute ("d", d.d);
            // Every entry gets an amount, so those missing from the result were dropped by a rule
            // and not for want of data.
            e->setAttribute ("a", 0.5);
        }
    });
    // The lowest 64-bit key is kept: the timeline limit that drops a mark there is not applied to
    // decision keys.
    const std::map<std::int64_t, gw::Decision> expected { { std::numeric_limits<std::int64_t>::min(), 2 }, { 3, 3 }, { 4, 1 }, { 7, 0 } };
    EXPECT_EQ (p.edits.decisions, expected);
    // Only a custom decision keeps an amount; a repeated key keeps the later entry.
    const std::map<std::int64_t, float> amounts { { 3, 0.5f } };
    // Key 7 was custom with an amount until its second entry replaced it, and that amount must go
    // with the decision; key 3 alone keeps its 0.5.
    EXPECT_EQ (p.edits.amounts, amounts);
}
