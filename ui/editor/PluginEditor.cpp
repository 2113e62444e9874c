/*
 * Assembles the plug-in window, takes it down again and switches its pop-ups. The build functions
 * name the controls and hang them on one content surface or on the panels it carries, the wire
 * functions connect further handlers, and startWindow lays everything out, restores the stored
 * size and starts the timer. Controls reach the processor through parameter attachments or through
 * handlers that capture the editor. The constructor's order matters, since the look, the layout
 * and the first poll expect the children to be in place. The destructor stops the timer before it
 * undoes anything else.
 */
#include "ui/editor/PluginEditor.h"

#include "ui/editor/MenuRules.h"
#include "ui/editor/SettingsFile.h"
#include "ui/editor/WindowScale.h"

#include "processor/PlatformWords.h"

#include <cmath>

namespace
{
// knobBuilder appends this to a knob's own tooltip; the leading newline puts it on a line of its
// own.
constexpr const char* knobHint =
    "\nDrag up or down, or scroll. Double-click the knob to reset it, double-click the value to type one.";

using gw::ui::setFlag;

// Stores a named string among the component's properties, such as "icon" or "key". It does not
// touch the text a button shows.
void setText (juce::Component& c, const char* property, const juce::String& value)
{
    c.getProperties().set (property, value);
}
} // namespace

// The host's state is asked for before the first build step because later steps can alter it:
// setBounds in startWindow runs resized, for instance, which stores the window's scale. The answer
// is used once startWindow has returned, when those changes are done.
GainwrightEditor::GainwrightEditor (GainwrightProcessor& p)
    : juce::AudioProcessorEditor (p),
      processorRef (p),
      timeline (p)
{
    // Opening the window is no change to the project: what it settles as it opens is taken as the
    // host's own, unless the host had something still to hear of anyway.
    const bool hostHadTheState = processorRef.hostHasTheSavedState();
    buildPanels();
    buildHeader();
    buildUpdater();
    buildKnobs();
    buildOutputCard();
    buildMenuAndSourceList();
    buildReviewControls();
    buildTour();
    wireReviewControls();
    wireCardsAndSourceList();
    wireMenuPanel();
    wirePresets();
    buildGuide();

    tooltipWindow.setAlwaysOnTop (true);
    tooltipWindow.setOpaque (false);

    // The look goes on once every child exists, and the knobs are told so they make their value
    // boxes through it.
    setLookAndFeel (&look);
    // outputKnob has a type of its own, so it is cast to give the list a single pointer type.
    for (auto* knob : { &rideKnob, &preserveKnob, &rangeKnob, &boostKnob, &cutKnob, &silenceKnob,
                        static_cast<juce::Slider*> (&outputKnob) })
        knob->sendLookAndFeelChange();

    startWindow();
    if (hostHadTheState)
        processorRef.takeWindowOpeningAsHostsOwn();
}

// The timer stops first so that no poll runs on a half-dismantled editor. Work in hand is then
// finished, the handlers are dropped, and the processor's listening state is put back while
// processorRef can still be used.
GainwrightEditor::~GainwrightEditor()
{
    stopTimer();
    // The component whose keys are listened to may already be gone, in which case there is no
    // listener left to remove.
    if (auto* top = strayKeys.listenedTo.getComponent())
        top->removeKeyListener (&strayKeys);
    // These two come before clearMemberHandlers, so that whatever they finish can still reach the
    // controls' handlers.
    endDragsUnderWay();
    commitOpenValueBoxes();
    clearMemberHandlers();

    // A blind test and an audition belong to the window: the processor goes on riding as before.
    if (blindOn)
    {
        // Mode 0 is Ridden. Setting the number is not enough by itself, so applyOutputAndAB
        // follows to put it into effect.
        processorRef.hearing.exchange (0);
        processorRef.applyOutputAndAB();
    }
    // A position of 0 or above means a move is being left out; -1 stands for none, the same value
    // clearAnalysis stores.
    if (processorRef.audition.load() >= 0)
        processorRef.setAudition (-1);

    // The look is a member of the editor and is destroyed before the Component base class, so the
    // editor must let go of it here.
    setLookAndFeel (nullptr);
}

// ---- construction, in the order the window is assembled ---------------------------------------

