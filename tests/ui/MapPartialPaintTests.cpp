// While the host plays the window repaints only the playhead's columns of the map. Painting just
// those over the picture of the previous position must give, pixel for pixel, the picture a whole
// paint at the new position gives: fitted and zoomed in, inside a long Lock mark and a long
// Protect mark that needs review, with a selection, a rejected move and the hover card (but for
// the rounding of anti-aliased edges at the border of the clip).

#include "MapTestSupport.h"

#include "tests/support/LongSungTake.h"
#include "tests/support/RepaintRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace
{
using gwtest::RepaintRecorder;

struct PartialRig : mapTest::MapRig
{
    PartialRig()
    {
        auto& p = *processor;
        {
            const GainwrightProcessor::FairLock::Scoped lock (p.editLock);
            p.take = gwtest::longtake::takeOf (5);
            p.rebuildNow();
        }
        const auto view = p.loadView();
        const std::int64_t hop = view->hop;
        const std::int64_t last = view->levels.back().hopIndex;
        p.addLock (last / 10 * hop, last / 2 * hop);
        p.addProtect ((last / 2 + 200) * hop, (last - 100) * hop);
        {
            const GainwrightProcessor::FairLock::Scoped lock (p.editLock);
            auto edits = p.edits;
            edits.protects.front().review = true;
            p.changeEdits (edits, true);
        }
        int n = 0;
        for (const auto& s : p.loadView()->plan->segments)
            if (gw::isMove (s) && ++n == 40)
            {
                p.setDecision (s.start, gw::decisionReject);
                map->selectedStart = s.start;
                break;
            }
        map->setVisible (true);
        map->hoverX = map->mainArea.getX() + 200.0f;
        p.engine.playing.store (true);
    }

    void paintInto (juce::Image& image, const juce::RectangleList<int>* only)
    {
        juce::Graphics g (image);
        if (only != nullptr)
            g.reduceClipRegion (*only);
        g.fillAll (look.theme.colour (0));
        map->paint (g);
    }

    /** The region repaintPlayhead asks for when the play position goes from `from` to `to`. */
    juce::RectangleList<int> playheadRegion (std::int64_t from, std::int64_t to, bool& whole)
    {
        juce::RectangleList<int> region;
        auto* recorder = new RepaintRecorder (region);
        map->setCachedComponentImage (recorder);
        region.clear();
        recorder->whole = false;
        map->repaintPlayhead (from, to);
        whole = recorder->whole;
        map->setCachedComponentImage (nullptr);
        return region;
    }
};

/** The pixels that differ by more than `tolerance` in a channel, and where (empty when none). */
juce::String differingPixels (const juce::Image& a, const juce::Image& b, int tolerance)
{
    int n = 0;
    juce::Rectangle<int> where;
    const auto apart = [] (juce::uint8 u, juce::uint8 v) { return std::abs ((int) u - (int) v); };
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const int d = std::max ({ apart (p.getRed(), q.getRed()), apart (p.getGreen(), q.getGreen()),
                                      apart (p.getBlue(), q.getBlue()), apart (p.getAlpha(), q.getAlpha()) });
            if (d > tolerance)
            {
                ++n;
                where = where.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : where.getUnion ({ x, y, 1, 1 });
            }
        }
    return n == 0 ? juce::String() : juce::String (n) + " pixels in " + where.toString();
}
} // namespace

TEST (MapPartialPaint, ThePlayheadsColumnsPaintedOverThePreviousPictureGiveTheWholePaint)
{
    PartialRig rig;
    const auto view = rig.processor->loadView();
    const double last = (double) view->levels.back().hopIndex;
    struct Case
    {
        const char* name;
        double zoomStart, zoomEnd; // hops; both 0 for the whole take
        double fromHop, toHop;
    };
    const Case cases[] = {
        { "whole take", 0.0, 0.0, last * 0.3, last * 0.3 + 3.3 },
        { "whole take, a long step", 0.0, 0.0, last * 0.2, last * 0.6 },
        { "zoomed into the Lock mark", last * 0.3, last * 0.3 + 20.0, last * 0.3 + 4.0, last * 0.3 + 7.3 },
        { "zoomed into the Protect mark", last * 0.7, last * 0.7 + 20.0, last * 0.7 + 9.0, last * 0.7 + 12.3 },
        { "zoomed to 300 hops", last * 0.45, last * 0.45 + 300.0, last * 0.45 + 100.0, last * 0.45 + 103.3 },
    };
    for (const auto& c : cases)
    {
        auto& map = *rig.map;
        map.fitAll = c.zoomEnd <= c.zoomStart;
        if (! map.fitAll)
        {
            map.viewStart = c.zoomStart;
            map.viewEnd = c.zoomEnd;
        }
        const auto from = (std::int64_t) (c.fromHop * view->hop), to = (std::int64_t) (c.toHop * view->hop);

        rig.processor->engine.playPosition.store (from);
        juce::Image partial (juce::Image::ARGB, map.getWidth(), map.getHeight(), true, juce::SoftwareImageType());
        rig.paintInto (partial, nullptr);

        rig.processor->engine.playPosition.store (to);
        bool whole = false;
        const auto region = rig.playheadRegion (from, to, whole);
        EXPECT_FALSE (whole) << c.name;
        ASSERT_FALSE (region.isEmpty()) << c.name;
        EXPECT_LT (region.getBounds().getWidth() * region.getBounds().getHeight(), map.getWidth() * map.getHeight())
            << c.name;
        rig.paintInto (partial, &region);

        juce::Image full (juce::Image::ARGB, map.getWidth(), map.getHeight(), true, juce::SoftwareImageType());
        rig.paintInto (full, nullptr);
        juce::String areas;
        for (const auto& r : region)
            areas << " [" << r.toString() << "]";
        // Anti-aliased shapes that cross the border of a clip come out a step apart there, as in
        // every partial repaint of a window; anything more is a layer the repaint left out.
        EXPECT_EQ (differingPixels (partial, full, 2), juce::String()) << c.name << ", repainted" << areas;

        // The zoomed pictures beside the test binary, for a person to look at.
        if (! map.fitAll)
        {
            const auto file = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                                  .getSiblingFile ("map-partial-" + juce::String (&c - cases) + ".png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (partial, out);
        }
    }
}
