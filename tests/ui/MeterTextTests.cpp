// The Output card's column texts and geometry, the Aim tab, the Aim numbers, the Output knob's
// text, the VU needle's law and the VU page's lines, as tables.

#include "ui/review/MeterTexts.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// These characters are spelled as UTF-8 bytes and wrapped in CharPointer_UTF8, because a plain
// char literal given to juce::String is expected to be ASCII. This minus is not the ASCII hyphen:
// the Aim texts use it, while the column and knob texts use the hyphen, so the two must not be
// swapped.
const juce::String minus (juce::CharPointer_UTF8 ("\xe2\x88\x92"));
const juce::String check (juce::CharPointer_UTF8 ("\xe2\x9c\x93"));
const juce::String dot (juce::CharPointer_UTF8 ("\xc2\xb7"));
const juce::String infinity (juce::CharPointer_UTF8 ("\xe2\x88\x9e"));

// With ride set, positive values get a plus sign. Without it the value is a level, and the
// infinity text takes over between -59.4, which still shows as a number, and -59.5, which does
// not.
TEST (MeterColumns, ValueTexts)
{
    struct Case
    {
        float v;
        bool ride;
        juce::String text;
    };
    const Case cases[] = {
        { 0.04f, true, "0.0" },   { -0.04f, true, "0.0" },  { 1.26f, true, "+1.3" }, { -2.0f, true, "-2.0" },
        { -12.34f, false, "-12.3" }, { 0.0f, false, "0.0" }, { -59.4f, false, "-59.4" },
        { -59.5f, false, "-" + infinity }, { -120.0f, false, "-" + infinity },
    };
    for (const auto& c : cases)
        EXPECT_EQ (meterText::columnValue (c.v, c.ride), c.text) << c.v;
}

// The ride column is centred on y = 94 and moves 17 px for 3 dB, so it reaches its ends, 60 and
// 128, at 6 dB either way and clamps there. By that scale 0.04 dB would be about 0.2 px.
TEST (MeterColumns, Geometry)
{
    EXPECT_FLOAT_EQ (meterText::rideCapY (0.0f), 94.0f);
    EXPECT_FLOAT_EQ (meterText::rideCapY (9.0f), 60.0f);
    EXPECT_FLOAT_EQ (meterText::rideCapY (-9.0f), 128.0f);
    EXPECT_FLOAT_EQ (meterText::rideCapY (-6.0f), 128.0f);
    EXPECT_FLOAT_EQ (meterText::rideCapY (3.0f), 77.0f);
    EXPECT_LT (meterText::rideCapY (0.04f), 94.0f);
    EXPECT_GT (meterText::rideCapY (0.04f), 93.0f) << "a bar about 1 px high";

    // Levels use the same 60 to 128 span for -60 to 0 dB, with y growing downwards: -30 dB lies
    // halfway, at 94. Values beyond either end are clamped, so +6 dB fills the column and no more.
    EXPECT_FLOAT_EQ (meterText::levelTop (-70.0f), 128.0f) << "no fill below -60";
    EXPECT_FLOAT_EQ (meterText::levelTop (-60.0f), 128.0f);
    EXPECT_FLOAT_EQ (meterText::levelTop (-30.0f), 94.0f);
    EXPECT_FLOAT_EQ (meterText::levelTop (6.0f), 60.0f);

    // The Aim band of the preamp pad runs from -41 to -35 dB and its tick sits at -38.
    EXPECT_FLOAT_EQ (meterText::aimScaleY (-35.0f), 128.0f - 68.0f * 25.0f / 60.0f);
    // -41 dB is 19 dB above the -60 floor, so it lies 68 * 19 / 60, about 21.5 px, above the
    // bottom at 128.
    EXPECT_FLOAT_EQ (meterText::aimScaleY (-41.0f), 128.0f - 68.0f * 19.0f / 60.0f);
    // Mode 0 has a target too, the same as mode 1, because the tab still judges the level while
    // Aim is off.
    EXPECT_FLOAT_EQ (meterText::aimTargetDb (0), -18.0f);
    EXPECT_FLOAT_EQ (meterText::aimTargetDb (1), -18.0f);
    EXPECT_FLOAT_EQ (meterText::aimTargetDb (2), -38.0f);
}

