// The per-user paths, the style file's reader and pooling, and the tick's style write.
#include "StyleFileTestSupport.h"
#include "processor/StyleFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace gwstyle;

// ---- paths ------------------------------------------------------------------------------

TEST (UserFiles, EnvironmentVariablesMoveBothFiles)
{
    StyleFolder f;
    // The folder "a b" is never created: resolving the path must not depend on the file or its
    // folder existing, and the space must come through unchanged.
    const auto elsewhere = f.folder.getChildFile ("a b/custom.json");
    // Pairs a variable with the static function that reads it, so both files go through the same
    // sequence of set, empty and unset.
    struct Case { const char* variable; juce::File (*path)(); };
    for (const auto& c : { Case { "GW_SETTINGS_FILE", &GainwrightProcessor::settingsFile },
                           Case { "GW_STYLE_FILE", &GainwrightProcessor::styleFile } })
    {
        SCOPED_TRACE (c.variable);
        setenv (c.variable, elsewhere.getFullPathName().toRawUTF8(), 1);
        EXPECT_EQ (c.path(), elsewhere);
        // Set but empty counts as not set.
        setenv (c.variable, "", 1);
        // Only the parent folder is compared here, because the file name differs between the two
        // cases. The names are checked after the loop, when both variables are unset again.
        EXPECT_EQ (c.path().getParentDirectory(), GainwrightProcessor::userDir());
        unsetenv (c.variable);
        EXPECT_EQ (c.path().getParentDirectory(), GainwrightProcessor::userDir());
    }
    EXPECT_EQ (GainwrightProcessor::settingsFile().getFileName(), "settings.json");
    EXPECT_EQ (GainwrightProcessor::styleFile().getFileName(), "style.json");
}

TEST (UserFiles, UserFolderIsUnderTheApplicationDataFolder)
{
    StyleFolder f;
    const auto expected = f.folder.getChildFile (".config/Application Support/Fernwick/Gainwright");
    EXPECT_EQ (GainwrightProcessor::userDir(), expected);
}

// ---- reading and pooling ----------------------------------------------------------------

TEST (StyleFileRead, AnythingButAnObjectReadsAsAnEmptyObject)
{
    StyleFolder f;
    // Two kinds of input are mixed here: text that does not parse, such as the cut-off object, and
    // valid JSON whose root is an array, number, string or null. Both must end as an object with
    // no members, so callers can index the result without checking its type first.
    for (const char* text : { "", "   ", "not json", "[1,2,3]", "42", "\"text\"", "{\"v\":1,", "null" })
    {
        SCOPED_TRACE (text);
        f.writeStyle (text);
        const auto v = GainwrightProcessor::readStyleJson (f.style());
        // Has to be an ASSERT, since the next line dereferences the pointer.
        ASSERT_NE (v.getDynamicObject(), nullptr);
        EXPECT_EQ (v.getDynamicObject()->getProperties().size(), 0);
    }
    // A file that is absent takes the same route as an unreadable one and still yields an object.
    f.style().deleteFile();
    EXPECT_NE (GainwrightProcessor::readStyleJson (f.style()).getDynamicObject(), nullptr);

    f.writeStyle (R"({"v":1,"extra":"kept"})");
    EXPECT_EQ (GainwrightProcessor::readStyleJson (f.style())["extra"].toString(), "kept");

    // Songs that are not an object: the writer keeps such a file aside, and the reader agrees
    // that it holds nothing.
    f.writeStyle (R"({"v":1,"extra":"kept","songs":[["aa",[[1,2]]]]})");
    EXPECT_FALSE (gw::stylefile::readableStyleText (f.style().loadFileAsString()));
    const auto unreadable = GainwrightProcessor::readStyleJson (f.style());
    ASSERT_NE (unreadable.getDynamicObject(), nullptr);
    // The root parses as an object and "extra" is well formed, yet not even that member is
    // returned: one bad "songs" member empties the whole result.
    EXPECT_EQ (unreadable.getDynamicObject()->getProperties().size(), 0);
}

