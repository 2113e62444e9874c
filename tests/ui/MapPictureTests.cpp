// Renders the performance map over the analysed example take, in both themes, into one PNG for
// a person to check: <build folder>/map-frame.png (or the path in GW_MAP_PNG). The bands are
// outlined and named on top, so the picture also shows where each layer goes.

#include "LookTestSupport.h"
#include "MapTestSupport.h"

#include "tests/support/ExampleTake.h"
#include "ui/look/TextPainters.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

namespace
{
using namespace lookTest;

// The map's size before scaling. The themed frame is drawn at twice this size, the empty states at
// this size.
constexpr int mapWidth = 819;
constexpr int mapHeight = 332;
constexpr float zoom = 2.0f;
constexpr int gap = 16;

juce::File pictureFile (const char* variable, const char* name)
{
    // A variable that is set but empty counts as unset, so it falls back to the default place.
    if (const char* path = std::getenv (variable); path != nullptr && *path != 0)
        return juce::File (path);
    // The default lies beside the running test binary, so it does not depend on the working
    // directory.
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile (name);
}

// Returns void because gtest's ASSERT macros leave the function with a plain return. A failed
// ASSERT ends this helper but not the test that called it, so both tests call it as their last
// step.
void writePng (const juce::Image& picture, const juce::File& file)
{
    // FileOutputStream appends to a file that exists, so an older picture has to go first or its
    // bytes would stay in front of the new ones.
    file.deleteFile();
    {
        // The inner block closes the stream, and so flushes it, before the message says that the
        // picture is written.
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
        juce::PNGImageFormat png;
        ASSERT_TRUE (png.writeImageToStream (picture, out));
    }
    std::cout << "map picture written to " << file.getFullPathName() << std::endl;
}

// Draws in the map's own coordinates, so the caller must still have the origin and scale in place
// that it painted the map with.
void outlineBands (juce::Graphics& g, const TimelineView& map, const gw::ui::Theme& theme)
{
    const std::pair<const char*, juce::Rectangle<float>> bands[] = {
        { "titleArea", map.titleArea },   { "overviewStrip", map.overviewStrip }, { "timeRuler", map.timeRuler },
        { "mainArea", map.mainArea },     { "phraseStrip", map.phraseStrip },     { "gainLane", map.gainLane },
        { "hintStrip", map.hintStrip },
    };
    const auto colour = theme.colour (9, 0x99);
    for (const auto& [name, r] : bands)
    {
        g.setColour (colour);
        g.drawRect (r, 1.0f);
        // The title band's right end holds the legend, so its name goes in the middle.
        const bool title = r == map.titleArea;
        // The name sits at the bottom of its band in a strip at most 12 high. A thinner band gives
        // what is left inside the 1 pixel inset: one 10 high gets a strip of 8.
        text (g, name, r.reduced (3.0f, 1.0f).removeFromBottom (std::min (r.getHeight() - 2.0f, 12.0f)), 9.0f,
              colour, title ? juce::Justification::centred : juce::Justification::centredRight, false);
    }
}

TEST (MapPicture, FrameOverTheAnalysedExampleTakeInBothThemes)
{
    mapTest::MapRig rig;
    const auto wav = rig.files.folder.getChildFile ("example-take.wav");
    ASSERT_TRUE (gwtest::writeExampleTake (wav)) << "python3 and scripts/make-example-take.py are needed";
    juce::AudioBuffer<float> audio;
    double rate = 0.0;
    ASSERT_TRUE (gwtest::readWav (wav, audio, rate));
    ASSERT_TRUE (gwtest::analyse (*rig.processor, audio, rate));
    EXPECT_EQ (rig.processor->status.load(), 4);

    const auto view = rig.processor->loadView();
    EXPECT_GT (rig.map->reviewCount (TimelineView::filterAll), 0) << "the example take has moves to review";

    // In picture pixels: 819 * 2 = 1638 wide and 332 * 2 = 664 for each theme. With the gap of 16
    // the picture is 1344 high.
    const int width = (int) (mapWidth * zoom);
    const int panel = (int) (mapHeight * zoom);
    juce::Image picture (juce::Image::ARGB, width, 2 * panel + gap, true);
    juce::Graphics g (picture);
    g.fillAll (juce::Colours::grey);

    for (size_t i = 0; i < 2; ++i)
    {
        const auto& theme = gw::ui::themes()[i];
        // Set before both paints below, so the recorded texts and the panel in the picture belong
        // to the same theme.
        rig.look.theme = theme;

        // What the map draws, recorded in the map's own coordinates.
        auto plain = blank (mapWidth, mapHeight);
        RecordingContext context (plain);
        {
            juce::Graphics rg (context);
            rig.map->paint (rg);
        }
        EXPECT_TRUE (drewText (context.glyphs, "Performance map", 15.0f, true)) << theme.name;
        EXPECT_TRUE (drewText (context.glyphs, "Riding", 12.5f, true)) << theme.name;
        for (const char* chip : { "original", "after", "lift", "cut", "locked", "edited" })
            EXPECT_TRUE (drewText (context.glyphs, chip, 12.0f, false)) << chip;
        EXPECT_FALSE (drewText (context.glyphs, "Pick the Source", 13.0f, true)) << "a take is no empty state";

        // Restores origin, clip and scale at the end of each round. Without it the second panel
        // would be scaled twice and clipped to the first.
        juce::Graphics::ScopedSaveState keep (g);
        // Origin and clip come before the scale, so they count in picture pixels: the second panel
        // starts at 664 + 16 = 680.
        g.setOrigin (0, (int) i * (panel + gap));
        g.reduceClipRegion (0, 0, width, panel);
        g.addTransform (juce::AffineTransform::scale (zoom));
        g.fillAll (theme.colour (0));
        rig.map->paint (g);
        outlineBands (g, *rig.map, theme);
    }

    writePng (picture, pictureFile ("GW_MAP_PNG", "map-frame.png"));
}

// The screens before a take: first use, armed, and listening with seconds captured, in both
// themes, into <build folder>/map-empty.png (or GW_MAP_EMPTY_PNG).
TEST (MapPicture, EmptyStatesInBothThemes)
{
    mapTest::MapRig rig;
    auto& p = *rig.processor;
    // A hop of 480 samples at 48 kHz is 10 ms, so the 1234 frames below stand for 12.34 seconds
    // captured.
    p.take.sampleRate = 48000.0;
    p.take.hop = 480;
    for (int k = 0; k < 1234; ++k)
        p.take.frames[k] = gw::Frame {};

    // One row with the grey gap under it, 348 high. This picture is not scaled.
    const int panel = mapHeight + gap;
    juce::Image picture (juce::Image::ARGB, 2 * mapWidth + gap, 3 * panel, true);
    juce::Graphics g (picture);
    g.fillAll (juce::Colours::grey);
    for (int state = 0; state < 3; ++state)
    {
        p.status.store (state == 0 ? 0 : state);
        p.listening = state == 2;
        for (size_t i = 0; i < 2; ++i)
        {
            rig.look.theme = gw::ui::themes()[i];
            juce::Graphics::ScopedSaveState keep (g);
            // Themes go side by side and states downwards: the third state in the second theme
            // starts at (835, 696).
            g.setOrigin ((int) i * (mapWidth + gap), state * panel);
            // The clip keeps fillAll inside this cell, so the grey between the cells stays.
            g.reduceClipRegion (0, 0, mapWidth, mapHeight);
            g.fillAll (rig.look.theme.colour (0));
            rig.map->paint (g);
        }
    }
    p.listening = false;
    writePng (picture, pictureFile ("GW_MAP_EMPTY_PNG", "map-empty.png"));
}
} // namespace
