// Keys and mouse. The window takes keys only while it has focus: the tour's own keys first, Esc
// closing the innermost open thing, the review keys while riding, undo and redo anywhere; every
// other key is left to the host. Every click inside the window closes the pop-ups when it lands
// outside them, takes focus for the window and commits an open knob value box. After such a
// click, keys that reach the host wrapper's component while nothing of ours has focus (the
// pointer left the host's window and came back) are the window's too.

#include "ui/editor/PluginEditor.h"

#include "ui/editor/HostKeys.h"

namespace
{
bool withoutModifiers (const juce::KeyPress& key)
{
    const auto m = key.getModifiers();
    return ! (m.isShiftDown() || m.isCtrlDown() || m.isAltDown() || m.isCommandDown());
}

/** Whether `c` is `target` or lies inside it. */
bool within (const juce::Component* c, const juce::Component& target)
{
    for (; c != nullptr; c = c->getParentComponent())
        if (c == &target)
            return true;
    return false;
}
} // namespace

bool GainwrightEditor::isReviewKey (const juce::KeyPress& key) const
{
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::rightKey || code == juce::KeyPress::leftKey)
        return true;
    return timeline.selectedStart >= 0
        && juce::String ("HKRXL").containsChar (juce::CharacterFunctions::toUpperCase (key.getTextCharacter()));
}

bool GainwrightEditor::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const bool plain = withoutModifiers (key);

    // 1. The tour's keys.
    if (tourOverlay.isVisible() && tourStep >= 0 && plain)
    {
        if (code == juce::KeyPress::rightKey || code == juce::KeyPress::returnKey)
        {
            showTour (tourStep < 4 ? tourStep + 1 : -1);
            return true;
        }
        if (code == juce::KeyPress::leftKey)
        {
            if (tourStep > 0)
                showTour (tourStep - 1);
            return true;
        }
        if (code == juce::KeyPress::escapeKey)
        {
            showTour (-1);
            return true;
        }
    }

    // 2. Esc.
    if (code == juce::KeyPress::escapeKey && plain)
        return escapeChain();

    // 3. The review keys, while riding.
    if (plain && processorRef.status.load() == 4)
    {
        // A key pressed while the mouse still holds the Amount or Lift slider waits, as Undo
        // does: an arrow would hand the rest of the drag to another move, a decision would change
        // the move under it.
        if (processorRef.dragging && isReviewKey (key))
            return true;
        if (code == juce::KeyPress::rightKey || code == juce::KeyPress::leftKey)
        {
            closePanels();
            timeline.selectAdjacent (code == juce::KeyPress::rightKey ? +1 : -1);
            return true;
        }
        if (timeline.selectedStart >= 0)
        {
            switch (juce::CharacterFunctions::toUpperCase (key.getTextCharacter()))
            {
                case 'H':
                    if (hearWithoutButton.isEnabled()) // the button and everything above it
                        hearWithoutButton.triggerClick();
                    return true;
                case 'K': keepButton.triggerClick(); return true;
                case 'R': reduceButton.triggerClick(); return true;
                case 'X': rejectButton.triggerClick(); return true;
                case 'L': (lockButton.isVisible() ? lockButton : unlockButton).triggerClick(); return true;
                default: break;
            }
        }
    }

    // 4. Undo and redo, in every state. Control and Option are not looked at (on Linux and
    // Windows Command is Control).
    if ((code | 0x20) == 'z' && key.getModifiers().isCommandDown())
    {
        if (key.getModifiers().isShiftDown())
            redoClicked();
        else
            undoClicked();
        return true;
    }

    return false;
}

void GainwrightEditor::keepClicksFromFocusingButtons (juce::Component& root)
{
    // A button that took the focus with its click would take Return as a second click (the
    // framework's buttons do): Undo would undo twice, a switch would flip back, and the host would
    // never see a key that many of them use. The click's focus goes to the window instead.
    for (auto* child : root.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child))
            button->setMouseClickGrabsKeyboardFocus (false);
        keepClicksFromFocusingButtons (*child);
    }
}