// The judged level is avg + eff against the mode's target: -20 + 3 is -17, 1 dB from -18, so it
// gets the check mark. Past 3 dB the distance is written out instead, as -18 + 4.5 = -13.5 gives
// 4.5 hot. An average of -120 counts as no level even when hasLevel is true, and then only the
// mode's name remains.
TEST (AimTab, Texts)
{
    struct Case
    {
        int mode;
        bool hasLevel;
        float avg, eff;
        juce::String text;
    };
    const Case cases[] = {
        { 0, false, -120.0f, 0.0f, "Aim off" },
        { 1, false, -120.0f, 0.0f, "Aim " + minus + "18" },
        { 2, true, -120.0f, 0.0f, "Aim pad" },
        { 1, true, -20.0f, 3.0f, "Aim " + minus + "18 " + check },
        { 1, true, -23.0f, 0.0f, "Aim " + minus + "18 " + dot + " 5.0 low" },
        { 1, true, -18.0f, 4.5f, "Aim " + minus + "18 " + dot + " 4.5 hot" },
        { 0, true, -21.0f, 0.0f, "Aim off " + check },          // Off is measured against -18
        { 0, true, -30.0f, 0.0f, "Aim off " + dot + " 12.0 low" },
        { 2, true, -40.0f, 0.0f, "Aim pad " + check },
        { 1, true, -15.0f, 0.0f, "Aim " + minus + "18 " + check }, // exactly 3 dB off still counts
    };
    for (const auto& c : cases)
        EXPECT_EQ (meterText::aimTabText (c.mode, c.hasLevel, c.avg, c.eff), c.text) << c.text;
}

