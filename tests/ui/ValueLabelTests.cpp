/*
 * Checks how a ValueLabel splits, paints and reacts to the mouse when it serves as the value box
 * of a juce::Slider. The fixture gives a rotary knob the look that creates such a box, paints the
 * box into a recording context and compares glyph sizes, positions and colours. Mouse events go
 * straight to the label's handlers, so no window is needed, and their effect is read back from the
 * slider. A linear slider under the same look is the counter-case: plain painting, and a value
 * that drags leave alone.
 */
#include "LookTestSupport.h"

#include "ui/look/TextPainters.h"
#include "ui/look/ValueLabel.h"

#include <gtest/gtest.h>

namespace
{
using namespace lookTest;

// Built from its code point because U+2212 is not ASCII; an ordinary hyphen in a result would not
// compare equal to it.
const juce::String minus = juce::String::charToString ((juce::juce_wchar) 0x2212);

TEST (ValueLabelSplit, NumberAndUnit)
{
    struct Case { const char* text; juce::String number; const char* unit; };
    // Outer spaces are dropped, and the space before the unit is optional. A lone "dB" is all unit
    // with an empty number, while a word such as "Polished" is all number. "1-2" shows that a
    // hyphen is replaced wherever it stands, not just in front.
    const Case cases[] = {
        { "-3.5 dB", minus + "3.5", "dB" }, { "0.0dB", "0.0", "dB" },       { "  +2.0 dB  ", "+2.0", "dB" },
        { "55 %", "55", "%" },              { "55%", "55", "%" },           { "Polished", "Polished", "" },
        { "-12", minus + "12", "" },        { "-inf dB", minus + "inf", "dB" }, { "", "", "" },
        { "dB", "", "dB" },                 { "1-2", "1" + minus + "2", "" },
    };
    for (const auto& c : cases)
    {
        const auto parts = ValueLabel::splitValueText (c.text);
        EXPECT_EQ (parts.number, c.number) << "'" << c.text << "'";
        EXPECT_EQ (parts.unit, juce::String (c.unit)) << "'" << c.text << "'";
    }
}

/** A knob with its value box, as the editor builds it. */
struct KnobWithBox : ::testing::Test
{
    GWLook look;
    juce::Slider knob { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow };
    juce::String shownText = "-3.5 dB";

    // The slider makes its value box through its look, so the box is a ValueLabel once
    // setLookAndFeel has run. The closing updateText is needed because assigning
    // textFromValueFunction does not by itself refresh the text shown.
    KnobWithBox()
    {
        knob.setRange (-24.0, 24.0, 0.1);
        knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 96, 28);
        knob.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xFF18181A));
        knob.textFromValueFunction = [this] (double) { return shownText; };
        knob.setLookAndFeel (&look);
        knob.setBounds (0, 0, 120, 150);
        knob.updateText();
    }
    ~KnobWithBox() override { knob.setLookAndFeel (nullptr); }

    // Searched for on each call because the slider owns the box and makes a new one when its look
    // changes. Gives nullptr if no child is a ValueLabel.
    ValueLabel* box()
    {
        for (auto* child : knob.getChildren())
            if (auto* label = dynamic_cast<ValueLabel*> (child))
                return label;
        return nullptr;
    }

    // Needs box() to be non-null. Calling paint directly records what the label itself draws,
    // without its parent.
    std::vector<DrawnGlyph> paintBox()
    {
        auto* label = box();
        auto image = blank (label->getWidth(), label->getHeight());
        RecordingContext context (image);
        {
            juce::Graphics g (context);
            label->paint (g);
        }
        return context.glyphs;
    }
};