void GainwrightEditor::buildPanels()
{
    contentSurface.setVisible (true);
    addAndMakeVisible (contentSurface);
    // The surface keeps this size whatever the window's size is; resized only scales it with a
    // transform. That is why layoutContent can use fixed coordinates, and why children of the
    // surface must not be placed in window pixels.
    contentSurface.setBounds (0, 0, windowScale::canvasWidth, windowScale::canvasHeight);

    // The panels have no painting code of their own here: each calls back into the editor, which
    // holds the theme and the state. The callbacks capture the editor's pointer and so must not
    // run after it is gone.
    contentSurface.paintCallback = [this] (juce::Graphics& g) { paintBackdrop (g); };
    headerPanel.paintCallback = [this] (juce::Graphics& g) { paintHeader (g); };
    movePanel.paintCallback = [this] (juce::Graphics& g) { paintInspector (g); };
    takePanel.paintCallback = [this] (juce::Graphics& g) { paintSide (g); };
    analyzeRow.paintCallback = [this] (juce::Graphics& g) { paintAnalyzeRow (g); };
    footerStrip.paintCallback = [this] (juce::Graphics& g) { paintFooter (g); };
    menuPanel.paintCallback = [this] (juce::Graphics& g) { paintMenuPanel (g); };
    sourceList.paintCallback = [this] (juce::Graphics& g) { paintSourceList (g); };
    // The card number is captured by value, because the loop variable no longer exists when a card
    // is painted.
    for (int i = 0; i < (int) knobCards.size(); ++i)
        knobCards[(size_t) i].paintCallback = [this, i] (juce::Graphics& g) { paintCard (g, i); };

    for (auto* panel : { &headerPanel, &takePanel, &analyzeRow, &footerStrip })
        contentSurface.addAndMakeVisible (*panel);
    // The cards go on before buildKnobs and the later steps add the knobs and buttons. Those are
    // siblings of the cards, not children, and JUCE draws later siblings on top and offers them
    // the mouse first. Added afterwards, the cards would cover their own controls.
    for (auto& card : knobCards)
        contentSurface.addAndMakeVisible (card);
    contentSurface.addAndMakeVisible (timeline);
    contentSurface.addAndMakeVisible (movePanel);
    // The footer is repainted as well as the inspector, because its "p / n" position depends on
    // the selected move.
    timeline.onSelectionChanged = [this] {
        refreshInspector();
        footerStrip.repaint();
    };
}

// Sets up the header's buttons and also the presets panel and the Analyze button. Not every
// handler is set here: moreButton, for one, gets its click in wireMenuPanel.
void GainwrightEditor::buildHeader()
{
    const auto& words = gw::platformWords();
    sourceButton.setName ("Source");
    setText (sourceButton, "icon", "src1");
    setFlag (sourceButton, "chevron");
    sourceButton.setTooltip ("Step 1, Source: what is on the track, so Gainwright judges it the right way");
    sourceButton.onClick = [this] { togglePopup (sourceList); };
    contentSurface.addAndMakeVisible (sourceButton);

    moreButton.setName ("More");
    setFlag (moreButton, "more");
    moreButton.setTooltip ("More: Light / Dark, window size, Guide, Keys, Clear analysis, Reset knobs and updates");
    contentSurface.addAndMakeVisible (moreButton);

    presetButton.setName ("Preset");
    setFlag (presetButton, "chevron");
    presetButton.setTooltip ("Presets: starting points for Ride, Preserve, Range, Character and Silence, plus your "
                             "own. A dot means you changed a knob since loading it. Presets set knobs only: your "
                             "analysis, decisions and locks stay.");
    contentSurface.addAndMakeVisible (presetButton);

    presetsPanel.paintCallback = [this] (juce::Graphics& g) { paintPresetsPanel (g); };
    presetName.setTextToShowWhenEmpty ("Name for these knobs", juce::Colours::grey);
    presetName.setTooltip ("Type a name, then press Save (or Return) to keep the current knobs as your own preset");
    // Return presses the Save button rather than saving directly, so typing and clicking take the
    // same path. triggerClick is delivered later as a message, after the key has been handled.
    presetName.onReturnKey = [this] { savePresetButton.triggerClick(); };
    savePresetButton.setName ("Save preset");
    savePresetButton.setTooltip ("Save the current knobs under this name. Your presets are shared by every "
                                 "Gainwright on " + words.thisComputer + ".");
    savePresetButton.onClick = [this] { savePreset(); };
    presetsList.setName ("Your presets list");
    // The false tells the viewport not to delete its content, which is the editor's own member.
    presetsList.setViewedComponent (&presetsListContent, false);
    presetsList.setScrollBarsShown (true, false);
    presetsList.setScrollBarThickness (8);
    presetsPanel.addChildComponent (presetsList);
    presetsPanel.addAndMakeVisible (presetName);
    presetsPanel.addAndMakeVisible (savePresetButton);
    // Added without being shown; layoutContent gives the panel its place whether it is open or
    // not.
    contentSurface.addChildComponent (presetsPanel);

    analyzeButton.setName ("Analyze");
    setFlag (analyzeButton, "big");
    analyzeButton.setTooltip ("Analyze: press, then play the part in " + words.host + ". Gainwright waits for "
                              + words.host + " to play, listens, and builds its plan when you press stop. Click it "
                              "again while it waits or listens to stop. Press it any time to analyze again.");
    // The pop-ups close before the press reaches the processor, so none is left lying over the
    // window while it listens.
    analyzeButton.onClick = [this] {
        closePanels();
        processorRef.pressAnalyze();
    };
    contentSurface.addAndMakeVisible (analyzeButton);
}

