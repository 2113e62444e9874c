#include "processor/Lv2PortSync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace
{
using gw::lv2::PortSync;
using Told = std::vector<std::pair<std::size_t, float>>;

/** A host's port table over a PortSync with the given defaults. */
struct Ports
{
    explicit Ports (std::vector<float> defaults) : values (defaults), sync (defaults)
    {
        for (auto& v : values)
            pointers.push_back (&v);
    }

    Told block()
    {
        Told told;
        sync.takeHostValues (pointers.data(), [&told] (std::size_t i, float v) { told.emplace_back (i, v); });
        return told;
    }

    std::vector<float> values;
    std::vector<const float*> pointers;
    PortSync sync;
};

TEST (Lv2PortSync, PortsTheHostNeverTouchedTellNothing)
{
    // A restored state's values must survive a host that only shows the declared defaults.
    Ports ports ({ 55.0f, 1.0f, -50.0f });
    EXPECT_TRUE (ports.block().empty());
    EXPECT_TRUE (ports.block().empty());
}

TEST (Lv2PortSync, EachHostChangeIsToldOnce)
{
    Ports ports ({ 55.0f, 1.0f, -50.0f });
    ports.values[0] = 80.0f; // set before the first block (a saved session, jalv -c)
    ports.values[2] = -40.0f;
    EXPECT_EQ (ports.block(), (Told { { 0, 80.0f }, { 2, -40.0f } }));
    EXPECT_TRUE (ports.block().empty());
    EXPECT_FLOAT_EQ (ports.sync.value (0), 80.0f);
    ports.values[0] = 55.0f; // back to the default is a change too
    EXPECT_EQ (ports.block(), (Told { { 0, 55.0f } }));
}

TEST (Lv2PortSync, WhatTheProcessorToldIsNoNewsWhenTheWindowWritesItBack)
{
    Ports ports ({ 55.0f, 1.0f });
    const auto before = ports.sync.changesFromProcessor (0);
    ports.sync.processorTold (0, 60.0f); // a knob dragged in the plug-in's window
    ports.sync.processorTold (0, 62.0f);
    EXPECT_EQ (ports.sync.changesFromProcessor (0), before + 2);
    EXPECT_FLOAT_EQ (ports.sync.value (0), 62.0f);
    // The host applies the window's writes late and in order: neither drags the processor back.
    ports.values[0] = 60.0f;
    EXPECT_TRUE (ports.block().empty());
    ports.values[0] = 62.0f;
    EXPECT_TRUE (ports.block().empty());
    // The host's own change afterwards is news, even to a value the processor told before it.
    ports.values[0] = 70.0f;
    EXPECT_EQ (ports.block(), (Told { { 0, 70.0f } }));
    ports.values[0] = 60.0f;
    EXPECT_EQ (ports.block(), (Told { { 0, 60.0f } }));
}

TEST (Lv2PortSync, UnconnectedPortsAndValuesThatAreNoNumbersAreIgnored)
{
    Ports ports ({ 55.0f, 1.0f });
    ports.pointers[1] = nullptr;
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        ports.values[0] = bad;
        EXPECT_TRUE (ports.block().empty());
        EXPECT_FLOAT_EQ (ports.sync.value (0), 55.0f);
    }
    ports.sync.processorTold (0, std::numeric_limits<float>::quiet_NaN());
    ports.sync.processorTold (7, 1.0f); // no such parameter
    EXPECT_FLOAT_EQ (ports.sync.value (0), 55.0f);
}
} // namespace

namespace
{
TEST (Lv2PortSync, AValueBetweenTheStepsIsToldBackAsTheProcessorHoldsIt)
{
    const std::vector<float> defaults { 55.0f, 4.0f, 0.0f };
    // Held as a processor might: within each range, on the nearest step from its low end.
    struct Steps
    {
        float low, high, step;
    };
    const Steps steps[] { { 0.0f, 100.0f, 1.0f }, { 0.5f, 12.0f, 0.1f }, { 0.0f, 5.0f, 1.0f } };
    const auto hold = [&steps] (std::size_t i, float v)
    {
        const auto& s = steps[i];
        const float inRange = std::min (s.high, std::max (s.low, v));
        return std::min (s.high, s.low + s.step * std::round ((inRange - s.low) / s.step));
    };
    std::vector<float> values = defaults;
    std::vector<const float*> pointers { &values[0], &values[1], &values[2] };
    PortSync sync (defaults, hold);
    const auto block = [&] {
        Told told;
        sync.takeHostValues (pointers.data(), [&told] (std::size_t i, float v) { told.emplace_back (i, v); });
        return told;
    };

    struct Case
    {
        std::size_t port;
        float sent, held;
    };
    const Case cases[] = { { 0, 80.4f, 80.0f }, { 0, 80.6f, 81.0f }, { 0, 140.0f, 100.0f }, { 2, 2.5f, 3.0f },
                           { 2, -1.0f, 0.0f }, { 1, 4.05f, 4.1f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sent);
        const auto before = sync.changesFromProcessor (c.port);
        values[c.port] = c.sent;
        EXPECT_EQ (block(), (Told { { c.port, c.sent } })) << "the processor is given what the host sent";
        EXPECT_EQ (sync.changesFromProcessor (c.port), before + 1) << "and the window writes back what it holds";
        EXPECT_NEAR (sync.value (c.port), c.held, 1e-4f);
        values[c.port] = sync.value (c.port); // the window's write
        EXPECT_TRUE (block().empty()) << "the written value is no news";
    }

    // Values on the steps are the processor's as they are: nothing to write back.
    for (const float onStep : { 4.0f, 4.1f, 11.9f, 0.5f })
    {
        const auto before = sync.changesFromProcessor (1);
        values[1] = onStep;
        block();
        EXPECT_EQ (sync.changesFromProcessor (1), before) << onStep;
    }
}
} // namespace