TEST_F (KnobWithBox, NumberLargeWithMinusSignAndUnitSmallAndLower)
{
    ASSERT_NE (box(), nullptr);
    const auto glyphs = paintBox();
    // The space is not painted, so indices 0 to 3 are the number and 4 to 5 the unit.
    ASSERT_EQ (glyphs.size(), 6u); // "−3.5" and "dB"

    // Glyph numbers belong to a font, so the expected one is looked up in the same 22-pixel bold
    // font.
    EXPECT_EQ (glyphs[0].glyph, firstGlyphOf (minus, paintFont (22.0f, true))) << "the minus sign U+2212";
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ (glyphs[(size_t) i].fontHeight, 22.0f);
        EXPECT_TRUE (glyphs[(size_t) i].bold);
    }
    for (int i = 4; i < 6; ++i)
        EXPECT_FLOAT_EQ (glyphs[(size_t) i].fontHeight, 12.0f);
    EXPECT_GT (glyphs[4].y, glyphs[0].y) << "the unit sits lower than the number";

    // wu already includes the 2-pixel gap. In a box 96 wide with wn = 40 and wu = 16, the group
    // starts at 48 - 28 = 20 and the unit at 20 + 40 + 2 = 62.
    const float wn = textWidth (minus + "3.5", 22.0f, true);
    const float wu = textWidth ("dB", 12.0f, true) + 2.0f;
    const float x0 = (float) box()->getWidth() / 2.0f - (wn + wu) / 2.0f;
    EXPECT_NEAR (glyphs[0].x, x0, 0.5f) << "number and unit are centred as a group";
    EXPECT_NEAR (glyphs[4].x, x0 + wn + 2.0f, 0.5f);
    EXPECT_EQ (glyphs[0].colour, juce::Colour (0xFF18181A));
}

TEST_F (KnobWithBox, PercentAndWordsAndMini)
{
    shownText = "55 %";
    // The slider's value has not changed, so the new text has to be pulled in by hand.
    knob.updateText();
    auto glyphs = paintBox();
    ASSERT_EQ (glyphs.size(), 3u);
    EXPECT_FLOAT_EQ (glyphs[0].fontHeight, 22.0f);
    EXPECT_FLOAT_EQ (glyphs[2].fontHeight, 12.0f);

    shownText = "Polished";
    knob.updateText();
    glyphs = paintBox();
    ASSERT_EQ (glyphs.size(), 8u);
    for (const auto& gl : glyphs)
        EXPECT_FLOAT_EQ (gl.fontHeight, 22.0f) << "a word is painted whole and large";

    // The property sits on the slider, not on the label, and takes the sizes from 22 and 12 down
    // to 15 and 11.
    knob.getProperties().set ("mini", true);
    shownText = "-1.0 dB";
    knob.updateText();
    glyphs = paintBox();
    ASSERT_EQ (glyphs.size(), 6u);
    EXPECT_FLOAT_EQ (glyphs[0].fontHeight, 15.0f);
    EXPECT_FLOAT_EQ (glyphs[5].fontHeight, 11.0f);
}

TEST_F (KnobWithBox, DisabledValueAtSixtyPercentAlpha)
{
    knob.setEnabled (false);
    const auto glyphs = paintBox();
    ASSERT_FALSE (glyphs.empty());
    // 153 is 0.6 * 255.
    EXPECT_EQ (glyphs[0].colour, juce::Colour (0xFF18181A).withAlpha ((juce::uint8) 153));
}

TEST_F (KnobWithBox, DraggingAndScrollingTheNumberTurnsTheKnob)
{
    // Starting at zero, in the middle of the range, leaves room to move both ways.
    knob.setValue (0.0, juce::dontSendNotification);
    auto* label = box();
    ASSERT_NE (label, nullptr);
    const juce::Point<float> start (40.0f, 10.0f);
    label->mouseDown (mouseEvent (*label, start, start));
    // y grows downwards, so -60 is a drag upwards. The press position goes along with the event as
    // the point the drag is measured from.
    label->mouseDrag (mouseEvent (*label, start.translated (0.0f, -60.0f), start, juce::ModifierKeys::leftButtonModifier, true));
    label->mouseUp (mouseEvent (*label, start.translated (0.0f, -60.0f), start, {}, true));
    EXPECT_GT (knob.getValue(), 0.0) << "dragging up on the number raised the knob";

    const double afterDrag = knob.getValue();
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = -0.5f;
    // juce::Slider ignores a wheel event whose time equals that of the last one it handled, so the
    // event gets an explicit time.
    label->mouseWheelMove (mouseEvent (*label, start, start, {}, false, 0, juce::Time (1000)), wheel);
    EXPECT_LT (knob.getValue(), afterDrag) << "scrolling down on the number lowered it";
}

