// Renders the performance map of the project's example take, analysed through the processor,
// in both themes with a selected move and the hover card over it, into map-light.png and
// map-dark.png beside the test binary for a person to look at.

#include "LookTestSupport.h"

#include "tests/support/ExampleTake.h"
#include "tests/support/TempUserFolder.h"
#include "ui/look/TextPainters.h"
#include "ui/look/map/TakeLayers.h"
#include "ui/look/map/TimelineView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace
{
juce::File pictureFile (const char* name)
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile (name);
}

/** The largest listed move: the one the picture selects and hovers. */
const gw::Segment* largestMove (const TimelineView& map, const GainwrightProcessor::View& view)
{
    const gw::Segment* best = nullptr;
    for (const auto* s : map.reviewList (view, 0))
        if (best == nullptr || std::abs (s->suggestedDb) > std::abs (best->suggestedDb))
            best = s;
    return best;
}

/** A Lock inside the first phrase, a Protect mark over the third and a chorus from the fourth to the end,
    made through the processor's own edit operations as the map's drags make them. */
void markTheTake (GainwrightProcessor& p)
{
    const auto view = p.loadView();
    const auto& phrases = view->plan->phrases;
    const std::int64_t hop = view->hop;
    const auto& first = phrases.front();
    const auto third = (first.end - first.start) / 3;
    p.addLock ((first.start + third) * hop, (first.start + 2 * third) * hop);
    p.addProtect (phrases[2].start * hop, phrases[2].end * hop);
    {
        GainwrightProcessor::FairLock::Scoped hold (p.editLock);
        auto edits = p.edits;
        edits.choruses.push_back ({ phrases[3].start * hop, phrases.back().end * hop, false });
        p.changeEdits (edits, true);
    }
    p.messageThreadTick();
}

/** Up to `n` listed moves other than `except` that go the same way, for the similar-move marks. */
std::vector<std::int64_t> movesLike (const TimelineView& map, const GainwrightProcessor::View& view,
                                     const gw::Segment& except, size_t n)
{
    std::vector<std::int64_t> starts;
    for (const auto* s : map.reviewList (view, 0))
        if (s->start != except.start && (s->suggestedDb > 0.0f) == (except.suggestedDb > 0.0f) && starts.size() < n)
            starts.push_back (s->start);
    return starts;
}

TEST (MapTakePicture, ExampleTakeInBothThemes)
{
    gwtest::TempUserFolder files ("gw-map-picture");
    const auto wav = files.folder.getChildFile ("example-take.wav");
    ASSERT_TRUE (gwtest::writeExampleTake (wav)) << "python3 and scripts/make-example-take.py are needed";
    juce::AudioBuffer<float> audio;
    double rate = 0.0;
    ASSERT_TRUE (gwtest::readWav (wav, audio, rate));

    GainwrightProcessor processor;
    // The host skips two seconds in the pause after the third phrase: a stretch never analysed.
    ASSERT_TRUE (gwtest::analyse (processor, audio, rate, { 1, (std::int64_t) (8.6 * rate), (std::int64_t) (2.0 * rate) }));
    ASSERT_EQ (processor.status.load(), 4);
    ASSERT_NE (processor.loadView()->plan, nullptr);
    ASSERT_GE (processor.loadView()->plan->phrases.size(), 4u);
    markTheTake (processor);
    const auto view = processor.loadView();
    ASSERT_FALSE (view->levels.empty());
    ASSERT_EQ (view->locks.size(), 1u);
    ASSERT_EQ (view->protects.size(), 1u);
    ASSERT_EQ (view->choruses.size(), 1u);
    ASSERT_GE (view->plan->played.size(), 2u) << "the skipped stretch splits the played regions";

    TimelineView map (processor);
    map.setSize (819, 332);
    const auto* move = largestMove (map, *view);
    ASSERT_NE (move, nullptr) << "the example take has moves to review";
    map.selectedStart = move->start;
    map.similarMoves = movesLike (map, *view, *move, 2);
    for (const auto* s : map.reviewList (*view, 0))
        if (s->suggestedDb < 0.0f)
            map.glowMoves = { s->start }; // the last cut glows, as under a hovered filter button
    map.glow = 0.8f;

    // The host plays in the second phrase: the playhead shows in the overview and the main area.
    processor.engine.playPosition.store (view->plan->phrases[1].start * view->hop);
    processor.engine.playing.store (true);

    for (const auto& theme : gw::ui::themes())
    {
        GWLook look;
        look.theme = theme;
        map.theme = &look.theme;
        map.fitAll = true;

        // One paint settles the fit-all range, so the hover can be put over the move's middle.
        auto image = lookTest::blank (819, 332);
        {
            juce::Graphics g (image);
            g.fillAll (theme.colour (0));
            map.paint (g);
        }
        const float hoverX = map.xOfHop (0.5 * (double) (move->start + move->end));
        map.hoverX = hoverX;
        image = lookTest::blank (819, 332);
        lookTest::RecordingContext context (image);
        {
            juce::Graphics g (context);
            g.fillAll (theme.colour (0));
            map.paint (g);
        }
        map.hoverX = -1.0f;

        // The hover card stands where its rule puts it, in the card colour.
        const auto box = gw::ui::map::hoverCardBox (hoverX, map.mainArea, 3);
        EXPECT_TRUE (lookTest::near (image.getPixelAt ((int) box.getRight() - 4, (int) box.getY() + 4),
                                     theme.colour (2).overlaidWith (theme.colour (2, 0xF5)), 24))
            << theme.name;
        using lookTest::drewText;
        for (const char* bold : { "NOT ANALYZED", "PROTECTED", "LIFT", "CUT" })
            EXPECT_TRUE (drewText (context.glyphs, bold, 12.0f, true)) << bold << " " << theme.name;
        for (const char* plain : { "Silence -50 dB", "Phrase 1", "dB", "-24", "+3", "0:02.0" })
            EXPECT_TRUE (drewText (context.glyphs, plain, 12.0f, false)) << plain << " " << theme.name;
        const auto chorus = gw::ui::map::chorusLabel (view->chorusOn,
                                                      gw::ui::map::chorusLiftAt (view->curve.get(), view->choruses[0].start));
        EXPECT_TRUE (drewText (context.glyphs, chorus, 12.0f, true)) << chorus;
        const double hoverSeconds = map.hopAt (hoverX) * view->hop / view->sampleRate;
        EXPECT_TRUE (drewText (context.glyphs, timeText (hoverSeconds), 12.0f, true)) << "the hover card's time";

        const auto file = pictureFile (theme.dark ? "map-dark.png" : "map-light.png");
        file.deleteFile();
        {
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
            juce::PNGImageFormat png;
            ASSERT_TRUE (png.writeImageToStream (image, out));
        }
        EXPECT_GT (file.getSize(), 10000);
        std::cout << "map written to " << file.getFullPathName() << std::endl;
    }
    processor.engine.playing.store (false);
    map.theme = nullptr;
}
} // namespace
