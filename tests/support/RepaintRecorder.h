#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace gwtest
{
/** Stands in for a component's cached image and collects the areas the component asks to
    repaint, as its peer would; `whole` tells a repaint of everything (which also covers the
    region with one huge rectangle). The component owns the recorder, the caller the region. */
struct RepaintRecorder : juce::CachedComponentImage
{
    explicit RepaintRecorder (juce::RectangleList<int>& r) : region (r) {}
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        whole = true;
        region.add ({ 0, 0, 1 << 16, 1 << 16 });
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        region.add (area);
        return true;
    }
    void releaseResources() override {}

    juce::RectangleList<int>& region;
    bool whole = false;
};
} // namespace gwtest
