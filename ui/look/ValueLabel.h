#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The value box of every slider. Under a knob it shows the number large and the unit small,
    hands drags and the wheel on to the knob and opens its editor on a double-click; under any
    other slider it is an ordinary label. */
class ValueLabel : public juce::Label
{
public:
    /** A knob's value text split for display: the number (negative signs as U+2212) and the unit
        ("dB", "%" or empty). */
    struct Parts
    {
        juce::String number;
        juce::String unit;
    };

    static Parts splitValueText (const juce::String& valueText);

    ValueLabel();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

protected:
    void editorShown (juce::TextEditor*) override;

private:
    /** The parent slider when it is a knob (a rotary style), else null. */
    juce::Slider* rotaryParent() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueLabel)
};
