// The updater suite's entry point. JUCE is initialised once for the whole process (the engine
// delivers its events through the message loop), and the per-user folders point into a
// temporary folder before anything reads them, also when the binary is run by hand.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "updater/PlatformOpen.h"

#include "tests/support/TempUserFolder.h"

namespace updatertest
{
int runHttpsProbeIfAsked();      // HttpsTests.cpp: fetches over TLS inside a private namespace
int runStateWriterIfAsked();     // StateFileTests.cpp: the second process of the two-process test
} // namespace updatertest

int main (int argc, char** argv)
{
    // A state writer started by a test shares that test's temporary folders.
    const int writer = updatertest::runStateWriterIfAsked();
    if (writer >= 0)
        return writer;

    ::testing::InitGoogleTest (&argc, argv);
    gwtest::TempUserFolder home ("gw-updater-tests");
    // Tests never open a browser or an installer: the requests are only recorded.
    fernwick::platform::recordInsteadOfOpening (true);
    juce::ScopedJuceInitialiser_GUI juce;

    const int probe = updatertest::runHttpsProbeIfAsked();
    if (probe >= 0)
        return probe;
    return RUN_ALL_TESTS();
}
