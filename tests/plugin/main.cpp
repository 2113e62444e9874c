// The plugin suite's entry point: the processor's parameters and timers need JUCE initialised
// once for the whole process.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "updater/PlatformOpen.h"

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    // Tests never open a browser or an installer: the requests are only recorded.
    fernwick::platform::recordInsteadOfOpening (true);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
