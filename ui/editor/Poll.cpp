/*
 * Brings the editor window up to date once per timer run: the steps read the processor, the
 * parameters and the window settings, and most compare them with what was last shown before
 * repainting anything. The arithmetic lives in pollRules; the methods here keep the remembered
 * values and touch the components. Order matters in timerCallback: takeNewView counts the view
 * before showMap puts that count in its signature, and easeMeters moves the meters before the
 * Output card is checked.
 */
#include "ui/editor/PluginEditor.h"

#include "ui/editor/MenuRules.h"
#include "ui/editor/PollRules.h"
#include "ui/editor/WindowScale.h"

#include <cmath>

namespace
{
/** Sets a button's text, repainting only when it changes. */
void setButtonText (juce::Button& b, const juce::String& text)
{
    if (b.getButtonText() != text)
        b.setButtonText (text);
}

void setOn (juce::Button& b, bool on)
{
    // The button mirrors state held elsewhere. With a notification, its listeners would react as
    // if the user had clicked.
    b.setToggleState (on, juce::dontSendNotification);
}

void setShownAndEnabled (juce::Component& c, bool on)
{
    c.setVisible (on);
    c.setEnabled (on);
}

using gw::ui::roundHalfEvenToInt;
} // namespace

void GainwrightEditor::timerCallback()
{
    const auto settings = readWindowSettings();
    followTheme (settings);

    // Loaded once and handed on, so every step given the status sees the same value even if it
    // changes during the run.
    const int status = processorRef.status.load();
    showAnalyzeState (status);
    showToggles (settings);
    showCardChips();
    showSourceAndSplit();
    takeNewView();

    // Blind listening lasts only while the status is 4. Checked before easeMeters, which reads
    // blindOn to choose the ride meter's goal.
    if (status != 4 && blindOn)
        setBlind (false);

    const auto steps = stepLabel (2) + "|" + stepLabel (3);
    if (steps != headerSignature)
    {
        headerSignature = steps;
        headerPanel.repaint();
    }

    showStatusChange (status);
    followAnalyzeSentence();
    if (status >= 1 && status <= 3)
        headerPanel.repaint(); // the listening time runs in header step 2

    placeInspector();
    easeMeters();
    showAim();
    showMap (status, settings);
    fadeMovePanel();
    pulseGlow();
    followPlayhead();
    repaintOutputCardWhenMetersMoved();
}

void GainwrightEditor::followTheme (const WindowSettings& settings)
{
    // Whatever the setting, the shown theme follows it: "Match macOS" when the system appearance
    // changes, any other setting when a project load replaced it while the window is open.
    if (gw::ui::themeNamed (settings.themeName).name != appliedThemeName)
        applyTheme();
}

void GainwrightEditor::showAnalyzeState (int status)
{
    setButtonText (analyzeButton, pollRules::analyzeText (status));
    const bool warn = pollRules::analyzeWarns (status);
    // A property that was never set reads as false, so a fresh button is repainted only once a
    // warning appears.
    if ((bool) analyzeButton.getProperties()["warn"] != warn)
    {
        analyzeButton.getProperties().set ("warn", warn);
        analyzeButton.repaint();
    }
    setOn (analyzeButton, pollRules::analyzeToggled (status));
}

void GainwrightEditor::showToggles (const WindowSettings& settings)
{
    const int hearing = processorRef.hearing.load();
    // Button order differs from the stored values: buttons 0, 1 and 2 stand for hearing 1, 2 and
    // 0. Any other value lights none.
    setOn (hearingButtons[0], hearing == 1);
    setOn (hearingButtons[1], hearing == 2);
    setOn (hearingButtons[2], hearing == 0);

    setButtonText (presetButton, "Preset  " + settings.preset
                                     + (presetChanged() ? juce::String (juce::CharPointer_UTF8 (" \xe2\x80\xa2")) : juce::String()));

    timeline.blind = blindOn;

    const int character = roundHalfEvenToInt (parameterValue (ids::character));
    for (int i = 0; i < 3; ++i)
        setOn (characterButtons[(size_t) i], character == i);
    if (character != characterShown)
    {
        characterShown = character;
        knobCards[3].repaint();
    }

    // The resolved theme is compared, not the setting's own text, so a setting that follows the
    // system still lights the chip of the theme it yields.
    const auto shownTheme = gw::ui::themeNamed (settings.themeName).name;
    setOn (lookChips[0], shownTheme == themeNameAt (0));
    setOn (lookChips[1], shownTheme == themeNameAt (1));

    for (size_t i = 0; i < sizeChips.size(); ++i)
        setOn (sizeChips[i], windowScale::sizeChipLit (getWidth(), menuRules::sizePercents[i]));

    undoButton.setEnabled (settings.canUndo);
    redoButton.setEnabled (settings.canRedo);
}