bool GainwrightEditor::escapeChain()
{
    if (menuPanel.isVisible() || sourceList.isVisible() || presetsPanel.isVisible())
    {
        closePanels();
        return true;
    }
    if (guideCard.isVisible())
    {
        closeGuide();
        return true;
    }
    const bool selection = timeline.selectedStart >= 0 || timeline.selectedLock >= 0 || timeline.selectedProtect >= 0;
    if (chorusPageOpen && ! selection)
    {
        showChorus (-1);
        return true;
    }
    if (stylePageOpen && ! selection)
    {
        showStyle (false);
        return true;
    }
    if (vuPageOpen && ! selection)
    {
        showVu (false);
        return true;
    }
    if (selection)
    {
        deselect();
        return true;
    }
    return false;
}

void GainwrightEditor::deselect()
{
    timeline.selectedStart = -1;
    timeline.selectedLock = -1;
    timeline.selectedProtect = -1;
    stylePageOpen = false;
    refreshInspector();
    timeline.repaint();
}

void GainwrightEditor::mouseDown (const juce::MouseEvent& e)
{
    const auto* clicked = e.originalComponent;

    // 1. A click outside the pop-ups (and their own buttons, which decide for themselves) closes them.
    const bool inside = clicked != nullptr
                        && (within (clicked, menuPanel) || within (clicked, sourceList) || within (clicked, presetsPanel)
                            || within (clicked, moreButton) || within (clicked, sourceButton)
                            || within (clicked, presetButton));
    if (! inside && (menuPanel.isVisible() || sourceList.isVisible() || presetsPanel.isVisible()))
        closePanels();

    // 2. Keys reach the window only while it has focus.
    strayKeys.clickedInside = true;
    if (! hasKeyboardFocus (true) && isShowing())
        grabKeyboardFocus();

    // 3. A click into a text field leaves every value box as it is; anywhere else commits them.
    for (auto* c = clicked; c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<const juce::TextEditor*> (c) != nullptr)
            return;
    for (auto* slider : { &rideKnob, &preserveKnob, &rangeKnob, static_cast<juce::Slider*> (&outputKnob), &boostKnob,
                          &cutKnob, &silenceKnob, &amountSlider })
        slider->hideTextBox (false);
}

void GainwrightEditor::parentHierarchyChanged()
{
    // The host wrapper's component, when there is one, is where keys land that have no focused
    // component to go to.
    auto* top = getTopLevelComponent();
    if (top == strayKeys.listenedTo.getComponent())
        return;
    if (auto* old = strayKeys.listenedTo.getComponent())
        old->removeKeyListener (&strayKeys);
    strayKeys.listenedTo = top != this ? top : nullptr;
    if (auto* now = strayKeys.listenedTo.getComponent())
        now->addKeyListener (&strayKeys);
}

bool GainwrightEditor::StrayKeys::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // A key that comes up from a focused component of ours was offered to the window already.
    const auto* focused = juce::Component::getCurrentlyFocusedComponent();
    const bool offered = focused != nullptr && within (focused, editor);
    if (! offered)
    {
        if (! clickedInside || ! editor.isShowing())
            return false;
        editor.grabKeyboardFocus();
        if (editor.keyPressed (key))
            return true;
    }
    // The window has no use for it: the host may (Space starts its transport). The window
    // around ours is suil's for an LV2 and the host's own for a VST3; in Ardour both hand such
    // keys to its editor (Ardour gives a VST3's view no keys on Linux).
    const auto wrapper = editor.processorRef.wrapperType;
    if (wrapper != juce::AudioProcessor::wrapperType_LV2 && wrapper != juce::AudioProcessor::wrapperType_VST3)
        return false;
    // A host window that gave a key it was sent straight back to ours would make the two pass
    // it to and fro for ever: the same key again at once is taken as that echo and kept.
    const auto now = juce::Time::getMillisecondCounter();
    if (key == lastPassed && now - lastPassedAt < echoMilliseconds)
        return true;
    if (! gw::ui::passKeyToHost (editor, key))
        return false;
    lastPassed = key;
    lastPassedAt = now;
    return true;
}
