/*
 * Runs the owner's callback, if one is set, before handing each press or wheel event to
 * juce::Slider.
 */
#include "ui/look/AimKnob.h"

namespace gw::ui
{
void AimKnob::mouseDown (const juce::MouseEvent& e)
{
    if (touched)
        touched();
    juce::Slider::mouseDown (e);
}

void AimKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (touched)
        touched();
    juce::Slider::mouseWheelMove (e, wheel);
}
} // namespace gw::ui
