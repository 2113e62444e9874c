// While the host plays, a poll asks to repaint only what moved: the playhead's columns of the map
// (and the meters when they move), not the whole map; anything else about the map that changes
// still repaints all of it.

#include "EditorSupport.h"

#include "tests/support/LongSungTake.h"
#include "tests/support/RepaintRecorder.h"

#include <gtest/gtest.h>

namespace
{
using namespace editorTest;

using gwtest::RepaintRecorder;

struct PollRepaint : ::testing::Test
{
    GainwrightProcessor p;
    std::unique_ptr<GainwrightEditor> e;
    juce::RectangleList<int> region;

    void SetUp() override
    {
        tourOff();
        {
            const GainwrightProcessor::FairLock::Scoped lock (p.editLock);
            p.take = gwtest::longtake::takeOf (3);
            p.rebuildNow();
        }
        e = open (p);
        e->setVisible (true);
        p.engine.playing.store (true);
        p.engine.playPosition.store (48000 * 30);
        for (int i = 0; i < 5; ++i)
            e->timerCallback();
        e->setCachedComponentImage (new RepaintRecorder (region));
    }
    void TearDown() override
    {
        e->setCachedComponentImage (nullptr);
        e.reset();
        forgetSettings();
    }

    /** One poll after the play position moved by `samples`: the area it asked to repaint. */
    juce::RectangleList<int> pollAfterPlaying (std::int64_t samples)
    {
        region.clear();
        p.engine.playPosition.store (p.engine.playPosition.load() + samples);
        e->timerCallback();
        auto r = region;
        r.clipTo (e->getLocalBounds());
        return r;
    }

    static std::int64_t areaOf (const juce::RectangleList<int>& r)
    {
        std::int64_t a = 0;
        for (const auto& rect : r)
            a += (std::int64_t) rect.getWidth() * rect.getHeight();
        return a;
    }
};
} // namespace

TEST_F (PollRepaint, PlayingRepaintsThePlayheadsColumnsOnly)
{
    const auto map = e->timeline.getBoundsInParent();
    for (int i = 0; i < 5; ++i)
    {
        const auto r = pollAfterPlaying (1584);
        ASSERT_FALSE (r.isEmpty()) << "poll " << i;
        EXPECT_LT (areaOf (r), (std::int64_t) map.getWidth() * map.getHeight() / 20)
            << "poll " << i << " repainted " << r.getBounds().toString();
    }
}

TEST_F (PollRepaint, AnotherViewStillRepaintsTheWholeMap)
{
    {
        const GainwrightProcessor::FairLock::Scoped lock (p.editLock);
        p.storeView (std::make_shared<GainwrightProcessor::View> (*p.loadView()));
    }
    const auto r = pollAfterPlaying (1584);
    juce::RectangleList<int> map (e->timeline.getBoundsInParent());
    map.subtract (r);
    EXPECT_TRUE (map.isEmpty()) << "left out " << map.getBounds().toString();
}
