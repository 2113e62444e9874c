// Closing the window. A host closes it when it likes (a session change, a shortcut), also while
// the mouse is held on a slider, and the framework's slider sends its drag-end notification from
// its destructor: by then the controls declared after it are gone, so a handler that reaches
// them (the Amount slider's refreshes the whole move panel) runs on freed memory. Every drag
// under way is therefore ended while the whole window still stands, and every handler a
// member's destructor could fire is cleared before any member dies. A value box still open
// holds what the user typed: it is taken as a click elsewhere in the window would take it, also
// while the window still stands.

#include "ui/editor/PluginEditor.h"

namespace
{
/** Calls `visit` for every component below `root`, at any depth. */
template <typename Visit>
void forEachDescendant (juce::Component& root, Visit&& visit)
{
    for (auto* child : root.getChildren())
    {
        visit (*child);
        forEachDescendant (*child, visit);
    }
}

/** A button release at the slider's centre: what ends a drag as the mouse would. */
juce::MouseEvent releaseOn (juce::Slider& slider)
{
    const auto centre = slider.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, juce::ModifierKeys(),
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &slider, &slider, now,
                             centre, now, 1, true);
}

void clearHandlers (juce::Component& c)
{
    if (auto* slider = dynamic_cast<juce::Slider*> (&c))
    {
        slider->onDragStart = nullptr;
        slider->onDragEnd = nullptr;
        slider->onValueChange = nullptr;
    }
    if (auto* button = dynamic_cast<juce::Button*> (&c))
    {
        button->onClick = nullptr;
        button->onStateChange = nullptr;
    }
    if (auto* text = dynamic_cast<juce::TextEditor*> (&c))
    {
        text->onTextChange = nullptr;
        text->onReturnKey = nullptr;
        text->onEscapeKey = nullptr;
        text->onFocusLost = nullptr;
    }
}
/** Every slider of the window, gathered first: what is done to one may change the others. */
std::vector<juce::Slider*> slidersBelow (juce::Component& root)
{
    std::vector<juce::Slider*> sliders;
    forEachDescendant (root, [&sliders] (juce::Component& c) {
        if (auto* slider = dynamic_cast<juce::Slider*> (&c))
            sliders.push_back (slider);
    });
    return sliders;
}
} // namespace

void GainwrightEditor::endDragsUnderWay()
{
    // The release goes through the slider's own mouse-up, so its listeners hear the drag end as
    // they would from the mouse: a knob's attachment ends the parameter's host gesture, Amount
    // and Lift end the processor's edit (folding the drag into its one undo step).
    const auto sliders = slidersBelow (*this);
    for (auto* slider : sliders)
        if (slider->getThumbBeingDragged() >= 0)
            slider->mouseUp (releaseOn (*slider));
}

void GainwrightEditor::commitOpenValueBoxes()
{
    const auto sliders = slidersBelow (*this);
    for (auto* slider : sliders)
        slider->hideTextBox (false);
}

void GainwrightEditor::clearMemberHandlers()
{
    forEachDescendant (*this, [] (juce::Component& c) { clearHandlers (c); });
    outputKnob.touched = nullptr;
    timeline.onSelectionChanged = nullptr;
    timeline.onChorusClicked = nullptr;
    guideCard.onClose = nullptr;
    logoButton.onEvent = nullptr;
}
