// The window on a real (virtual) display with a window manager: it shows, takes focus, follows
// real clicks and the keys its peer delivers, resizes through its corner grip, and is photographed with an analysed take in both themes
// (window-light.png, window-dark.png and window-tour.png beside the test binary). Skipped
// without a display; run through scripts/with-xvfb.sh.

#include "EditorSupport.h"

#include "tests/support/RealWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using namespace editorTest;
using gwtest::runMessages;
using gwtest::runMessagesUntil;

juce::File besideTheTests (const juce::String& name)
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile (name);
}

struct EditorWindow : ::testing::Test
{
    GainwrightProcessor p;
    std::unique_ptr<GainwrightEditor> editor;
    std::unique_ptr<gwtest::PointerLock> lock;
    std::unique_ptr<gwtest::XPointer> pointer;

    void SetUp() override
    {
        if (const auto why = gwtest::openRealPointer (lock, pointer); ! why.empty())
            GTEST_SKIP() << why;
        forgetSettings();
        analyse (p);
    }

    void TearDown() override
    {
        editor.reset();
        runMessages (20);
        forgetSettings();
        pointer.reset();
        lock.reset();
    }

    void show()
    {
        editor = open (p);
        ASSERT_NE (editor, nullptr);
        editor->setTopLeftPosition (40, 40);
        editor->addToDesktop (0);
        editor->setVisible (true);
        editor->toFront (true);
        ASSERT_TRUE (runMessagesUntil ([this] { return editor->isShowing() && editor->getPeer() != nullptr; }));
        runMessages (400); // the window manager maps and places it; the poll runs a few times
    }

    juce::Image photograph (const juce::String& name)
    {
        runMessages (100);
        auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        juce::PNGImageFormat png;
        const auto file = besideTheTests (name);
        file.deleteFile();
        juce::FileOutputStream out (file);
        EXPECT_TRUE (out.openedOk());
        EXPECT_TRUE (png.writeImageToStream (image, out));
        return image;
    }
};

TEST_F (EditorWindow, ShowsTakesFocusAndIsPhotographedInBothThemes)
{
    tourOff();
    show();
    EXPECT_EQ (editor->tourStep, -1);
    EXPECT_EQ (editor->getWidth(), 1120);
    EXPECT_EQ (editor->getHeight(), 700);

    pointer->moveTo (editor->getScreenBounds().getCentre().translated (0, 200));
    pointer->press();
    pointer->release();
    editor->grabKeyboardFocus();
    EXPECT_TRUE (runMessagesUntil ([this] { return editor->hasKeyboardFocus (true); })) << "the window takes focus";

    auto light = photograph ("window-light.png");
    EXPECT_EQ (light.getWidth(), 1120);
    // The backdrop above the header's steps, which move with the theme's logo.
    EXPECT_EQ (light.getPixelAt (700, 6), editor->look.theme.colour (0));
    EXPECT_EQ (light.getPixelAt (20, 380), editor->look.theme.colour (11)) << "the map card";

    {
        GainwrightProcessor::FairLock::Scoped hold (p.editLock);
        p.themeName = "Dark";
    }
    editor->timerCallback(); // the poll shows a changed setting
    ASSERT_EQ (editor->appliedThemeName, "Dark");
    auto dark = photograph ("window-dark.png");
    EXPECT_EQ (dark.getPixelAt (700, 6), gw::ui::themeNamed ("Dark").colour (0));
    EXPECT_NE (dark.getPixelAt (700, 6), light.getPixelAt (700, 6));
}

TEST_F (EditorWindow, TourShowsOverTheWindowUntilClosed)
{
    show();
    ASSERT_EQ (editor->tourStep, 0);
    editor->showTour (2);
    photograph ("window-tour.png");

    // A real click on Not now closes it.
    pointer->moveTo (editor->tourNotNow.getScreenBounds().getCentre());
    pointer->press();
    pointer->release();
    EXPECT_TRUE (runMessagesUntil ([this] { return editor->tourStep == -1; }));
    EXPECT_FALSE (editor->tourOverlay.isVisible());
}