// Gives a slider the shared rotary style and binds it to a parameter. The attachment goes into the
// caller's holder, because the link lasts only as long as that object. With mini on, the value box
// is smaller and the knob carries the "mini" flag.
void GainwrightEditor::knobBuilder (juce::Slider& knob, const juce::String& parameterId,
                                    std::unique_ptr<SliderAttachment>& holder, const juce::String& name,
                                    const juce::String& tooltip, bool mini)
{
    knob.setName (name);
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // Angles run clockwise from twelve o'clock, so the knob turns from 225 to 495 degrees, a sweep
    // of 270 with the gap at the bottom. The last argument makes it stop at the ends instead of
    // wrapping from maximum to minimum.
    knob.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, mini ? 70 : 96, mini ? 22 : 28);
    if (mini)
        setFlag (knob, "mini");
    // A drag of about 220 pixels covers the whole range. With velocity mode off, the distance
    // alone counts and not the speed of the hand.
    knob.setMouseDragSensitivity (220);
    knob.setVelocityBasedMode (false);
    knob.setTooltip (tooltip + knobHint);
    contentSurface.addAndMakeVisible (knob);
    holder = std::make_unique<SliderAttachment> (processorRef.parameters, parameterId, knob);
    // The parameter reports its default as a 0 to 1 proportion while the slider works in real
    // units, so it is converted first. Without that step, a double-click would set the raw
    // fraction.
    if (auto* parameter = processorRef.parameters.getParameter (parameterId))
        knob.setDoubleClickReturnValue (true, (double) parameter->convertFrom0to1 (parameter->getDefaultValue()));
}

// Lists the knobs in one table and hands each row to knobBuilder, so a new knob needs a row here,
// a slider and attachment member, and a place in layoutContent.
void GainwrightEditor::buildKnobs()
{
    struct Knob
    {
        // The slider and the holder are references, so a row configures the editor's own members
        // and nothing is copied.
        juce::Slider& knob;
        const char* parameterId;
        std::unique_ptr<SliderAttachment>& holder;
        const char* name;
        const char* tooltip;
        bool mini;
    };
    // Max lift and Max cut are the mini ones: layoutContent puts them side by side on the Range
    // card, 72 pixels wide each, where the 70 pixel value box fits and the normal 96 pixel one
    // would not.
    const Knob knobs[] = {
        { rideKnob, ids::ride, rideAttachment, "Ride",
          "Ride: how strongly uneven words and notes are evened out. 0% leaves the part untouched.", false },
        { preserveKnob, ids::preserve, preserveAttachment, "Preserve",
          "Preserve: how much of the performance's own dynamics are kept: louder sections, accents, whispers, "
          "soft passages.", false },
        { rangeKnob, ids::range, rangeAttachment, "Range", "Range: the largest lift or cut Gainwright may make anywhere.",
          false },
        { boostKnob, ids::boost, boostAttachment, "Max lift", "Max lift: the largest lift (Separate lift / cut is on).",
          true },
        { cutKnob, ids::cut, cutAttachment, "Max cut", "Max cut: the largest cut (Separate lift / cut is on).", true },
        { silenceKnob, ids::silence, silenceAttachment, "Silence",
          "Silence: audio below this level counts as silence and is never lifted. The dashed line on the map shows "
          "it.", false },
        { outputKnob, ids::output, outputAttachment, "Output",
          "Output: a level trim after the ride. With Aim on, it sets itself after Analyze (the knob shows it); "
          "turning the knob takes over and switches Aim off.", false },
    };
    for (const auto& k : knobs)
        knobBuilder (k.knob, k.parameterId, k.holder, k.name, k.tooltip, k.mini);
}

