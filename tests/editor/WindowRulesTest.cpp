// The window's pure rules as tables: sizes and scales, the poll's texts and ballistics, the tour's
// placement and the settings file.

#include "ui/editor/PollRules.h"
#include "ui/editor/SettingsFile.h"
#include "ui/editor/TourLayout.h"
#include "ui/editor/WindowScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <limits>

#include <sys/stat.h>

namespace
{
using Size = juce::Point<int>;

// Each side proposes a scale, w / 1120 and h / 700; the larger is held to 0.9 to 2.2 and both
// result sides come from it. So 500 x 300 proposes 0.45 and 0.43 and is raised to 1008 x 630, and
// a zero or negative side simply loses to the other one or to the lower limit.
TEST (WindowScale, GripTurnsAnyProposedSizeIntoACanvasSizeWithinTheLimits)
{
    struct Case
    {
        int w, h;
        Size expected;
    };
    const Case cases[] = {
        { 900, 700, { 1120, 700 } },   // the larger scale wins
        { 3000, 1000, { 2464, 1540 } }, // capped at 2.2
        { 500, 300, { 1008, 630 } },    // raised to 0.9
        { 500, 900, { 1440, 900 } },    // s = 900 / 700
        { 100, 100, { 1008, 630 } },
        { 1400, 875, { 1400, 875 } },
        { 1680, 0, { 1680, 1050 } },
        { 0, 0, { 1008, 630 } },
        { -50, -50, { 1008, 630 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (windowScale::constrainProposedSize (c.w, c.h), c.expected) << c.w << " x " << c.h;

    // Sweep: every result keeps the aspect ratio (to the pixel) and the limits.
    for (int w = 0; w <= 3200; w += 37)
        for (int h = 0; h <= 2000; h += 53)
        {
            const auto s = windowScale::constrainProposedSize (w, h);
            EXPECT_GE (s.x, windowScale::minWidth);
            EXPECT_LE (s.x, windowScale::maxWidth);
            EXPECT_GE (s.y, windowScale::minHeight);
            EXPECT_LE (s.y, windowScale::maxHeight);
            // The difference is zero at exactly 1120:700. One pixel of height is worth 1120 here
            // and one of width 700, so sides rounded separately by up to half a pixel each reach
            // at most 910 and still pass.
            EXPECT_LE (std::abs (s.x * 700 - s.y * 1120), 1120);
        }
}

TEST (WindowScale, OpeningSizeFollowsTheStoredScaleWithinTheLimits)
{
    struct Case
    {
        float scale;
        Size expected;
    };
    // NaN and infinity open at scale 1 instead of being clamped: infinity would otherwise end at
    // the 2.2 limit, and NaN passes through comparisons without being caught by either limit.
    const Case cases[] = {
        { 1.0f, { 1120, 700 } },
        { 1.25f, { 1400, 875 } },
        { 2.2f, { 2464, 1540 } },
        { 0.9f, { 1008, 630 } },
        { 2.5f, { 2464, 1540 } }, // a project may hold up to 2.5; the window may not
        { 0.5f, { 1008, 630 } },
        { std::numeric_limits<float>::quiet_NaN(), { 1120, 700 } },
        { std::numeric_limits<float>::infinity(), { 1120, 700 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (windowScale::openingSize (c.scale), c.expected) << c.scale;
}

TEST (WindowScale, GripSideAndSizeChips)
{
    // The side grows with the scale but is never under 18: 0.9 would give 16.2 and stays at 18,
    // while 2.2 gives 39.6 and comes out as 40.
    EXPECT_EQ (windowScale::gripSide (0.9f), 18);
    EXPECT_EQ (windowScale::gripSide (1.0f), 18);
    EXPECT_EQ (windowScale::gripSide (1.5f), 27);
    EXPECT_EQ (windowScale::gripSide (2.2f), 40);

    struct Case
    {
        int width;
        int lit; // the one chip lit, or 0
    };
    // A chip lights a little off its exact width too: 1131 is 11 pixels from 1120 and still lights
    // 100, but 1700 is 20 pixels from 1680 and lights nothing. 1064 lies halfway between the 90
    // and 100 chips and belongs to neither.
    const Case cases[] = { { 1008, 90 }, { 1064, 0 }, { 1120, 100 }, { 1131, 100 }, { 1400, 125 }, { 1680, 150 },
                           { 1691, 150 }, { 1700, 0 }, { 2464, 0 } };
    // Every chip is asked about every width, so two chips lit at once would fail as surely as the
    // wrong one.
    for (const auto& c : cases)
        for (const int chip : { 90, 100, 125, 150 })
            EXPECT_EQ (windowScale::sizeChipLit (c.width, chip), chip == c.lit) << c.width << " px, chip " << chip;
    EXPECT_EQ (windowScale::widthPercent (1064), 95);
    // 1131 / 1120 is 1.0098, read as 101 percent, although the 100 chip is still lit at that
    // width. The readout and the chips follow separate rules.
    EXPECT_EQ (windowScale::widthPercent (1131), 101);
}

// After 30 days the phase is about 15.5 million radians, where neighbouring floats lie a whole
// radian apart. A phase kept in single precision would make the glow jump, so it has to be reduced
// to one turn in a wider type first.
TEST (PollRules, TheGlowPulsesSmoothlyAfterDaysOfUptime)
{
    constexpr std::uint32_t day = 24u * 60u * 60u * 1000u;
    constexpr std::uint32_t pulse = 1047; // 2 pi / 0.006 ms, rounded down
    // The last start sits just below the top of the 32-bit counter. The loop ends at 0xfffffffe,
    // so even the t + 1 below reaches only 0xffffffff and does not wrap to zero.
    for (const std::uint32_t start : { 0u, day, 30u * day, 0xffffffffu - pulse })
    {
        std::set<float> levels;
        float steepest = 0.0f;
        for (std::uint32_t t = start; t < start + pulse; ++t)
        {
            const float level = pollRules::glowLevel (t);
            EXPECT_NEAR (level, std::sin (std::fmod ((long double) t * 0.006L, 2.0L * 3.14159265358979323846L)) * 0.5 + 0.5,
                         1.0e-5)
                << t;
            levels.insert (level);
            steepest = std::max (steepest, std::abs (pollRules::glowLevel (t + 1) - level));
        }
        // A phase that advances in coarse steps repeats the same levels, so the count of distinct
        // values catches it even where single values look plausible.
        EXPECT_GT (levels.size(), 900u) << start;
        // The slope of 0.5 * sin (0.006 t) is at most 0.5 * 0.006 = 0.003 per millisecond; the
        // extra 0.0001 leaves room for float rounding.
        EXPECT_LT (steepest, 0.0031f) << start << ": one millisecond moves the glow by at most 0.003";
    }
}

TEST (PollRules, AnalyzeButtonByStatus)
{
    struct Case
    {
        int status;
        const char* text;
        bool warns, toggled;
    };
    // Statuses outside 0 to 6, here 7 and -1, read as status 0. Only 1 and 2 show the button
    // pressed and only 5 and 6 warn, so 3 changes the text alone.
    const Case cases[] = {
        { 0, "Analyze", false, false },        { 1, "Stop analyze", false, true },
        { 2, "Stop analyze", false, true },    { 3, "Analyzing...", false, false },
        { 4, "Analyze again", false, false },  { 5, "Re-analyze", true, false },
        { 6, "Re-analyze", true, false },      { 7, "Analyze", false, false },
        { -1, "Analyze", false, false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (pollRules::analyzeText (c.status), c.text) << c.status;
        EXPECT_EQ (pollRules::analyzeWarns (c.status), c.warns) << c.status;
        EXPECT_EQ (pollRules::analyzeToggled (c.status), c.toggled) << c.status;
    }
}

TEST (PollRules, MetersRiseFastFallSlowAndStayFinite)
{
    // Rising from -120 toward -20: 60 % of the remaining distance each run.
    float shown = -120.0f;
    // The distance is 100, so one run moves 60 up to -60; the next covers 60 percent of the
    // remaining 40 and lands on -36.
    shown = pollRules::easeLevel (shown, -20.0f);
    EXPECT_FLOAT_EQ (shown, -60.0f);
    shown = pollRules::easeLevel (shown, -20.0f);
    EXPECT_FLOAT_EQ (shown, -36.0f);
    // Falling back: 18 % a run.
    EXPECT_FLOAT_EQ (pollRules::easeLevel (-20.0f, -120.0f), -38.0f);
    // Below the floor and not finite both read -120.
    EXPECT_FLOAT_EQ (pollRules::easeLevel (-120.0f, -300.0f), -120.0f);
    // A target that is not finite has to be replaced before the step, since NaN or infinity mixed
    // into the shown level would stay there on all later runs. Read as -120, it moves -20 down by
    // 18 percent of 100, to -38.
    EXPECT_FLOAT_EQ (pollRules::easeLevel (-20.0f, std::numeric_limits<float>::quiet_NaN()), -38.0f);
    EXPECT_FLOAT_EQ (pollRules::easeLevel (-20.0f, std::numeric_limits<float>::infinity()), -38.0f);

    // The ride moves 35 percent of the distance in both directions, unlike the meters: 0.7 of the
    // 2 either way.
    EXPECT_FLOAT_EQ (pollRules::easeRide (0.0f, 2.0f), 0.7f);
    EXPECT_FLOAT_EQ (pollRules::easeRide (2.0f, 0.0f), 1.3f);
    EXPECT_TRUE (std::isfinite (pollRules::easeRide (0.0f, std::numeric_limits<float>::quiet_NaN())));
}

TEST (PollRules, AimNeedleHeadsForTheTargetOrRestsAtTheBottom)
{
    struct Case
    {
        bool playing;
        float average;
        int mode;
        float target;
    };
    // The target is the average minus the aimed level, -18 for modes 0 and 1 and -38 for mode 2,
    // held between -25 and 5. At -10 in mode 1 the difference is 8 and stops at 5; at -120 it is
    // -102 and stops at -25.
    const Case cases[] = {
        { true, -18.0f, 0, 0.0f },    // Aim Off still measures against -18
        { true, -20.0f, 1, -2.0f },
        { true, -38.0f, 2, 0.0f },
        { true, -10.0f, 1, 5.0f },    // capped at +5
        { true, -120.0f, 1, -25.0f }, // floor
        { false, -18.0f, 1, -25.0f }, // stopped
        { true, std::numeric_limits<float>::quiet_NaN(), 1, -25.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (pollRules::aimDeltaTarget (c.playing, c.average, c.mode), c.target);

    // The float is turned into one of the modes 0 to 2 and values outside end at the nearest. NaN
    // needs its own answer, since converting it to int is undefined in C++.
    EXPECT_EQ (pollRules::aimModeOf (1.4f), 1);
    EXPECT_EQ (pollRules::aimModeOf (7.0f), 2);
    EXPECT_EQ (pollRules::aimModeOf (-3.0f), 0);
    EXPECT_EQ (pollRules::aimModeOf (std::numeric_limits<float>::quiet_NaN()), 0);

    // From either side the needle halves its distance to -25 every run.
    float up = 5.0f, down = -60.0f;
    // Thirty halvings shrink the starting distances of 30 and 35 by a factor of about a billion,
    // so only float rounding is left. Starting at -60, below the lowest target, shows that the
    // needle also recovers upward.
    for (int i = 0; i < 30; ++i)
    {
        up = pollRules::easeAimDelta (up, -25.0f);
        down = pollRules::easeAimDelta (down, -25.0f);
    }
    EXPECT_NEAR (up, -25.0f, 1e-4f);
    EXPECT_NEAR (down, -25.0f, 1e-4f);
}

TEST (PollRules, MovePanelFadesInOverThreeRuns)
{
    float fade = 0.0f;
    // The bytes fit a step of 0.34: 0.34 * 255 is 86.7, 0.68 * 255 is 173.4, and the third sum of
    // 1.02 is held at 1. Without that cap the alpha would exceed a byte.
    const int bytes[] = { 87, 173, 255 };
    for (const int expected : bytes)
    {
        fade = pollRules::fadeStep (fade);
        EXPECT_EQ (pollRules::fadeAlphaByte (fade), expected);
    }
    EXPECT_FLOAT_EQ (fade, 1.0f);
    EXPECT_FLOAT_EQ (pollRules::fadeStep (1.0f), 1.0f);
}

TEST (PollRules, MapSignatureNamesEveryInput)
{
    // The seven whole-number parts all get different values, so two fields written in the wrong
    // order would change the text.
    pollRules::MapState m;
    m.playPos = -480;
    m.playing = true;
    m.status = 4;
    m.auditionPos = 120;
    m.hearing = 2;
    m.viewIdentity = 7;
    m.reviewFilter = 3;
    m.showSmall = true;
    // Silence is written with one decimal, so -50.04 and -50.0 give the same signature and
    // differences that small do not count as a change.
    m.silenceDb = -50.04f;
    EXPECT_EQ (pollRules::mapSignature (m), "-480|1|4|120|2|7|3s|-50.0");
    // The small flag has no field of its own: it is the "s" after the filter number, and clearing
    // it must leave the number and the separators as they were.
    m.showSmall = false;
    m.playing = false;
    EXPECT_EQ (pollRules::mapSignature (m), "-480|0|4|120|2|7|3|-50.0");
}

TEST (PollRules, PlayheadFollowKeepsTheHeadInSight)
{
    // In view, left of the last 12 %: the view stays.
    EXPECT_FALSE (pollRules::followPlayhead (0.0, 100.0, 50.0, 0, 1000).has_value());
    // 88 is exactly where the last 12 percent begins and still counts as in view.
    EXPECT_FALSE (pollRules::followPlayhead (0.0, 100.0, 88.0, 0, 1000).has_value());
    // Past it: the head lands 20 % into the view.
    auto r = pollRules::followPlayhead (0.0, 100.0, 90.0, 0, 1000);
    ASSERT_TRUE (r.has_value());
    EXPECT_DOUBLE_EQ (r->start, 70.0);
    EXPECT_DOUBLE_EQ (r->end, 170.0);
    // At the end of the take it stops with the last hop 5 % of the span from the right edge.
    r = pollRules::followPlayhead (800.0, 900.0, 990.0, 0, 999);
    ASSERT_TRUE (r.has_value());
    // Placing 990 at 20 percent would start the view at 970 and show mostly nothing past the
    // take's last hop. The start is held at 905, which puts the right edge of the 100-hop span at
    // 1005.
    EXPECT_DOUBLE_EQ (r->start, 1000.0 - 95.0);
    // Before the start of the view, near the first hop: not before 5 % ahead of it.
    r = pollRules::followPlayhead (500.0, 600.0, 2.0, 0, 999);
    ASSERT_TRUE (r.has_value());
    // The head at 2 would ask for a start of 2 - 20 = -18, which is held at -5, 5 percent of the
    // span before hop 0.
    EXPECT_DOUBLE_EQ (r->start, -5.0);
    // No span, no follow.
    EXPECT_FALSE (pollRules::followPlayhead (10.0, 10.0, 50.0, 0, 100).has_value());
}

TEST (TourLayout, BubblePlacesOfTheFiveSpotlights)
{
    struct Case
    {
        juce::Rectangle<int> spotlight;
        int textHeight;
        juce::Point<int> bubbleAt;
    };
    // The bubble stands 14 pixels beside the spotlight or 12 below it: 830 - 14 - 380 = 436, and
    // 61 + 340 + 12 = 413. In the last case the height is 160 + 122 = 282, so below would end at
    // 695, past 690; above would start at -233 and is moved to 10, where it covers part of the
    // spotlight.
    const Case cases[] = {
        { { 830, 61, 279, 340 }, 48, { 436, 61 } },  // This take: left of it
        { { 11, 61, 827, 340 }, 48, { 11, 413 } },   // the map: no side has room, below it
        { { 8, 594, 282, 58 }, 48, { 304, 520 } },   // Analyze: right of it, pushed up to end at 690
        { { 784, 658, 322, 38 }, 32, { 390, 536 } }, // Hearing: left, pushed up
        { { 11, 61, 827, 340 }, 160, { 11, 10 } },   // a tall text goes above, kept inside the canvas
    };
    for (const auto& c : cases)
    {
        const auto p = tourLayout::place (c.spotlight, c.textHeight);
        EXPECT_EQ (p.bubble.getPosition(), c.bubbleAt) << c.spotlight.toString();
        EXPECT_EQ (p.bubble.getWidth(), 380);
        EXPECT_EQ (p.bubble.getHeight(), c.textHeight + 122);
        EXPECT_LE (p.bubble.getBottom(), 690);
        EXPECT_GE (p.bubble.getY(), 10);
    }

    const auto p = tourLayout::place ({ 830, 61, 279, 340 }, 48);
    EXPECT_EQ (p.bubble.getHeight(), 170);
    // The row fills the bubble between margins of 16: from 436 + 16 = 452 to 734 + 66 = 800, which
    // is 816 - 16. Gaps are 6, 8 and 6, so widening one button means taking the space from
    // another.
    EXPECT_EQ (p.notNow, juce::Rectangle<int> (452, 61 + 126, 74, 30));
    EXPECT_EQ (p.never, juce::Rectangle<int> (532, 187, 128, 30));
    EXPECT_EQ (p.back, juce::Rectangle<int> (668, 187, 60, 30));
    EXPECT_EQ (p.next, juce::Rectangle<int> (734, 187, 66, 30));
}

TEST (TourLayout, SpotlightsAndLines)
{
    EXPECT_EQ (tourLayout::grown ({ 14, 600, 270, 46 }, 6), juce::Rectangle<int> (8, 594, 282, 58));
    // A negative width counts as zero before growing, so -10 becomes 0 + 2 + 2 = 4 and not -6.
    EXPECT_EQ (tourLayout::grown ({ 5, 5, -10, 4 }, 2), juce::Rectangle<int> (3, 3, 4, 8));
    // The spotlight spans both rectangles, 790 to 1100, grown by 6 on each side. When the first
    // has no width, as below, it is left out and the second stands alone.
    EXPECT_EQ (tourLayout::hearingSpotlight ({ 790, 664, 102, 26 }, { 1042, 664, 58, 26 }),
               juce::Rectangle<int> (784, 658, 322, 38));
    EXPECT_EQ (tourLayout::hearingSpotlight ({ 790, 664, 0, 26 }, { 1042, 664, 58, 26 }),
               juce::Rectangle<int> (1036, 658, 70, 38));

    EXPECT_EQ (tourLayout::counterLine (0), "1 of 5");
    EXPECT_EQ (tourLayout::counterLine (4), "5 of 5");
    EXPECT_EQ (tourLayout::titleLine (1, "Analyze"), juce::String (juce::CharPointer_UTF8 ("2  \xc2\xb7  Analyze")));
    // An index past the last step is held at the fifth, so the number shown never exceeds the
    // total.
    EXPECT_EQ (tourLayout::titleLine (9, "Hearing").substring (0, 1), "5");
}

struct SettingsFileTest : ::testing::Test
{
    // Only the name is used, for a folder. TearDown has to delete that folder with its contents,
    // because the temporary file's own clean-up does not remove a folder that still holds files.
    juce::TemporaryFile folderName;
    juce::File folder;
    juce::File file;

    void SetUp() override
    {
        folder = folderName.getFile();
        folder.createDirectory();
        file = folder.getChildFile ("settings.json");
    }
    void TearDown() override { folder.deleteRecursively(); }
};

TEST_F (SettingsFileTest, WhatSwitchesTheTourOff)
{
    struct Case
    {
        const char* content;
        bool off;
    };
    // Any value that converts to true counts, so 1 works like true. Whatever cannot be read as an
    // object with that key leaves the tour on.
    const Case cases[] = {
        { "{\"tourOff\": true}", true },
        { "{\"tourOff\": 1}", true },
        { "{\"tourOff\": false}", false },
        { "{\"other\": 3}", false },
        { "[true]", false },
        { "not json", false },
        { "", false },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (file.replaceWithText (c.content));
        EXPECT_EQ (settingsFile::tourSwitchedOff (file), c.off) << c.content;
    }

    file.deleteFile();
    EXPECT_FALSE (settingsFile::tourSwitchedOff (file)) << "missing";
    file.createDirectory();
    EXPECT_FALSE (settingsFile::tourSwitchedOff (file)) << "a folder";
}

TEST_F (SettingsFileTest, FilesAboveTheSizeLimitAreNotRead)
{
    // Builds a valid settings text of exactly `total` characters, all ASCII, so characters and
    // bytes agree. Both sizes below say tourOff, which leaves the length as the only reason for a
    // different answer.
    auto padded = [] (int total) {
        const juce::String head ("{\"tourOff\": true, \"pad\": \"");
        const juce::String tail ("\"}");
        return head + juce::String::repeatedString ("x", total - head.length() - tail.length()) + tail;
    };
    ASSERT_TRUE (file.replaceWithText (padded (65536)));
    ASSERT_EQ (file.getSize(), 65536);
    EXPECT_TRUE (settingsFile::tourSwitchedOff (file));
    ASSERT_TRUE (file.replaceWithText (padded (65537)));
    EXPECT_FALSE (settingsFile::tourSwitchedOff (file));
}

TEST_F (SettingsFileTest, HostileFilesHoldNoSettingsAndNeverHoldTheWindow)
{
    const juce::String tourOff = "{\"tourOff\": true, \"x\": ";
    // Apart from the first, the texts begin with tourOff true. A false answer therefore shows that
    // the file was refused as a whole and that nothing read before the bad part was kept.
    const juce::String cases[] = {
        // Exactly at the size limit, deep enough to overflow the parser's stack.
        juce::String::repeatedString ("[", 65536),
        tourOff + juce::String::repeatedString ("{\"a\":", 10000) + "1" + juce::String::repeatedString ("}", 10000) + "}",
        tourOff + juce::String::repeatedString ("[", 65) + juce::String::repeatedString ("]", 65) + "}",
        // Numbers the parser overflows on or reads past the end after.
        tourOff + "99999999999999999999}",
        tourOff + "1e9999999999}",
        "{\"tourOff\": true, \"x\": -",
    };
    for (const auto& text : cases)
    {
        ASSERT_TRUE (file.replaceWithText (text));
        EXPECT_FALSE (settingsFile::tourSwitchedOff (file)) << text.substring (0, 60);
    }
    // The outer object adds one level: 63 arrays make 64 levels and are read, while the 65 arrays
    // above make 66 and are refused.
    ASSERT_TRUE (file.replaceWithText (tourOff + juce::String::repeatedString ("[", 63) + juce::String::repeatedString ("]", 63) + "}"));
    EXPECT_TRUE (settingsFile::tourSwitchedOff (file)) << "nested within the bound";

    // Opening a FIFO to read it waits for a writer for ever: it counts as holding no settings.
    file.deleteFile();
    // mkfifo fails if the path exists, so the file of the previous step has to be gone first.
    ASSERT_EQ (mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_FALSE (settingsFile::tourSwitchedOff (file));
    // The result is an empty object and not a void value, so callers can use getDynamicObject()
    // without a null check.
    EXPECT_EQ (settingsFile::readSettings (file).getDynamicObject()->getProperties().size(), 0);
}

TEST_F (SettingsFileTest, SwitchingOffKeepsOtherKeysAndWritesCrLf)
{
    ASSERT_TRUE (file.replaceWithText ("{\"first\": \"a\", \"tourOff\": false, \"n\": 3}"));
    ASSERT_TRUE (settingsFile::switchTourOff (file));
    const auto written = file.loadFileAsString();
    EXPECT_TRUE (written.contains ("\r\n"));
    // Once the CR LF pairs are taken out no line feed may remain, which rules out mixed line ends.
    EXPECT_FALSE (written.replace ("\r\n", "").containsChar ('\n'));
    const auto parsed = juce::JSON::parse (written);
    EXPECT_EQ (parsed["first"].toString(), "a");
    EXPECT_EQ ((int) parsed["n"], 3);
    EXPECT_TRUE ((bool) parsed["tourOff"]);
    // tourOff was written between two other keys; removing and adding it again would move it to
    // index 2.
    EXPECT_EQ (parsed.getDynamicObject()->getProperties().getName (1).toString(), "tourOff") << "replaced in place";
    EXPECT_TRUE (settingsFile::tourSwitchedOff (file));
}

TEST_F (SettingsFileTest, SwitchingOffCreatesTheFolderAndReplacesUnreadableFiles)
{
    const auto deep = folder.getChildFile ("a/b/settings.json");
    ASSERT_TRUE (settingsFile::switchTourOff (deep));
    EXPECT_TRUE (settingsFile::tourSwitchedOff (deep));

    // This is valid JSON but not an object, so there are no keys to keep and the file becomes a
    // new object with the one setting.
    ASSERT_TRUE (file.replaceWithText ("[1, 2]"));
    ASSERT_TRUE (settingsFile::switchTourOff (file));
    const auto parsed = juce::JSON::parse (file.loadFileAsString());
    ASSERT_NE (parsed.getDynamicObject(), nullptr);
    EXPECT_EQ (parsed.getDynamicObject()->getProperties().size(), 1);
}
} // namespace