// The decimals argument is a minimum, not a limit: with 0, -18 loses its decimal but 2.5 keeps it.
// Rounding comes before the sign, so -0.04 has none, and the half in -2.25 goes away from zero to
// 2.3.
TEST (AimNumbers, SignedWithMinusSign)
{
    struct Case
    {
        float x;
        int decimals;
        juce::String text;
    };
    const Case cases[] = {
        { 0.04f, 1, "0.0" },  { -0.04f, 0, "0" },         { 1.5f, 1, "+1.5" },      { -2.25f, 1, minus + "2.3" },
        { -18.0f, 0, minus + "18" }, { -38.0f, 0, minus + "38" }, { 2.5f, 0, "+2.5" }, { -17.2f, 1, minus + "17.2" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (meterText::aimDb (c.x, c.decimals), c.text) << c.x;
}

// Aim's value replaces the knob's own text only when both flags are true; otherwise the given text
// comes back unchanged. The position is the value's share of the range, (-6 + 12) / 24 = 0.25,
// held within 0 to 1.
TEST (OutputKnob, TextAndPositionWhileAimSetsIt)
{
    EXPECT_EQ (meterText::outputKnobText (true, true, -3.04f, "1.0 dB"), "-3.0 dB");
    EXPECT_EQ (meterText::outputKnobText (true, false, -3.0f, "1.0 dB"), "1.0 dB") << "not measured yet";
    EXPECT_EQ (meterText::outputKnobText (false, true, -3.0f, "1.0 dB"), "1.0 dB");
    EXPECT_DOUBLE_EQ (meterText::aimKnobPosition (0.0f, -12.0, 12.0), 0.5);
    EXPECT_DOUBLE_EQ (meterText::aimKnobPosition (-6.0f, -12.0, 12.0), 0.25);
    EXPECT_DOUBLE_EQ (meterText::aimKnobPosition (30.0f, -12.0, 12.0), 1.0);
    EXPECT_DOUBLE_EQ (meterText::aimKnobPosition (-30.0f, -12.0, 12.0), 0.0);
}

// The angle is linear in amplitude, 10^(vu / 20), not in dB. The span from -20 (0.1) to +3 (about
// 1.413) covers 96 degrees, some 73.14 per unit, so 0 VU lands at -48 + 0.9 * 73.14 = 17.83.
// Outside the scale the needle stops at -49.5 and 50.88. The tolerance allows for the table's two
// decimals.
TEST (VuNeedle, AngleLaw)
{
    struct Case
    {
        float vu, degrees;
    };
    const Case cases[] = {
        { -20.0f, -48.0f }, { -10.0f, -32.18f }, { -7.0f, -22.64f }, { -5.0f, -14.18f }, { -3.0f, -3.53f },
        { -2.0f, 2.78f },   { -1.0f, 9.87f },    { 0.0f, 17.83f },   { 1.0f, 26.75f },   { 2.0f, 36.76f },
        { 3.0f, 48.0f },    { -25.0f, -49.5f },  { -22.0f, -49.5f }, { 5.0f, 50.88f },   { 40.0f, 50.88f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (meterText::vuAngleDegrees (c.vu), c.degrees, 0.006f) << c.vu;
}

// In mode 0 the second argument makes no difference, since the trim is the user's own. In the
// other modes a value appears only once there is a level to set it from.
TEST (VuPage, Lines)
{
    EXPECT_EQ (meterText::vuOutputLine (0, false, 1.5f), "Output +1.5 dB, your trim");
    EXPECT_EQ (meterText::vuOutputLine (0, true, 0.04f), "Output 0.0 dB, your trim");
    EXPECT_EQ (meterText::vuOutputLine (1, true, -2.25f), "Output " + minus + "2.3 dB, set by Aim");
    EXPECT_EQ (meterText::vuOutputLine (2, false, 3.0f), "Aim sets Output after Analyze");

    struct Case
    {
        int mode;
        bool hasLevel;
        float avg, eff;
        bool peaks;
        juce::String text;
        bool measured, onTarget;
    };
    // The average shown already includes eff: -26 + 3 = -23, which is 5.0 under -18. The peaks
    // flag alone does not add the note about peaks: the third row sets it with no gain in mode 2
    // and gets none. As on the tab, exactly 3 dB off is on target, 3.1 is not, and an average of
    // -120 counts as unmeasured.
    const Case cases[] = {
        { 1, true, -20.0f, 2.8f, false, "Avg out " + minus + "17.2 dBFS " + check + " in the sweet spot", true, true },
        { 1, true, -26.0f, 3.0f, true, "Avg out " + minus + "23.0 dBFS " + dot + " 5.0 dB under (peaks limit it)", true,
          false },
        { 2, true, -45.0f, 0.0f, true, "Avg out " + minus + "45.0 dBFS " + dot + " 7.0 dB under", true, false },
        { 1, true, -15.0f, 0.0f, false, "Avg out " + minus + "15.0 dBFS " + check + " in the sweet spot", true, true },
        { 1, true, -14.9f, 0.0f, false, "Avg out " + minus + "14.9 dBFS " + dot + " 3.1 dB over", true, false },
        { 1, false, -120.0f, 0.0f, false, "Analyze first: Aim sets Output from the whole take", false, false },
        { 2, true, -120.0f, 0.0f, false, "Analyze first: Aim sets Output from the whole take", false, false },
    };
    for (const auto& c : cases)
    {
        const auto line = meterText::vuAverageLine (c.mode, c.hasLevel, c.avg, c.eff, c.peaks);
        EXPECT_EQ (line.text, c.text);
        EXPECT_EQ (line.measured, c.measured) << c.text;
        EXPECT_EQ (line.onTarget, c.onTarget) << c.text;
    }
}
} // namespace