// Besides the Aim controls this sets up the Range card's split toggle and the help buttons of the
// six cards. The Aim choices belong to movePanel and start hidden; only aimTab sits on the Output
// card.
void GainwrightEditor::buildOutputCard()
{
    aimTab.setName ("VU and Aim");
    setFlag (aimTab, "ghost");
    aimTab.setTooltip ("VU and Aim: opens a VU meter of the output and the Aim setting (Off, Line -18 for line "
                       "inputs and analog gear, Preamp pad -38 for a hardware mic preamp)");
    contentSurface.addAndMakeVisible (aimTab);

    // Built through CharPointer_UTF8 because juce::String expects plain ASCII from an ordinary
    // char literal.
    const juce::String minus (juce::CharPointer_UTF8 ("\xe2\x88\x92"));
    const juce::String aimTexts[] = { "Off", "Line " + minus + "18", "Preamp pad " + minus + "38" };
    const juce::String aimNames[] = { "Off", "Line -18", "Preamp pad -38" };
    for (size_t k = 0; k < aimButtons.size(); ++k)
    {
        // The visible text uses the typographic minus and the component's name a plain hyphen, so
        // a name such as "Aim Line -18" can be typed and compared as ASCII.
        aimButtons[k].setButtonText (aimTexts[k]);
        aimButtons[k].setName ("Aim " + aimNames[k]);
        setFlag (aimButtons[k], "radio");
        movePanel.addChildComponent (aimButtons[k]);
    }

    splitToggle.setName ("Separate lift / cut");
    contentSurface.addAndMakeVisible (splitToggle);
    // The attachment keeps the toggle and the split parameter in step both ways, so a host's
    // automation moves the toggle too. The toggle is already on the surface by then.
    splitAttachment = std::make_unique<ButtonAttachment> (processorRef.parameters, ids::split, splitToggle);

    const char* cardTitles[] = { "Ride", "Preserve", "Range", "Character", "Silence", "Output" };
    // helpButtons, cardTitles and knobCards share one index: button 2 is named for Range and is
    // placed on card 2.
    for (size_t i = 0; i < helpButtons.size(); ++i)
    {
        helpButtons[i].setButtonText ("?");
        helpButtons[i].setName (juce::String ("Help ") + cardTitles[i]);
        setFlag (helpButtons[i], "help");
        helpButtons[i].setTooltip (juce::String ("Open the Guide at ") + cardTitles[i]);
        contentSurface.addAndMakeVisible (helpButtons[i]);
    }
}

void GainwrightEditor::buildMenuAndSourceList()
{
    const char* sourceNames[] = { "General", "Vocal", "Bass", "Guitar", "Keys", "Synth" };
    // A row's index is its source number in the icon name and its place in the list: row 1, Vocal,
    // gets "src1", the icon buildHeader starts the Source button with, and sits 44 pixels below
    // row 0.
    for (size_t i = 0; i < sourceRows.size(); ++i)
    {
        sourceRows[i].setButtonText (sourceNames[i]);
        sourceRows[i].setName (juce::String ("Source ") + sourceNames[i]);
        setFlag (sourceRows[i], "row");
        setText (sourceRows[i], "icon", "src" + juce::String ((int) i));
        sourceList.addAndMakeVisible (sourceRows[i]);
    }
    contentSurface.addChildComponent (sourceList);

    // The names come from the chips' own texts, which therefore have to be set before this runs.
    // The first chip is the one marked as the default.
    for (size_t i = 0; i < lookChips.size(); ++i)
    {
        const auto name = lookChips[i].getButtonText();
        lookChips[i].setName ("Look " + name);
        lookChips[i].setTooltip ("Look: " + name + (i == 0 ? " (default)" : ""));
        setFlag (lookChips[i], "chip");
        menuPanel.addAndMakeVisible (lookChips[i]);
    }
    // The same table feeds sizeChipClicked, so a chip's name and the size it asks for cannot drift
    // apart. The index is not checked, so sizeChips must not outnumber the table's entries.
    const auto& percents = menuRules::sizePercents;
    for (size_t i = 0; i < sizeChips.size(); ++i)
    {
        sizeChips[i].setName ("Size " + juce::String (percents[i]));
        sizeChips[i].setTooltip ("Window size " + juce::String (percents[i]) + "%. You can also drag the corner grip.");
        setFlag (sizeChips[i], "chip");
        menuPanel.addAndMakeVisible (sizeChips[i]);
    }
    tourItem.setName ("Tour item");
    tourItem.setTooltip ("Tour: the five-step tour of the window again (Source, Analyze, the map, This take, Hearing)");
    guideItem.setName ("Guide");
    guideItem.setTooltip ("Guide: what Gainwright does and what every control means");
    keysItem.setName ("Keys");
    keysItem.setTooltip ("Keys: the review keys (left / right arrow, K, R, X, L, H, Esc)");
    clearItem.setName ("Clear analysis");
    clearItem.setTooltip ("Clear analysis: forget the analysis, locks and decisions. Undo brings them back.");
    resetKnobsItem.setName ("Reset knobs");
    resetKnobsItem.setTooltip ("Reset knobs: Ride, Preserve, Range, Separate lift / cut, Character, Silence and "
                               "Output back to their defaults. Source and your decisions stay.");
    checkUpdatesItem.setName ("Check for updates");
    checkUpdatesItem.setTooltip ("Check for updates now (Gainwright also looks by itself at most once a day)");
    // The tour item is wired here; wireMenuPanel sets the clicks of the other five commands.
    tourItem.onClick = [this] {
        closePanels();
        showTour (0);
    };
    // The comma joins two calls into one loop body, so every item is both flagged and added. The
    // list follows the order in which layoutContent stacks the items.
    for (auto* item : { &tourItem, &guideItem, &keysItem, &clearItem, &resetKnobsItem, &checkUpdatesItem })
        setFlag (*item, "menu"), menuPanel.addAndMakeVisible (*item);
    contentSurface.addChildComponent (menuPanel);
}