void GainwrightEditor::showSourceAndSplit()
{
    static const char* const names[] = { "General", "Vocal", "Bass", "Guitar", "Keys", "Synth" };
    const int source = roundHalfEvenToInt (parameterValue (ids::source));
    for (int i = 0; i < 6; ++i)
        setOn (sourceRows[(size_t) i], i == juce::jlimit (0, 5, source));
    // The clamp keeps the index inside the six names: a source of 7 shows "Synth", lights row 5
    // and gives the icon "src5".
    const int shown = juce::jlimit (0, 5, source);
    setButtonText (sourceButton, names[shown]);
    const juce::String icon = "src" + juce::String (shown);
    if (sourceButton.getProperties()["icon"].toString() != icon)
    {
        sourceButton.getProperties().set ("icon", icon);
        sourceButton.repaint();
    }

    const bool split = parameterValue (ids::split) > 0.5f;
    setShownAndEnabled (boostKnob, split);
    setShownAndEnabled (cutKnob, split);
    setShownAndEnabled (rangeKnob, ! split);
    if (split != splitShown)
    {
        splitShown = split;
        knobCards[2].repaint();
    }
}

void GainwrightEditor::takeNewView()
{
    // Compares pointers, not contents, so a view changed in place would go unnoticed here. The
    // number also rises when the view becomes null, which makes showMap's signature differ and the
    // map repaint.
    auto current = processorRef.loadView();
    if (current == shownView)
        return;
    shownView = std::move (current);
    ++shownViewNumber;
    if (shownView != nullptr)
        computeTakeFigures (*shownView);
    refreshInspector();
    takePanel.repaint();
}

void GainwrightEditor::showStatusChange (int status)
{
    if (status == statusShown)
        return;
    statusShown = status;
    refreshInspector();
    headerPanel.repaint();
    analyzeRow.repaint();
    takePanel.repaint();
    analyzeButton.repaint();
}

void GainwrightEditor::easeMeters()
{
    auto& engine = processorRef.engine;
    meterInShown = pollRules::easeLevel (meterInShown, engine.getInputMeterDb());
    // While blind, the ride meter glides to zero instead of showing the engine's ride: from 6 dB
    // it reads 3.9, then about 2.5.
    meterRideShown = pollRules::easeRide (meterRideShown, blindOn ? 0.0f : engine.getRideDb());
    meterOutShown = pollRules::easeLevel (meterOutShown, engine.getOutputMeterDb());
}

void GainwrightEditor::showAim()
{
    auto& engine = processorRef.engine;
    const int mode = pollRules::aimModeOf (parameterValue (ids::aimMode));
    const float target = pollRules::aimDeltaTarget (engine.isPlaying(), engine.getAverageOutputDb(), mode);
    aimDeltaShown = pollRules::easeAimDelta (aimDeltaShown, target);
    // The needle is eased even while hidden, but repainted only in view. Measuring from
    // aimDeltaPainted rather than the previous run lets steps under 0.03 add up until they show.
    if (vuPageOpen && movePanel.isVisible() && std::abs (aimDeltaShown - aimDeltaPainted) > 0.03f)
        movePanel.repaint();

    juce::String aim;
    aim << mode;
    // The text is only for comparing: mode 1 with a valid aim and a trim of -2.34 begins "1a-2.3".
    // Trim changes too small to alter the one decimal cause no refresh.
    if (mode >= 1 && processorRef.aimValid.load())
        aim << "a";
    aim << juce::String (processorRef.aimTrimDb.load(), 1) << aimTabText();
    if (aim != aimSignature)
    {
        aimSignature = aim;
        refreshAim();
    }
}

