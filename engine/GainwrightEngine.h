#pragma once

#include "FrameRing.h"
#include "GainCurve.h"
#include "LevelCapture.h"
#include "RideRuns.h"
#include "StaleGuard.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace gw
{
/** The real-time half of the plug-in: measures hops, checks the audio against the take, rides the
    gain from the published curve with a crossfaded hand-over, applies output and aim trims and
    publishes meters. process() runs on the audio thread and neither locks nor allocates; everything
    else runs on the message thread (publishCurve under the processor's edit lock). */
class GainwrightEngine : private FrameSink
{
public:
    struct BlockInfo
    {
        std::int64_t position = 0; // first host sample of the block (0 when the host gives none)
        bool rolling = false;      // transport rolling, or offline rendering
    };

    /** A curve kept alive until the audio thread can no longer be reading it. */
    struct Owned
    {
        std::shared_ptr<const GainCurve> curve;
        std::uint64_t retiredAt = 0; // 0 while it is the current curve
    };

    GainwrightEngine();
    ~GainwrightEngine() override;

    GainwrightEngine (const GainwrightEngine&) = delete;
    GainwrightEngine& operator= (const GainwrightEngine&) = delete;

    // ---- preparation (host thread, no block running) --------------------------------------
    /** Rate, hop, filters, guard, smoothers, crossfade and aim fade for a host rate. */
    void prepare (double hostRate) noexcept;

    // ---- audio thread -------------------------------------------------------------------
    /** One block, in place. channels may be null when numChannels is 0. */
    void process (float* const* channels, int numChannels, int numSamples, const BlockInfo& info) noexcept;

    // ---- message thread -----------------------------------------------------------------
    /** Hands a new curve (or none) to the audio thread; the old one goes to the retire list. */
    void publishCurve (std::shared_ptr<const GainCurve> curve);

    /** Frees retired curves the audio thread can no longer be using. Message thread only. */
    void freeRetiredCurves();

    /** Asks the audio thread to empty the stale rings and restore the ride weight at its next block. */
    void requestReset() noexcept { resetRequest.exchange (true); }

    /** Clears "audio no longer matches" and "input level changed". */
    void clearAudioFlags() noexcept;

    bool audioNoLongerMatches() const noexcept { return guard.noLongerMatches.load(); }
    bool inputLevelChanged() const noexcept { return guard.levelChanged.load(); }

    std::size_t retiredCount() const noexcept { return retireList.size(); }

    // Settings fed by the processor (any thread).
    void setSilenceDb (float db) noexcept { silenceDb.exchange (db); }
    void setOutputDb (float db) noexcept { outputDb.exchange (db); }
    void setAimDb (float db) noexcept { aimDb.exchange (db); }
    void setAimSpan (std::int64_t start, std::int64_t end) noexcept
    {
        aimSpanStart.exchange (start);
        aimSpanEnd.exchange (end);
    }
    void setHearingBypass (bool bypass) noexcept { hearingBypass.exchange (bypass); }
    /** The sample peak (linear) that the aim trim's boost never takes the output above; 0 for
        none. The trim is measured to stay below it, but the measurement is only as good as the
        take behind it: audio that changed under a take too short for the stale-audio guard to
        notice, or before it notices, would otherwise be lifted by up to 24 dB. */
    void setAimCeiling (float linearPeak) noexcept { aimCeiling.exchange (linearPeak); }

    // Published values (any thread).
    float getRideDb() const noexcept { return rideDb.load (std::memory_order_relaxed); }
    float getInputMeterDb() const noexcept { return inputMeterDb.load (std::memory_order_relaxed); }
    float getOutputMeterDb() const noexcept { return outputMeterDb.load (std::memory_order_relaxed); }
    float getAverageOutputDb() const noexcept { return averageOutputDb.load (std::memory_order_relaxed); }
    std::int64_t getPlayPosition() const noexcept { return playPosition.load (std::memory_order_relaxed); }
    bool isPlaying() const noexcept { return playing.load (std::memory_order_relaxed); }
    /** Samples (per channel) the runaway guard has cleared to silence since construction. */
    std::int64_t getRunawayMutedSamples() const noexcept { return runawayMutedSamples.load (std::memory_order_relaxed); }

    double getSampleRate() const noexcept { return sampleRate; }
    std::int32_t getHop() const noexcept { return capture.hop; }

    // ---- state, in the order of the engine's data model ---------------------------------
    double sampleRate = 48000.0;
    LevelCapture capture;
    StaleGuard guard;
    FrameRing ring;

    std::atomic<const GainCurve*> currentCurve { nullptr };
    std::atomic<std::uint64_t> generation { 0 };
    std::atomic<std::uint64_t> seenGeneration { 0 };
    std::atomic<const GainCurve*> curveInUse { nullptr };
    std::atomic<const GainCurve*> previousCurveInUse { nullptr };
    std::atomic<bool> inBlock { false };
    std::vector<Owned> retireList;

    const GainCurve* lastCurve = nullptr;     // audio thread only
    const GainCurve* previousCurve = nullptr; // audio thread only
    std::int32_t crossfadePosition = 2400;
    std::int32_t crossfadeLength = 2400;

    float rideGain = 1.0f;
    float rideCoefficient = 0.02f;
    float outputGain = 1.0f;
    float outputCoefficient = 0.002f;

    std::atomic<std::int32_t> captureFlag { 0 };
    std::atomic<float> silenceDb { -50.0f };
    std::atomic<float> outputDb { 0.0f };
    std::atomic<float> aimDb { 0.0f };
    std::atomic<float> aimCeiling { 0.0f };
    std::atomic<std::int64_t> aimSpanStart { 0 };
    std::atomic<std::int64_t> aimSpanEnd { 0 };
    std::int64_t aimFade = 960;
    std::atomic<bool> hearingBypass { false };
    std::atomic<bool> resetRequest { false };

    std::atomic<float> rideDb { 0.0f };
    std::atomic<float> inputMeterDb { -120.0f };
    std::atomic<float> outputMeterDb { -120.0f };
    std::atomic<float> averageOutputDb { -120.0f };
    double averageOutputPower = 0.0;
    std::atomic<std::int64_t> playPosition { 0 };
    std::atomic<bool> playing { false };
    std::atomic<std::int64_t> runawayMutedSamples { 0 };

    /** The output and aim trims' 10 ms one-pole step toward a target, snapping once there. */
    static void glide (float& gain, float target, float coefficient) noexcept;

    // Aim gain smoother: the aim trim glides like the output trim instead of stepping
    // (audio thread only; linear gain).
    float aimGain = 1.0f;

private:
    void takeFrame (std::int64_t hopIndex, const Frame& frame) noexcept override;

    // The curve the stale guard compares against in this block (after the rate guard).
    const GainCurve* blockCurve = nullptr;
    // The ride gain over spans of the block (audio thread): cursors into the curves and the
    // one-pole's closed forms.
    RideRuns rideRuns;

    // The input of a stretch as the aim ceiling reads it: the block's channels (not yet scaled
    // when the trims are worked out), where the stretch starts in them, and the ceiling (0: none).
    struct StretchInput
    {
        const float* const* channels = nullptr;
        int numChannels = 0;
        int offset = 0;
        float ceiling = 0.0f;
    };

    // Output and aim trims of a stretch: multiplies gains by them (weights: per-sample ride
    // weights, or null when the weight holds at `weight`). The aim's boost is cut back, sample
    // by sample, where it would lift the input above the ceiling.
    void applyTrims (std::int64_t p, int n, float* gains, const float* weights, float weight, float outTarget,
                     float aimTarget, bool aimActive, std::int64_t spanStart, std::int64_t spanEnd,
                     const StretchInput& input) noexcept;
};
} // namespace gw
