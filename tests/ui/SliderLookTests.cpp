/*
 * Paints sliders, toggles and slider text boxes through GWLook into blank images and checks the
 * result. Where a place matters, the tests sample single pixels at positions worked out from the
 * expected geometry; where a colour must be used or absent anywhere, they paint through a
 * RecordingContext and search its fills and glyphs. The fixture holds one look and one knob, built
 * anew for each test, so themes, properties and disabled states set in one test don't reach the
 * next. Expected colours are read from the look's current theme, so a test that needs a certain
 * theme sets it before painting.
 */
#include "LookTestSupport.h"

#include "ui/look/ValueLabel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace lookTest;

// Angles run clockwise from the top, as JUCE's rotary sliders take them: 1.25 pi is the lower
// left, 2.75 pi the lower right, and the 270 degree sweep passes the top at 2 pi.
constexpr float startAngle = 1.25f * juce::MathConstants<float>::pi;
constexpr float endAngle = 2.75f * juce::MathConstants<float>::pi;
// Full magenta: red 255 and green 0 put it well inside the limits of isAccent().
const juce::Colour accent (0xFFFF00FF);

struct SliderLook : ::testing::Test
{
    GWLook look;
    juce::Slider knob { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox };

    SliderLook()
    {
        knob.setColour (juce::Slider::rotarySliderFillColourId, accent);
        knob.setRange (0.0, 1.0);
    }

    // Looks the colour up at each call, so it follows a theme assigned in the middle of a test.
    juce::Colour c (int index) const { return look.theme.colour (index); }

    // The position goes straight to the drawing call and the knob's own value stays as it is; the
    // knob supplies its colours, properties and enabled state.
    juce::Image paintKnob (float position, int size = 100)
    {
        auto image = blank (size, size);
        juce::Graphics g (image);
        look.drawRotarySlider (g, 0, 0, size, size, position, startAngle, endAngle, knob);
        return image;
    }

    /** The colour at the middle of tick i of n on a knob painted `size` pixels square. */
    static juce::Colour tickColour (const juce::Image& image, int i, int n, bool mini, int size = 100)
    {
        // For 100 pixels the radius is 48. A full-size tick spans 42 to 47.5 from the centre, so
        // its middle is at 44.75; a mini tick spans 44 to 47.5, with its middle at 45.75.
        const float radius = ((float) size - 4.0f) / 2.0f;
        const float mid = ((radius - (mini ? 4.0f : 6.0f)) + (radius - 0.5f)) / 2.0f;
        const float angle = startAngle + ((float) i / (float) n) * (endAngle - startAngle);
        const float c0 = (float) size / 2.0f;
        // Sine gives x and minus cosine gives y because the angle starts at the top and y grows
        // downwards. Tick 0 of a full-size knob is read at pixel (18, 81).
        return image.getPixelAt ((int) std::floor (c0 + mid * std::sin (angle)), (int) std::floor (c0 - mid * std::cos (angle)));
    }

    // Limits instead of an exact match, since a thin slanted tick blends with what lies around it
    // at its edges.
    static bool isAccent (juce::Colour col) { return col.getAlpha() > 60 && col.getGreen() < 90 && col.getRed() > 150; }

    // Expects an image 100 pixels square, the default size of tickColour(). A ring of n steps has
    // n + 1 ticks, and a tick that isn't painted at all fails here instead of passing as unlit.
    std::vector<int> litTicks (const juce::Image& image, int n, bool mini)
    {
        std::vector<int> lit;
        for (int i = 0; i <= n; ++i)
        {
            const auto col = tickColour (image, i, n, mini);
            EXPECT_GT (col.getAlpha(), 60) << "tick " << i << " is drawn";
            if (isAccent (col))
                lit.push_back (i);
        }
        return lit;
    }

    // Includes both ends: upTo (0) is { 0 }, since tick 0 stays lit at position 0.
    static std::vector<int> upTo (int last)
    {
        std::vector<int> v;
        for (int i = 0; i <= last; ++i)
            v.push_back (i);
        return v;
    }
};

TEST_F (SliderLook, LitTicksRule)
{
    struct Case { float p; int n; int lastLit; };
    // The two cases near 0.05 fence in the rounding tolerance: 0.0498 * 20 is 0.996 and leaves
    // tick 1 dark, while 0.04995 * 20 is 0.999 and lights it. A third of 14 is 4.67, which lights
    // up to tick 4, so positions aren't rounded to the nearest tick.
    for (const auto& k : { Case { 0.0f, 20, 0 }, Case { 0.5f, 20, 10 }, Case { 1.0f, 20, 20 }, Case { 0.5f, 14, 7 },
                           Case { 0.0498f, 20, 0 }, Case { 0.04995f, 20, 1 }, Case { 0.05f, 20, 1 }, Case { 0.7f, 20, 14 }, Case { 1.0f / 3.0f, 14, 4 } })
    {
        int lit = 0;
        for (int i = 0; i <= k.n; ++i)
            lit += GWLook::tickIsLit (k.p, i, k.n) ? 1 : 0;
        // One more than the last lit index, as tick 0 counts too. The count doesn't tell which
        // ticks are lit, so the last one is also asked for by itself.
        EXPECT_EQ (lit, k.lastLit + 1) << "p " << k.p << " of " << k.n;
        EXPECT_TRUE (GWLook::tickIsLit (k.p, k.lastLit, k.n));
    }
}

