// Keys and clicks on a real (virtual) display: a real click outside the menu panel closes it and
// gives the window focus, and keys delivered through the window's peer reach the editor from
// whichever control holds focus, as the host's keys do. Skipped without a display; run through
// scripts/with-xvfb.sh.

#include "EditorSupport.h"

#include "tests/support/RealWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using gwtest::runMessages;
using gwtest::runMessagesUntil;

struct KeysWindow : ::testing::Test
{
    GainwrightProcessor p;
    std::unique_ptr<GainwrightEditor> editor;
    std::unique_ptr<gwtest::PointerLock> lock;
    std::unique_ptr<gwtest::XPointer> pointer;

    void SetUp() override
    {
        const char* display = std::getenv ("DISPLAY");
        if (display == nullptr || *display == 0)
            GTEST_SKIP() << "no display: run through scripts/with-xvfb.sh";
        lock = std::make_unique<gwtest::PointerLock> (display);
        pointer = std::make_unique<gwtest::XPointer>();
        if (! pointer->available())
            GTEST_SKIP() << "the X test extension (libXtst) is not available";
        editorTest::tourOff();
        editorTest::analyse (p);
        editor = editorTest::open (p);
        ASSERT_NE (editor, nullptr);
        editor->setTopLeftPosition (40, 40);
        editor->addToDesktop (0);
        editor->setVisible (true);
        editor->toFront (true);
        ASSERT_TRUE (runMessagesUntil ([this] { return editor->isShowing() && editor->getPeer() != nullptr; }));
        runMessages (400);
    }

    void TearDown() override
    {
        editor.reset();
        runMessages (20);
        editorTest::forgetSettings();
        pointer.reset();
        lock.reset();
    }

    void click (juce::Component& c, juce::Point<int> offset = {})
    {
        pointer->moveTo (c.getScreenBounds().getCentre() + offset);
        pointer->press();
        pointer->release();
        runMessages (60);
    }

    bool press (const juce::KeyPress& key) { return editor->getPeer()->handleKeyPress (key); }
};

TEST_F (KeysWindow, RealClicksAndKeysReachTheEditor)
{
    click (editor->moreButton);
    ASSERT_TRUE (runMessagesUntil ([this] { return editor->menuPanel.isVisible(); }));
    EXPECT_TRUE (editor->hasKeyboardFocus (true));

    // Esc from whatever holds focus closes the panel.
    EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (editor->menuPanel.isVisible());

    // A click on the map closes the panel from outside it.
    click (editor->moreButton);
    ASSERT_TRUE (runMessagesUntil ([this] { return editor->menuPanel.isVisible(); }));
    click (editor->timeline, { 0, -140 }); // the overview strip: no move is hit
    EXPECT_FALSE (editor->menuPanel.isVisible());
    EXPECT_TRUE (editor->hasKeyboardFocus (true));

    // The right arrow selects the first move of the review list; R reduces it.
    EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::rightKey)));
    const auto move = editor->timeline.selectedStart;
    ASSERT_GE (move, 0);
    EXPECT_TRUE (press (juce::KeyPress ('r', {}, 'r')));
    EXPECT_TRUE (runMessagesUntil ([&] {
        GainwrightProcessor::FairLock::Scoped hold (p.editLock);
        const auto it = p.edits.decisions.find (move);
        return it != p.edits.decisions.end() && it->second == gw::decisionReduce;
    }));

    // Command (Control here) and Z undoes it; other keys go to the host.
    EXPECT_TRUE (press (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_TRUE (p.edits.decisions.find (move) == p.edits.decisions.end()
                 || p.edits.decisions.at (move) != gw::decisionReduce);
    EXPECT_FALSE (press (juce::KeyPress ('q', {}, 'q')));
}
} // namespace
