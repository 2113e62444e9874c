// The editor suite's entry point: one JUCE initialiser for the whole process, and HOME and the
// per-user files in a temporary folder, so no window ever reads or writes the user's settings.
#include "tests/support/TempUserFolder.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "updater/PlatformOpen.h"

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    gwtest::TempUserFolder userFolder ("gw-editor-tests");
    // Tests never open a browser or an installer: the requests are only recorded.
    fernwick::platform::recordInsteadOfOpening (true);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