TEST_F (EditorWindow, CornerGripResizesTheWholeCanvas)
{
    tourOff();
    show();
    const auto onGrip = editor->resizeGrip.getScreenBounds().getCentre();
    pointer->moveTo (onGrip);
    ASSERT_TRUE (runMessagesUntil ([this] { return editor->resizeGrip.isMouseOver(); }));

    // 280 pixels to the right proposes 1400 wide: scale 1.25.
    pointer->press();
    for (int step = 1; step <= 10; ++step)
        pointer->moveTo (onGrip.translated (28 * step, 0));
    pointer->release();
    EXPECT_TRUE (runMessagesUntil ([this] { return ! editor->resizeGrip.isTimerRunning() && editor->getWidth() == 1400; }));
    EXPECT_EQ (editor->getWidth(), 1400);
    EXPECT_EQ (editor->getHeight(), 875);
    EXPECT_FLOAT_EQ (p.scale, 1.25f);
    EXPECT_FLOAT_EQ (editor->contentSurface.getTransform().mat00, 1.25f);
    EXPECT_EQ (editor->resizeGrip.getBounds(), juce::Rectangle<int> (1378, 853, 22, 22));
    editor->timerCallback();
    EXPECT_TRUE (editor->sizeChips[2].getToggleState()) << "125% lights";

    // The map now covers 1.25 times the canvas pixels on the screen.
    EXPECT_NEAR (editor->timeline.getScreenBounds().getWidth(), 819 * 1.25, 1.5);
    photograph ("window-125.png");
}

TEST_F (EditorWindow, TenWindowsOpenAndCloseOnTheDesktop)
{
    tourOff();
    const int before = juce::Desktop::getInstance().getNumComponents();
    for (int i = 0; i < 10; ++i)
    {
        juce::Component::SafePointer<juce::Component> watch;
        auto* e = p.createEditorIfNeeded();
        ASSERT_NE (e, nullptr);
        watch = e;
        e->addToDesktop (0);
        e->setVisible (true);
        ASSERT_TRUE (runMessagesUntil ([e] { return e->isShowing(); }));
        runMessages (80); // a few polls
        delete e;
        runMessages (20);
        EXPECT_EQ (watch.getComponent(), nullptr);
        EXPECT_EQ (p.getActiveEditor(), nullptr);
    }
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), before) << "no window is left behind";
}