TEST (StyleFilePool, EachPairRuleDecidesWhetherItCounts)
{
    // The pair is raw JSON text that becomes the first class of a single song. An expected count
    // of 0 means the pair is rejected as a whole, so its sum must not leak into the pool either.
    struct Case { const char* pair; float sum; int count; };
    const Case cases[] = {
        { "[3.5, 4]", 3.5f, 4 },
        { "[9, 4]", 4.0f, 4 },          // the sum cannot exceed the count
        { "[-2, 3]", 0.0f, 3 },         // nor go below zero
        { "[1.5, 2.9]", 1.5f, 2 },      // the count is truncated
        { "[1, 0.5]", 0.0f, 0 },        // below one decision
        { "[1, 200000]", 0.0f, 0 },     // implausibly many
        { "[1, 100000]", 1.0f, 100000 },
        { "[1e999, 3]", 0.0f, 0 },      // not finite
        { "[1e300, 3]", 0.0f, 0 },      // not finite as a 32-bit float
        { "[\"1\", 3]", 0.0f, 0 },      // not numbers
        { "[true, 3]", 0.0f, 0 },
        { "[1]", 0.0f, 0 },             // too short
        { "5", 0.0f, 0 },               // not a pair
        { "[2, 4, \"extra\"]", 2.0f, 4 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pair);
        // For "[9, 4]" this parses {"songs":{"other":[[9, 4]]}}, and for "5" the song is the array
        // [5], whose element is not a pair. The song is named differently from the "own" passed to
        // pool, or it would be skipped and every case would read as zero.
        const auto root = juce::JSON::parse (juce::String (R"({"songs":{"other":[)") + c.pair + "]}}");
        const auto pooled = gw::stylefile::pool (root, "own");
        EXPECT_FLOAT_EQ (pooled.base[0].amountSum, c.sum);
        EXPECT_EQ (pooled.base[0].count, c.count);
        // A song is counted only if at least one of its pairs was accepted, so a rejected pair
        // leaves the song count at 0 too.
        EXPECT_EQ (pooled.songs, c.count > 0 ? 1 : 0);
    }
}

TEST (StyleFilePool, SongsPoolPerClassAndTheOwnSongIsSkipped)
{
    const auto root = juce::JSON::parse (R"({"v":1,"unknown":{"x":1},"songs":{
        "a":[[3.5,4],[1,1],[0,0],[0,0],[0,0],[0.5,1],[7,7]],
        "own":[[1,1],[1,1],[1,1],[1,1],[1,1],[1,1]],
        "b":[[9,4]],
        "c":"not an array",
        "d":[[1,0],[2,"x"]],
        "e":[]}})");
    const auto pooled = gw::stylefile::pool (root, "own");
    // Song a gives 3.5 of 4, and b's sum of 9 is limited to its count, giving 4 of 4: together 7.5
    // of 8. Had "own" been included, the result would be 8.5 of 9.
    EXPECT_FLOAT_EQ (pooled.base[0].amountSum, 7.5f);
    EXPECT_EQ (pooled.base[0].count, 8);
    EXPECT_FLOAT_EQ (pooled.base[1].amountSum, 1.0f);
    EXPECT_EQ (pooled.base[1].count, 1);
    EXPECT_EQ (pooled.base[2].count, 0);
    // The sixth pair is the last class. The seventh pair of a, [7,7], has no class to go to and
    // must change nothing.
    EXPECT_FLOAT_EQ (pooled.base[5].amountSum, 0.5f);
    EXPECT_EQ (pooled.base[5].count, 1);
    // The others drop out for different reasons: c is no array, e has no pairs, d has one count
    // below 1 and one that is not a number, and "own" is skipped by name.
    EXPECT_EQ (pooled.songs, 2); // a and b; nothing of d counted
}

