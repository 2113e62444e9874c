// The map's and panels' short texts: times, gains and segment kinds.

#include "ui/look/TextPainters.h"

#include <gtest/gtest.h>

namespace
{
// Rounds to whole tenths before splitting off the minutes: 65.26 s becomes 653 tenths, so 1 minute
// and 05.3. Negative times read as zero, and there is no hours field, so 3599.99 s gives 60:00.0.
TEST (TimeText, MinutesAndTenths)
{
    struct Case
    {
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        { 5.04, "0:05.0" },   { 65.26, "1:05.3" },  { -3.0, "0:00.0" },   { 0.0, "0:00.0" },
        { 600.0, "10:00.0" }, { 9.95, "0:10.0" },   { 59.94, "0:59.9" },  { 3599.99, "60:00.0" },
        // Rounding to tenths comes first, so a time just under a minute carries into the minutes.
        { 59.96, "1:00.0" },  { 119.97, "2:00.0" }, { 60.0, "1:00.0" },   { 125.0, "2:05.0" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (timeText (c.seconds), juce::String (c.text)) << c.seconds;
}

// Sweeps 0 to 399.99 s in hundredths, across six minute boundaries, to catch a carry that the
// table above misses. A seconds part of 60.0 would still be four characters long, so the length
// check alone cannot find it.
TEST (TimeText, SecondsNeverReachSixty)
{
    for (int hundredths = 0; hundredths < 100 * 400; ++hundredths)
    {
        const auto t = timeText (hundredths / 100.0);
        const auto seconds = t.fromFirstOccurrenceOf (":", false, false);
        ASSERT_EQ (seconds.length(), 4) << t;
        ASSERT_LT (seconds.getDoubleValue(), 60.0) << t;
    }
}

// The sign is chosen after rounding: -0.04 rounds to zero and loses its minus, while 0.06 becomes
// +0.1.
TEST (DbText, SignOneDecimalAndZero)
{
    struct Case
    {
        float db;
        const char* text;
    };
    const Case cases[] = { { 0.04f, "0.0 dB" },  { -0.04f, "0.0 dB" }, { 0.0f, "0.0 dB" },
                           { -2.26f, "-2.3 dB" }, { 3.0f, "+3.0 dB" },  { 0.06f, "+0.1 dB" },
                           { -12.0f, "-12.0 dB" } };
    for (const auto& c : cases)
        EXPECT_EQ (dbText (c.db, 7), juce::String (c.text)) << c.db;
}

// Only roles 0 and 3 change their wording with the source here; 1 and 2 read the same for both
// sources tried. Roles outside 0 to 3 give an empty text.
TEST (RoleLabel, ByRoleAndSource)
{
    struct Case
    {
        int role;
        gw::Source source;
        const char* text;
    };
    const Case cases[] = {
        { 0, gw::Source::Vocal, "Word" },         { 0, gw::Source::Bass, "Note" },
        { 1, gw::Source::Vocal, "Held note" },    { 1, gw::Source::Guitar, "Held note" },
        { 2, gw::Source::Vocal, "Fade-out" },     { 2, gw::Source::General, "Fade-out" },
        { 3, gw::Source::Vocal, "Consonant / breath" }, { 3, gw::Source::Bass, "Short sound" },
        { 4, gw::Source::Vocal, "" },             { -1, gw::Source::Keys, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (roleLabel (c.role, c.source), juce::String (c.text)) << c.role;
}
} // namespace