void GainwrightEditor::showMap (int status, const WindowSettings& settings)
{
    auto& engine = processorRef.engine;
    pollRules::MapState m;
    m.playPos = engine.getPlayPosition();
    m.playing = engine.isPlaying();
    m.status = status;
    m.auditionPos = processorRef.audition.load();
    m.hearing = processorRef.hearing.load();
    m.viewIdentity = shownViewNumber;
    m.reviewFilter = settings.reviewFilter;
    m.showSmall = settings.showSmall;
    m.silenceDb = parameterValue (ids::silence);

    const auto signature = pollRules::mapSignature (m);
    // In status 1 and 2 the map is repainted on every run, even with an unchanged signature.
    const bool listeningNow = status == 1 || status == 2;
    if (signature == mapSignature && ! listeningNow)
        return;

    // While the host plays only the play position changes: the playhead's columns are repainted,
    // and nothing while the playhead is drawn where it was (a long take fitted to the map moves
    // it by a fraction of a pixel a poll). What was painted stays the reference until it moves.
    auto shown = m;
    // Putting the old position back tests whether anything else changed: if 1000 became 1200 and
    // the text with 1000 equals the stored one, only the playhead moved. An empty stored signature
    // forces a full repaint.
    shown.playPos = mapPlayPosition;
    const bool onlyThePlayheadMoved = ! listeningNow && ! mapSignature.isEmpty() && pollRules::mapSignature (shown) == mapSignature;
    if (onlyThePlayheadMoved && ! timeline.playheadMovesOnScreen (mapPlayPosition, m.playPos))
        return;
    // The signature and mapPlayPosition must change together, since the test above rebuilds one
    // from the other. The old position is kept so that both playhead places are repainted.
    mapSignature = signature;
    const auto previous = mapPlayPosition;
    mapPlayPosition = m.playPos;
    if (onlyThePlayheadMoved)
        timeline.repaintPlayhead (previous, m.playPos);
    else
        timeline.repaint();
}

void GainwrightEditor::fadeMovePanel()
{
    if (movePanelFade >= 1.0f)
        return;
    // From 0 the fade takes three runs, 0.34, 0.68 and 1, giving alpha bytes 87, 173 and 255.
    movePanelFade = pollRules::fadeStep (movePanelFade);
    const int alpha = pollRules::fadeAlphaByte (movePanelFade);
    if (alpha != movePanelAlphaByte)
    {
        movePanelAlphaByte = alpha;
        movePanel.setAlpha ((float) alpha / 255.0f);
    }
}

void GainwrightEditor::pulseGlow()
{
    if (timeline.glowMoves.empty())
        return;
    timeline.glow = pollRules::glowLevel (juce::Time::getMillisecondCounter());
    timeline.repaint();
}

void GainwrightEditor::followPlayhead()
{
    auto& engine = processorRef.engine;
    // Scrolling stays off during a drag, so the view is not pulled from under the user's hand.
    if (timeline.fitAll || timeline.isDragging || ! engine.isPlaying())
        return;
    const auto view = processorRef.loadView();
    // Guards the division by hop and the front and back calls below, which are undefined on an
    // empty list.
    if (view == nullptr || view->levels.empty() || view->hop <= 0)
        return;
    // Turns the play position into hops, the unit of the view range: position 48000 with a hop of
    // 480 is hop 100.
    const double playHop = (double) engine.getPlayPosition() / (double) view->hop;
    if (const auto range = pollRules::followPlayhead (timeline.viewStart, timeline.viewEnd, playHop,
                                                      view->levels.front().hopIndex, view->levels.back().hopIndex))
    {
        timeline.viewStart = range->start;
        timeline.viewEnd = range->end;
        timeline.repaint();
    }
}

void GainwrightEditor::repaintOutputCardWhenMetersMoved()
{
    // The order input, ride, output must match cardMetersAtRepaint. That array changes only with a
    // repaint, so slow drift adds up until it passes the threshold.
    const float shown[3] = { meterInShown, meterRideShown, meterOutShown };
    if (! pollRules::metersMoved (shown, cardMetersAtRepaint))
        return;
    for (int i = 0; i < 3; ++i)
        cardMetersAtRepaint[i] = shown[i];
    // Only the three columns (their values, tracks and labels): the card's frame, shadow, knob
    // and Aim tab under them stay as they were painted.
    auto& card = knobCards[5];
    card.repaint (meterColumnsArea (card.getWidth()));
}