TEST_F (SliderLook, KnobRingLightsTicksUpToThePosition)
{
    look.theme = gw::ui::themes()[0];
    EXPECT_EQ (litTicks (paintKnob (0.0f), 20, false), upTo (0));
    EXPECT_EQ (litTicks (paintKnob (0.5f), 20, false), upTo (10));
    EXPECT_EQ (litTicks (paintKnob (1.0f), 20, false), upTo (20));
    EXPECT_TRUE (near (tickColour (paintKnob (0.5f), 15, 20, false), c (30), 40)) << "unlit ticks in colour 30 (light)";

    // The "mini" property changes the ring from 20 steps to 14, so half way is tick 7.
    knob.getProperties().set ("mini", true);
    EXPECT_EQ (litTicks (paintKnob (0.5f), 14, true), upTo (7));
}

TEST_F (SliderLook, DarkThemeUnlitTicksAreTheBrightenedTrack)
{
    look.theme = gw::ui::themes()[1];
    const auto expected = gw::ui::brightened (c (14), 0.35f);
    // Tick 20 is the farthest from position 0, so no lit tick lies near the sample.
    EXPECT_TRUE (near (tickColour (paintKnob (0.0f), 20, 20, false), expected, 40));
}

TEST_F (SliderLook, DispPosMovesTicksAndPointerButNotTheValue)
{
    knob.setValue (0.0, juce::dontSendNotification);
    // The property overrides the position passed in: 0 is handed to the drawing below, yet the
    // whole ring lights.
    knob.getProperties().set ("dispPos", 1.0);
    EXPECT_EQ (litTicks (paintKnob (0.0f), 20, false), upTo (20));
    EXPECT_EQ (knob.getValue(), 0.0);

    // The pointer points at the drawn position: sample its middle at the end angle.
    const auto image = paintKnob (0.0f);
    // 96 is the 100 pixels less the 4 that tickColour() also takes off. The body is then 59.52
    // wide and r is 18.75, which puts the samples at (63, 63) for the end angle and (36, 63) for
    // the start.
    const float bodyWidth = 96.0f * (1.0f - 2.0f * 0.19f);
    const float r = 0.315f * bodyWidth;
    EXPECT_TRUE (isAccent (image.getPixelAt ((int) (50 + r * std::sin (endAngle)), (int) (50 - r * std::cos (endAngle)))));
    EXPECT_FALSE (isAccent (image.getPixelAt ((int) (50 + r * std::sin (startAngle)), (int) (50 - r * std::cos (startAngle)))));

    knob.getProperties().remove ("dispPos");
    EXPECT_EQ (litTicks (paintKnob (0.0f), 20, false), upTo (0));
}

TEST_F (SliderLook, DisabledKnobUsesTheMutedColour)
{
    knob.setEnabled (false);
    auto image = blank (100, 100);
    RecordingContext context (image);
    {
        juce::Graphics g (context);
        look.drawRotarySlider (g, 0, 0, 100, 100, 0.6f, startAngle, endAngle, knob);
    }
    EXPECT_TRUE (contains (context.fills, c (13)));
    // The accent is still set as the knob's fill colour, so its absence shows that the disabled
    // state overrides it.
    EXPECT_FALSE (contains (context.fills, accent));
}

TEST_F (SliderLook, KnobIsCentredInItsArea)
{
    auto image = blank (160, 100);
    {
        juce::Graphics g (image);
        look.drawRotarySlider (g, 0, 0, 160, 100, 0.5f, startAngle, endAngle, knob);
    }
    const auto ink = inkBounds (image);
    // The square is 100 wide in an area of 160, so its middle is expected at x 80.
    EXPECT_NEAR (ink.getCentreX(), 80, 2);
    EXPECT_LE (ink.getWidth(), 100) << "the knob square takes the smaller side";
}

TEST_F (SliderLook, LinearSliderTrackValueAndThumb)
{
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    auto paint = [&] {
        auto image = blank (220, 24);
        juce::Graphics g (image);
        // The area starts at y 2 and is 20 high, so its centre line is y 12. The value position
        // 110 lies half way between 10 and 210: x 50 falls in the value part and x 180 in the bare
        // track.
        look.drawLinearSlider (g, 10, 2, 200, 20, 110.0f, 10.0f, 210.0f, slider.getSliderStyle(), slider);
        return image;
    };
    auto image = paint();
    EXPECT_EQ (pixel (image, 50, 12), c (25)) << "value part";
    EXPECT_EQ (pixel (image, 180, 12), c (14)) << "track";
    EXPECT_EQ (pixel (image, 110, 12), c (29)) << "thumb";
    EXPECT_EQ (pixel (image, 50, 7).getAlpha(), 0) << "the track is 6 pixels high around the centre";

    slider.setEnabled (false);
    // The lambda holds the slider by reference, so this second painting sees it disabled.
    EXPECT_EQ (pixel (paint(), 50, 12), c (13));
}

