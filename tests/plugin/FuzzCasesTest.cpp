// The fuzz target's files (tests/fuzz): its seed states are real projects and must load; every
// case it kept (a crash, hang or blow-up it once found) must load or be refused safely, as the
// host's load does it, and whatever loads must save into a state that loads again.
#include "ProjectStateTestSupport.h"

#include <gtest/gtest.h>

using namespace gwstate;

namespace
{
juce::Array<juce::File> filesOf (const char* folder)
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
