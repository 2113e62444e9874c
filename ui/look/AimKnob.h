#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace gw::ui
{
/** The Output knob: a slider that tells its owner when the user touches it, before the slider
    itself reacts (so the owner can switch Aim off first). The editor uses it as
    GainwrightEditor::AimKnob. */
class AimKnob : public juce::Slider
{
public:
    using juce::Slider::Slider;

    /** Called on every mouse-down and every wheel step, before the slider's own handling. */
    std::function<void()> touched;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
};
} // namespace gw::ui
