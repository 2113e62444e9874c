// Projects with very many marks and decisions: 100,000 Protect marks and 100,000 decisions save
// and load whole and in order. Saving built the mark and decision lists by appending at the end
// of the framework's child list, which walks the list each time (17 s for such a project; hosts
// save on their own thread, often on every autosave); bench/StateBench.cpp times it.
#include "ProjectStateTestSupport.h"

#include <gtest/gtest.h>

using namespace gwstate;

namespace
{
constexpr int manyEntries = 100000;

void fillWithMarksAndDecisions (GainwrightProcessor& p)
{
    const GainwrightProcessor::FairLock::Scoped lock (p.editLock);
    p.edits.protects.reserve (manyEntries);
    for (int i = 0; i < manyEntries; ++i)
    {
        // Descending starts: the stored order, not a sorted one, must come back.
        const std::int64_t start = (std::int64_t) (manyEntries - i) * 960;
        p.edits.protects.push_back ({ start, start + 480, i % 3 == 0 });
        const auto key = (std::int64_t) i * 7 - 1000;
        p.edits.decisions[key] = (gw::Decision) (i % 4);
        if (i % 4 == gw::decisionCustom && i % 8 == 3)
            p.edits.amounts[key] = (float) (i % 100) / 100.0f;
    }
}
} // namespace

TEST (ProjectStateLarge, HundredThousandProtectMarksAndDecisionsRoundTrip)
{
    PrivateHome home;
    GainwrightProcessor source;
    fillWithMarksAndDecisions (source);
    const auto block = save (source);

    GainwrightProcessor loaded;
    {
        const GainwrightProcessor::FairLock::ScopedPriority lock (loaded.editLock);
        ASSERT_TRUE (loaded.restoreState (block.getData(), (int) block.getSize()));
    }
    EXPECT_EQ (loaded.edits.protects, source.edits.protects);
    EXPECT_EQ (loaded.edits.decisions, source.edits.decisions);
    EXPECT_EQ (loaded.edits.amounts, source.edits.amounts);

    // The children are written in the order they are held.
    const auto xml = xmlOf (block);
    const auto* protects = xml->getChildByName ("Protects");
    ASSERT_NE (protects, nullptr);
    EXPECT_EQ (protects->getNumChildElements(), manyEntries);
    EXPECT_EQ (protects->getFirstChildElement()->getStringAttribute ("s"), juce::String ((std::int64_t) manyEntries * 960));
    EXPECT_EQ (xml->getChildByName ("Decisions")->getFirstChildElement()->getStringAttribute ("f"), "-1000");
}
