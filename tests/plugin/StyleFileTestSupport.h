#pragma once

// Shared by the style-file tests: a private folder for the per-user files, statistics, and the
// tick's write driven by hand.

#include "processor/PluginProcessor.h"
#include "tests/support/PrivateStyleLock.h"
#include "tests/support/TempUserFolder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace gwstyle
{
/** A private HOME with the settings and style files inside it, and the style lock of its own;
    restores nothing it did not set. */
struct StyleFolder : gwtest::TempUserFolder
{
    StyleFolder() : TempUserFolder ("gw-style") {}

    gwtest::PrivateStyleLock ownLock { folder.getChildFile ("locks").getChildFile ("style.lock") };

    juce::File style() const { return folder.getChildFile ("style.json"); }
    void writeStyle (const juce::String& json) const { ASSERT_TRUE (style().replaceWithText (json)); }
};

inline gw::StyleStats stats (std::initializer_list<gw::StylePair> pairs)
{
    gw::StyleStats s {};
    size_t i = 0;
    for (const auto& p : pairs)
        s[i++] = p;
    return s;
}

/** Publishes a View whose plan carries the given style statistics, as a rebuild would. */
inline void publishPlanStyle (GainwrightProcessor& p, const gw::StyleStats& style)
{
    auto plan = std::make_shared<gw::Plan>();
    plan->style = style;
    auto view = std::make_shared<GainwrightProcessor::View>();
    view->plan = plan;
    const GainwrightProcessor::FairLock::Scoped lock (p.editLock);
    p.storeView (view);
}

inline void tickWrite (GainwrightProcessor& p)
{
    const GainwrightProcessor::FairLock::Scoped lock (p.editLock);
    p.writeStyleIfChanged();
}

inline int filesIn (const juce::File& folder)
{
    return folder.getNumberOfChildFiles (juce::File::findFiles, "*");
}
} // namespace gwstyle
