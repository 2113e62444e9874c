// The "···" menu panel: Look and window size chips, the move card chips, and the commands Tour,
// Guide, Keys, Clear analysis, Reset knobs and Check for updates, with the panel's painter. The
// chips leave the panel open; every command closes the three pop-ups before it acts.

#include "ui/editor/PluginEditor.h"

#include "ui/editor/HostSizeHints.h"
#include "ui/editor/MenuRules.h"
#include "ui/editor/PopupCard.h"
#include "ui/editor/WindowScale.h"
#include "ui/look/TextPainters.h"

using gw::ui::setFlag;

void GainwrightEditor::wireMenuPanel()
{
    moreButton.onClick = [this] { moreClicked(); };

    for (int i = 0; i < (int) lookChips.size(); ++i)
        lookChips[(size_t) i].onClick = [this, i] { lookChipClicked (i); };
    for (int i = 0; i < (int) sizeChips.size(); ++i)
        sizeChips[(size_t) i].onClick = [this, i] { sizeChipClicked (i); };

    // The move card chips belong to the panel but have no place in its layout: built, hidden.
    const char* cardTips[] = { "Full move card: with the reason, level and musical reason",
                               "Compact move card: just the move and the buttons, so more of the map shows" };
    for (int c = 0; c < (int) cardChips.size(); ++c)
    {
        auto& chip = cardChips[(size_t) c];
        chip.setName ("Card " + chip.getButtonText());
        chip.setTooltip (cardTips[c]);
        setFlag (chip, "chip");
        chip.onClick = [this, c] { cardChipClicked (c); };
        menuPanel.addChildComponent (chip);
    }

    guideItem.onClick = [this] { openGuide ({}); };
    keysItem.onClick = [this] { openGuide ("KEYS"); };
    clearItem.onClick = [this] { clearAnalysis(); };
    resetKnobsItem.onClick = [this] { resetKnobs(); };
    checkUpdatesItem.onClick = [this] {
        closePanels();
        logoButton.updater.runCheck();
    };
}

void GainwrightEditor::moreClicked()
{
    const bool wasOpen = menuPanel.isVisible();
    closePanels();
    if (wasOpen)
        return;
    // The panel opens where the layout pass puts it now, not where the last pass left it.
    layoutContent();
    menuPanel.setVisible (true);
    menuPanel.toFront (false);
}

void GainwrightEditor::lookChipClicked (int index)
{
    storeThemeName (themeNameAt ((size_t) index));
    applyTheme();
}

void GainwrightEditor::sizeChipClicked (int index)
{
    auto scale = menuRules::chipScale (menuRules::sizePercents[(size_t) index]);
    // A size that would run off the display the window is on is kept within it.
    if (isShowing())
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
            scale = windowScale::scaleWithin (scale, getScreenPosition(), display->userArea);
    const auto size = windowScale::canvasAt (scale);
    resizeWindowTo (size.x, size.y);
}

void GainwrightEditor::resizeWindowTo (int width, int height)
{
    // An LV2's host learns the new size as the window's limits before it is asked for it, and
    // again afterwards: JUCE's own resizing of the window rewrites its hints without them.
    // The size chips and the corner grip both resize through here.
    const bool lv2 = processorRef.wrapperType == juce::AudioProcessor::wrapperType_LV2;
    if (lv2)
        gw::ui::announceSizeToHost (*this, width, height);
    setBounds (getX(), getY(), width, height);
    if (lv2)
        gw::ui::announceSizeToHost (*this, width, height);
}

void GainwrightEditor::cardChipClicked (int card)
{
    {
        const GainwrightProcessor::FairLock::Scoped hold (processorRef.editLock);
        processorRef.cardCompact = card == 1;
    }
    showCardChips();
    placeInspector();
    movePanel.repaint();
}

void GainwrightEditor::showCardChips()
{
    bool compact = false;
    {
        const GainwrightProcessor::FairLock::Scoped hold (processorRef.editLock);
        compact = processorRef.cardCompact;
    }
    cardChips[0].setToggleState (! compact, juce::dontSendNotification);
    cardChips[1].setToggleState (compact, juce::dontSendNotification);
}

void GainwrightEditor::clearAnalysis()
{
    closePanels();
    {
        auto& p = processorRef;
        const GainwrightProcessor::FairLock::Scoped hold (p.editLock);

        // Undo brings the take, its marks and decisions back in one step.
        if (! p.take.frames.empty() || ! (p.edits == gw::UserEdits {}))
            p.pushUndo (true);

        p.listening = false;
        p.engine.captureFlag.exchange (0);
        p.take.frames.clear(); // rate and hop stay

        // What was learned stays: it belongs to the user, not to this take.
        gw::UserEdits fresh;
        fresh.styleOn = p.edits.styleOn;
        fresh.styleBase = p.edits.styleBase;
        fresh.styleSongs = p.edits.styleSongs;
        p.edits = fresh;

        // The last remap and the listening bookkeeping no longer describe anything.
        p.unmatchedDecisions = 0;
        p.lostProtects = 0;
        p.heard = false;
        p.newTake = false;
        p.drainedFrames = 0;
        p.notPlayingTicks = 0;
        p.earlierTake.clear();
        p.earlierPlan.reset();

        p.audition.store (-1);
        p.engine.requestReset();
        p.engine.clearAudioFlags();
        p.status.store (0);
        p.rebuildNow();
    }
    timeline.selectedStart = -1;
    timeline.selectedLock = -1;
    timeline.selectedProtect = -1;
    refreshInspector();
}

void GainwrightEditor::resetKnobs()
{
    closePanels();
    // Source, Aim and the preset's name stay: the Preset button then shows the dot whenever the
    // defaults differ from the named preset.
    for (const char* id : { ids::ride, ids::preserve, ids::range, ids::split, ids::boost, ids::cut, ids::silence,
                            ids::output, ids::character })
        if (auto* parameter = processorRef.parameters.getParameter (id))
            setParameterInGesture (id, parameter->getDefaultValue());
}

void GainwrightEditor::paintMenuPanel (juce::Graphics& g)
{
    const auto& theme = look.theme;
    const float w = (float) menuPanel.getWidth(), h = (float) menuPanel.getHeight();
    paintPopupCard (g, theme, w, h);

    text (g, "Look", { 12.0f, 10.0f, 200.0f, 20.0f }, 12.0f, theme.colour (12), juce::Justification::centredLeft, true);
    text (g, "Window size", { 12.0f, 68.0f, 200.0f, 20.0f }, 12.0f, theme.colour (12),
          juce::Justification::centredLeft, true);

    for (const auto& line : menuRules::separators (w, h))
    {
        g.setColour (theme.colour (3));
        g.fillRect (line);
    }

    text (g, menuRules::versionLine (logoButton.pluginInfo.version, getAudioProcessor()->getTotalNumInputChannels()),
          { 12.0f, h - 28.0f, w - 24.0f, 24.0f }, 12.0f, theme.colour (13), juce::Justification::centredLeft, false);
}
