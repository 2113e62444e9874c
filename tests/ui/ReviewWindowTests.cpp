// The window on a real (virtual) display with a move selected: the move panel in This take's
// place, photographed in both themes (review-light.png and review-dark.png beside the test
// binary). Skipped without a display; run through scripts/with-xvfb.sh.

#include "ReviewTestSupport.h"

#include "tests/support/RealWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
juce::File besideTheTests (const juce::String& name)
{
    // The path hangs on the running binary, not on the working directory, so the pictures land in
    // one place wherever the tests are started from.
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile (name);
}

juce::Image photograph (juce::Component& c, const juce::String& name)
{
    gwtest::runMessages (100);
    auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    const auto file = besideTheTests (name);
    // juce::FileOutputStream opens an existing file at its end, so a picture left by an earlier
    // run would stay in front of the new one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    EXPECT_TRUE (out.openedOk() && png.writeImageToStream (image, out));
    return image;
}
} // namespace

TEST (ReviewWindow, TheMovePanelShowsOnASelectedMoveInBothThemes)
{
    const char* display = std::getenv ("DISPLAY");
    if (display == nullptr || *display == 0)
        GTEST_SKIP() << "no display: run through scripts/with-xvfb.sh";

    reviewTest::ReviewRig rig;
    rig.analyse();
    auto& e = rig.open();
    e.setTopLeftPosition (40, 40);
    e.addToDesktop (0);
    e.setVisible (true);
    ASSERT_TRUE (gwtest::runMessagesUntil ([&] { return e.isShowing() && e.getPeer() != nullptr; }));
    gwtest::runMessages (300);

    const auto moves = rig.moves();
    // moves[1] is read next, so a plan with fewer than two moves has to stop the test here.
    ASSERT_GE (moves.size(), 2u);
    rig.select (moves[1].start);
    e.reduceButton.onClick();
    // Waits for the fade to reach 1, so that the photographs don't catch the panel half faded in.
    ASSERT_TRUE (gwtest::runMessagesUntil ([&] { return e.movePanelFade >= 1.0f; }));
    EXPECT_TRUE (e.movePanel.isShowing());
    EXPECT_TRUE (e.reduceButton.isShowing());
    EXPECT_FALSE (e.takePanel.isShowing());

    photograph (e, "review-light.png");
    {
        GainwrightProcessor::FairLock::Scoped hold (rig.processor->editLock);
        rig.processor->themeName = "Dark";
    }
    // Called directly, after the scope above has released the lock, so the test needn't wait for a
    // timer tick.
    e.timerCallback();
    ASSERT_EQ (e.appliedThemeName, "Dark");
    photograph (e, "review-dark.png");

    // The window goes first and leftover messages run while the processor still exists.
    rig.editor.reset();
    gwtest::runMessages (20);
}
