#pragma once

// Sets a parameter the way a host's automation does, by the value its user sees (dB, a choice's
// index, 0 or 1 for a switch) rather than the host's 0..1.

#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace gwtest
{
/** Sets the parameter `id` of `p` to `plain`, notifying the host and listeners. */
inline void setPlain (GainwrightProcessor& p, const char* id, float plain)
{
    auto* parameter = p.parameters.getParameter (id);
    if (parameter == nullptr)
    {
        ADD_FAILURE() << "no parameter " << id;
        return;
    }
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}
} // namespace gwtest