TEST (ValueLabelUnderLinearSlider, PaintedTheOrdinaryWayAndIgnoresDrags)
{
    GWLook look;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
    slider.setRange (0.0, 100.0, 1.0);
    slider.setLookAndFeel (&look);
    slider.setBounds (0, 0, 300, 30);
    slider.setValue (40.0, juce::dontSendNotification);
    // The text is independent of the value 40; its hyphen and unit would show any splitting.
    slider.textFromValueFunction = [] (double) { return juce::String ("-40 dB"); };
    slider.updateText();

    ValueLabel* label = nullptr;
    for (auto* child : slider.getChildren())
        if (auto* l = dynamic_cast<ValueLabel*> (child))
            label = l;
    ASSERT_NE (label, nullptr);

    auto image = blank (label->getWidth(), label->getHeight());
    RecordingContext context (image);
    {
        juce::Graphics g (context);
        label->paint (g);
    }
    ASSERT_EQ (context.glyphs.size(), 5u) << "the text as it is, hyphen and unit included";
    for (const auto& gl : context.glyphs)
        EXPECT_FLOAT_EQ (gl.fontHeight, 15.0f);

    const juce::Point<float> start (10.0f, 10.0f);
    label->mouseDown (mouseEvent (*label, start, start));
    // The drag runs right and up at once, so a reaction to either axis would move the value away
    // from 40.
    label->mouseDrag (mouseEvent (*label, start.translated (50.0f, -50.0f), start, juce::ModifierKeys::leftButtonModifier, true));
    label->mouseUp (mouseEvent (*label, start.translated (50.0f, -50.0f), start, {}, true));
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 1.0f;
    label->mouseWheelMove (mouseEvent (*label, start, start, {}, false, 0, juce::Time (2000)), wheel);
    EXPECT_EQ (slider.getValue(), 40.0);
    slider.setLookAndFeel (nullptr);
}

// Each attempt has one thing that forbids editing and is otherwise allowed, so editing is switched
// back on before the button and key cases, and disabling comes last. The label pointer stays good
// throughout, since these calls update the existing box instead of replacing it.
TEST_F (KnobWithBox, DoubleClickLeavesTheEditorClosedWhenNotAllowed)
{
    auto* label = box();
    ASSERT_NE (label, nullptr);
    const juce::Point<float> at (40.0f, 10.0f);
    auto doubleClick = [&] (juce::ModifierKeys mods) { label->mouseDoubleClick (mouseEvent (*label, at, at, mods, false, 2)); };

    knob.setTextBoxIsEditable (false);
    doubleClick (juce::ModifierKeys::leftButtonModifier);
    EXPECT_FALSE (label->isBeingEdited()) << "not editable";

    knob.setTextBoxIsEditable (true);
    doubleClick (juce::ModifierKeys::rightButtonModifier);
    EXPECT_FALSE (label->isBeingEdited()) << "right button";
    doubleClick (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    EXPECT_FALSE (label->isBeingEdited()) << "control key";

    knob.setEnabled (false);
    doubleClick (juce::ModifierKeys::leftButtonModifier);
    EXPECT_FALSE (label->isBeingEdited()) << "disabled";

    // That an allowed double-click opens the editor is checked in a real window (WindowTests).
}
} // namespace
