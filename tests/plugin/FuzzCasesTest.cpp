// The fuzz target's files (tests/fuzz): its seed states are real projects and must load; every
// case it kept (a crash, hang or blow-up it once found) must load or be refused safely, as the
// host's load does it, and whatever loads must save into a state that loads again.
#include "ProjectStateTestSupport.h"
#include "tests/fuzz/FileReaders.h"

#include <gtest/gtest.h>

using namespace gwstate;

namespace
{
juce::Array<juce::File> filesOf (const juce::String& folder)
{
    auto files = juce::File (GW_FUZZ_FOLDER).getChildFile (folder).findChildFiles (juce::File::findFiles, false);
    files.sort();
    return files;
}

/** Loads the bytes as the host does (with the closing rebuild); true when they were taken. */
bool loadsAndSavesAgain (const juce::MemoryBlock& bytes)
{
    GainwrightProcessor p;
    const GainwrightProcessor::FairLock::ScopedPriority lock (p.editLock);
    if (! p.restoreState (bytes.getData(), (int) bytes.getSize()))
        return false;
    p.rebuildNow();
    const auto saved = save (p);
    GainwrightProcessor again;
    const GainwrightProcessor::FairLock::ScopedPriority againLock (again.editLock);
    EXPECT_TRUE (again.restoreState (saved.getData(), (int) saved.getSize()));
    return true;
}
} // namespace

TEST (FuzzCases, SeedStatesLoad)
{
    PrivateHome home;
    const auto seeds = filesOf ("seeds");
    ASSERT_FALSE (seeds.isEmpty());
    for (const auto& seed : seeds)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (seed.loadFileAsData (bytes));
        EXPECT_TRUE (loadsAndSavesAgain (bytes)) << seed.getFileName();
    }
}

TEST (FuzzCases, EveryKeptCaseLoadsOrIsRefusedSafely)
{
    PrivateHome home;
    for (const auto& kept : filesOf ("regressions"))
    {
        SCOPED_TRACE (kept.getFileName().toStdString());
        juce::MemoryBlock bytes;
        ASSERT_TRUE (kept.loadFileAsData (bytes));
        loadsAndSavesAgain (bytes);
    }
}

namespace
{
/** Whether a real file (a seed) reads as what it is, through the reader's ordinary call. */
bool readsAsWritten (const juce::String& reader, const juce::File& folder, const juce::MemoryBlock& bytes)
{
    const auto text = bytes.toString();
    if (reader == "feed")
        return fernwick::parseUpdates (text, { "gainwright", "Gainwright", "1.8.0" }).ok;
    if (reader == "style")
        return gw::stylefile::pool (gw::stylefile::parseStyleText (text), "own").songs > 0;
    const auto file = folder.getChildFile (reader == "preset" ? "seed.gwpreset" : "seed.json");
    if (! file.replaceWithData (bytes.getData(), bytes.getSize()))
        return false;
    if (reader == "settings")
        return settingsFile::tourSwitchedOff (file);
    if (reader == "preset")
        return presetFile::read (file).has_value();
    if (reader == "update-state")
    {
        const auto stateFile = fernwick::UpdateState::file();
        stateFile.getParentDirectory().createDirectory();
        return file.copyFileTo (stateFile) && ! fernwick::UpdateState::load ("gainwright").isVoid();
    }
    return false;
}
} // namespace

TEST (FuzzCases, SeedFilesOfEveryReaderReadAsWritten)
{
    for (const juce::String reader : gwfuzz::readers)
    {
        PrivateHome home;
        fernwick::UpdateState::useLockFile (home.folder.getChildFile ("state.lock"));
        const auto seeds = filesOf ("seeds/" + reader);
        EXPECT_FALSE (seeds.isEmpty()) << reader;
        for (const auto& seed : seeds)
        {
            juce::MemoryBlock bytes;
            ASSERT_TRUE (seed.loadFileAsData (bytes));
            EXPECT_TRUE (readsAsWritten (reader, home.folder, bytes)) << seed.getFullPathName();
            gwfuzz::readAs (reader, home.folder, static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
        }
        fernwick::UpdateState::useLockFile ({});
    }
}

TEST (FuzzCases, EveryKeptCaseOfEveryReaderKeepsItsPromises)
{
    for (const juce::String reader : gwfuzz::readers)
    {
        PrivateHome home;
        fernwick::UpdateState::useLockFile (home.folder.getChildFile ("state.lock"));
        for (const auto& kept : filesOf ("regressions/" + reader))
        {
            SCOPED_TRACE (kept.getFullPathName().toStdString());
            juce::MemoryBlock bytes;
            ASSERT_TRUE (kept.loadFileAsData (bytes));
            gwfuzz::readAs (reader, home.folder, static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
        }
        fernwick::UpdateState::useLockFile ({});
    }
}
