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
                 { false, 0, false, false, 48000, false } });
}

// A host that tells the position only when the transport changes (jalv) leaves a stopped
// transport where it stopped, block after block, and a roll carries on from there.
TEST (TransportCarry, StoppedBlocksStayWhereTheTransportStopped)
{
    runBlocks ({ { true, 0, true, false, 0, true },
                 { false, 0, false, false, 512, true },
                 { true, 30000, false, false, 30000, false },
                 { false, 0, false, false, 30000, false },
                 { false, 0, false, false, 30000, false },
                 { false, 0, false, false, 30000, false },
                 { true, 30000, true, false, 30000, true },
                 { false, 0, false, false, 30512, true } });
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
                 { false, 0, false, true, 256, false },
                 { false, 0, false, true, 256, false },
                 { true, -768, false, true, -768, false },
                 { true, 0, true, true, 0, true },
                 { false, 0, false, true, 512, true },
                 { true, 1024, true, true, 1024, true } });
}