TEST (StyleFilePool, AtMost10001SongsArePooled)
{
    // DynamicObject is reference counted; wrapping each raw pointer in a juce::var below is what
    // takes ownership, so nothing is deleted by hand.
    auto* songs = new juce::DynamicObject();
    for (int i = 0; i < 10050; ++i)
        songs->setProperty ("song" + juce::String (i), juce::JSON::parse ("[[1,1]]"));
    auto* root = new juce::DynamicObject();
    root->setProperty ("songs", juce::var (songs));
    const auto pooled = gw::stylefile::pool (juce::var (root), "own");
    EXPECT_EQ (pooled.songs, 10001);
    // Every song adds exactly one decision, so this shows that the 49 songs past the limit add
    // nothing to the sums, not merely that the song counter stops.
    EXPECT_EQ (pooled.base[0].count, 10001);
}

TEST (StyleFilePool, RefreshFillsTheEditsFromTheFileAndAMissingFileGivesZeros)
{
    StyleFolder f;
    GainwrightProcessor p;
    // The processor's own identifier is put into the file, so the refresh has to skip that song:
    // with it, the first class would be 8.5 of 9 instead of 7.5 of 8.
    f.writeStyle (R"({"v":1,"songs":{"x":[[3.5,4]],"y":[[9,4]],")" + p.styleId + R"(":[[1,1]]}})");
    {
        const GainwrightProcessor::FairLock::Scoped lock (p.editLock);
        p.refreshStyleBase();
    }
    EXPECT_FLOAT_EQ (p.edits.styleBase[0].amountSum, 7.5f);
    EXPECT_EQ (p.edits.styleBase[0].count, 8);
    EXPECT_EQ (p.edits.styleSongs, 2);

    f.style().deleteFile();
    {
        const GainwrightProcessor::FairLock::Scoped lock (p.editLock);
        p.refreshStyleBase();
    }
    // The second refresh must overwrite the values pooled by the first, not keep them because
    // there was nothing to read.
    EXPECT_EQ (p.edits.styleBase, gw::StyleStats {});
    EXPECT_EQ (p.edits.styleSongs, 0);
}

// ---- writing ----------------------------------------------------------------------------

TEST (StyleFileWrite, NothingLearnedInANewProjectWritesNoFile)
{
    StyleFolder f;
    GainwrightProcessor p;
    tickWrite (p); // the first View has no plan
    EXPECT_FALSE (f.style().exists());

    publishPlanStyle (p, {});
    tickWrite (p);
    EXPECT_FALSE (f.style().exists());
    // Having nothing to write still counts as done: the snapshot becomes valid although no file
    // was made.
    EXPECT_TRUE (p.styleSnapshotValid);
}

TEST (StyleFileWrite, WritesOneLineKeepingOtherSongsAndUnknownMembers)
{
    StyleFolder f;
    // "future" is a song in a shape the pooling does not understand. The write must carry it over
    // untouched, just like the unknown member "note".
    f.writeStyle (R"({"v":1,"note":"kept","songs":{"other":[[2,3]],"future":{"any":true}}})");
    GainwrightProcessor p;
    const auto learned = stats ({ { 1.5f, 2 }, {}, { 0.25f, 1 }, {}, {}, { 3.0f, 4 } });
    publishPlanStyle (p, learned);
    tickWrite (p);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (f.style().loadFileAsData (bytes));
    const auto text = bytes.toString();
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_FALSE (text.containsChar ('\r'));
    EXPECT_NE ((std::uint8_t) text[0], 0xEF); // no byte-order mark
    // Only plain files directly in the folder are counted; the lock file lives in the "locks"
    // subfolder and so does not disturb the count.
    EXPECT_EQ (filesIn (f.folder), 1);         // the temporary file is gone

    const auto root = juce::JSON::parse (text);
    EXPECT_EQ ((int) root["v"], 1);
    EXPECT_EQ (root["note"].toString(), "kept");
    EXPECT_TRUE ((bool) root["songs"]["future"]["any"]);
    EXPECT_EQ ((double) root["songs"]["other"][0][0], 2.0);

    const auto own = root["songs"][juce::Identifier (p.styleId)];
    // All six classes are written, including the empty ones, because a pair's position in the
    // array is the only thing that says which class it belongs to.
    ASSERT_EQ (own.size(), 6);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_FLOAT_EQ ((float) (double) own[i][0], learned[(size_t) i].amountSum) << i;
        // A count written as 2.0 would parse as a double and fail here, even though the value
        // compared on the next line would be equal.
        EXPECT_TRUE (own[i][1].isInt()) << i;
        EXPECT_EQ ((int) own[i][1], learned[(size_t) i].count) << i;
    }
    EXPECT_TRUE (p.styleSnapshotValid);
    EXPECT_EQ (p.styleSnapshot, learned);

    // Another project pools exactly what this one wrote.
    GainwrightProcessor other;
    // The second processor has an identifier of its own that is not in the file, so no song is
    // skipped and both "other" and the new song are pooled. "future" adds nothing, which leaves
    // two songs.
    const auto pooled = gw::stylefile::pool (GainwrightProcessor::readStyleJson (f.style()), other.styleId);
    EXPECT_FLOAT_EQ (pooled.base[0].amountSum, 1.5f + 2.0f);
    EXPECT_EQ (pooled.base[0].count, 2 + 3);
    EXPECT_EQ (pooled.base[2], learned[2]);
    EXPECT_EQ (pooled.base[5], learned[5]);
    EXPECT_EQ (pooled.songs, 2);
}

