// A click that JUCE's X handling left in the X connection's queue, as its check for finished
// shared-memory paints does when the click arrives during it, reaches the window through
// WaitingXEventsPump. Under a virtual X display (scripts/with-xvfb.sh).

// gtest before X's headers, whose macros (None, Bool) its own names would meet.
#include <gtest/gtest.h>

// Needs X's own declarations, which JUCE gives only to a file that asks before its first include.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/support/RealWindow.h"
#include "ui/editor/WaitingXEvents.h"

#include <cstdlib>

namespace
{
using gwtest::runMessages;
using gwtest::runMessagesUntil;

int eventsInTheQueue()
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    return juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready);
}

/** Reads what the server has sent into the queue without handling it: a round trip, as every
    request with a reply that JUCE makes outside its handler is. */
void readIntoTheQueue()
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    juce::X11Symbols::getInstance()->xSync (display, False);
}

struct WaitingXEvents : ::testing::Test
{
    std::unique_ptr<gwtest::PointerLock> lock;
    std::unique_ptr<gwtest::XPointer> pointer;
    juce::Component window;
    juce::TextButton button { "Press" };
    int clicks = 0;

    void SetUp() override
    {
        if (const auto why = gwtest::openRealPointer (lock, pointer); ! why.empty())
            GTEST_SKIP() << why;

        window.setOpaque (true);
        window.setBounds (60, 60, 240, 140);
        button.setBounds (20, 20, 200, 100);
        button.onClick = [this] { ++clicks; };
        window.addAndMakeVisible (button);
        window.addToDesktop (0);
        window.setVisible (true);
        ASSERT_TRUE (runMessagesUntil ([this] { return window.isShowing() && window.getPeer() != nullptr; }));
        runMessages (300); // mapped and placed by the window manager
        pointer->moveTo (button.getScreenBounds().getCentre());
        runMessages (100);
    }

    void TearDown() override
    {
        window.removeFromDesktop();
        runMessages (20);
        pointer.reset();
        lock.reset();
    }
};

TEST_F (WaitingXEvents, AClickLeftInTheQueueReachesTheWindow)
{
    const gw::ui::WaitingXEventsPump pump;
    pointer->clickWithoutDelivering();
    readIntoTheQueue();
    ASSERT_GT (eventsInTheQueue(), 0) << "the click should be waiting in the queue";
    ASSERT_EQ (clicks, 0);

    // Nothing more comes from the server: the socket stays quiet.
    EXPECT_TRUE (runMessagesUntil ([this] { return clicks == 1; }, 2000)) << "the click stayed in the queue";
    EXPECT_EQ (eventsInTheQueue(), 0);
}

TEST_F (WaitingXEvents, AnEmptyQueueIsLeftAlone)
{
    runMessages (100);
    EXPECT_FALSE (gw::ui::WaitingXEventsPump::deliverWaitingEvents());
    EXPECT_EQ (clicks, 0);
}
} // namespace
