// Tests that need a real window and real pointer input. They run inside a virtual X display
// (scripts/with-xvfb.sh) and are skipped when no display is available. Pointer input is
// injected through the X server's test extension, so it reaches the window like a user's mouse.

#include "LookTestSupport.h"

#include "ui/look/Painted.h"
#include "ui/look/ResizeGrip.h"
#include "ui/look/ValueLabel.h"
#include "tests/support/RealWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{
using namespace lookTest;
using gwtest::PointerLock;
using gwtest::XPointer;
using gwtest::runMessages;
using gwtest::runMessagesUntil;

/** A top-level window holding the widgets under test. */
struct RealWindow : ::testing::Test
{
    GWLook look;
    Painted window;
    std::unique_ptr<XPointer> pointer;
    std::unique_ptr<PointerLock> lock;

    void SetUp() override
    {
        if (const auto why = gwtest::openRealPointer (lock, pointer); ! why.empty())
            GTEST_SKIP() << why;

        window.paintCallback = [this] (juce::Graphics& g) { g.fillAll (look.theme.colour (0)); };
        window.setOpaque (true);
        window.setBounds (200, 150, 480, 320);
    }

    void TearDown() override
    {
        if (window.isOnDesktop())
            window.removeFromDesktop();
        window.setLookAndFeel (nullptr);
        runMessages (20);
        pointer.reset();
        lock.reset();
    }

    void show()
    {
        // Set after the children exist, as the editor does, so every slider makes its value box
        // through the look.
        window.setLookAndFeel (&look);
        window.addToDesktop (0);
        window.setVisible (true);
        window.toFront (true);
        ASSERT_TRUE (runMessagesUntil ([this] { return window.isShowing() && window.getPeer() != nullptr; }));
        runMessages (300); // let the window manager map and place it
    }

    static juce::Point<int> centreOnScreen (juce::Component& c) { return c.getScreenBounds().getCentre(); }

    /** The value box the look made for a slider, or nullptr. */
    static ValueLabel* numberOf (juce::Slider& slider)
    {
        ValueLabel* number = nullptr;
        for (auto* child : slider.getChildren())
            if (auto* l = dynamic_cast<ValueLabel*> (child))
                number = l;
        return number;
    }

    /** A knob with its number below, as the editor lays them out, in the window. */
    void addKnob (juce::Slider& knob)
    {
        knob.setRange (-24.0, 24.0, 0.1);
        knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 96, 28);
        knob.setBounds (40, 40, 130, 170);
        window.addAndMakeVisible (knob);
    }
};

TEST_F (RealWindow, DraggingAndScrollingAKnobsNumberTurnsTheKnob)
{
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
    knob.setMouseDragSensitivity (220);
    addKnob (knob);
    show();

    auto* number = numberOf (knob);
    ASSERT_NE (number, nullptr);

    const auto start = centreOnScreen (*number);
    pointer->moveTo (start);
    ASSERT_TRUE (runMessagesUntil ([number] { return number->isMouseOver(); })) << "the pointer is over the number";

    pointer->press();
    for (int step = 1; step <= 6; ++step)
        pointer->moveTo (start.translated (0, -10 * step));
    pointer->release();
    const double afterDrag = knob.getValue();
    EXPECT_GT (afterDrag, 5.0) << "dragging 60 pixels up on the number raised the knob";

    pointer->moveTo (start);
    pointer->scroll (false);
    EXPECT_TRUE (runMessagesUntil ([&] { return knob.getValue() < afterDrag; })) << "scrolling down lowered it";
}

