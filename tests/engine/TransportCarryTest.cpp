#include "engine/TransportCarry.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Block
{
    bool gave;
    std::int64_t position;
    bool rolling;
    bool offline;
    std::int64_t expectPosition;
    bool expectRolling;
};

void runBlocks (const std::vector<Block>& blocks)
{
    gw::TransportCarry carry;
    int k = 0;
    for (const auto& b : blocks)
    {
        const auto r = carry.next (b.gave, b.position, b.rolling, 512, b.offline);
        EXPECT_EQ (r.position, b.expectPosition) << "block " << k;
        EXPECT_EQ (r.rolling, b.expectRolling) << "block " << k;
        ++k;
    }
}
} // namespace

TEST (TransportCarry, BlocksWithoutPositionCarryOnFromTheLast)
{
    runBlocks ({ { false, 0, false, false, 0, false },
                 { true, 1000, true, false, 1000, true },
                 { false, 0, false, false, 1512, true },
                 { false, 0, false, false, 2024, true },
                 { true, 48000, false, false, 48000, false },
                 { false, 0, false, false, 48512, false } });
}

// A host that never says where it is still renders offline as a roll from 0.
TEST (TransportCarry, OfflineWithoutAnyPositionRolls)
{
    runBlocks ({ { false, 0, false, true, 0, true },
                 { false, 0, false, true, 0, true },
                 { false, 0, false, false, 0, false } });
}

// The freewheel that prepares an export runs stopped blocks first: they stay stopped (they must
// not be measured against the take), and the export itself rolls as the host says.
TEST (TransportCarry, OfflineBelievesAHostThatSaidItIsStopped)
{
    runBlocks ({ { true, 256, false, false, 256, false },
                 { false, 0, false, true, 768, false },
                 { false, 0, false, true, 1280, false },
                 { true, -768, false, true, -768, false },
                 { true, 0, true, true, 0, true },
                 { false, 0, false, true, 512, true },
                 { true, 1024, true, true, 1024, true } });
}