TEST_F (SliderLook, ToggleSwitchKnobAndTrack)
{
    juce::ToggleButton toggle ("Separate lift / cut");
    toggle.setBounds (0, 0, 180, 24);
    const juce::Colour tick (0xFF00AA00);
    toggle.setColour (juce::ToggleButton::tickColourId, tick);

    // Returns the pixels together with the recorded glyphs and fills, because the knob and track
    // are checked by place, the label by its glyphs and the hover outline by its colour alone.
    auto paint = [&] (bool hover) {
        auto out = ButtonPaint { blank (180, 24), {}, {} };
        RecordingContext context (out.image);
        {
            juce::Graphics g (context);
            look.drawToggleButton (g, toggle, hover, false);
        }
        out.glyphs = context.glyphs;
        out.fills = context.fills;
        return out;
    };

    toggle.setToggleState (true, juce::dontSendNotification);
    auto on = paint (false);
    EXPECT_EQ (pixel (on.image, 24, 12), juce::Colours::white) << "knob at x 18 when on";
    EXPECT_EQ (pixel (on.image, 9, 12), tick);
    // front() on an empty list is undefined, so a missing label has to stop the test.
    ASSERT_FALSE (on.glyphs.empty());
    EXPECT_NEAR (on.glyphs.front().x, 40.0f, 0.5f);
    EXPECT_FLOAT_EQ (on.glyphs.front().fontHeight, 12.5f);
    EXPECT_EQ (on.glyphs.front().colour, c (5));

    toggle.setToggleState (false, juce::dontSendNotification);
    auto off = paint (false);
    EXPECT_EQ (pixel (off.image, 10, 12), juce::Colours::white) << "knob at x 4 when off";
    EXPECT_EQ (pixel (off.image, 26, 12), c (30));
    EXPECT_FALSE (contains (off.fills, c (15)));
    EXPECT_TRUE (contains (paint (true).fills, c (15))) << "outlined while hovered";

    toggle.setEnabled (false);
    // Painted with hover set, so that only the disabled state can keep the outline away.
    auto disabled = paint (true);
    EXPECT_EQ (disabled.glyphs.front().colour, c (13));
    EXPECT_FALSE (contains (disabled.fills, c (15))) << "no hover while disabled";
}

TEST_F (SliderLook, SliderTextBoxIsAValueLabelWithTheSlidersColours)
{
    juce::Slider rotary (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
    // Text, outline and highlight get different colours, so a mix-up between the ids would show.
    rotary.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xFF112233));
    rotary.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x00000000));
    rotary.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x01020304));
    rotary.setColour (juce::Slider::textBoxHighlightColourId, juce::Colour (0xFFF8A153));

    // The look returns a bare pointer that the caller has to delete.
    std::unique_ptr<juce::Label> box (look.createSliderTextBox (rotary));
    ASSERT_NE (dynamic_cast<ValueLabel*> (box.get()), nullptr);
    EXPECT_TRUE (box->getName().isEmpty());
    EXPECT_TRUE (box->getText().isEmpty());
    EXPECT_EQ (box->findColour (juce::Label::textColourId), juce::Colour (0xFF112233));
    // juce::Label hands its explicit colours to the editor it opens, so the TextEditor ids are
    // checked beside the Label ones; otherwise the box could change colour while a value is typed.
    EXPECT_EQ (box->findColour (juce::TextEditor::textColourId), juce::Colour (0xFF112233));
    EXPECT_EQ (box->findColour (juce::Label::backgroundColourId), juce::Colour (0x00000000));
    EXPECT_EQ (box->findColour (juce::TextEditor::backgroundColourId), juce::Colour (0x00000000));
    EXPECT_EQ (box->findColour (juce::Label::outlineColourId), juce::Colour (0x01020304));
    EXPECT_EQ (box->findColour (juce::TextEditor::outlineColourId), juce::Colour (0x01020304));
    EXPECT_EQ (box->findColour (juce::TextEditor::highlightColourId), juce::Colour (0xFFF8A153));
    EXPECT_FLOAT_EQ (box->getFont().getHeight(), 20.0f);
    EXPECT_TRUE (box->getFont().isBold());
    EXPECT_EQ (box->getJustificationType(), juce::Justification::centred);

    rotary.getProperties().set ("mini", true);
    box.reset (look.createSliderTextBox (rotary));
    EXPECT_FLOAT_EQ (box->getFont().getHeight(), 15.0f);

    // A linear slider gets the small 15 pixel text without the "mini" property, and is aligned
    // right instead of centred.
    juce::Slider linear (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
    box.reset (look.createSliderTextBox (linear));
    EXPECT_FLOAT_EQ (box->getFont().getHeight(), 15.0f);
    EXPECT_TRUE (box->getFont().isBold());
    EXPECT_EQ (box->getJustificationType(), juce::Justification::centredRight);
}
} // namespace
