// The preset files byte for byte, their repair on reading, the folder listing, safe replacement
// and deletion through the Trash (both the framework's real Trash on Linux and a stand-in), and
// the panel's pure rules: the saved name, refused names, the changed dot and the panel's sizes.

#include "ui/editor/PresetFile.h"
#include "ui/editor/PresetRules.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace
{
using Preset = GainwrightEditor::Preset;

using gwtest::TempFolder;

/** Replaces the Trash for as long as it lives. */
struct TrashStandIn
{
    explicit TrashStandIn (std::function<bool (const juce::File&)> f) : saved (presetFile::moveToTrash)
    {
        presetFile::moveToTrash = std::move (f);
    }
    ~TrashStandIn() { presetFile::moveToTrash = saved; }
    std::function<bool (const juce::File&)> saved;
};

// Returns nothing because ASSERT_TRUE can only be used in a void function. A failure ends this
// helper and marks the test as failed, but the test itself runs on.
void writeText (const juce::File& f, const juce::String& s)
{
    ASSERT_TRUE (f.replaceWithText (s));
}

// Goes through the raw bytes, so that line ends arrive as they are stored and can be compared.
juce::String fileText (const juce::File& f)
{
    juce::MemoryBlock bytes;
    f.loadFileAsData (bytes);
    return bytes.toString();
}

// A copy of the first built-in preset, free for a test to change. Its values are also the ones
// that reading falls back to: ride 55, preserve 80, range 4, split off, boost 4, cut 4, character
// 1, silence -50.
Preset defaults()
{
    return GainwrightEditor::factoryPresets()[0];
}

TEST (PresetFile, DefaultPresetIsWrittenByteForByte)
{
    TempFolder t { "gw-presets" };
    ASSERT_TRUE (presetFile::write (t.folder, "Lead vocal", defaults()));
    const auto f = t.folder.getChildFile ("Lead vocal.gwpreset");
    // The order of the attributes, the one decimal on whole values, the break after boost and the
    // indent that puts cut under ride are all part of what is compared.
    const juce::String expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                  "\r\n"
                                  "<GainwrightPreset ride=\"55.0\" preserve=\"80.0\" range=\"4.0\" split=\"0\" boost=\"4.0\"\r\n"
                                  "                  cut=\"4.0\" character=\"1\" silence=\"-50.0\"/>\r\n";
    EXPECT_EQ (fileText (f), expected);
    // The text alone has to equal the written file, since other tests here use documentText() in
    // place of a file.
    EXPECT_EQ (presetFile::documentText (defaults()), expected);

    // No byte-order mark, and only CR LF line ends.
    juce::MemoryBlock bytes;
    f.loadFileAsData (bytes);
    EXPECT_EQ (bytes[0], '<');
    // With each CR LF pair taken out, a CR or LF that remains is one that stood alone: "a\r\nb\n"
    // becomes "ab\n" and is found at 2. -1 means that none remains.
    EXPECT_EQ (fileText (f).replace ("\r\n", "").indexOfAnyOf ("\r\n"), -1);
}

TEST (PresetFile, ValuesKeepTheirDecimalsAndSplitAndCharacterAreWholeNumbers)
{
    Preset p = defaults();
    // 2.5 and 6.25 are exact as floats, so the text shows how many decimals are written without
    // any rounding error mixed in.
    p.range = 2.5f;
    p.split = true;
    p.boost = 6.25f;
    p.character = 2;
    const auto text = presetFile::documentText (p);
    EXPECT_TRUE (text.contains ("range=\"2.5\"")) << text;
    EXPECT_TRUE (text.contains ("split=\"1\""));
    EXPECT_TRUE (text.contains ("boost=\"6.25\""));
    EXPECT_TRUE (text.contains ("character=\"2\""));
}

TEST (PresetFile, RoundTripAndSavingTheSameNameTwiceKeepsOneFile)
{
    TempFolder t { "gw-presets" };
    // The second preset differs from the defaults in each field set below. Reading these values
    // back therefore shows both that the later write won and that nothing fell back to a default.
    Preset first = defaults(), second = defaults();
    second.ride = 70.0f;
    second.split = true;
    second.boost = 2.5f;
    second.character = 0;
    ASSERT_TRUE (presetFile::write (t.folder, "Verse", first));
    ASSERT_TRUE (presetFile::write (t.folder, "Verse", second));

    // Counts files and folders of any name, so a temporary file left beside the preset would make
    // it 2.
    EXPECT_EQ (t.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "no temporary file left";
    const auto read = presetFile::readFolder (t.folder);
    ASSERT_EQ (read.size(), 1u);
    // The document holds neither a name nor a description: the name comes from the file's name,
    // and the description is the same fixed text for a user's preset.
    EXPECT_EQ (read[0].name, "Verse");
    EXPECT_EQ (read[0].description, "Your preset");
    EXPECT_FLOAT_EQ (read[0].ride, 70.0f);
    EXPECT_TRUE (read[0].split);
    EXPECT_FLOAT_EQ (read[0].boost, 2.5f);
    EXPECT_EQ (read[0].character, 0);
}

// There are two kinds of repair. A number outside the range goes to the nearer end, so ride 150
// becomes 100. A missing value, a text that is no number or a number too large for a float gives
// the default, so ride "abc" becomes 55.
TEST (PresetFile, ReadingRepairsEveryValue)
{
    struct Case
    {
        const char* attributes;
        std::function<void (const Preset&)> check;
    };
    // The large character values are chosen to show wrapping. 4294967297 is 2^32 + 1 and would
    // wrap to 1, a valid character, so the expected 2 proves that it was held at the upper end.
    // -2147483649 would wrap to the largest int and end at 2, where 0 is expected.
    const Case cases[] = {
        { "ride=\"150\"", [] (const Preset& p) { EXPECT_FLOAT_EQ (p.ride, 100.0f); } },
        // Text that is no number is repaired like a missing value, whatever lies in the range.
        { "ride=\"abc\"", [] (const Preset& p) { EXPECT_FLOAT_EQ (p.ride, 55.0f); } },
        { "silence=\"abc\"", [] (const Preset& p) { EXPECT_FLOAT_EQ (p.silence, -50.0f) << "not -30 dB"; } },
        { "range=\"-\" boost=\".\" cut=\"e5\"", [] (const Preset& p) {
              // A sign, a point or an exponent without digits is no number at all. Read as zero,
              // cut="e5" would be raised to 0.5, as cut="0" is further down, and not give 4.
              EXPECT_FLOAT_EQ (p.range, 4.0f);
              EXPECT_FLOAT_EQ (p.boost, 4.0f);
              EXPECT_FLOAT_EQ (p.cut, 4.0f);
          } },
        { "ride=\" .5\" preserve=\"+7.25e1\" range=\"1e\"", [] (const Preset& p) {
              // A leading space, a missing zero and a plus sign are accepted: +7.25e1 is 7.25
              // times 10, so 72.5. An exponent without digits is dropped, which leaves 1 from
              // "1e".
              EXPECT_FLOAT_EQ (p.ride, 0.5f);
              EXPECT_FLOAT_EQ (p.preserve, 72.5f);
              EXPECT_FLOAT_EQ (p.range, 1.0f);
          } },
        // Exponents the framework's reader would sum past an int's range.
        { "ride=\"1e99999999999\" silence=\"-1e-99999999999\"", [] (const Preset& p) {
              EXPECT_FLOAT_EQ (p.ride, 55.0f);
              // The true value is almost zero, which the range would turn into -30. The default
              // shows that the number was refused and not clamped.
              EXPECT_FLOAT_EQ (p.silence, -50.0f);
          } },
        { "", [] (const Preset& p) {
              EXPECT_FLOAT_EQ (p.ride, 55.0f);
              EXPECT_FLOAT_EQ (p.preserve, 80.0f);
              EXPECT_FLOAT_EQ (p.range, 4.0f);
              EXPECT_FALSE (p.split);
              EXPECT_FLOAT_EQ (p.boost, 4.0f);
              EXPECT_FLOAT_EQ (p.cut, 4.0f);
              EXPECT_EQ (p.character, 1);
              EXPECT_FLOAT_EQ (p.silence, -50.0f);
          } },
        { "ride=\"1e300\" preserve=\"-5\"", [] (const Preset& p) {
              // The largest float is about 3.4e38. Clamping an infinite value would give 100, so
              // 55 shows that it is caught before the range is applied. The -5 beside it is an
              // ordinary number and goes to the lower end.
              EXPECT_FLOAT_EQ (p.ride, 55.0f) << "too large for a float: not finite, so the default";
              EXPECT_FLOAT_EQ (p.preserve, 0.0f);
          } },
        { "ride=\"62.5xyz\"", [] (const Preset& p) { EXPECT_FLOAT_EQ (p.ride, 62.5f); } },
        { "range=\"0.1\" boost=\"20\" cut=\"0\"", [] (const Preset& p) {
              // Zero is a number and not a missing value, so cut="0" goes to the lower end, 0.5,
              // and not to the default, 4.
              EXPECT_FLOAT_EQ (p.range, 0.5f);
              EXPECT_FLOAT_EQ (p.boost, 12.0f);
              EXPECT_FLOAT_EQ (p.cut, 0.5f);
          } },
        { "silence=\"-90\"", [] (const Preset& p) { EXPECT_FLOAT_EQ (p.silence, -70.0f); } },
        { "silence=\"0\"", [] (const Preset& p) { EXPECT_FLOAT_EQ (p.silence, -30.0f); } },
        { "character=\"2.7\"", [] (const Preset& p) { EXPECT_EQ (p.character, 2); } },
        { "character=\"-1\"", [] (const Preset& p) { EXPECT_EQ (p.character, 0); } },
        { "character=\"7\"", [] (const Preset& p) { EXPECT_EQ (p.character, 2); } },
        { "character=\"x\"", [] (const Preset& p) { EXPECT_EQ (p.character, 1); } },
        // Whole numbers beyond an int's range keep their side instead of wrapping.
        { "character=\"-2147483649\"", [] (const Preset& p) { EXPECT_EQ (p.character, 0); } },
        { "character=\"99999999999999999999\"", [] (const Preset& p) { EXPECT_EQ (p.character, 2); } },
        { "character=\"4294967297\"", [] (const Preset& p) { EXPECT_EQ (p.character, 2); } },
        { "character=\" +1\"", [] (const Preset& p) { EXPECT_EQ (p.character, 1); } },
        { "character=\"-0\"", [] (const Preset& p) { EXPECT_EQ (p.character, 0); } },
        { "split=\"yes\"", [] (const Preset& p) { EXPECT_TRUE (p.split); } },
        { "split=\"True\"", [] (const Preset& p) { EXPECT_TRUE (p.split); } },
        { "split=\" 1\"", [] (const Preset& p) { EXPECT_TRUE (p.split); } },
        { "split=\"0\"", [] (const Preset& p) { EXPECT_FALSE (p.split); } },
        { "split=\"no\"", [] (const Preset& p) { EXPECT_FALSE (p.split); } },
        { "Ride=\"10\"", [] (const Preset& p) { EXPECT_FLOAT_EQ (p.ride, 55.0f) << "attribute names are exact"; } },
    };
    TempFolder t { "gw-presets" };
    for (const auto& c : cases)
    {
        // The same file is written over for each case. It holds the bare element, so a preset
        // without the XML declaration has to be readable too.
        const auto f = t.folder.getChildFile ("x.gwpreset");
        writeText (f, juce::String ("<GainwrightPreset ") + c.attributes + "/>");
        const auto p = presetFile::read (f);
        ASSERT_TRUE (p.has_value()) << c.attributes;
        // Adds the attributes to any failure inside check(), where the message alone would not say
        // which case it came from.
        SCOPED_TRACE (c.attributes);
        c.check (*p);
    }
}

TEST (PresetFile, HostileOrCutOffFilesAreNoPresets)
{
    const juce::String header = "<?xml version=\"1.0\"?>";
    // Builds a well-formed document with `depth` elements inside one another: nested (2) holds
    // <a><a></a></a>. Its ride value is good, so depth is the only reason to refuse it.
    const auto nested = [] (int depth) {
        juce::String open, close;
        for (int i = 0; i < depth; ++i)
        {
            open << "<a>";
            close << "</a>";
        }
        return "<GainwrightPreset ride=\"40\">" + open + close + "</GainwrightPreset>";
    };
    const juce::String cases[] = {
        // The framework's parser never gets past an instruction followed by text.
        header + "<GainwrightPreset ride=\"40\"><?p x?>text</GainwrightPreset>",
        // Deep enough to overflow the window's stack in the parser.
        nested (26250),
        header + "<!DOCTYPE GainwrightPreset [<!ENTITY e \"x\">]><GainwrightPreset ride=\"&e;\"/>",
        // Larger than any preset.
        "<GainwrightPreset ride=\"40\"/>" + juce::String::repeatedString (" ", 70000),
        "<GainwrightPreset ride=\"60.0\" preserve=\"80.0\"",
        "",
    };
    TempFolder t { "gw-presets" };
    const auto f = t.folder.getChildFile ("x.gwpreset");
    for (const auto& text : cases)
    {
        writeText (f, text);
        // Only the start of the text goes into the message: the nested case alone is over 180,000
        // characters long.
        EXPECT_FALSE (presetFile::read (f).has_value()) << text.substring (0, 80);
    }

    // Every cut of a real preset that ends before its element does is no preset; a cut after
    // it still is.
    const auto whole = presetFile::documentText (defaults());
    // The declaration ends in "?>", so the first "/>" is the end of the preset's element. Adding 2
    // gives the shortest length that holds the whole element.
    const auto elementEnd = whole.indexOf ("/>") + 2;
    for (int length = 0; length <= whole.length(); ++length)
    {
        writeText (f, whole.substring (0, length));
        // Compares both ways, so a preset refused too late or too early fails alike. Only a CR LF
        // follows the element, so just the last three lengths are presets. Length 0 is the empty
        // file.
        EXPECT_EQ (presetFile::read (f).has_value(), length >= elementEnd) << length << " of " << whole.length();
    }
}

TEST (PresetFile, AFifoOrAFolderNamedAsAPresetIsSkippedWithoutWaiting)
{
    TempFolder t { "gw-presets" };
    // A real preset beside the two others shows that the listing skips them and goes on, and
    // doesn't give up at the first.
    ASSERT_TRUE (presetFile::write (t.folder, "Real", defaults()));
    const auto fifo = t.folder.getChildFile ("x.gwpreset");
    // Opening a FIFO to read normally waits until something opens it to write, which nothing does
    // here. A reader that just opened the file would hang the test instead of failing it.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (t.folder.getChildFile ("folder.gwpreset").createDirectory());

    EXPECT_FALSE (presetFile::read (fifo).has_value());
    const auto presets = presetFile::readFolder (t.folder);
    ASSERT_EQ (presets.size(), 1u);
    EXPECT_EQ (presets[0].name, "Real");
}

TEST (PresetFile, FolderListsOnlyPresetFilesSortedIgnoringCase)
{
    TempFolder t { "gw-presets" };
    const auto& f = t.folder;
    writeText (f.getChildFile ("b.gwpreset"), "<GainwrightPreset ride=\"10\"/>");
    writeText (f.getChildFile ("A.gwpreset"), "<gainwrightpreset ride=\"20\"/>"); // element name in any case
    // Only the last extension is taken off, so the name keeps "1.5". An element without attributes
    // is still a preset, with the defaults.
    writeText (f.getChildFile ("Take 1.5 dB.gwpreset"), "<GainwrightPreset/>");
    // The right content under another extension; the next line has the right extension around
    // another element. Both conditions have to hold for a file to be listed.
    writeText (f.getChildFile ("notes.txt"), "<GainwrightPreset/>");
    writeText (f.getChildFile ("Other.gwpreset"), "<SomethingElse/>");
    writeText (f.getChildFile ("Cut short.gwpreset"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<GainwrightPreset ride=\"55.0\" pre");
    writeText (f.getChildFile ("Empty.gwpreset"), "");
    f.getChildFile ("Folder.gwpreset").createDirectory();
    f.getChildFile ("sub").getChildFile ("Deep.gwpreset").create();

    const auto read = presetFile::readFolder (f);
    juce::StringArray names;
    for (const auto& r : read)
        names.add (r.name);
    ASSERT_EQ (read.size(), 3u) << names.joinIntoString (", ");
    EXPECT_EQ (read[0].name, "A");
    EXPECT_FLOAT_EQ (read[0].ride, 20.0f);
    // This place shows that case is ignored: by character code the capital T of "Take" would come
    // before the small b.
    EXPECT_EQ (read[1].name, "b");
    EXPECT_EQ (read[2].name, "Take 1.5 dB") << "the name keeps its full stop";

    // A folder that doesn't exist gives an empty list and no error.
    EXPECT_TRUE (presetFile::readFolder (f.getChildFile ("missing")).empty());
}

TEST (PresetFile, FailedWritesLeaveTheTargetAndNoTemporaryFile)
{
    TempFolder t { "gw-presets" };
    // The folder cannot be made: a file stands where it would be.
    const auto blocked = t.folder.getChildFile ("Presets");
    writeText (blocked, "not a folder");
    EXPECT_FALSE (presetFile::write (blocked, "Verse", defaults()));

    // The target cannot be replaced: a folder with something in it holds its name.
    const auto folder = t.folder.getChildFile ("Real");
    // create() makes the folders above the file as well, so "Verse.gwpreset" becomes a folder. The
    // file inside matters: an empty folder could be deleted to make way for the preset.
    folder.getChildFile ("Verse.gwpreset").getChildFile ("inside").create();
    EXPECT_FALSE (presetFile::write (folder, "Verse", defaults()));
    EXPECT_TRUE (folder.getChildFile ("Verse.gwpreset").isDirectory());
    // The one entry is the folder that blocks the name. Only direct children are counted, so
    // "inside" does not add to it.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "no temporary file left";
}

TEST (PresetFile, DeletingMovesToTheTrashAndDeletesWhenThereIsNone)
{
    // The framework's own Trash on Linux: a folder in the home (the suite's temporary HOME).
    TempFolder home { "gw-presets-home" };
    // Points the home at an empty folder, so that no Trash exists until the test makes one and the
    // home's real Trash stays out of it.
    const gwtest::ScopedEnvironment homeVariable ("HOME", home.folder.getFullPathName());

    TempFolder t { "gw-presets" };
    const auto f = t.folder.getChildFile ("Verse.gwpreset");

    // No Trash folder: the move fails and the file is deleted outright.
    ASSERT_TRUE (presetFile::write (t.folder, "Verse", defaults()));
    presetFile::remove (f);
    EXPECT_FALSE (f.exists());

    // With ~/.local/share/Trash/files the file goes there.
    const auto trash = home.folder.getChildFile (".local/share/Trash/files");
    // Making this folder is all that changes between the two halves: the same remove() call now
    // has somewhere to move the file.
    ASSERT_TRUE (trash.createDirectory().wasOk());
    ASSERT_TRUE (presetFile::write (t.folder, "Verse", defaults()));
    presetFile::remove (f);
    EXPECT_FALSE (f.exists());
    // The file is gone from the preset folder in both halves; only its copy here tells a move from
    // a deletion.
    EXPECT_TRUE (trash.getChildFile ("Verse.gwpreset").existsAsFile());
}

TEST (PresetFile, DeletingOffersTheFileToTheTrashFirst)
{
    TempFolder t { "gw-presets" };
    const auto f = t.folder.getChildFile ("Verse.gwpreset");
    ASSERT_TRUE (presetFile::write (t.folder, "Verse", defaults()));

    std::vector<juce::File> offered;
    {
        TrashStandIn trash ([&] (const juce::File& file) {
            offered.push_back (file);
            return false; // no Trash: deleted outright
        });
        presetFile::remove (f);
    }
    ASSERT_EQ (offered.size(), 1u);
    EXPECT_EQ (offered[0], f);
    EXPECT_FALSE (f.exists());

    // A file that is not there is not offered.
    offered.clear();
    TrashStandIn trash ([&] (const juce::File& file) {
        offered.push_back (file);
        return true;
    });
    // The file was deleted in the first half, so this call gets a path with nothing there. An
    // offer would show up in the list.
    presetFile::remove (f);
    EXPECT_TRUE (offered.empty());
}

TEST (PresetRules, TypedNamesAreCleaned)
{
    struct Case
    {
        const char* typed;
        const char* saved;
    };
    // Refused characters are dropped and not replaced, so "lead/1" becomes "lead1". Runs of spaces
    // shrink to one and the ends are trimmed. The last two cases show the limit of 40: 38 digits,
    // a space and "9" just fit, while 39 digits and a space are cut at 40 and then lose the space
    // at the end. A name may come out empty.
    const Case cases[] = {
        { "  Lead   vocal  ", "Lead vocal" },
        { "Vox: lead/1", "Vox lead1" },
        { "???", "" },
        { "   ", "" },
        { "Gentle?", "Gentle" },
        { "a\"#@,;:<>*^|?\\/b", "ab" },
        { "v1.2 bright", "v1.2 bright" },
        { "A    B", "A B" },
        { "12345678901234567890123456789012345678 9012345678", "12345678901234567890123456789012345678 9" },
        { "123456789012345678901234567890123456789 012", "123456789012345678901234567890123456789" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (presetRules::cleanName (juce::String (c.typed)), juce::String (c.saved)) << c.typed;
}

TEST (PresetRules, BuiltInNamesAreRefusedIgnoringCase)
{
    const auto& builtIn = GainwrightEditor::factoryPresets();
    for (const char* name : { "default", "GENTLE", "Natural Take", "even and forward" })
        EXPECT_TRUE (presetRules::isBuiltInName (name, builtIn)) << name;
    // The whole name has to match: a longer name that starts like a built-in one is free, and an
    // empty name isn't counted as built in.
    for (const char* name : { "Default 2", "Gentler", "" })
        EXPECT_FALSE (presetRules::isBuiltInName (name, builtIn)) << name;
}

TEST (PresetRules, KnobsDifferBeyondTheirResolution)
{
    const auto p = defaults();
    presetRules::Knobs k; // the Default preset's values
    EXPECT_FALSE (presetRules::knobsDiffer (k, p));

    struct Case
    {
        std::function<void (presetRules::Knobs&)> change;
        bool differs;
    };
    // A small tolerance hides rounding: 0.03 on ride is no change, 0.05 on preserve is one.
    // Character is compared as a whole number, so 1.4 still counts as 1.
    const Case cases[] = {
        { [] (presetRules::Knobs& k) { k.ride += 0.03f; }, false },
        { [] (presetRules::Knobs& k) { k.ride += 1.0f; }, true },
        { [] (presetRules::Knobs& k) { k.preserve -= 0.05f; }, true },
        { [] (presetRules::Knobs& k) { k.range = 5.0f; }, true },
        { [] (presetRules::Knobs& k) { k.boost = 9.0f; }, false }, // Max lift does not count with split off
        { [] (presetRules::Knobs& k) { k.split = 1.0f; }, true },
        { [] (presetRules::Knobs& k) { k.character = 1.4f; }, false },
        { [] (presetRules::Knobs& k) { k.character = 2.0f; }, true },
        { [] (presetRules::Knobs& k) { k.silence = -49.9f; }, true },
    };
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        // Fresh knobs for each case, so that one change never adds to another. The index goes into
        // the message because the lambdas have no text to show.
        presetRules::Knobs changed;
        cases[i].change (changed);
        EXPECT_EQ (presetRules::knobsDiffer (changed, p), cases[i].differs) << i;
    }

    // With split on, Range no longer counts and Max lift and Max cut do.
    auto split = p;
    split.split = true;
    presetRules::Knobs on;
    on.split = 1.0f;
    on.range = 9.0f;
    EXPECT_FALSE (presetRules::knobsDiffer (on, split));
    // Range is still at 9 here, so the difference can only come from boost, now 4.05 against 4.
    on.boost += 0.05f;
    EXPECT_TRUE (presetRules::knobsDiffer (on, split));
}

TEST (PresetRules, PresetNamedPrefersBuiltInAndThenTheLastMatch)
{
    const auto& builtIn = GainwrightEditor::factoryPresets();
    // Two presets of the same name, told apart by address: the result has to point at the second
    // element of this very vector, so it is good only while the vector stays unchanged.
    std::vector<Preset> user (2, defaults());
    user[0].name = user[1].name = "Mine";
    user[1].ride = 12.0f;
    EXPECT_EQ (presetRules::presetNamed ("Gentle", builtIn, user), &builtIn[1]);
    ASSERT_EQ (presetRules::presetNamed ("Mine", builtIn, user), &user[1]);
    // The lookup minds the case, unlike isBuiltInName(), which refuses a name in any case.
    EXPECT_EQ (presetRules::presetNamed ("mine", builtIn, user), nullptr) << "names match exactly";
}

TEST (PresetRules, PanelSizesFollowTheNumberOfUserPresets)
{
    struct Case
    {
        int users;
        bool status;
        int height, nameY, contentWidth, listHeight;
    };
    // Each user preset takes 32 in the list, up to six: 3 give 96, while 6, 7 and 20 give 192. A
    // list with rows makes the panel 240 plus its height, so 336 for 3; without any it is 290. A
    // status adds 26. The name field starts 42 above the bottom, and from seven presets on the
    // content is 10 narrower.
    const Case cases[] = {
        { 0, false, 290, 248, 290, 0 },  { 0, true, 316, 274, 290, 0 },   { 3, false, 336, 294, 290, 96 },
        { 6, false, 432, 390, 290, 192 }, { 7, false, 432, 390, 280, 192 }, { 20, true, 458, 416, 280, 192 },
    };
    for (const auto& c : cases)
    {
        const auto l = presetRules::panelLayout (c.users, c.status);
        EXPECT_EQ (l.height, c.height) << c.users;
        EXPECT_EQ (l.nameField, juce::Rectangle<int> (10, c.nameY, 210, 30)) << c.users;
        EXPECT_EQ (l.saveButton, juce::Rectangle<int> (226, c.nameY, 64, 30)) << c.users;
        EXPECT_EQ (l.contentWidth, c.contentWidth) << c.users;
        EXPECT_EQ (l.list.getHeight(), c.listHeight) << c.users;
    }
    // Indices start at 0, so the ninth row ends at 9 x 32 = 288. The list shows 192, which leaves
    // 96 to scroll.
    EXPECT_EQ (presetRules::listScrollFor (8), 96) << "the ninth user preset";
    // The fourth row ends at 128 and is in view without scrolling, so the result stays at 0 and
    // doesn't go negative.
    EXPECT_EQ (presetRules::listScrollFor (3), 0);
}
} // namespace