// Prepares the controls for judging moves: the move panel's buttons and sliders, the links on
// takePanel, the footer, undo and redo, and the Character choices. Mostly it sets names, tooltips,
// flags and parents; apart from the tour and the pop-ups, clicks are connected by the wire
// functions.
void GainwrightEditor::buildReviewControls()
{
    const auto& words = gw::platformWords();
    // The move panel's controls start hidden; its placing shows the ones of the open page.
    struct Key
    {
        juce::TextButton* button;
        const char* key;
    };
    // Lock and Unlock share the letter L because they are two directions of one action.
    for (auto [button, key] : { Key { &keepButton, "K" }, Key { &reduceButton, "R" }, Key { &rejectButton, "X" },
                                Key { &lockButton, "L" }, Key { &unlockButton, "L" } })
        setText (*button, "key", key);
    for (auto* b : { &keepButton, &reduceButton, &rejectButton, &lockButton, &unlockButton, &unprotectButton,
                     &keepHereButton, &hearWithoutButton, &sameForSimilarButton, &removeMarkButton, &removeAllButton })
        setFlag (*b, "dec");
    // This flag comes on top of "dec" from the loop above; a button can carry several.
    setFlag (hearWithoutButton, "small");
    setText (hearWithoutButton, "key", "H");
    setFlag (sameForSimilarButton, "small");
    sameForSimilarButton.setName ("Same for similar");
    setFlag (movePrevious, "ib");
    setFlag (moveNext, "ib");
    backToTakeButton.setName ("Back to This take");
    setFlag (backToTakeButton, "back");
    struct Tip
    {
        juce::Component* control;
        const char* tooltip;
    };
    // A control missing from this table simply gets no tooltip here, so a new button needs a row
    // of its own.
    const Tip tips[] = {
        { &keepButton, "Keep: apply this move as suggested, 100 % (K). Each choice also teaches Your style" },
        { &reduceButton, "Reduce: apply half of this move (R)" },
        { &rejectButton, "Reject: don't apply this move; the panel still shows what was suggested (X)" },
        { &lockButton, "Lock: never change the level here (L)" },
        { &unlockButton, "Unlock: let Gainwright ride this region again (L)" },
        { &unprotectButton, "Unprotect: let Gainwright even out the notes here again" },
        { &keepHereButton, "Keep here: this mark is on the right notes - switch it on again (Undo takes it back)" },
        { &movePrevious, "Previous move (left arrow)" },
        { &moveNext, "Next move (right arrow)" },
        { &backToTakeButton, "Back to the numbers for the whole take (Esc)" },
        { &hearWithoutButton, "Hear without (H): plays the take with this move left out, so you can compare. Click "
                              "again to hear it back.\nOnly what you hear changes; your decisions stay as they are." },
        { &sameForSimilarButton, "Same for similar: gives the untouched moves that look like this one (same "
                                 "direction, kind and reason, similar size and confidence) the same decision. Hover "
                                 "to see them outlined on the map first. Change this move first; one Undo takes it "
                                 "back." },
        { &amountSlider, "Amount: how much of the suggested move you hear. 100 % = Keep, 50 % = Reduce, 0 % = "
                         "Reject.\nDouble-click the slider for 100 %, double-click the value to type one." },
        { &yourStyleLink, "Your style: Gainwright learns from your Keep, Reduce, Reject and Amount choices. Click to "
                          "see what it learned, switch it off or reset it" },
        { &useMyStyleToggle, "Use my style: on = new suggestions of a kind you always change follow your choices. "
                             "Off = Gainwright's own suggestions (what it learned is kept). One Undo takes it back" },
        { &resetStyleButton, "Reset what it learned: forget what your other songs taught (Undo takes it back; the "
                             "old file is kept as style-before-reset.json). Your choices in this song still count" },
        { &aimButtons[0], "Aim off: Output is a plain trim you set with the knob" },
        { &aimButtons[1], "Line -18: after Analyze, Output sets itself so the part averages -18 dBFS while it sounds "
                          "(0 VU on +4 dBu gear), the level line inputs, analog gear and analog-style plug-ins "
                          "expect, with about 18 dB left for peaks. Peaks never go past -3 dBFS" },
        { &aimButtons[2], "Preamp pad -38: for sending out to a hardware preamp's mic input. Averages -38 dBFS, about "
                          "what the preamp's -20 dB pad would give, so line level doesn't overdrive it" },
        { &characterButtons[0], "Natural: corrects clear slips only. Whispers, soft words, accents and the contrast "
                                "between lines are kept; moves Gainwright isn't sure about are ridden less, or left "
                                "alone." },
        { &characterButtons[1], "Polished: balanced - corrects slips, keeps most of the performance's intended "
                                "dynamics (the default, and the sound of earlier projects)." },
        { &characterButtons[2], "Forward: even and up front - softly sung words come up and accents are evened more. "
                                "Breaths and programmed patterns stay protected." },
    };
    // The table holds plain Component pointers because its controls differ in type, and Component
    // itself has no setTooltip. The cast finds the tooltip interface at run time, and a control
    // without it is skipped.
    for (const auto& t : tips)
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (t.control))
            client->setTooltip (t.tooltip);

    for (auto* b : { &keepButton, &reduceButton, &rejectButton, &lockButton, &unlockButton, &unprotectButton,
                     &keepHereButton, &movePrevious, &moveNext, &backToTakeButton, &hearWithoutButton,
                     &sameForSimilarButton, &removeMarkButton, &removeAllButton, &resetStyleButton })
        movePanel.addChildComponent (*b);
    for (auto* t : { &chorusLiftToggle, &useMyStyleToggle })
        movePanel.addChildComponent (*t);

    amountSlider.setName ("Amount");
    amountSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    amountSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 52, 22);
    // The range is set before the value, since a slider holds its value within the current range
    // and JUCE's default one ends at 10: a 100 set earlier would not survive.
    amountSlider.setRange (0.0, 100.0, 1.0);
    amountSlider.setTextValueSuffix (" %");
    amountSlider.setDoubleClickReturnValue (true, 100.0);
    // Set without notification, so that filling in the starting value is not taken for a choice by
    // the user.
    amountSlider.setValue (100.0, juce::dontSendNotification);
    movePanel.addChildComponent (amountSlider);

    liftSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    liftSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 62, 22);
    // Half-unit steps from 0.5 to 3.0 leave six possible values; a double-click returns to the
    // starting value of 1.5.
    liftSlider.setRange (0.5, 3.0, 0.5);
    liftSlider.setDoubleClickReturnValue (true, 1.5);
    liftSlider.setValue (1.5, juce::dontSendNotification);
    movePanel.addChildComponent (liftSlider);

    yourStyleLink.setName ("Your style");
    useMyStyleToggle.setName ("Use my style");
    // Makes a click flip the button's on state by itself, so a handler can read the new state
    // instead of working it out.
    useMyStyleToggle.setClickingTogglesState (true);
    resetStyleButton.setName ("Reset what it learned");
    setFlag (resetStyleButton, "dec");
    setFlag (yourStyleLink, "ghost");
    setFlag (chorusesLink, "ghost");
    // These two links belong to takePanel and are visible from the start, unlike the move panel's
    // controls above.
    takePanel.addAndMakeVisible (yourStyleLink);
    takePanel.addAndMakeVisible (chorusesLink);

    // The footer, the Analyze row's undo buttons and the Character card.
    const int filterNumbers[] = { 0, 1, 2, 4, 3 };
    for (size_t i = 0; i < filterButtons.size(); ++i)
    {
        setFlag (filterButtons[i], "seg");
        // The buttons are not in the order of the filter numbers: the fourth carries 4 (Slips) and
        // the fifth 3 (Edited). Code that needs the filter has to read this property and not the
        // button's index.
        filterButtons[i].getProperties().set ("filter", filterNumbers[i]);
        contentSurface.addAndMakeVisible (filterButtons[i]);
    }
    contentSurface.addAndMakeVisible (smallMovesToggle);
    previousButton.setName ("Previous move");
    nextButton.setName ("Next move");
    previousButton.setTooltip ("Previous move in the review list");
    nextButton.setTooltip ("Next move in the review list");
    for (auto* b : { &previousButton, &nextButton })
        setFlag (*b, "step"), contentSurface.addAndMakeVisible (*b);

    const int hearingModes[] = { 1, 2, 0 };
    for (size_t i = 0; i < hearingButtons.size(); ++i)
    {
        hearingButtons[i].setName ("Hearing " + hearingButtons[i].getButtonText());
        setFlag (hearingButtons[i], "ab");
        // The first button carries mode 1 (Matched A/B), the second 2 (Original) and the third 0
        // (Ridden), so here too the property counts and not the position.
        hearingButtons[i].getProperties().set ("hearing", hearingModes[i]);
        contentSurface.addAndMakeVisible (hearingButtons[i]);
    }
    setFlag (blindButton, "ab");
    contentSurface.addAndMakeVisible (blindButton);
    // The blind test's controls start hidden because they share the footer's space with others: X
    // and Y lie over the Small moves toggle, and Done over the Blind button. The two sets are not
    // meant to show together.
    for (auto* b : { &blindX, &blindY })
        setFlag (*b, "ab"), contentSurface.addChildComponent (*b);
    for (auto* b : { &blindBetter, &blindDone })
        setFlag (*b, "dec"), contentSurface.addChildComponent (*b);

    // The key names in these tooltips come from platformWords, so the text matches the system the
    // plug-in runs on.
    setText (undoButton, "icon", "undo");
    setText (redoButton, "icon", "redo");
    undoButton.setTooltip ("Undo your last change: a decision, an amount, a lock, a protect mark, or Clear ("
                           + words.undoKey + ")");
    redoButton.setTooltip ("Redo the change you undid (" + words.redoKey + ")");
    contentSurface.addAndMakeVisible (undoButton);
    contentSurface.addAndMakeVisible (redoButton);

    for (auto& b : characterButtons)
    {
        b.setName ("Character " + b.getButtonText());
        setFlag (b, "radio");
        contentSurface.addAndMakeVisible (b);
    }

    guideCard.setName ("Guide");
    // The guide card starts hidden; when shown it covers the map, the knob cards and most of the
    // Analyze row.
    contentSurface.addChildComponent (guideCard);
}

