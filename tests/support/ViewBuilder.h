#pragma once

// Builds a processor View by hand (chosen segments, phrases, levels, marks and choruses) and
// publishes it through the processor's storeView, so the map and the panels can be tested on an
// exact plan without analysing audio.

#include "processor/PluginProcessor.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace gwtest
{
class ViewBuilder
{
public:
    using View = GainwrightProcessor::View;

    explicit ViewBuilder (double sampleRate = 48000.0, std::int32_t hop = 480)
    {
        plan.sampleRate = view.sampleRate = sampleRate;
        plan.hop = view.hop = hop;
    }

    /** Per-hop levels: `count` hops from `firstHop`, all at `db`. */
    ViewBuilder& levels (std::int64_t firstHop, std::int64_t count, float db)
    {
        for (std::int64_t h = firstHop; h < firstHop + count; ++h)
            view.levels.push_back ({ h, db });
        return *this;
    }

    /** One level entry (entries must be added in hop order). */
    ViewBuilder& level (std::int64_t hop, float db)
    {
        view.levels.push_back ({ hop, db });
        return *this;
    }

    /** A segment over hops [start, end) with a suggestion (a move of kind 1 unless 0 dB); the
        applied gain equals the suggestion. `tweak` may change any other field. */
    ViewBuilder& segment (std::int64_t start, std::int64_t end, float suggestedDb,
                          const std::function<void (gw::Segment&)>& tweak = {})
    {
        gw::Segment s;
        s.start = start;
        s.end = end;
        s.suggestedDb = s.appliedDb = suggestedDb;
        s.kind = suggestedDb != 0.0f ? 1 : 0;
        if (tweak)
            tweak (s);
        plan.segments.push_back (s);
        return *this;
    }

    ViewBuilder& phrase (std::int64_t start, std::int64_t end)
    {
        gw::Phrase p;
        p.start = start;
        p.end = end;
        plan.phrases.push_back (p);
        return *this;
    }

    ViewBuilder& played (std::int64_t start, std::int64_t end)
    {
        plan.played.emplace_back (start, end);
        return *this;
    }

    // Marks in samples of the host timeline.
    ViewBuilder& lock (std::int64_t start, std::int64_t end)
    {
        view.locks.push_back ({ start, end, false });
        return *this;
    }
    ViewBuilder& protect (std::int64_t start, std::int64_t end, bool review = false)
    {
        view.protects.push_back ({ start, end, review });
        return *this;
    }
    ViewBuilder& chorus (std::int64_t start, std::int64_t end)
    {
        view.choruses.push_back ({ start, end, false });
        return *this;
    }

    ViewBuilder& curve (std::shared_ptr<const gw::GainCurve> c)
    {
        view.curve = std::move (c);
        return *this;
    }

    ViewBuilder& source (gw::Source s)
    {
        view.source = (std::int32_t) s;
        return *this;
    }

    /** Without a plan the View stands for "nothing analysed yet". */
    ViewBuilder& withoutPlan()
    {
        hasPlan = false;
        return *this;
    }

    std::shared_ptr<const View> build() const
    {
        auto v = std::make_shared<View> (view);
        if (hasPlan)
            v->plan = std::make_shared<const gw::Plan> (plan);
        return v;
    }

    /** Publishes the View as the processor's current one. */
    void publish (GainwrightProcessor& p) const
    {
        GainwrightProcessor::FairLock::Scoped hold (p.editLock);
        p.storeView (build());
    }

    /** Also gives the processor a take of one frame per level entry (weighted power of that
        level) and this View's marks as its edits, for gestures that read the take and edits. */
    void publishWithTake (GainwrightProcessor& p) const
    {
        GainwrightProcessor::FairLock::Scoped hold (p.editLock);
        p.take.clear();
        p.take.sampleRate = view.sampleRate;
        p.take.hop = view.hop;
        for (const auto& l : view.levels)
        {
            const float power = std::pow (10.0f, l.db / 10.0f);
            p.take.frames[l.hopIndex] = { power, power, 0.05f * power, 0.25f * power, std::sqrt (power) * 2.0f };
        }
        p.edits.locks = view.locks;
        p.edits.protects = view.protects;
        p.edits.choruses = view.choruses;
        p.storeView (build());
    }

    gw::Plan plan;
    View view;
    bool hasPlan = true;
};
} // namespace gwtest
