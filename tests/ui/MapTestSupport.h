#pragma once

// A processor and a performance map of the editor's size over it, for the map tests.

#include "tests/support/TempUserFolder.h"
#include "tests/support/ViewBuilder.h"
#include "ui/look/GWLook.h"
#include "ui/look/map/TimelineView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace mapTest
{
struct MapRig
{
    MapRig()
    {
        processor = std::make_unique<GainwrightProcessor>();
        map = std::make_unique<TimelineView> (*processor);
        map->setSize (819, 332);
        map->theme = &look.theme;
    }

    /** Paints the map once into an image of its size, as the window would. */
    juce::Image paintOnce()
    {
        juce::Image image (juce::Image::ARGB, map->getWidth(), map->getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        map->paint (g);
        return image;
    }

    gwtest::TempUserFolder files { "gw-map" }; // first, so it outlives the processor
    std::unique_ptr<GainwrightProcessor> processor;
    std::unique_ptr<TimelineView> map;
    GWLook look;
    int selectionCalls = 0;
    int lastChorus = -2;

    void countCallbacks()
    {
        map->onSelectionChanged = [this] { ++selectionCalls; };
        map->onChorusClicked = [this] (int i) { lastChorus = i; };
    }

    /** Shows hops [0, 757) so that one hop is one pixel of the main area (x = 48 + hop). */
    void onePixelPerHop()
    {
        map->fitAll = false;
        map->viewStart = 0.0;
        map->viewEnd = map->mainArea.getWidth();
    }
};
} // namespace mapTest