TEST (StyleFileWrite, AmountSumsHaveAtMost15DecimalsAndReadBackExactly)
{
    StyleFolder f;
    // The range matters: 0.000003 is small enough for a number formatter to choose an exponent,
    // 1/3 has no finite decimal form, and 99999.5 lies just under the largest accepted count.
    const float sums[] = { 0.35f, 0.1f, 1.0f / 3.0f, 0.000003f, 0.9999999f, 2.7182817f, 0.0f, 123.456f, 0.0123f, 99999.5f };
    for (const float sum : sums)
    {
        SCOPED_TRACE (sum);
        // Each round has a new processor with a new identifier. Without the deletion, the earlier
        // songs would stay in the file and be added to the sums compared below.
        f.style().deleteFile();
        GainwrightProcessor p;
        // The same sum is stored twice. With a count of 1 it is limited on reading, so 2.7182817
        // comes back as 1; with a count of 100000, the most a pair may have, every listed sum
        // comes back unlimited.
        publishPlanStyle (p, stats ({ { sum, 1 }, {}, {}, { sum, 100000 } }));
        tickWrite (p);

        const auto text = f.style().loadFileAsString();
        const auto entryStart = text.indexOf ("\"" + p.styleId + "\":");
        ASSERT_GE (entryStart, 0);
        // The 3 covers the two quotes and the colon around the identifier. Cutting at the first
        // "]]" ends the text at this song's last pair.
        const auto entry = text.substring (entryStart + p.styleId.length() + 3).upToFirstOccurrenceOf ("]]", false, false);
        for (const auto& number : juce::StringArray::fromTokens (entry, "[],", {}))
        {
            // Neighbouring separators such as "],[" produce empty tokens between the numbers.
            if (number.isEmpty())
                continue;
            EXPECT_FALSE (number.containsAnyOf ("eE")) << number;
            const auto decimals = number.containsChar ('.') ? number.fromFirstOccurrenceOf (".", false, false).length() : 0;
            EXPECT_LE (decimals, 15) << number;
        }

        GainwrightProcessor other;
        const auto pooled = gw::stylefile::pool (GainwrightProcessor::readStyleJson (f.style()), other.styleId);
        EXPECT_EQ (pooled.base[0].amountSum, juce::jlimit (0.0f, 1.0f, sum));
        // Compared exactly, not approximately. Fifteen decimals are enough even for 0.000003,
        // where neighbouring floats are about 2e-13 apart, far more than the rounding error.
        EXPECT_EQ (pooled.base[3].amountSum, sum);
        EXPECT_EQ (pooled.base[3].count, 100000);
    }
}

