#pragma once

#include "processor/PluginProcessor.h"
#include "ui/look/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

/** The performance map: the analysed take over the host timeline, with the moves to review.

    The map never owns take data. Every operation that needs the take loads the processor's
    current View with the atomic load, works on that copy and drops it before returning; the map
    keeps only what the user did to it (selection, visible range, drag and hover state).
    Message thread only.

    Its code is split by concern: the model, review lists and navigation (TimelineView.cpp), the
    layout, frame and empty states (TimelineFrame.cpp), the take layers (TimelineLayers.cpp) and
    the mouse gestures (TimelineGestures.cpp). */
class TimelineView : public juce::Component
{
public:
    using View = GainwrightProcessor::View;

    /** Review filters, as the processor's `reviewFilter` setting stores them. */
    enum Filter
    {
        filterAll = 0,
        filterLargest = 1,
        filterUnsure = 2,
        filterEdited = 3,
        filterSlips = 4
    };

    /** The pointer must travel more than this many pixels from the press before it drags. */
    static constexpr float dragThreshold = 10.0f;

    explicit TimelineView (GainwrightProcessor& processor);

    /** Whether a press with these modifiers makes (or opens) a Protect mark: Option on macOS;
        Alt or Shift elsewhere. */
    static bool protectHeld (const juce::ModifierKeys& mods);
    ~TimelineView() override;

    // ---- members, in declaration order (the editor reads and writes the public state) -----
    /** Called after the selection changed. */
    std::function<void()> onSelectionChanged;
    std::int64_t selectedStart = -1;   // start hop of the selected segment; -1 none
    std::int32_t selectedLock = -1;    // index into the View's locks; -1 none
    std::int32_t selectedProtect = -1; // index into the View's protects; -1 none
    bool optionDrag = false;           // the current press held the protect modifier (protectHeld)
    bool phraseStripPress = false;     // the current press began on the phrase strip without it
    std::int32_t selectedChorus = -1;  // chorus shown on the editor's chorus page; editor writes it
    /** Called with a chorus index when a chorus is clicked or marked. */
    std::function<void (int)> onChorusClicked;
    const gw::ui::Theme* theme = nullptr; // the look's live theme; while null nothing is painted
    float hintInsetLeft = 0.0f;
    float hintInsetRight = 0.0f;
    std::vector<std::int64_t> similarMoves; // start hops the move panel lists as similar
    std::vector<std::int64_t> glowMoves;    // start hops that glow (filter button or take row hovered)
    float glow = 1.0f;                      // glow phase 0..1, driven by the editor's poll
    bool blind = false;                     // a blind test is running
    GainwrightProcessor& processor;
    bool fitAll = true;     // the whole take is shown; the range follows it on every paint
    double viewStart = 0.0; // visible range of the main area in hops (fractional)
    double viewEnd = 1.0;
    bool isDragging = false; // the pointer moved more than dragThreshold since the press
    float dragStartX = 0.0f;
    float dragX = 0.0f;
    float hoverX = -1.0f; // pointer x for the hover line and card; -1 none
    juce::Rectangle<float> titleArea, overviewStrip, timeRuler, mainArea, phraseStrip, gainLane, hintStrip;
    bool overviewDrag = false; // the current press began in the overview strip

    // ---- review list and navigation -----------------------------------------------------
    /** The processor's review filter and small-moves switch. */
    struct ReviewSettings
    {
        int filter = filterAll;
        bool showSmall = false;
    };
    /** Both settings read together under the edit lock: they travel with the project, which the
        host saves and loads on a thread of its own under that lock. */
    ReviewSettings reviewSettings() const;
    /** The moves (and user-edited segments) of `view`'s plan that `filter` lists, in review
        order; a negative filter means the processor's `reviewFilter`. The pointers stay valid
        only while the caller keeps `view`. */
    std::vector<const gw::Segment*> reviewList (const View& view, int filter) const;
    /** Number of entries of reviewList for the current View; 0 without View or plan. */
    int reviewCount (int filter) const;
    /** List length in the upper 32 bits, 1-based position of the selection in the lower 32 bits
        (0 when the selection is not listed); 0 when the list is empty. */
    std::int64_t moveIndex() const;
    /** Moves the selection along the current review list: -1 previous, +1 next (wrapping). */
    void selectAdjacent (int step);
    /** Re-centres the visible range on the take position under x of the overview strip. */
    void centreViewAt (float x);

