// While the host plays, a poll asks to repaint only what moved: the playhead's columns of the map
// (and the meters when they move), not the whole map; anything else about the map that changes
// still repaints all of it. Painting what a poll asked for blurs no card's shadow (the cards' faces
// cover them there) and gives the pixels of a whole paint. A poll whose play position moved less
// than the playhead's drawing grid (a long take fitted to the map) repaints nothing, and the whole
// window then looks the same as at the position last painted.

#include "EditorSupport.h"

#include "tests/support/LongSungTake.h"
#include "tests/support/RepaintRecorder.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

    /** The whole window as a paint of everything gives it. */
    juce::Image paintWhole()
    {
        juce::Image image (juce::Image::ARGB, e->getWidth(), e->getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        e->paintEntireComponent (g, true);
        return image;
    }

    /** The meters' levels as the audio thread leaves them after a block. */
    void meters (float inDb, float rideDb, float outDb)
    {
        p.engine.inputMeterDb.store (inDb);
        p.engine.rideDb.store (rideDb);
        p.engine.outputMeterDb.store (outDb);
    }

    static std::int64_t areaOf (const juce::RectangleList<int>& r)
    {
        std::int64_t a = 0;
        for (const auto& rect : r)
            a += (std::int64_t) rect.getWidth() * rect.getHeight();
        return a;
    }
};

/** Renders as the window's peer does and counts the masks drawn through their alpha channel:
    each is a shadow, blurred over the whole area under it before it is drawn. */
struct ShadowCountingRenderer : juce::LowLevelGraphicsSoftwareRenderer
{
    using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;
    void clipToImageAlpha (const juce::Image& mask, const juce::AffineTransform& t) override
    {
        if (mask.getFormat() == juce::Image::SingleChannel)
            ++shadows;
        juce::LowLevelGraphicsSoftwareRenderer::clipToImageAlpha (mask, t);
    }
    int shadows = 0;
};

/** How many pixels of `a` and `b` differ by more than `tolerance` in a channel. */
int differingPixels (const juce::Image& a, const juce::Image& b, int tolerance)
{
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto pa = da.getPixelColour (x, y), pb = db.getPixelColour (x, y);
            if (std::abs (pa.getRed() - pb.getRed()) > tolerance || std::abs (pa.getGreen() - pb.getGreen()) > tolerance
                || std::abs (pa.getBlue() - pb.getBlue()) > tolerance)
                ++n;
        }
    return n;
}
} // namespace

TEST_F (PollRepaint, PlayingRepaintsThePlayheadsColumnsOnly)
{
    const auto map = e->timeline.getBoundsInParent();
    for (int i = 0; i < 5; ++i)
    {
        // A second of play: far enough for the playhead to move on screen at every poll.
        const auto r = pollAfterPlaying (48000);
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

TEST_F (PollRepaint, MovingMetersAndPlayheadPaintNoShadowAndKeepTheLooks)
{
    const auto outputCard = e->knobCards[5].getBoundsInParent();
    meters (-30.0f, 0.0f, -30.0f);
    pollAfterPlaying (48000);
    auto shown = paintWhole();
    const float levels[][3] = { { -18.0f, 2.5f, -16.0f }, { -12.0f, -3.0f, -14.0f }, { -24.0f, 1.0f, -20.0f } };
    for (const auto& l : levels)
    {
        meters (l[0], l[1], l[2]);
        const auto r = pollAfterPlaying (48000);
        ASSERT_TRUE (r.intersects (outputCard)) << "the meters moved but were not repainted";
        ASSERT_TRUE (r.intersects (e->timeline.getBoundsInParent())) << "the playhead moved but was not repainted";

        ShadowCountingRenderer renderer (shown, {}, r);
        {
            juce::Graphics g (renderer);
            e->paintEntireComponent (g, true);
        }
        EXPECT_EQ (renderer.shadows, 0) << "a poll's repaint of " << r.getBounds().toString() << " blurred a shadow";
        EXPECT_EQ (differingPixels (shown, paintWhole(), 2), 0)
            << "the repainted region differs from a whole paint, in " << r.getBounds().toString();
    }
}

TEST_F (PollRepaint, APlayheadDrawnWhereItWasRepaintsNothing)
{
    pollAfterPlaying (48000);
    auto painted = p.engine.playPosition.load();
    const auto atPainted = paintWhole();
    int still = 0, moved = 0;
    // 256 samples a poll: a 3-minute take fitted to the map moves the playhead by 1/50 px.
    for (int i = 0; i < 100 && (still < 3 || moved < 3); ++i)
    {
        const auto r = pollAfterPlaying (256);
        const auto now = p.engine.playPosition.load();
        if (e->timeline.playheadMovesOnScreen (painted, now))
        {
            ++moved;
            EXPECT_FALSE (r.isEmpty()) << "the playhead moved on screen but was not repainted, poll " << i;
            painted = now;
            continue;
        }
        ++still;
        EXPECT_TRUE (r.isEmpty()) << "poll " << i << " repainted " << r.getBounds().toString()
                                  << " with the playhead drawn where it was";
        if (moved == 0)
        {
            EXPECT_EQ (differingPixels (atPainted, paintWhole(), 0), 0)
                << "the window looks different " << now - painted << " samples on, poll " << i;
        }
    }
    EXPECT_GE (still, 3);
    EXPECT_GE (moved, 3);
}