TEST_F (RealWindow, DoubleClickOnAKnobsNumberOpensItsEditor)
{
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
    addKnob (knob);
    show();

    auto* number = numberOf (knob);
    ASSERT_NE (number, nullptr);

    pointer->moveTo (centreOnScreen (*number));
    pointer->press();
    pointer->release();
    EXPECT_FALSE (number->isBeingEdited()) << "a single click does not open it";
    pointer->press();
    pointer->release();
    ASSERT_TRUE (runMessagesUntil ([number] { return number->isBeingEdited(); })) << "a double-click opens it";
    ASSERT_NE (number->getCurrentTextEditor(), nullptr);
    EXPECT_EQ (number->getCurrentTextEditor()->getJustificationType(), juce::Justification::centred)
        << "the typed value sits where the number was";

    // While editing, the box is painted the ordinary way, not as a large number and small unit.
    auto image = blank (number->getWidth(), number->getHeight());
    RecordingContext context (image);
    {
        juce::Graphics g (context);
        number->paint (g);
    }
    for (const auto& gl : context.glyphs)
        EXPECT_NE (gl.fontHeight, 22.0f);
    number->hideEditor (true);
}

TEST_F (RealWindow, LinearSlidersNumberIgnoresDrags)
{
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
    slider.setRange (0.0, 100.0, 1.0);
    slider.setValue (40.0, juce::dontSendNotification);
    slider.setBounds (20, 40, 400, 30);
    window.addAndMakeVisible (slider);
    show();

    auto* number = numberOf (slider);
    ASSERT_NE (number, nullptr);

    const auto start = centreOnScreen (*number);
    pointer->moveTo (start);
    pointer->press();
    for (int step = 1; step <= 4; ++step)
        pointer->moveTo (start.translated (-20 * step, -5 * step));
    pointer->release();
    EXPECT_EQ (slider.getValue(), 40.0);
}

TEST_F (RealWindow, GripLightsUnderThePointerAndResizesTheWindow)
{
    gw::ui::ResizeGrip grip;
    grip.colour = gw::ui::themes()[0].colour (13);
    grip.currentSize = [this] { return gw::ui::ResizeGrip::Size { window.getWidth(), window.getHeight() }; };
    // Half the canvas as the base size keeps the test window on the virtual screen.
    grip.constrain = [] (gw::ui::ResizeGrip::Size p) {
        const double s = juce::jlimit (0.9, 2.2, juce::jmax (p.x / 560.0, p.y / 350.0));
        return gw::ui::ResizeGrip::Size { (int) std::lround (560.0 * s), (int) std::lround (350.0 * s) };
    };
    grip.apply = [this, &grip] (int w, int h) {
        window.setSize (w, h);
        grip.setBounds (w - 18, h - 18, 18, 18);
    };
    window.setSize (560, 350);
    grip.setBounds (560 - 18, 350 - 18, 18, 18);
    window.addAndMakeVisible (grip);
    show();

    auto strokeAlpha = [&grip] {
        auto image = blank (18, 18);
        RecordingContext context (image);
        {
            juce::Graphics g (context);
            grip.paint (g);
        }
        return context.fills.empty() ? -1 : (int) context.fills.front().getAlpha();
    };

    pointer->moveTo (centreOnScreen (window).translated (-100, -60));
    ASSERT_TRUE (runMessagesUntil ([&] { return ! grip.isMouseOver(); }));
    EXPECT_EQ (strokeAlpha(), 0x8C);

    const auto onGrip = centreOnScreen (grip);
    pointer->moveTo (onGrip);
    ASSERT_TRUE (runMessagesUntil ([&] { return grip.isMouseOver(); }));
    EXPECT_EQ (strokeAlpha(), 0xF2) << "hot while the pointer is over it";

    // A real drag: 112 pixels to the right proposes 672 x 350, i.e. scale 1.2 of the base size.
    pointer->press();
    for (int step = 1; step <= 8; ++step)
        pointer->moveTo (onGrip.translated (14 * step, 0));
    EXPECT_EQ (strokeAlpha(), 0xF2) << "hot while it is dragged";
    pointer->release();
    EXPECT_TRUE (runMessagesUntil ([&] { return ! grip.isTimerRunning(); })) << "the timer stops once settled";
    EXPECT_EQ (window.getWidth(), 672);
    EXPECT_EQ (window.getHeight(), 420);

    pointer->moveTo (centreOnScreen (window).translated (-100, -60));
    ASSERT_TRUE (runMessagesUntil ([&] { return ! grip.isMouseOver(); }));
    EXPECT_EQ (strokeAlpha(), 0x8C);
}
} // namespace