TEST (StyleFileWrite, UnchangedStatisticsAreNotWrittenAgain)
{
    StyleFolder f;
    GainwrightProcessor p;
    publishPlanStyle (p, stats ({ { 1.0f, 1 } }));
    tickWrite (p);
    ASSERT_TRUE (f.style().existsAsFile());

    // The marker stands in for the written file: any further write would add a "songs" member, so
    // identical text proves that none took place.
    f.writeStyle ("{\"marker\":1}");
    publishPlanStyle (p, stats ({ { 1.0f, 1 } })); // a new View, the same statistics
    tickWrite (p);
    EXPECT_EQ (f.style().loadFileAsString(), "{\"marker\":1}");

    publishPlanStyle (p, stats ({ { 1.0f, 2 } }));
    tickWrite (p);
    const auto root = GainwrightProcessor::readStyleJson (f.style());
    // The write starts from what is on disk at that moment, not from a copy remembered from the
    // first write, so the marker survives next to the new song.
    EXPECT_EQ ((int) root["marker"], 1);
    EXPECT_EQ ((int) root["songs"][juce::Identifier (p.styleId)][0][1], 2);
}

TEST (StyleFileWrite, AnotherSongLoadedIntoTheInstanceIsWrittenUnderItsOwnIdentifier)
{
    // This processor only supplies a saved state that carries a different song identifier; it
    // never writes the file itself.
    StyleFolder f;
    GainwrightProcessor project;
    juce::MemoryBlock state;
    project.getStateInformation (state);

    GainwrightProcessor p;
    const auto learned = stats ({ { 0.5f, 1 } });
    publishPlanStyle (p, learned);
    tickWrite (p);
    // Copied now, because loading the other state replaces p.styleId.
    const auto firstSong = p.styleId;

    // The host opens another project in the same instance; its statistics happen to be the same.
    p.setStateInformation (state.getData(), (int) state.getSize());
    ASSERT_EQ (p.styleId, project.styleId);
    // The statistics equal the last ones written, so comparing them alone would skip this write. A
    // changed identifier has to make the write due as well.
    publishPlanStyle (p, learned);
    tickWrite (p);

    const auto songs = GainwrightProcessor::readStyleJson (f.style())["songs"];
    EXPECT_TRUE (songs.hasProperty (juce::Identifier (firstSong)));
    EXPECT_TRUE (songs.hasProperty (juce::Identifier (project.styleId)));

    // Reopening the same song is no reason to write it again.
    const auto written = f.style().getLastModificationTime();
    // Moving the time back by 10 seconds makes a rewrite visible even where file times are coarse
    // or the test runs within one time step.
    f.style().setLastModificationTime (written - juce::RelativeTime::seconds (10));
    p.setStateInformation (state.getData(), (int) state.getSize());
    publishPlanStyle (p, learned);
    tickWrite (p);
    EXPECT_EQ (f.style().getLastModificationTime(), written - juce::RelativeTime::seconds (10));
}

TEST (StyleFileWrite, UnlearningRemovesOnlyTheOwnSong)
{
    StyleFolder f;
    f.writeStyle (R"({"v":1,"songs":{"other":[[2,3]]}})");
    GainwrightProcessor p;
    publishPlanStyle (p, stats ({ { 1.0f, 1 } }));
    tickWrite (p);
    ASSERT_TRUE (GainwrightProcessor::readStyleJson (f.style())["songs"].hasProperty (juce::Identifier (p.styleId)));

    // Empty statistics mean something different here than in a new project: this song already has
    // an entry, so the write has to take it out.
    publishPlanStyle (p, {});
    tickWrite (p);
    const auto songs = GainwrightProcessor::readStyleJson (f.style())["songs"];
    EXPECT_FALSE (songs.hasProperty (juce::Identifier (p.styleId)));
    EXPECT_TRUE (songs.hasProperty ("other"));
}

TEST (StyleFileWrite, ABrokenFileIsReplacedByAWellFormedOne)
{
    StyleFolder f;
    f.writeStyle (R"({"v":1,"songs":[1,2]})"); // songs is not an object
    GainwrightProcessor p;
    publishPlanStyle (p, stats ({ { 0.5f, 1 } }));
    tickWrite (p);
    const auto root = GainwrightProcessor::readStyleJson (f.style());
    ASSERT_NE (root["songs"].getDynamicObject(), nullptr);
    // Exactly one song: the elements of the old array must not be carried over as songs.
    EXPECT_EQ (root["songs"].getDynamicObject()->getProperties().size(), 1);
}

