#pragma once

#include "Parameters.h"
#include "StyleFile.h"
#include "StyleSaving.h"

#include "../engine/Frame.h"
#include "../engine/GainCurve.h"
#include "../engine/GainwrightEngine.h"
#include "../engine/Plan.h"
#include "../engine/RidePlanCache.h"
#include "../engine/TakeFigures.h"
#include "../engine/Settings.h"
#include "../engine/TransportCarry.h"
#include "../engine/UserEdits.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <pthread.h>
#include <vector>

namespace gw::ui
{
struct KeptTakeFigures;
}

/** The plug-in's audio processor. Owns the parameters, the real-time engine, the analysed take,
    the user's edits with undo and redo, the published View, the status and the window settings
    that travel with the project.

    Threads: processBlock on the audio thread touches only the engine and atomics. Everything that
    reads or changes the take, the edits, undo or the View holds editLock (recursive); the
    processor's operations take it themselves. Members read on more than one thread are atomic. */
class GainwrightProcessor : public juce::AudioProcessor,
                            private juce::AudioProcessorValueTreeState::Listener,
                            private juce::Timer
{
public:
    /** The edit lock: recursive, priority-inheriting, and fair to the host's state save and load,
        which announce themselves on `waiting` so that the 33 ms tick and the editor step aside. */
    class FairLock
    {
    public:
        FairLock();
        ~FairLock();
        FairLock (const FairLock&) = delete;
        FairLock& operator= (const FairLock&) = delete;

        /** Ordinary acquisition: a thread not yet holding the lock first yields (250 us steps,
            at most 400) while a priority taker waits. */
        void enter();
        /** Priority acquisition (state save and load). */
        void enterPriority();
        void exit();

        /** The mutex alone, with the courtesy wait but without counting depth (status text). */
        void enterWithoutDepth();
        void exitWithoutDepth();

        /** Lockable, so std::lock_guard / std::unique_lock work (ordinary acquisition). */
        void lock() { enter(); }
        void unlock() { exit(); }

        bool heldByThisThread() const noexcept { return depth > 0; }

        struct Scoped
        {
            explicit Scoped (FairLock& l) : lock (l) { lock.enter(); }
            ~Scoped() { lock.exit(); }
            FairLock& lock;
        };

        struct ScopedPriority
        {
            explicit ScopedPriority (FairLock& l) : lock (l) { lock.enterPriority(); }
            ~ScopedPriority() { lock.exit(); }
            FairLock& lock;
        };

        static constexpr int courtesySleepMicroseconds = 250;
        static constexpr int courtesySleepsAtMost = 400;

        pthread_mutex_t mutex;
        std::atomic<std::int32_t> waiting { 0 };
        static inline thread_local std::int32_t depth = 0;

    private:
        void courtesyWait();
    };

    /** Immutable snapshot for the user interface, replaced as a whole by every rebuild. */
    struct View
    {
        struct Level
        {
            std::int64_t hopIndex = 0;
            float db = -120.0f;
        };

        std::shared_ptr<const gw::Plan> plan;       // the take's plan (never the audition plan)
        std::shared_ptr<const gw::GainCurve> curve; // the curve handed to the audio thread
        std::vector<Level> levels;                  // weighted level of every frame, hop order
        std::vector<gw::LockRange> locks;
        std::vector<gw::LockRange> protects;
        std::vector<gw::LockRange> choruses;
        float chorusLiftDb = 1.5f;
        bool chorusOn = true;
        double sampleRate = 0.0;
        std::int32_t hop = 0;
        std::int32_t source = 0;
        // Take figures
        float overallRideDb = 0.0f;  // loudness change of the ridden take against the dry take
        float largestRideDb = 0.0f;  // ride value of largest magnitude, signed
        float shareRidden = 0.0f;    // 0..1 of the measured hops ridden by 0.5 dB or more
        float levelDb = -120.0f;     // mean full-band level of the ridden take
        float peakDb = -120.0f;      // highest sample peak of the ridden take
        // The window's figures of this plan and curve, worked out by the rebuild beside its own
        // (ui/review/TakeFigures.h); null where the window works them out itself.
        std::shared_ptr<const gw::ui::KeptTakeFigures> shownFigures;
    };

    /** One undo or redo step: the edits, and optionally the take (a step that restores it). */
    struct UndoStep
    {
        gw::UserEdits edits;
        std::shared_ptr<const gw::AnalysisData> analysis;
    };

    static constexpr int maxUndoSteps = 200;

    /** Hops above the silence threshold a take needs for an aim trim: the stale-audio guard
        compares 12 hops with the take before it can tell that the audio changed. */
    static constexpr std::int64_t aimMeasuredHopsAtLeast = 12;
    /** The highest sample peak the aim trim keeps under "Line -18", in dBFS. */
    static constexpr float aimPeakLimitDb = -3.0f;

    GainwrightProcessor();
    ~GainwrightProcessor() override;

    // ---- juce::AudioProcessor -----------------------------------------------------------
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override; // ProjectState.cpp
    void setStateInformation (const void* data, int sizeInBytes) override; // ProjectState.cpp
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();
    /** The parameters createLayout gives the processor, in ids::all's order, on their own: the
        LV2 entry asks them what the processor holds for a value a host sets. */
    static std::vector<std::unique_ptr<juce::RangedAudioParameter>> createParameters();

    /** setStateInformation without its closing rebuild (ProjectState.cpp), so the load can be
        measured on its own; caller holds editLock. False when the block fails the wrapper test. */
    bool restoreState (const void* data, int sizeInBytes);
    /** setStateInformation, saying whether the state was taken (a refused one changes nothing). */
    bool loadState (const void* data, int sizeInBytes); // ProjectState.cpp

    // ---- listening state machine (Listening.cpp) ----------------------------------------
    void pressAnalyze();
    /** After the host rate changed (prepareToPlay): a capture armed at the old rate is armed
        again at the new one, and one that heard audio takes no more of it. */
    void captureAtAnotherRate();
    void drainAnalysisFrames();
    void messageThreadTick();
    juce::String getStatusText();

    // ---- rebuild (Rebuild.cpp) ----------------------------------------------------------
    void rebuildNow();
    /** Lets go of everything kept of the take: the next rebuild analyses it from nothing. */
    void forgetKeptTake();
    /** The take figures of a curve of the current take, as the rebuild measures them; the take
        must be the one the rebuild last planned (editLock). */
    gw::TakeFigures measureFigures (const gw::GainCurve& curve, float silenceDb);
    /** measureFigures of the View's curve and, on a thread beside it, the window's figures of the
        View, kept in its shownFigures: the View's plan, curve, rate and hop are set (editLock). */
    gw::TakeFigures measureFigures (View& next, float silenceDb);

    /** The current View, by atomic load; never null. */
    std::shared_ptr<const View> loadView() const { return std::atomic_load (&view); }
    /** Replaces the View (atomic store); callers hold editLock. */
    void storeView (std::shared_ptr<const View> next) { std::atomic_store (&view, std::move (next)); }

    // ---- edits and undo (Edits.cpp) -----------------------------------------------------
    void changeEdits (gw::UserEdits newEdits, bool commit);
    void pushUndo (bool withAnalysis); // caller holds editLock
    /** The take the project holds, as saved and as an undo step keeps it: while a capture is
        replacing the take, the earlier one the edits were made on (the capture's part-take joins
        the project once the capture is done). Caller holds editLock. */
    const gw::AnalysisData& projectTake() const { return listening && ! newTake ? earlierTake : take; }
    void beginEdit();
    void endEdit();
    void undo();
    void redo();
    void restore (UndoStep& step);
    void setDecision (std::int64_t startHop, gw::Decision d);
    void setAudition (std::int64_t startHop);
    void addLock (std::int64_t a, std::int64_t b);
    void addProtect (std::int64_t a, std::int64_t b);
    void removeLockAt (std::int64_t position);
    gw::ChorusMarks getChorus();

    // ---- settings, output and aim (Settings.cpp, PluginProcessor.cpp) -------------------
    gw::Settings currentSettings() const;
    float getEffectiveOutputDb() const;
    void setAimMode (int mode);
    /** Feeds output trim, aim trim, aim span and hearing bypass to the engine. No lock, no
        allocation: safe on any thread, the host's audio thread included. */
    void applyOutputAndAB();

    // ---- per-user files and style learning (StyleFile.cpp) ------------------------------
    static juce::File userDir();
    static juce::File settingsFile();
    static juce::File styleFile();
    static juce::var readStyleJson (const juce::File& file);
    static juce::CriticalSection& styleFileGuard();
    void refreshStyleBase(); // caller holds editLock
    /** The tick's style write (every 15 ticks), after a reset still waiting for the file
        (StyleSaving.cpp); caller holds editLock. */
    void writeStyleIfChanged();
    /** "Reset what it learned": the take forgets what the other songs taught at once, and the
        style file is emptied (a copy kept) now or, while it cannot be written, at a later tick;
        caller holds editLock. */
    void resetLearnedStyle();
    /** Empties the style file for a reset not yet done; true when it is done. Caller holds editLock. */
    bool landStyleReset();

    // ---- telling the host of changes to the saved state (SavedStateWatch.cpp) -----------
    /** What the project saves besides the parameters (which the host follows itself), as far as
        it tells one saved state from another. The take is known by its extent: every way it
        changes outside a capture (Clear analysis, an undo that brings it back, a load) changes
        that, and a capture is noticed by its own ending. */
    struct SavedStateMark
    {
        gw::UserEdits edits;
        std::size_t takeFrames = 0;
        std::int64_t firstHop = 0, lastHop = 0;
        double takeRate = 0.0;
        std::int32_t takeHop = 0;
        juce::String styleId, themeName, preset;
        float scale = 1.0f;
        std::int32_t planner = 0, reviewFilter = 0;
        bool showSmall = false, cardCompact = false;

        bool operator== (const SavedStateMark& o) const;
    };

    /** The state as it would be saved now; caller holds editLock. */
    SavedStateMark savedStateMark() const;
    /** The one place that tells the host the project changed (so it marks the session changed
        and asks before closing): compares the saved state with what the host last had, and
        announces a difference once. Runs at the end of every tick, on the message thread. */
    void noticeSavedStateChange();
    /** Takes the current state as the host's own (after the host loaded it); caller holds editLock. */
    void takeStateAsHostsOwn();
    /** Whether the host has the saved state as it is now, with nothing left to tell it. */
    bool hostHasTheSavedState();
    /** The window settles its settings as it opens (the size made a whole number of pixels and
        kept within the window's limits, an older or unknown theme named as the one shown): no
        change of the user's. Called once the window has opened, when the host had the state
        before it did; the next save carries the settled settings. */
    void takeWindowOpeningAsHostsOwn();

    // ---- members, in declaration order --------------------------------------------------
    // parameters
    juce::AudioProcessorValueTreeState parameters;

    // window settings (saved with the project, read and written by the editor; message thread)
    juce::String styleId;
    juce::String themeName { "Light" };
    float scale = 1.0f;
    std::atomic<std::int32_t> planner { 4 }; // atomic: currentSettings reads it without the edit lock
    std::int32_t reviewFilter = 0;
    bool showSmall = false;
    juce::String preset { "Default" };
    bool cardCompact = false;

    // aim measurement (written by the rebuild and applyOutputAndAB, read by the audio-side
    // feeders and the editor on other threads)
    std::atomic<float> aimTrimDb { 0.0f };
    std::atomic<float> riddenLevelDb { -120.0f };
    std::atomic<float> riddenPeakDb { -120.0f };
    std::atomic<bool> aimValid { false };
    std::atomic<bool> aimPeakLimited { false };
    std::atomic<std::int64_t> aimStart { 0 };
    std::atomic<std::int64_t> aimEnd { 0 };

    // real time
    gw::GainwrightEngine engine;

    // analysis and edits (editLock)
    gw::AnalysisData take;
    gw::UserEdits edits;
    std::vector<UndoStep> undoStack;
    std::vector<UndoStep> redoStack;
    std::unique_ptr<gw::UserEdits> gestureStart;
    bool dragging = false;
    std::atomic<std::int64_t> audition { -1 };
    std::shared_ptr<const View> view; // use loadView() / storeView()
    std::atomic<double> hostRate { 0.0 };
    FairLock editLock;

    // listening state
    std::atomic<std::int32_t> status { 0 };
    bool listening = false;
    bool heard = false;
    std::atomic<std::int32_t> hearing { 0 }; // 0 Ridden, 1 Matched A/B, 2 Original
    std::atomic<float> abOffsetDb { 0.0f };
    bool newTake = false;
    gw::AnalysisData earlierTake;
    std::shared_ptr<const gw::Plan> earlierPlan;
    std::int32_t unmatchedDecisions = 0;
    std::int32_t lostProtects = 0;
    std::int32_t drainedFrames = 0;

    // style writing
    gw::StyleStats styleSnapshot {};
    bool styleSnapshotValid = false;
    gw::stylefile::Saving styleSaving; // writes and resets of the file that did not land
    bool styleResetPending = false;    // a reset the file has not had yet

    // tick
    std::atomic<bool> rebuildPending { false };
    /** What the rebuild keeps of a take between edits (under editLock): the planner's analysis,
        recognised by the take's fingerprint. */
    gw::RidePlanCache planCache;
    /** The fingerprint of the take the current View's levels and curve were built from (0: none). */
    std::uint64_t viewTakeFingerprint = 0;
    /** The take's audible frames as the figures walk them, for the take of this fingerprint and
        the Silence setting they were sorted by (none kept while not valid). */
    gw::AudibleFrames figureFrames;
    std::uint64_t figureFramesFingerprint = 0;
    bool figureFramesValid = false;
    std::int32_t notPlayingTicks = 0;
    std::int32_t styleTick = 0;
    std::atomic<std::int32_t> blockCounter { 0 };
    std::int32_t lastSeenBlock = 0;
    std::int32_t noBlockTicks = 0;

    // what the host last had of the saved state (editLock)
    SavedStateMark hostHas;
    bool captureSinceHostHad = false;

private:
    /** The tick's work on the take, the capture and the style file, under editLock. */
    void tickUnderLock();
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void timerCallback() override;

    /** The block's place on the timeline from the play head, carried on when the host gives none. */
    gw::GainwrightEngine::BlockInfo readPlayHead (int numSamples) noexcept;

    /** A parameter's current plain value (atomic read, no lock). */
    float paramValue (int index) const noexcept { return rawParams[(size_t) index]->load (std::memory_order_relaxed); }

    // Raw value pointers of the eleven parameters (in ids::all order), looked up once so that
    // audio-thread and listener readers never search the tree.
    std::array<std::atomic<float>*, ids::count> rawParams {};
    gw::TransportCarry transport; // audio thread only
};
