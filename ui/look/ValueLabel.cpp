/*
 * Shows a slider's value text and, under a rotary slider, acts as part of the knob. The handlers
 * look up the parent afresh on each event, so the behaviour follows the current parent and slider
 * style. Drags and wheel moves are passed on with their coordinates converted to the slider's.
 * Painting splits the text and centres number and unit as one group, but is left to juce::Label
 * while the editor is open or the parent is not a knob.
 */
#include "ui/look/ValueLabel.h"

#include "ui/look/TextPainters.h"

ValueLabel::ValueLabel() : juce::Label ({}, {})
{
}

// "-3.5 dB" gives the number 3.5 with a true minus sign in front and the unit "dB". The suffix is
// matched with case, and text without a known one keeps an empty unit.
ValueLabel::Parts ValueLabel::splitValueText (const juce::String& valueText)
{
    Parts parts { valueText.trim(), {} };

    if (parts.number.endsWith ("dB"))
    {
        parts.unit = "dB";
        parts.number = parts.number.dropLastCharacters (2).trim();
    }
    if (parts.number.endsWith ("%"))
    {
        parts.unit = "%";
        parts.number = parts.number.dropLastCharacters (1).trim();
    }

    parts.number = parts.number.replace ("-", juce::String::charToString ((juce::juce_wchar) 0x2212));
    return parts;
}

juce::Slider* ValueLabel::rotaryParent() const
{
    auto* slider = dynamic_cast<juce::Slider*> (getParentComponent());
    return slider != nullptr && slider->isRotary() ? slider : nullptr;
}

// Dragging or scrolling on a knob's number turns the knob.
void ValueLabel::mouseDown (const juce::MouseEvent& e)
{
    if (auto* slider = rotaryParent())
        slider->mouseDown (e.getEventRelativeTo (slider));
}

void ValueLabel::mouseDrag (const juce::MouseEvent& e)
{
    if (auto* slider = rotaryParent())
        slider->mouseDrag (e.getEventRelativeTo (slider));
}

// juce::Label::mouseUp is not called, so a single click opens no editor even when single-click
// editing is set; mouseDoubleClick accepts either setting.
void ValueLabel::mouseUp (const juce::MouseEvent& e)
{
    if (auto* slider = rotaryParent())
        slider->mouseUp (e.getEventRelativeTo (slider));
}

void ValueLabel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (auto* slider = rotaryParent())
        slider->mouseWheelMove (e.getEventRelativeTo (slider), wheel);
}

void ValueLabel::mouseDoubleClick (const juce::MouseEvent& e)
{
    const bool editable = isEditableOnSingleClick() || isEditableOnDoubleClick();
    if (editable && isEnabled() && ! e.mods.isRightButtonDown() && ! e.mods.isCtrlDown())
        showEditor();
}

void ValueLabel::editorShown (juce::TextEditor* editor)
{
    // A typed value sits where the number was shown. Set before the label's listeners hear of
    // the editor, since one of them may close it again.
    if (editor != nullptr)
        editor->setJustification (getJustificationType());

    juce::Label::editorShown (editor);
}

void ValueLabel::paint (juce::Graphics& g)
{
    auto* slider = rotaryParent();
    if (slider == nullptr || isBeingEdited())
    {
        juce::Label::paint (g);
        return;
    }

    const auto parts = splitValueText (getText());
    // A slider without this property yields a void var, which reads as false.
    const bool mini = (bool) slider->getProperties()["mini"];
    const auto numberFont = paintFont (mini ? 15.0f : 22.0f, true);
    const auto unitFont = paintFont (mini ? 11.0f : 12.0f, true);

    const float wn = textWidth (parts.number, numberFont);
    const float wu = parts.unit.isEmpty() ? 0.0f : textWidth (parts.unit, unitFont) + 2.0f;

    auto colour = findColour (juce::Label::textColourId);
    // Opaque text, alpha 255, drops to 153 when disabled.
    if (! isEnabled())
        colour = colour.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (colour.getAlpha() * 0.6f)));

    const float h = (float) getHeight();
    // wu already includes the 2 pixel gap. In a width of 60, wn = 30 and wu = 12 give x0 = 9, and
    // the unit starts at 41.
    const float x0 = (float) getWidth() / 2.0f - (wn + wu) / 2.0f;
    const auto left = juce::Justification::centredLeft;

    g.setColour (colour);
    g.setFont (numberFont);
    g.drawText (parts.number, juce::Rectangle<float> (x0, 0.0f, wn + 2.0f, h), left, false);

    if (wu > 0.0f)
    {
        // The unit sits a little lower than the number.
        g.setFont (unitFont);
        g.drawText (parts.unit, juce::Rectangle<float> (x0 + wn + 2.0f, mini ? 2.0f : 4.0f, wu + 2.0f, h), left, false);
    }
}
