// The allocation suite's entry point. It lives in its own executable because it replaces the
// global operator new for the whole binary.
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