TEST (StyleFileWrite, AMissingFolderIsCreatedAtTheFirstWrite)
{
    StyleFolder f;
    const auto deep = f.folder.getChildFile ("not/yet/there/style.json");
    setenv ("GW_STYLE_FILE", deep.getFullPathName().toRawUTF8(), 1);
    GainwrightProcessor p;
    publishPlanStyle (p, stats ({ { 0.5f, 1 } }));
    tickWrite (p);
    EXPECT_TRUE (deep.existsAsFile());
}

TEST (StyleFileWrite, AFailedWriteIsTriedAgainLater)
{
    StyleFolder f;
    // The style file's folder cannot be made while a plain file stands in its place.
    const auto blocker = f.folder.getChildFile ("blocked");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    const auto target = blocker.getChildFile ("style.json");
    setenv ("GW_STYLE_FILE", target.getFullPathName().toRawUTF8(), 1);

    GainwrightProcessor p;
    publishPlanStyle (p, stats ({ { 0.5f, 1 } }));
    tickWrite (p);
    EXPECT_FALSE (target.existsAsFile());
    // The snapshot must stay invalid after a failure. If it were marked valid, the unchanged
    // statistics would look already written and the retry below would do nothing.
    EXPECT_FALSE (p.styleSnapshotValid);

    ASSERT_TRUE (blocker.deleteFile());
    // No new View is published in between, so the retry depends only on the invalid snapshot.
    tickWrite (p);
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_TRUE (p.styleSnapshotValid);
}

TEST (StyleFileWrite, ASongWithoutIdentifierIsNotWritten)
{
    StyleFolder f;
    GainwrightProcessor p;
    p.styleId = {};
    publishPlanStyle (p, stats ({ { 0.5f, 1 } }));
    tickWrite (p);
    EXPECT_FALSE (f.style().exists());
    // Unlike empty statistics, a missing identifier leaves the snapshot invalid, so these
    // statistics are not taken as written.
    EXPECT_FALSE (p.styleSnapshotValid);
}

TEST (StyleFileWrite, StyleIdentifiersAreFreshUuidsInLowerCaseHex)
{
    GainwrightProcessor a, b;
    // Iterates over pointers because processors cannot be copied into the list.
    for (const auto* p : { &a, &b })
    {
        EXPECT_EQ (p->styleId.length(), 32);
        EXPECT_TRUE (p->styleId.containsOnly ("0123456789abcdef"));
    }
    EXPECT_NE (a.styleId, b.styleId);
}

TEST (StyleFileWrite, TheTickWritesEvery15TicksOnlyWhenTheStatisticsChanged)
{
    StyleFolder f;
    GainwrightProcessor p;
    publishPlanStyle (p, stats ({ { 1.0f, 1 } }));
    // Ticks 1 to 14: the statistics are already due, yet nothing may be written before the 15th.
    for (int tick = 1; tick < 15; ++tick)
        p.messageThreadTick();
    EXPECT_FALSE (f.style().exists());
    p.messageThreadTick(); // the 15th
    ASSERT_TRUE (f.style().existsAsFile());

    // Unchanged statistics: the next multiple of 15 leaves the file alone.
    f.writeStyle ("{\"marker\":1}");
    for (int tick = 0; tick < 15; ++tick)
        p.messageThreadTick();
    EXPECT_EQ (f.style().loadFileAsString(), "{\"marker\":1}");

    publishPlanStyle (p, stats ({ { 1.0f, 2 } }));
    // Ticks 31 to 44. The change was published right after tick 30, so it waits the full interval
    // and lands at tick 45; publishing does not trigger a write by itself.
    for (int tick = 0; tick < 14; ++tick)
        p.messageThreadTick();
    EXPECT_EQ (f.style().loadFileAsString(), "{\"marker\":1}");
    p.messageThreadTick();
    EXPECT_EQ ((int) GainwrightProcessor::readStyleJson (f.style())["songs"][juce::Identifier (p.styleId)][0][1], 2);
}