// The tour is an overlay of the full canvas with its own four buttons. Steps run from 0 to 4, and
// showTour (-1) closes it.
void GainwrightEditor::buildTour()
{
    tourOverlay.paintCallback = [this] (juce::Graphics& g) { paintTour (g); };
    tourOverlay.setName ("Tour");

    tourNotNow.setTooltip ("Not now: closes the tour. It comes back the next time you open Gainwright.");
    tourNever.setTooltip ("Don't show again: closes the tour for good, in every project. ... > Tour brings it back.");
    tourBack.setTooltip ("Back: the step before");
    tourNext.setTooltip ("Next: the next step (the last one says Done)");
    tourNotNow.setName ("Tour not now");
    tourNever.setName ("Tour never");
    tourBack.setName ("Tour back");
    tourNext.setName ("Tour next");
    setFlag (tourNext, "primary");

    // Closes without writing to the settings file, so startWindow finds the tour still switched on
    // the next time.
    tourNotNow.onClick = [this] { showTour (-1); };
    tourNever.onClick = [this] {
        settingsFile::switchTourOff (GainwrightProcessor::settingsFile()); // a failed write still closes the tour
        showTour (-1);
    };
    // On step 0 there is nothing to go back to, and a step of -1 would close the tour instead.
    tourBack.onClick = [this] {
        if (tourStep > 0)
            showTour (tourStep - 1);
    };
    // Step 3 leads to 4, and step 4 leads to -1, which ends the tour.
    tourNext.onClick = [this] { showTour (tourStep < 4 ? tourStep + 1 : -1); };

    for (auto* b : { &tourNotNow, &tourNever, &tourBack, &tourNext })
        tourOverlay.addAndMakeVisible (*b);
    contentSurface.addChildComponent (tourOverlay);
}