TEST_F (EditorWindow, RealClicksAndKeysReachTheEditor)
{
    tourOff();
    show();
    // Keys as the host delivers them: through the window's peer to whichever control has focus.
    const auto pressKey = [this] (const juce::KeyPress& key) { return editor->getPeer()->handleKeyPress (key); };
    const auto click = [this] (juce::Component& c, juce::Point<int> offset = {}) {
        pointer->moveTo (c.getScreenBounds().getCentre() + offset);
        pointer->press();
        pointer->release();
        runMessages (60);
    };

    click (editor->moreButton);
    ASSERT_TRUE (runMessagesUntil ([this] { return editor->menuPanel.isVisible(); }));
    EXPECT_TRUE (editor->hasKeyboardFocus (true));

    // Esc from whatever holds focus closes the panel.
    EXPECT_TRUE (pressKey (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (editor->menuPanel.isVisible());

    // A click on the map closes the panel from outside it. (The pointer leaves the button first,
    // so the second click is no double-click.)
    pointer->moveTo (editor->timeline.getScreenBounds().getCentre());
    runMessages (400);
    click (editor->moreButton);
    ASSERT_TRUE (runMessagesUntil ([this] { return editor->menuPanel.isVisible(); }));
    click (editor->timeline, { 0, -140 }); // the overview strip: no move is hit
    EXPECT_FALSE (editor->menuPanel.isVisible());
    EXPECT_TRUE (editor->hasKeyboardFocus (true));

    // The right arrow selects the first move of the review list; R reduces it.
    EXPECT_TRUE (pressKey (juce::KeyPress (juce::KeyPress::rightKey)));
    const auto move = editor->timeline.selectedStart;
    ASSERT_GE (move, 0);
    EXPECT_TRUE (pressKey (juce::KeyPress ('r', {}, 'r')));
    EXPECT_TRUE (runMessagesUntil ([&] {
        GainwrightProcessor::FairLock::Scoped hold (p.editLock);
        const auto it = p.edits.decisions.find (move);
        return it != p.edits.decisions.end() && it->second == gw::decisionReduce;
    }));

    // Command (Control here) and Z undoes it; other keys go to the host.
    EXPECT_TRUE (pressKey (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_TRUE (p.edits.decisions.find (move) == p.edits.decisions.end()
                 || p.edits.decisions.at (move) != gw::decisionReduce);
    EXPECT_FALSE (pressKey (juce::KeyPress ('q', {}, 'q')));
}

TEST_F (EditorWindow, ReturnAfterAClickOnAButtonGoesToTheHostAndDoesNotClickItAgain)
{
    // Return is a host's key (back to the start in many): a button the user has just clicked
    // must not take it as a second click, which would undo twice or switch a toggle back.
    tourOff();
    show();
    const auto pressKey = [this] (const juce::KeyPress& key) { return editor->getPeer()->handleKeyPress (key); };
    const auto click = [this] (juce::Component& c) {
        pointer->moveTo (c.getScreenBounds().getCentre());
        pointer->press();
        pointer->release();
        runMessages (60);
    };
    const auto undoSteps = [this] {
        GainwrightProcessor::FairLock::Scoped hold (p.editLock);
        return (int) p.undoStack.size();
    };
    const auto showSmall = [this] {
        GainwrightProcessor::FairLock::Scoped hold (p.editLock);
        return p.showSmall;
    };

    std::int64_t move = -1;
    for (const auto& s : p.loadView()->plan->segments)
        if (gw::isMove (s))
        {
            move = s.start;
            break;
        }
    ASSERT_GE (move, 0);
    p.setDecision (move, gw::decisionReject);
    p.setDecision (move, gw::decisionKeep);
    editor->timerCallback();
    ASSERT_EQ (undoSteps(), 2);

    click (editor->undoButton);
    ASSERT_TRUE (runMessagesUntil ([&] { return undoSteps() == 1; }));
    EXPECT_FALSE (pressKey (juce::KeyPress (juce::KeyPress::returnKey))) << "left to the host";
    runMessages (60);
    EXPECT_EQ (undoSteps(), 1) << "one click, one undo";

    click (editor->smallMovesToggle);
    ASSERT_TRUE (runMessagesUntil (showSmall));
    EXPECT_FALSE (pressKey (juce::KeyPress (juce::KeyPress::returnKey)));
    runMessages (60);
    EXPECT_TRUE (showSmall()) << "the switch stays where the click put it";
    EXPECT_TRUE (editor->hasKeyboardFocus (true)) << "the window keeps the keys";
}
} // namespace

namespace
{
/** What a format wrapper puts on the desktop: a component of its own holding the editor. */
struct WrapperWindow : juce::Component
{
    explicit WrapperWindow (GainwrightEditor& e)
    {
        addAndMakeVisible (e);
        setSize (e.getWidth(), e.getHeight());
    }
};

TEST_F (EditorWindow, AfterAClickKeysThatReachTheWrapperWithNothingFocusedAreTheWindowsOwn)
{
    tourOff();
    editor = open (p);
    ASSERT_NE (editor, nullptr);
    WrapperWindow wrapper (*editor);
    wrapper.setTopLeftPosition (40, 40);
    wrapper.addToDesktop (0);
    wrapper.setVisible (true);
    ASSERT_TRUE (runMessagesUntil ([&] { return editor->isShowing() && wrapper.getPeer() != nullptr; }));
    runMessages (200);
    auto* peer = wrapper.getPeer();

    // Nothing focused and never clicked: the key is the host's.
    juce::Component::unfocusAllComponents();
    EXPECT_FALSE (peer->handleKeyPress (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_LT (editor->timeline.selectedStart, 0);

    // A click in the window, then the focus goes (as a host's window manager takes it back to
    // the host's own window when the pointer comes back): the keys still are the window's.
    pointer->moveTo (editor->timeline.getScreenBounds().getCentre() + juce::Point<int> (0, -140));
    pointer->press();
    pointer->release();
    runMessages (60);
    juce::Component::unfocusAllComponents();
    ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr);
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress (juce::KeyPress::rightKey)));
    const auto move = editor->timeline.selectedStart;
    ASSERT_GE (move, 0);
    EXPECT_TRUE (editor->hasKeyboardFocus (true)) << "the key took the focus back";
    juce::Component::unfocusAllComponents();
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress ('x', {}, 'x')));
    EXPECT_TRUE (runMessagesUntil ([&] {
        GainwrightProcessor::FairLock::Scoped hold (p.editLock);
        const auto it = p.edits.decisions.find (move);
        return it != p.edits.decisions.end() && it->second == gw::decisionReject;
    }));
    // A key the window has no use for still goes on.
    juce::Component::unfocusAllComponents();
    EXPECT_FALSE (peer->handleKeyPress (juce::KeyPress ('q', {}, 'q')));

    wrapper.removeChildComponent (editor.get());
}
} // namespace

namespace
{
TEST_F (EditorWindow, ASizeChipKeepsTheWindowWithinTheDisplay)
{
    tourOff();
    show();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (editor->getScreenBounds());
    ASSERT_NE (display, nullptr);
    const auto area = display->userArea;
    // 150 % of the canvas is 1680 x 1050: more than the test display holds from where it is.
    ASSERT_GT (editor->getScreenX() + 1680, area.getRight());
    editor->sizeChips[3].triggerClick();
    runMessages (100);
    const auto b = editor->getScreenBounds();
    EXPECT_LE (b.getRight(), area.getRight());
    EXPECT_LE (b.getBottom(), area.getBottom());
    EXPECT_GT (b.getWidth(), 1400) << "as large as fits";
    EXPECT_NEAR ((double) b.getWidth() / b.getHeight(), 1.6, 0.01);

    // A size that fits is the chip's own.
    editor->sizeChips[1].triggerClick();
    runMessages (100);
    EXPECT_EQ (editor->getWidth(), 1120);
}
} // namespace