    /** Repaints only where the playhead was drawn at the play position `from` (samples) and where
        it goes at `to`: its line and marker over the map and its tick in the overview strip. While
        the host plays that is all that changes from one poll to the next. */
    void repaintPlayhead (std::int64_t from, std::int64_t to);
    /** Whether the playhead is drawn anywhere else at the play position `to` than at `from`: its
        line sits on a quarter-pixel grid and its overview tick on whole pixels, so a long take
        fitted to the map moves it on only every few polls. */
    bool playheadMovesOnScreen (std::int64_t from, std::int64_t to) const;

    // ---- juce::Component ------------------------------------------------------------------
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    // ---- pure helpers (shared by paint, gestures and tests) ---------------------------------
    /** The seven bands of a map of the given size, in the order title, overview, ruler, main,
        phrase strip, gain lane, hint strip. */
    struct Bands
    {
        juce::Rectangle<float> title, overview, ruler, main, phrase, gain, hint;
    };
    static Bands bandsFor (float width, float height);

    /** First hop and one past the last hop of the View's levels; false without levels. */
    static bool takeExtent (const View& view, double& first, double& last);

    /** The title band's status line: its text and theme colour. */
    struct StatusLine
    {
        juce::String text;
        int colour = 13;
    };
    static StatusLine statusLineFor (int status, int hearing, bool auditionSet, bool blindTest,
                                     const juce::String& statusText);

    /** One chip of the legend: its label's box and its swatch. */
    struct LegendChip
    {
        enum Swatch
        {
            dot,
            line,
            block
        };
        juce::String label;
        float textX = 0.0f, textWidth = 0.0f;
        Swatch swatch = block;
        juce::Rectangle<float> swatchArea;
        int colour = 0;
        int alpha = -1; // -1: the theme colour's own alpha
    };
    /** The legend laid out from the title band's right edge, in drawing order (right to left);
        `measure` gives a label's width. */
    static std::vector<LegendChip> legendFor (juce::Rectangle<float> title,
                                              const std::function<float (const juce::String&)>& measure);
    /** The pill outline around the legend. */
    static juce::Rectangle<float> legendPill (juce::Rectangle<float> title, const std::vector<LegendChip>& chips);

    /** The listening screen's second line for the seconds captured so far. */
    static juce::String listeningLine (double seconds);
    /** The three step cards of the first-use screen of a map of the given size. */
    static std::vector<juce::Rectangle<float>> firstUseCards (float width, float height);

    /** A chorus drag's range [s, e) in samples snapped to the nearest phrase start and end
        within 0.6 s; kept as dragged when the snapped end would not follow the snapped start. */
    static gw::LockRange snapChorus (std::int64_t s, std::int64_t e, const std::vector<gw::Phrase>& phrases,
                                     std::int32_t hop, double sampleRate);

    /** Where the playhead goes for a play position, before its line and tick are put on their
        grids: the line's x over the map and the tick's x in the overview strip. */
    struct PlayheadSpot
    {
        float line = 0.0f, tick = 0.0f;
    };
    /** False without a View whose levels give the take's extent. */
    bool playheadSpots (std::int64_t position, PlayheadSpot& spot) const;

    /** Hop under component x (main area mapping of the visible range). */
    double hopAt (float x) const;
    /** Component x of hop h. */
    float xOfHop (double h) const;

    /** What the paint keeps of the View it last painted: the whole take's loudest level and the
        overview strip's columns, which only a new View or another width changes. A repaint of a
        playhead's columns would otherwise walk every level of the take twice. */
    struct TakeSummary
    {
        std::weak_ptr<const View> of;
        double first = 0.0, span = 0.0;
        int cols = -1;
        float highestDb = -120.0f;
        std::vector<float> overview;
    };
    /** The summary of `view` (the processor's current View when it is that one) for an overview of
        `cols` columns from hop `first` over `span` hops. */
    const TakeSummary& takeSummary (const View& view, double first, double span, int cols) const;

private:
    mutable TakeSummary summary;

    /** Sets the visible range to the whole take with its small margin. */
    void applyFitAll (const View& view);
    void clearSelection();
    void notifySelectionChanged();

    /** Seconds of the new take captured so far; 0 until its frames arrive. */
    double capturedSeconds();
    void paintFrame (juce::Graphics& g);
    void paintStatusLine (juce::Graphics& g);
    void paintLegend (juce::Graphics& g);
    void paintListening (juce::Graphics& g, int status);
    void paintFirstUse (juce::Graphics& g);
    /** The take itself, once the View has a plan and levels. */
    void paintTakeLayers (juce::Graphics& g, const View& view);

    void endDrag (const View& view);
    void endClick (const View& view, const juce::MouseEvent& e);
    /** Adds the dragged chorus, snapped and merged, as one undo step. */
    void markChorus (double lo, double hi);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimelineView)
};
