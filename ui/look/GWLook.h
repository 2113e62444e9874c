#pragma once

#include "ui/look/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace gw::ui
{
/** Whether the variant flag `name` is set on `c`. */
bool flag (const juce::Component& c, const char* name);

/** Sets the variant flag `name` on `c`, which picks how the look draws it. */
void setFlag (juce::Component& c, const char* name);
} // namespace gw::ui

/** The one look-and-feel of the plug-in window. Colours come from its own copy of the live
    theme, never from the widgets' colour identifiers; a control picks its variant through its
    component properties (flags such as "big", "seg", "chip" and the texts "icon" and "key"). */
class GWLook : public juce::LookAndFeel_V4
{
public:
    GWLook();
    ~GWLook() override;

    /** The live theme of the window; the map and the guide card keep a pointer to it. */
    gw::ui::Theme theme;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    /** Whether tick i of n + 1 ticks of a knob ring is lit at position p (0..1); a small margin
        keeps the tick under an exact position lit despite rounding. */
    static bool tickIsLit (float position, int i, int n) noexcept;

    /** A text button without variant flags whose own button colour is set: drawn in the plain
        style from its own button and text colours instead of the theme's. */
    static bool hasOwnColours (const juce::Button& b);

    /** The position a knob is drawn at: its "dispPos" property when present, else its own. */
    static float drawnPosition (const juce::Slider& slider, float ownPosition);

private:
    void neutralFill (juce::Graphics&, juce::Rectangle<float> r, float radius, bool hover, bool down) const;
    juce::Colour buttonTextColour (const juce::Button&) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GWLook)
};
