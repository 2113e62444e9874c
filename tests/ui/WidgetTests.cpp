/*
 * Exercises small widgets without a window: a panel that draws through a callback, a knob that
 * announces a touch before the slider acts on it, and the theme a new look starts with. The knob
 * tests log callbacks into one list of strings and compare their order, which is the point of the
 * touch callback. Input is passed directly to the knob's mouse handlers.
 */
#include "LookTestSupport.h"

#include "ui/look/AimKnob.h"
#include "ui/look/Painted.h"

#include <gtest/gtest.h>

namespace
{
using namespace lookTest;

TEST (Painted, DrawsOnlyThroughItsCallback)
{
    Painted panel;
    panel.setBounds (0, 0, 40, 30);
    // An opaque component promises to cover its whole area, which a panel without a callback
    // cannot do.
    panel.setOpaque (false);

    auto image = blank (40, 30);
    {
        juce::Graphics g (image);
        panel.paintEntireComponent (g, true);
    }
    EXPECT_TRUE (inkBounds (image).isEmpty()) << "no callback, nothing drawn";

    // Counted as well as looked at, because filling twice would leave the same pixels as filling
    // once.
    int calls = 0;
    panel.paintCallback = [&calls] (juce::Graphics& g) {
        ++calls;
        g.fillAll (juce::Colours::red);
    };
    {
        juce::Graphics g (image);
        panel.paintEntireComponent (g, true);
    }
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (pixel (image, 20, 15), juce::Colours::red);
}

// All callbacks append to the same events list, so it holds their relative order. The touched
// callback is left unset here for each test to choose.
struct AimKnobTouch : ::testing::Test
{
    gw::ui::AimKnob knob;
    std::vector<std::string> events;

    AimKnobTouch()
    {
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        knob.setRange (-24.0, 24.0, 0.1);
        knob.setBounds (0, 0, 80, 80);
        knob.onDragStart = [this] { events.push_back ("dragStart"); };
        knob.onValueChange = [this] { events.push_back ("value"); };
    }
};

TEST_F (AimKnobTouch, TouchedRunsBeforeTheSliderOnEveryMouseDown)
{
    knob.touched = [this] {
        events.push_back ("touched");
        // Runs inside the callback, so it sees the value before the slider has handled the press.
        // The clicks do not move, so zero holds for the second press too.
        EXPECT_EQ (knob.getValue(), 0.0);
    };
    const juce::Point<float> at (40.0f, 40.0f);
    for (int i = 0; i < 2; ++i)
    {
        knob.mouseDown (mouseEvent (knob, at, at));
        knob.mouseUp (mouseEvent (knob, at, at, {}));
    }
    ASSERT_GE (events.size(), 4u);
    EXPECT_EQ (events[0], "touched");
    EXPECT_EQ (events[1], "dragStart");
    EXPECT_EQ (std::count (events.begin(), events.end(), "touched"), 2);
}

TEST_F (AimKnobTouch, TouchedRunsBeforeEveryWheelStep)
{
    knob.touched = [this] { events.push_back ("touched"); };
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.5f;
    const juce::Point<float> at (40.0f, 40.0f);
    // The times differ because juce::Slider drops a wheel event that carries the same time as the
    // one before.
    for (int step = 0; step < 3; ++step)
        knob.mouseWheelMove (mouseEvent (knob, at, at, {}, false, 0, juce::Time (1000 + step)), wheel);

    // The slider wraps a wheel step in a drag of its own, which logs "dragStart"; that is filtered
    // out to leave the touched and value pairs.
    std::vector<std::string> touchedThenValue;
    for (auto& e : events)
        if (e != "dragStart")
            touchedThenValue.push_back (e);
    EXPECT_EQ (touchedThenValue, (std::vector<std::string> { "touched", "value", "touched", "value", "touched", "value" }));
    EXPECT_GT (knob.getValue(), 0.0);
}

// Calling an empty std::function throws, so the knob has to cope with touched being unset.
TEST_F (AimKnobTouch, WithoutACallbackItIsAPlainSlider)
{
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.5f;
    const juce::Point<float> at (40.0f, 40.0f);
    knob.mouseWheelMove (mouseEvent (knob, at, at, {}, false, 0, juce::Time (5000)), wheel);
    EXPECT_GT (knob.getValue(), 0.0);
}
} // namespace

namespace
{
TEST (LookConstruction, StartsWithACopyOfTheLightTheme)
{
    GWLook look;
    EXPECT_EQ (look.theme.name, "Light");
    EXPECT_FALSE (look.theme.dark);
    EXPECT_NE (&look.theme, &gw::ui::themes()[0]) << "the look holds its own copy";

    // Replacing the theme is a copy into the same object, so pointers to it stay valid.
    const gw::ui::Theme* live = &look.theme;
    // Reading through the pointer taken beforehand shows the new contents at the old address, for
    // a colour as well as the name.
    look.theme = gw::ui::themeNamed ("Dark");
    EXPECT_EQ (live->name, "Dark");
    EXPECT_EQ (live->argb (25), 0xFF2F6FE0u);
}
} // namespace
