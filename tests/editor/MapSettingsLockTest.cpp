// The performance map reads the review filter and the small-moves switch, which travel with the
// project: the host saves and loads it on a thread of its own under the edit lock, so the map
// must hold the lock for them too. The ThreadSanitizer build of this suite checks the run.

#include "EditorSupport.h"

#include "ui/look/GWLook.h"
#include "ui/look/map/TimelineView.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using namespace editorTest;

TEST (MapSettingsLock, ReviewListsAndPaintingRaceNoProjectSaveOrLoad)
{
    GainwrightProcessor p;
    analyse (p);
    GWLook look;
    TimelineView map (p);
    map.setSize (819, 332);
    map.theme = &look.theme;
    ASSERT_GT (map.reviewCount (TimelineView::filterAll), 0) << "the take needs moves to list";

    std::atomic<bool> stop { false };
    std::thread host ([&p, &stop] {
        juce::MemoryBlock block;
        while (! stop.load())
        {
            block.reset();
            p.getStateInformation (block);
            p.setStateInformation (block.getData(), (int) block.getSize());
        }
    });

    juce::Image image (juce::Image::ARGB, map.getWidth(), map.getHeight(), true, juce::SoftwareImageType());
    int listed = 0;
    for (int i = 0; i < 40; ++i)
    {
        for (int filter = TimelineView::filterAll; filter <= TimelineView::filterSlips; ++filter)
            listed += map.reviewCount (filter);
        if (const auto view = p.loadView())
            listed += (int) map.reviewList (*view, -1).size();
        map.selectAdjacent (i % 3 == 0 ? -1 : 1);
        listed += (int) (map.moveIndex() >> 32);
        juce::Graphics g (image);
        map.paint (g);
    }
    stop.store (true);
    host.join();
    EXPECT_GT (listed, 0);
}
} // namespace
