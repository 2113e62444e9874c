#pragma once

#include "processor/PluginProcessor.h"
#include "ui/look/AimKnob.h"
#include "ui/look/GWLook.h"
#include "ui/look/GuideView.h"
#include "ui/look/Painted.h"
#include "ui/look/ResizeGrip.h"
#include "ui/look/map/TimelineView.h"
#include "ui/review/PanelCanvas.h"
#include "ui/review/TakeFigures.h"
#include "ui/editor/PanelTexts.h"
#include "ui/editor/WaitingXEvents.h"
#include "updater/LogoButton.h"
#include "updater/UpdateBanner.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

/** The plug-in window: one fixed 1120 x 700 canvas (`contentSurface`) scaled to the window, with
    the header, the performance map, the side panels, the knob cards, the Analyze row, the footer,
    the pop-up panels and the tour. It follows the processor through a 33 ms poll and lives only
    while the host shows the window; message thread only.

    Every control is a member object, declared in the order the constructor builds them; they die
    in reverse order, the look last. Fields are public so the panels' own files and the tests can
    reach them, as the map's are. */
class GainwrightEditor : public juce::AudioProcessorEditor,
                         private juce::Timer
{
public:
    using AimKnob = gw::ui::AimKnob;

    /** One knob preset. */
    struct Preset
    {
        juce::String name;
        juce::String description;
        float ride = 55.0f;
        float preserve = 80.0f;
        float range = 4.0f;
        bool split = false;
        float boost = 4.0f;
        float cut = 4.0f;
        int character = 1; // 0 Natural, 1 Polished, 2 Forward
        float silence = -50.0f;
    };

    /** The processor's window settings as the editor reads them, under the edit lock, in one go. */
    struct WindowSettings
    {
        juce::String themeName;
        juce::String preset;
        int reviewFilter = 0;
        bool showSmall = false;
        bool canUndo = false;
        bool canRedo = false;
    };

    explicit GainwrightEditor (GainwrightProcessor&);
    ~GainwrightEditor() override;

    // ---- juce::Component ---------------------------------------------------------------
    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void parentHierarchyChanged() override;

    // ---- the window (Layout.cpp, ApplyTheme.cpp, Poll.cpp, Tour.cpp) ---------------------
    void layoutContent();
    /** The header's controls, which follow the theme's logo: from layoutContent and applyTheme. */
    void layoutHeader();
    void applyTheme();
    /** The name of theme `index` of the theme table; empty when the table is shorter. */
    static juce::String themeNameAt (size_t index);
    void timerCallback() override;
    void showTour (int step);
    void layoutTour();
    void closePanels();
    /** Opens `panel` when it is hidden, else closes it; the other two pop-ups close either way. */
    void togglePopup (juce::Component& panel);

    // ---- the window settings, always under the edit lock (WindowSettings.cpp)
    WindowSettings readWindowSettings();
    float readStoredScale();
    void storeScale (float s);
    void storeThemeName (const juce::String& name);

    // ---- painters (Painters.cpp) --------------------------------------------------------
    void paintBackdrop (juce::Graphics&);
    void paintTour (juce::Graphics&);

    // ---- the panels' operations (each in its panel's own file) ----------------------------
    std::vector<Preset> userPresets() const;
    bool presetChanged() const;
    void refreshInspector();
    void placeInspector();
    void paintInspector (juce::Graphics&);
    void paintSide (juce::Graphics&);
    void paintHeader (juce::Graphics&);
    void paintAnalyzeRow (juce::Graphics&);
    void paintFooter (juce::Graphics&);
    void paintCard (juce::Graphics&, int card);
    void paintMenuPanel (juce::Graphics&);
    void paintSourceList (juce::Graphics&);
    void paintPresetsPanel (juce::Graphics&);
    void computeTakeFigures (const GainwrightProcessor::View&);
    void setBlind (bool on);
    juce::String stepLabel (int step) const;
    juce::String aimTabText() const;
    void refreshAim();
    void savePreset();

    static const char* const tourTitle[5];
    /** The tour's text of a step (0 to 4), in the platform's words. */
    static juce::String tourText (int step);

    // ---- members, in declaration (and construction) order --------------------------------
    // blind test
    bool blindOn = false;
    std::int32_t blindXIsOriginal = 0;
    int blindHeard = 0;
    int blindRounds = 0;
    int blindRight = 0;
    bool blindRevealed = false;
    int blindPick = 0;
    bool blindPickRidden = false;

    GainwrightProcessor& processorRef;

    GWLook look;

    // panels
    Painted contentSurface, headerPanel, movePanel, takePanel;
    std::array<Painted, 6> knobCards; // Ride, Preserve, Range, Character, Silence, Output
    Painted analyzeRow, footerStrip, menuPanel, sourceList, presetsPanel;

    // presets
    juce::TextButton presetButton;
    juce::OwnedArray<juce::TextButton> presetRows, presetDeleteButtons;
    juce::Viewport presetsList;
    juce::Component presetsListContent;
    juce::String presetStatus;
    juce::TextEditor presetName;
    juce::TextButton savePresetButton { "Save" };
    std::vector<Preset> cachedUserPresets;

    // menu and header
    std::array<juce::TextButton, 2> lookChips { juce::TextButton ("Light"), juce::TextButton ("Dark") };
    std::array<juce::TextButton, 4> sizeChips { juce::TextButton ("90%"), juce::TextButton ("100%"),
                                                juce::TextButton ("125%"), juce::TextButton ("150%") };
    gw::ui::ResizeGrip resizeGrip;
    juce::String appliedThemeName;
    juce::TextButton analyzeButton { "Analyze" };
    juce::TextButton moreButton { juce::String (juce::CharPointer_UTF8 ("\xc2\xb7\xc2\xb7\xc2\xb7")) };
    juce::TextButton sourceButton { "Vocal" };

    // Source list and menu
    std::array<juce::TextButton, 6> sourceRows;
    juce::TextButton tourItem { "Tour" }, guideItem { "Guide" }, keysItem { "Keys" },
        clearItem { "Clear analysis" }, resetKnobsItem { "Reset knobs" }, checkUpdatesItem { "Check for updates" };
    juce::TextButton movePrevious { "<" }, moveNext { ">" };

    // knobs
    juce::Slider rideKnob, preserveKnob, rangeKnob, boostKnob, cutKnob, silenceKnob;
    AimKnob outputKnob;

    // Output card
    juce::TextButton aimTab;
    std::array<juce::TextButton, 3> aimButtons;
    bool vuPageOpen = false;
    float aimDeltaShown = -60.0f;
    juce::ToggleButton splitToggle { "Separate lift / cut" };
    std::array<juce::TextButton, 6> helpButtons;

    // map
    TimelineView timeline;

    // move panel
    juce::TextButton keepButton { "Keep" }, reduceButton { "Reduce" }, rejectButton { "Reject" },
        lockButton { "Lock" }, unlockButton { "Unlock" }, unprotectButton { "Unprotect" },
        keepHereButton { "Keep here" }, previousButton { "<" }, nextButton { ">" },
        backToTakeButton { juce::String (juce::CharPointer_UTF8 ("\xe2\x86\x90 This take")) };
    juce::Slider amountSlider;
    juce::TextButton hearWithoutButton { "Hear without" }, undoButton, redoButton;

    // footer and style
    std::array<juce::TextButton, 5> filterButtons { juce::TextButton ("All"), juce::TextButton ("Largest"),
                                                    juce::TextButton ("Unsure"), juce::TextButton ("Slips"),
                                                    juce::TextButton ("Edited") };
    juce::ToggleButton smallMovesToggle { "Small moves" };
    juce::TextButton yourStyleLink;
    juce::ToggleButton useMyStyleToggle { "Use my style" };
    juce::TextButton resetStyleButton { "Reset what it learned" };
    bool stylePageOpen = false;

    // chorus, Character and hearing
    juce::TextButton chorusesLink;
    juce::Slider liftSlider;
    juce::ToggleButton chorusLiftToggle { "Chorus lift on" };
    juce::TextButton removeMarkButton { "Remove mark" }, removeAllButton { "Remove all" };
    bool chorusPageOpen = false;
    std::array<juce::TextButton, 3> characterButtons { juce::TextButton ("Natural"), juce::TextButton ("Polished"),
                                                       juce::TextButton ("Forward") };
    juce::TextButton sameForSimilarButton { "Same for 0 more" };
    juce::Component* hoveredLink = nullptr;
    std::array<juce::TextButton, 3> hearingButtons { juce::TextButton ("Matched A/B"), juce::TextButton ("Original"),
                                                     juce::TextButton ("Ridden") };
    juce::TextButton blindButton { "Blind" }, blindX { "X" }, blindY { "Y" },
        blindBetter { "This one is better" }, blindDone { "Done" };

    // guide (its content: GuideContent.cpp)
    gw::ui::GuideView guideCard;

    // tooltips
    juce::TooltipWindow tooltipWindow { this, 600 };

    // clicks and keys that JUCE's X handling left in the connection's queue (Linux)
    gw::ui::WaitingXEventsPump waitingXEvents;

    // updater (UpdaterHookup.cpp): the logo button owns the update engine, which the banner uses;
    // the banner is declared after it, so it goes first. The name and version are the build's own
    // (CMake's plug-in name and project version), so an update is judged against what runs.
    fernwick::LogoButton logoButton { fernwick::PluginInfo { "gainwright", JucePlugin_Name, JucePlugin_VersionString },
                                      juce::Image() };
    fernwick::UpdateBanner updateBanner { logoButton.updater };
    void buildUpdater();
    void placeUpdaterControls (float logoWidth);
    void showUpdateEvent (const juce::var& event);

    // attachments (released before the knobs and the toggle they bind)
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    std::unique_ptr<SliderAttachment> rideAttachment, preserveAttachment, rangeAttachment, outputAttachment,
        boostAttachment, cutAttachment, silenceAttachment;
    std::unique_ptr<ButtonAttachment> splitAttachment;

    // poll caches
    int statusShown = -1;
    bool splitShown = false;
    float meterInShown = -120.0f;
    float meterRideShown = 0.0f;
    float meterOutShown = -120.0f;
    std::shared_ptr<const GainwrightProcessor::View> shownView;
    std::uint64_t shownViewNumber = 0; // counts the Views this window has seen: the map's identity of one
    juce::String headerSignature;
    float stepsLeft = 360.0f;
    juce::String mapSignature;
    std::int64_t mapPlayPosition = 0; // the play position of the map's last paint request
    int characterShown = -1;
    float cardMetersAtRepaint[3] { 1.0e9f, 1.0e9f, 1.0e9f };
    juce::String aimSignature;
    float aimDeltaPainted = 1.0e9f;

    // tour
    Painted tourOverlay;
    juce::TextButton tourNotNow { "Not now" },
        tourNever { juce::String (juce::CharPointer_UTF8 ("Don\xe2\x80\x99t show again")) },
        tourBack { "Back" }, tourNext { "Next" };
    int tourStep = -1;
    juce::Rectangle<int> tourSpotlight, tourBubble;
    float movePanelFade = 1.0f;
    bool movePanelShown = false;
    int movePanelAlphaByte = 255;

    // ---- move review (ui/review/): placement and pages, refresh, actions, filters and hover
    // links, hearing and the blind test; members after the controls they act on ------------
    void showChorus (int index);
    void showVu (bool open);
    void showStyle (bool ignored);
    void refreshFilterButtons();
    void hoverLink (juce::Component* c, juce::Point<int> p);
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    // the controls' handlers, called by their onClick (and by the keys)
    void decide (gw::Decision d);
    void lockSelectedMove();
    void unlockSelection();
    void unprotectSelection();
    void keepProtectHere();
    void backToThisTake();
    void amountChanged (double value, bool mouseDown);
    void hearWithoutClicked();
    void sameForSimilarHovered();
    void sameForSimilarClicked();
    void undoClicked();
    void redoClicked();
    void filterClicked (int filter);
    void smallMovesClicked();
    void yourStyleClicked();
    void characterClicked (int character);
    void hearingClicked (int mode);
    void listenToBlindSide (int side);
    void blindAnswerOrNextRound();

    /** The blind test's random order: one generator for the life of the process, seeded randomly
        on first use. */
    static juce::Random& blindRandom();

    gw::ui::TakeFigures takeFigures;
    std::vector<std::int64_t> similarMoves; // start hops of the selected move's similar untouched moves
    int hoverTarget = -1;                   // hover link in force: -1 none, 0..4 a filter, 10 Largest move row
    juce::TextButton compactCardButton { "-" }; // built, never placed or shown

    // ---- header and steps, Analyze row, footer, knob cards, Output card and its meters, Source
    // list, VU page (ui/editor/Header.cpp, AnalyzeRow.cpp, Footer.cpp, KnobCards.cpp,
    // SourceList.cpp; ui/review/OutputMeters.cpp, VuPage.cpp) ------------------------------------
    /** What the header's steps read from the processor, the take figures and the map. */
    panelText::StepState stepState() const;
    /** One step circle of the header in its look (0 done, 1 current, 2 pending); returns the x
        where the step's label begins. */
    float paintStepCircle (juce::Graphics&, float x, float centreY, int step, int look) const;
    /** The Output card under its subtitle: the IN, RIDE and OUT columns, the Aim band and tick
        and the Aim tab; `W` the card's width. */
    void paintOutputMeters (juce::Graphics&, float W, int aimMode);
    /** Where the meter columns are painted, in the card's pixels (what a meter change repaints). */
    static juce::Rectangle<int> meterColumnsArea (int cardWidth);
    /** One meter column of the Output card (0 IN, 1 RIDE, 2 OUT), in the card's pixels. */
    void paintMeterColumn (juce::Graphics&, int column, const juce::String& label, float valueDb, bool rideColumn,
                           float columnWidth) const;
    /** The Aim tab drawn in `r` (card pixels). */
    void paintAimTab (juce::Graphics&, juce::Rectangle<float> r, int aimMode) const;
    /** The VU meter's face; the needle's value in VU, the target in dBFS (only printed). */
    void paintVuFace (juce::Graphics&, juce::Rectangle<float> face, float needleDb, float targetDb) const;
    /** The VU and Aim page of the move panel of content width `cw`; the move panel's painter
        calls it on that page. */
    void paintVuPage (juce::Graphics&, float cw);
    /** The Analyze row's sentence for the processor's state now. */
    juce::String analyzeSentenceNow() const;
    /** A poll step: repaints the Analyze row when its sentence changed. */
    void followAnalyzeSentence();
    /** Opens the guide card at card `card`'s section, closing the pop-ups first. */
    void openGuideAt (int card);
    void sourceRowClicked (int index);
    void outputKnobTouched();
    void aimButtonClicked (int mode);
    /** The Output knob's value text: the Aim trim while Aim sets it, else the knob's own text. */
    juce::String outputKnobText (double value) const;

    std::function<juce::String (double)> outputKnobOwnText; // the text function the attachment installed
    juce::String analyzeSentenceShown;
    juce::String guideSectionAsked;                          // the section the last help button asked for

    // ---- move review II (ui/review/MovePage.cpp, LockProtectPages.cpp, ChorusPage.cpp,
    // ChorusEditing.cpp, StylePage.cpp, StyleReset.cpp, ThisTakePanel.cpp): the move panel's
    // pages, the This take panel, chorus mark editing and the style controls --------------------
    void paintMovePage (gw::ui::PanelCanvas&, const GainwrightProcessor::View&, const gw::Segment&);
    /** The Lock page, or the Protect page when `protect`. */
    void paintMarkPage (gw::ui::PanelCanvas&, const gw::LockRange&, bool protect, double sampleRate);
    void paintChorusPage (gw::ui::PanelCanvas&, const GainwrightProcessor::View&);
    void paintStylePage (gw::ui::PanelCanvas&);
    void paintTakeRow (gw::ui::PanelCanvas&, int row, const juce::String& label, const juce::String& value,
                       juce::Colour valueColour, const juce::String& note);
    static juce::String styleKindName (int k);
    /** The edits' style base with the current plan's statistics added, read under the edit lock. */
    gw::StyleStats styleSumNow (const GainwrightProcessor::View*);

    void wireReviewPages();
    void chorusesLinkClicked();
    void liftChanged (double value, bool mouseDown);
    void chorusLiftClicked();
    void removeMarkClicked();
    void removeAllClicked();
    void useMyStyleClicked();
    void resetStyleClicked();

    std::vector<gw::ui::PanelDrawn>* panelRecord = nullptr; // tests: what the side panels draw


    // ---- menu panel, knob presets and their files, the guide's content, keys and mouse
    // (ui/editor/MenuPanel.cpp, Presets.cpp, PresetFile.cpp, GuideContent.cpp, Keys.cpp) ----------
    /** The move card chips Full and Compact: children of the menu panel without a place in it. */
    std::array<juce::TextButton, 2> cardChips { juce::TextButton ("Full"), juce::TextButton ("Compact") };

    void wireMenuPanel();
    void moreClicked();
    void lookChipClicked (int index);
    void sizeChipClicked (int index);
    /** Resizes the window to width x height, telling the host's embedding the new size first. */
    void resizeWindowTo (int width, int height);
    void cardChipClicked (int card);
    /** Poll step: lights the card chip of the processor's cardCompact. */
    void showCardChips();
    void clearAnalysis();
    void resetKnobs();

    /** The four built-in presets, in the panel's order. */
    static const std::vector<Preset>& factoryPresets();
    /** The per-user preset folder (presetFolderOverride when set); not created here. */
    static juce::File userPresetFolder();
    static juce::File presetFolderOverride;
    void wirePresets();
    void presetButtonClicked();
    void rebuildPresetRows();
    void addPresetRow (const Preset& p, bool user, const juce::String& current);
    void applyPreset (const Preset& p);
    void deletePreset (Preset p);
    juce::String currentPresetName() const;
    void storePresetName (const juce::String& name);
    /** Sets a parameter to a 0..1 value inside one host gesture; an unknown ID is skipped. */
    void setParameterInGesture (const char* id, float normalised);

    /** The guide's eighteen sections. */
    static std::vector<gw::ui::GuideView::Section> guideSections();
    void buildGuide();
    /** applyTheme's part for the guide card: theme, scroll-bar thumb and page height. */
    void themeGuide();
    /** Opens the guide card at the top, or at `section` (an exact title) when given. */
    void openGuide (const juce::String& section);
    void closeGuide();

    /** Every button below `root` is clicked without taking the keyboard focus (Keys.cpp). */
    static void keepClicksFromFocusingButtons (juce::Component& root);

    /** The arrows, and H, K, R, X and L while a move is selected: the keys of the review. */
    bool isReviewKey (const juce::KeyPress& key) const;

    /** Esc: closes the innermost open thing; false when nothing was open. */
    bool escapeChain();
    void deselect();

    /** Keys that reach the host's window around ours while nothing in ours has focus (Keys.cpp).
        An embedding host's window manager takes the focus back to the host's own window when
        the pointer comes back into it, and the plug-in's window then loses its focused
        component; X still hands it the keys while the pointer is over it, and they would go to
        the host wrapper's component, which has no use for them. Once the user has clicked in
        the window, such a key takes the focus back and is the window's own. */
    struct StrayKeys : juce::KeyListener
    {
        explicit StrayKeys (GainwrightEditor& e) : editor (e) {}
        bool keyPressed (const juce::KeyPress&, juce::Component*) override;
        GainwrightEditor& editor;
        juce::Component::SafePointer<juce::Component> listenedTo;
        bool clickedInside = false;
        /** The key last handed to the host and when (Time::getMillisecondCounter). */
        juce::KeyPress lastPassed;
        juce::uint32 lastPassedAt = 0;
        static constexpr juce::uint32 echoMilliseconds = 100;
    };
    StrayKeys strayKeys { *this };

private:
    /** Closing the window (WindowTeardown.cpp): every slider drag under way ends as a release
        would end it, then no handler of a member can run while the members die. */
    void endDragsUnderWay();
    /** What a value box still open holds is taken, as a click elsewhere would take it. */
    void commitOpenValueBoxes();
    void clearMemberHandlers();

    void wireReviewControls();
    /** The knob cards' help buttons, the Output knob and Aim controls, the Source rows. */
    void wireCardsAndSourceList();
    /** Hearing mode `mode` to the processor and the engine (atomic exchange, then the trims). */
    void setHearing (int mode);
    /** Places and shows the move and mark pages' controls for the selection worked out by placeInspector. */
    void placeMovePage (const GainwrightProcessor::View* view, bool moveSelected, bool markSelected,
                        bool protectSelected);
    void buildPanels();
    void buildHeader();
    void buildKnobs();
    void buildOutputCard();
    void buildMenuAndSourceList();
    void buildReviewControls();
    void buildTour();
    void startWindow();

    void knobBuilder (juce::Slider& knob, const juce::String& parameterId, std::unique_ptr<SliderAttachment>& holder,
                      const juce::String& name, const juce::String& tooltip, bool mini);

    // Steps of the poll (Poll.cpp), in the order one run takes them.
    void followTheme (const WindowSettings&);
    void showAnalyzeState (int status);
    void showToggles (const WindowSettings&);
    void showSourceAndSplit();
    void takeNewView();
    void showStatusChange (int status);
    void easeMeters();
    void showAim();
    void showMap (int status, const WindowSettings&);
    void fadeMovePanel();
    void pulseGlow();
    void followPlayhead();
    void repaintOutputCardWhenMetersMoved();

    float parameterValue (const char* id) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainwrightEditor)
};