// Runs last in construction and in a fixed order: layout, stored scale, size limits, grip, opening
// size, then theme, first poll and timer. Moving the opening size ahead of the limits would leave
// it to be adjusted by them afterwards.
void GainwrightEditor::startWindow()
{
    // The true also asks for the events of nested children, so the editor's mouse handlers hear of
    // presses on the controls as well as on bare surface.
    contentSurface.addMouseListener (this, true);
    setWantsKeyboardFocus (true);
    keepClicksFromFocusingButtons (*this);
    cachedUserPresets = userPresets();
    // This can run while the window has no size yet, because the positions are canvas coordinates.
    // Later window resizes do not need it again: resized changes only the scale and the grip.
    layoutContent();

    // Read before the limits go on: applying them re-applies the current (empty) bounds, which
    // resizes the window to its minimum and would store that scale over the project's.
    const float storedScale = readStoredScale();

    // The second argument leaves out JUCE's own corner resizer, since resizeGrip below does that
    // work.
    setResizable (true, false);
    setResizeLimits (windowScale::minWidth, windowScale::minHeight, windowScale::maxWidth, windowScale::maxHeight);
    // The fixed ratio keeps width and height in step, which matters because resized works out the
    // scale from the width alone.
    if (auto* constrainer = getConstrainer())
        constrainer->setFixedAspectRatio (windowScale::aspectRatio);
   #if JUCE_LINUX || JUCE_BSD
    // A Linux VST3 host lets the plug-in size its own window only when it may not resize it
    // itself: Ardour keeps a window it may resize at least at the size it opened at (a smaller
    // chip puts it back there) and resizes it without laying it out again. The size chips and the
    // corner grip still resize it through the host; the limits above stay for them.
    if (processorRef.wrapperType == juce::AudioProcessor::wrapperType_VST3)
        setResizable (false, false);
   #endif

    // The grip knows nothing of the editor: it reads the current size, has a proposed one
    // corrected and applies the result through these three functions. The applying goes through
    // resizeWindowTo, so an LV2 host is told of a drag just as it is of a size chip.
    resizeGrip.currentSize = [this] { return gw::ui::ResizeGrip::Size { getWidth(), getHeight() }; };
    resizeGrip.constrain = [] (gw::ui::ResizeGrip::Size proposed) {
        return windowScale::constrainProposedSize (proposed.x, proposed.y);
    };
    resizeGrip.apply = [this] (int w, int h) { resizeWindowTo (w, h); };
    // The grip is a child of the editor and not of the surface, so the transform does not scale it
    // and resized can pin it to the corner in window pixels.
    addAndMakeVisible (resizeGrip);

    const auto size = windowScale::openingSize (storedScale);
    // Setting the bounds runs resized, which scales the surface to the restored size and stores
    // that scale again.
    setBounds (getX(), getY(), size.x, size.y);

    applyTheme();
    // One poll is made by hand so the window starts with current values instead of waiting for the
    // first tick. After that the timer repeats it about 30 times a second.
    timerCallback();
    startTimer (33);

    // The tour opens by itself unless it was switched off, which is a setting kept in the file and
    // not in the project.
    if (! settingsFile::tourSwitchedOff (GainwrightProcessor::settingsFile()))
        showTour (0);
}

// ---- pop-ups -----------------------------------------------------------------------------------

void GainwrightEditor::closePanels()
{
    // Hides the three without asking which is open; hiding a hidden panel does nothing, so this
    // can be called at any time.
    menuPanel.setVisible (false);
    sourceList.setVisible (false);
    presetsPanel.setVisible (false);
}

// Opens the panel if it was closed and closes it if it was open, and closes the other pop-ups
// either way, so no two stay open together.
void GainwrightEditor::togglePopup (juce::Component& panel)
{
    // Read before closePanels, which hides this panel too. Read afterwards, it would say closed
    // each time, and a second click would reopen the panel instead of closing it.
    const bool open = ! panel.isVisible();
    closePanels();
    if (open)
    {
        panel.setVisible (true);
        // Controls added to the surface after the pop-up would otherwise be drawn over it. The
        // false leaves the keyboard focus where it is.
        panel.toFront (false);
    }
}
