// What the output carries (Ridden, Matched A/B, Original) and the blind X/Y test. The hearing
// mode is the one value of the window that the audio thread reads: it is exchanged atomically
// and then the processor hands the engine the trims that go with it.

#include "ui/editor/PluginEditor.h"
#include "ui/review/ReviewRules.h"

namespace
{
constexpr const char* answerText = "This one is better";
constexpr const char* nextRoundText = "Next round";

void setTextIfChanged (juce::Button& b, const juce::String& text)
{
    if (b.getButtonText() != text)
        b.setButtonText (text);
}
} // namespace

juce::Random& GainwrightEditor::blindRandom()
{
    // The framework's shared generator must not be reseeded; this one is the blind test's alone.
    static juce::Random random;
    return random;
}

void GainwrightEditor::setHearing (int mode)
{
    processorRef.hearing.exchange (mode);
    processorRef.applyOutputAndAB();
}

void GainwrightEditor::hearingClicked (int mode)
{
    setHearing (mode);
    footerStrip.repaint();
}

void GainwrightEditor::setBlind (bool on)
{
    if (on && processorRef.status.load() == 4)
    {
        if (! blindOn)
        {
            blindHeard = blindRounds = blindRight = blindPick = 0;
            blindRevealed = blindPickRidden = false;
            blindOn = true;
            blindXIsOriginal = blindRandom().nextBool() ? 1 : 0;
            setTextIfChanged (blindBetter, answerText);
        }
    }
    else
        blindOn = false;

    for (auto* c : std::initializer_list<juce::Component*> { &hearingButtons[0], &hearingButtons[1], &hearingButtons[2],
                                                             &blindButton, &smallMovesToggle })
        c->setVisible (! blindOn);
    for (auto* c : std::initializer_list<juce::Component*> { &blindX, &blindY, &blindBetter, &blindDone })
        c->setVisible (blindOn);

    if (blindOn)
    {
        processorRef.setAudition (-1);
        listenToBlindSide (0);
    }
    else
        setHearing (0);

    timeline.blind = blindOn;
    footerStrip.repaint();
    analyzeRow.repaint();
    timeline.repaint();
    knobCards[5].repaint();
}

void GainwrightEditor::listenToBlindSide (int side)
{
    if (! blindOn)
        return;
    blindHeard = side;
    setHearing (review::hearingOfBlindSide (blindXIsOriginal != 0, side));
    blindX.setToggleState (side == 0, juce::dontSendNotification);
    blindY.setToggleState (side == 1, juce::dontSendNotification);
    footerStrip.repaint();
}

void GainwrightEditor::blindAnswerOrNextRound()
{
    if (! blindOn)
        return;

    if (! blindRevealed)
    {
        // The answer: what is heard stays, the footer tells which one it was.
        blindRevealed = true;
        ++blindRounds;
        blindPick = blindHeard;
        blindPickRidden = review::pickIsRidden (blindHeard, blindXIsOriginal != 0);
        if (blindPickRidden)
            ++blindRight;
        setTextIfChanged (blindBetter, nextRoundText);
        blindBetter.setToggleState (false, juce::dontSendNotification);
        footerStrip.repaint();
        return;
    }

    // The next round, in a fresh order, starting on X.
    blindRevealed = false;
    blindXIsOriginal = blindRandom().nextBool() ? 1 : 0;
    setTextIfChanged (blindBetter, answerText);
    listenToBlindSide (0);
}
