// Style files no plug-in wrote: nested deep enough to overflow the parser's stack, numbers it
// overflows on, too large, or a FIFO in the file's place. Each reads as no songs without crashing
// or waiting, and the next write keeps it aside byte for byte as every unreadable file is.
#include "StyleFileTestSupport.h"
#include "processor/StyleFile.h"

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>

using namespace gwstyle;

namespace
{
juce::String nestedSongs (const juce::String& open, const juce::String& close, int depth)
{
    return "{\"v\":1,\"songs\":{\"aa\":[[1,2]],\"deep\":" + juce::String::repeatedString (open, depth) + "1"
           + juce::String::repeatedString (close, depth) + "}}";
}

/** Songs of one pair each, named s0, s1, ... */
juce::String manySongs (int count)
{
    std::string text = "{\"v\":1,\"songs\":{";
    for (int i = 0; i < count; ++i)
        text += (i > 0 ? ",\"s" : "\"s") + std::to_string (i) + "\":[[1,2]]";
    return text + "}}";
}

int songsIn (const juce::var& root)
{
    auto* songs = root["songs"].getDynamicObject();
    return songs == nullptr ? 0 : songs->getProperties().size();
}
} // namespace

TEST (StyleFileHostile, HostileFilesReadAsNoSongsAndAreKeptAsideAtTheNextWrite)
{
    const juce::String cases[] = {
        juce::String::repeatedString ("[", 60000),
        nestedSongs ("[", "]", 20000),
        nestedSongs ("{\"a\":", "}", 20000),
        nestedSongs ("[", "]", 65),
        R"({"v":1,"songs":{"aa":[[1,99999999999999999999]]}})",
        R"({"v":1,"songs":{"aa":[[1e99999999999,2]]}})",
        R"({"v":1,"songs":{"aa":[[1,-)",
        // More member names than the parser interns and looks up in reasonable time.
        manySongs (gw::stylefile::mostStyleMembers),
    };
    for (const auto& text : cases)
    {
        SCOPED_TRACE (text.substring (0, 60).toStdString());
        StyleFolder f;
        f.writeStyle (text);
        EXPECT_EQ (songsIn (GainwrightProcessor::readStyleJson (f.style())), 0);

        GainwrightProcessor p;
        {
            const GainwrightProcessor::FairLock::Scoped lock (p.editLock);
            p.refreshStyleBase();
            EXPECT_EQ (p.edits.styleSongs, 0);
        }
        publishPlanStyle (p, stats ({ { 0.5f, 1 } }));
        tickWrite (p);
        const auto aside = f.folder.findChildFiles (juce::File::findFiles, false, "style-unreadable-*.json");
        ASSERT_EQ (aside.size(), 1);
        EXPECT_TRUE (aside[0].loadFileAsString() == text);
        EXPECT_EQ (songsIn (GainwrightProcessor::readStyleJson (f.style())), 1);
    }
}

TEST (StyleFileHostile, SongsNestedOrNumberedWithinTheBoundsAreRead)
{
    StyleFolder f;
    f.writeStyle (nestedSongs ("[", "]", 60));
    EXPECT_EQ (songsIn (GainwrightProcessor::readStyleJson (f.style())), 2);
    // The root's two names and the songs.
    f.writeStyle (manySongs (gw::stylefile::mostStyleMembers - 2));
    EXPECT_EQ (songsIn (GainwrightProcessor::readStyleJson (f.style())), gw::stylefile::mostStyleMembers - 2);
}

TEST (StyleFileHostile, AFifoInTheFilesPlaceReadsAsNoSongsWithoutWaiting)
{
    StyleFolder f;
    ASSERT_EQ (mkfifo (f.style().getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (songsIn (GainwrightProcessor::readStyleJson (f.style())), 0);
    GainwrightProcessor p;
    const GainwrightProcessor::FairLock::Scoped lock (p.editLock);
    p.refreshStyleBase();
    EXPECT_EQ (p.edits.styleSongs, 0);
}
