/*
 * Paints text buttons through GWLook without a window and checks what comes out: the finished
 * image, the glyphs with their position, font and colour, and the colours used for fills. A
 * button's variant is a set of named properties, and the tests pin down which property wins when
 * several are set, how the on, hover, down and disabled states change the colours, and where text,
 * icon, key cap, chevron and tick land. Expected colours are looked up by index in the theme
 * currently in the look, so a theme has to be chosen with use() before they are worked out. Text
 * positions are computed from measured text widths, which keeps them independent of the platform's
 * font.
 */
#include "LookTestSupport.h"

#include "ui/look/TextPainters.h"

#include <gtest/gtest.h>

namespace
{
using namespace lookTest;
using gw::ui::brightened;

// Gives each test a fresh look, so a theme chosen in one test does not carry over into the next.
struct ButtonLook : ::testing::Test
{
    GWLook look;
    const gw::ui::Theme& light = gw::ui::themes()[0];
    const gw::ui::Theme& dark = gw::ui::themes()[1];

    void use (const gw::ui::Theme& t) { look.theme = t; }
    // Reads the look's current theme, not a fixed one: the same index gives another colour after
    // use() has switched themes.
    juce::Colour c (int index) const { return look.theme.colour (index); }
    juce::Colour c (int index, int alpha) const { return look.theme.colour (index, (juce::uint8) alpha); }

    std::unique_ptr<juce::TextButton> button (std::vector<const char*> props, const juce::String& label = "Keep",
                                              int w = 120, int h = 30, bool on = false)
    {
        auto b = std::make_unique<juce::TextButton> (label);
        b->setBounds (0, 0, w, h);
        // The on state is part of the case under test, so it is set by hand and a click must not
        // flip it.
        b->setClickingTogglesState (false);
        b->setToggleState (on, juce::dontSendNotification);
        setProperties (*b, props);
        return b;
    }
};

// The rows with several properties fix the precedence. Big with menu gives 18, not menu's 13, and
// a menu that is also a chosen radio stays regular although a chosen radio alone is bold.
TEST_F (ButtonLook, FontsFollowTheVariantTable)
{
    struct Case { std::vector<const char*> props; bool on; float height; bool bold; };
    const Case cases[] = {
        { { "big", "menu" }, false, 18, true },  { { "more" }, false, 16, true },   { { "menu", "radio" }, true, 13, false },
        { { "radio" }, false, 13, false },       { { "radio" }, true, 13, true },   { { "seg" }, false, 13, false },
        { { "ab" }, true, 13, true },            { { "small", "dec" }, false, 12, true }, { { "chip" }, false, 12, true },
        { { "help" }, false, 12, true },         { { "quiet" }, true, 12, false },  { {}, false, 13, true },
        { { "dec", "ib", "ghost" }, false, 13, true },
    };
    for (const auto& k : cases)
    {
        auto b = button (k.props, "x", 100, 30, k.on);
        // The height passed in is deliberately far from the real 30: the expected sizes run from
        // 12 to 18, so a font scaled from this argument would fail.
        const auto font = look.getTextButtonFont (*b, 99);
        EXPECT_FLOAT_EQ (font.getHeight(), k.height) << b->getProperties().getName (0).toString();
        EXPECT_EQ (font.isBold(), k.bold) << b->getProperties().getName (0).toString();
    }
}

// The colour handed to the painting call must have no effect. Each combination is painted twice,
// once with opaque red and once with a nearly transparent colour, and the two images must match
// pixel for pixel. That is 21 variants in 2 themes, 2 toggle states and 3 mouse states, 252 pairs.
TEST_F (ButtonLook, PassedInColourNeverChangesTheDrawing)
{
    const std::vector<std::vector<const char*>> variants = {
        {}, { "ghost" }, { "back" }, { "big" }, { "big", "warn" }, { "row", "icon=src2" }, { "menu" }, { "more" },
        { "chip" }, { "ab" }, { "seg" }, { "radio" }, { "help" }, { "quiet" }, { "ok" }, { "warn" }, { "dec", "key=K" },
        { "primary" }, { "ib", "icon=undo" }, { "step" }, { "icon=src1", "chevron" },
    };
    for (const auto* theme : { &light, &dark })
    {
        use (*theme);
        for (const auto& v : variants)
            for (bool on : { false, true })
                for (int state = 0; state < 3; ++state)
                {
                    auto b = std::make_unique<juce::TextButton> ("Reduce");
                    b->setBounds (0, 0, 130, 32);
                    b->setToggleState (on, juce::dontSendNotification);
                    for (auto* p : v)
                        setProperties (*b, { p });
                    // State 0 is idle, 1 is hover and 2 is down; down is passed without hover.
                    const bool hover = state == 1, down = state == 2;
                    const auto a = paintButton (look, *b, hover, down, juce::Colours::red);
                    const auto z = paintButton (look, *b, hover, down, juce::Colour (0x10203040));
                    EXPECT_TRUE (samePixels (a.image, z.image))
                        << theme->name << " " << (v.empty() ? "plain" : v.front()) << " on " << on << " state " << state;
                }
    }
}

// Being on changes the text colour in different directions: a chip goes from index 5 to white,
// while ok and warn drop their own colour for index 5. Primary with dec gives index 5, so dec
// outranks the white of primary.
TEST_F (ButtonLook, TextColoursFollowTheRules)
{
    use (light);
    const auto white = juce::Colours::white;
    struct Case { std::vector<const char*> props; bool on; juce::Colour expected; };
    const Case cases[] = {
        { { "big" }, false, white },          { { "chip" }, true, white },         { { "chip" }, false, c (5) },
        { { "ab" }, true, white },            { { "ab" }, false, c (12) },         { { "primary" }, false, white },
        { { "primary", "dec" }, false, c (5) }, { { "ok" }, false, c (21) },       { { "ok" }, true, c (5) },
        { { "warn" }, false, c (24) },        { { "warn" }, true, c (5) },         { { "seg" }, true, c (5) },
        { { "seg" }, false, c (12) },         { { "help" }, true, c (12) },        { { "quiet" }, false, c (12) },
        { { "radio" }, true, c (5) },         { { "radio" }, false, c (12) },      { {}, false, c (5) },
        { { "menu" }, false, c (5) },         { { "back" }, false, c (27) },       { { "dec", "key=K" }, true, c (5) },
    };
    for (const auto& k : cases)
    {
        auto b = button (k.props, "Reduce", 140, 30, k.on);
        const auto painted = paintButton (look, *b, false, false);
        // Stops the test here, since front() on an empty list would be undefined.
        ASSERT_FALSE (painted.glyphs.empty()) << b->getProperties().getName (0).toString();
        // The first glyph belongs to the label. A key cap's letter is drawn last and in another
        // colour, so checking the whole list would fail for the key=K row.
        EXPECT_EQ (painted.glyphs.front().colour, k.expected) << b->getProperties().getName (0).toString() << " on " << k.on;
    }
}

TEST_F (ButtonLook, DisabledButtonsUseTheMutedColourEvenThroughAParent)
{
    use (dark);
    // Declared before the buttons, so they are destroyed first and take themselves out of the
    // parent; the parent does not own them.
    juce::Component parent;
    auto plain = button ({}, "Reduce");
    auto back = button ({ "back" }, "Back");
    parent.addAndMakeVisible (*plain);
    parent.addAndMakeVisible (*back);
    // Only the parent is switched off. A JUCE component reports itself disabled when a parent is,
    // so the look must ask for that effective state; both buttons then share index 13, although an
    // enabled back button has index 27.
    parent.setEnabled (false);

    EXPECT_EQ (paintButton (look, *plain, false, false).glyphs.front().colour, c (13));
    EXPECT_EQ (paintButton (look, *back, false, false).glyphs.front().colour, c (13));
    EXPECT_TRUE (samePixels (paintButton (look, *plain, true, false).image, paintButton (look, *plain, false, false).image))
        << "no hover look while disabled";
}

TEST_F (ButtonLook, DisabledBigButtonHasDimWhiteTextAndNoHover)
{
    for (const auto* theme : { &light, &dark })
    {
        use (*theme);
        auto b = button ({ "big" }, "Analyze", 270, 46);
        b->setEnabled (false);
        const auto hovered = paintButton (look, *b, true, false);
        const auto idle = paintButton (look, *b, false, false);
        EXPECT_TRUE (samePixels (hovered.image, idle.image)) << theme->name;
        // The resting fill must be there and the hover fill absent, even though the painting call
        // was told the mouse is over the button.
        EXPECT_TRUE (contains (hovered.fills, c (25))) << theme->name;
        EXPECT_FALSE (contains (hovered.fills, c (26))) << theme->name;
        // 0xBF is 191 of 255, about 75 percent opaque white.
        for (const auto& gl : hovered.glyphs)
            EXPECT_EQ (gl.colour, juce::Colours::white.withAlpha ((juce::uint8) 0xBF)) << theme->name;
    }
}

TEST_F (ButtonLook, BackgroundFillsFollowTheVariantRules)
{
    struct Case
    {
        const char* what;
        const gw::ui::Theme* theme;
        std::vector<const char*> props;
        bool on, hover, down;
        // A required subset, not the full list: further fills in the painting do not fail a case.
        std::vector<juce::uint32> expected; // fill colours that must appear
    };
    const auto L = &light;
    const auto D = &dark;
    // A negative alpha means the theme's colour as it stands; otherwise the alpha replaces the
    // colour's own, as in 0x2E for a chosen row in the dark theme (about 18 percent) against 0x14
    // in the light one (about 8 percent).
    auto col = [] (const gw::ui::Theme* t, int i, int a = -1) { return (a < 0 ? t->colour (i) : t->colour (i, (juce::uint8) a)).getARGB(); };
    auto br = [] (const gw::ui::Theme* t, int i, float amount) { return brightened (t->colour (i), amount).getARGB(); };

    // The two literal colours belong to the dark warning version of the big button. Pressed is
    // about 0.87 of idle in each channel: 158 becomes 137, 114 becomes 99 and 49 becomes 42.
    const std::vector<Case> cases = {
        { "ghost hover", L, { "ghost" }, false, true, false, { col (L, 15, 0xCC) } },
        { "back hover", L, { "back" }, false, true, false, { col (L, 14) } },
        { "big", L, { "big" }, false, false, false, { col (L, 25) } },
        { "big hover", L, { "big" }, false, true, false, { col (L, 26) } },
        { "big warn light", L, { "big", "warn" }, false, true, false, { col (L, 24) } },
        { "big warn dark", D, { "big", "warn" }, false, false, false, { 0xFF9E7231 } },
        { "big warn dark down", D, { "big", "warn" }, false, false, true, { 0xFF89632A } },
        { "row on dark", D, { "row" }, true, false, false, { col (D, 25, 0x2E), col (D, 27) } },
        { "row on light", L, { "row" }, true, false, false, { col (L, 25, 0x14), col (L, 27) } },
        { "row hover", L, { "row" }, false, true, false, { col (L, 14) } },
        { "menu down", L, { "menu" }, false, false, true, { col (L, 14) } },
        { "chip on hover", L, { "chip" }, true, true, false, { col (L, 26) } },
        { "chip off", L, { "chip" }, false, false, false, { col (L, 2), col (L, 3) } },
        { "chip off hover dark", D, { "chip" }, false, true, false, { br (D, 2, 0.08f), col (D, 15) } },
        { "ab off hover", L, { "ab" }, false, true, false, { col (L, 14) } },
        { "seg on dark", D, { "seg" }, true, false, false, { br (D, 14, 0.15f), col (D, 3) } },
        { "seg on light", L, { "seg" }, true, false, false, { col (L, 2), col (L, 3) } },
        { "seg hover light", L, { "seg" }, false, true, false, { br (L, 14, 0.03f) } },
        { "seg hover dark", D, { "seg" }, false, true, false, { col (D, 2) } },
        { "radio on dark", D, { "radio" }, true, false, false, { col (D, 25, 0x29), col (D, 27) } },
        { "radio on light", L, { "radio" }, true, false, false, { col (L, 25, 0x0F), col (L, 27) } },
        { "radio hover light", L, { "radio" }, false, true, false, { col (L, 11), col (L, 15) } },
        { "radio hover dark", D, { "radio" }, false, true, false, { br (D, 2, 0.06f), col (D, 15) } },
        { "radio off", L, { "radio" }, false, false, false, { col (L, 2), col (L, 3), col (L, 15) } },
        { "help", L, { "help" }, false, false, false, { col (L, 2) } },
        { "help on", D, { "help" }, true, false, false, { col (D, 14), col (D, 12) } },
        { "quiet on", L, { "quiet" }, true, false, false, { col (L, 14) } },
        { "ok dark", D, { "ok" }, false, false, false, { col (D, 9, 0x24), col (D, 21) } },
        { "ok light", L, { "ok" }, false, false, false, { col (L, 9, 0x12), col (L, 21) } },
        { "warn dark", D, { "warn" }, false, false, false, { col (D, 23, 0x29), col (D, 24) } },
        { "warn light", L, { "warn" }, false, false, false, { col (L, 23, 0x14), col (L, 24) } },
        { "dec on", L, { "dec" }, true, false, false, { col (L, 2), col (L, 3), col (L, 5) } },
        { "dec down", L, { "dec" }, false, false, true, { col (L, 14) } },
        { "primary hover", L, { "primary" }, false, true, false, { col (L, 26) } },
        { "ib on", L, { "ib" }, true, false, false, { col (L, 2), col (L, 27) } },
        { "plain hover light", L, {}, false, true, false, { col (L, 11), col (L, 15) } },
        { "plain down", D, {}, false, false, true, { col (D, 14) } },
    };
    for (const auto& k : cases)
    {
        use (*k.theme);
        // The empty label leaves the painting to backgrounds, outlines and other shapes.
        auto b = button (k.props, "", 120, 30, k.on);
        const auto painted = paintButton (look, *b, k.hover, k.down);
        for (auto argb : k.expected)
            EXPECT_TRUE (contains (painted.fills, juce::Colour (argb)))
                << k.what << ": missing " << juce::String::toHexString ((int) argb);
    }

    // Variants that draw nothing in their idle state.
    use (light);
    // The first entry spells out the vector type, because the bare braces after it give the loop
    // nothing to deduce a type from.
    for (auto props : { std::vector<const char*> { "ghost" }, { "back" }, { "row" }, { "menu" },
                        { "ab" }, { "seg" }, { "quiet" } })
    {
        auto b = button (props, "", 120, 30);
        EXPECT_TRUE (paintButton (look, *b, false, false).fills.empty()) << *props.begin();
    }
}

TEST_F (ButtonLook, HelpOutlineUsesTheLiteralFactors)
{
    use (light);
    // Worked out: 211 times 0.85 is 179.35, cut to 179 (B3), and 208 times 0.85 is 176.8, cut to
    // 176 (B0). Dividing 211 by 1.15 would give 183 (B7) and fail.
    auto b = button ({ "help" }, "?", 22, 22);
    // Light: each channel of 0xD3D3D0 times 0.85, truncated (not a division by 1.15).
    EXPECT_TRUE (contains (paintButton (look, *b, false, false).fills, juce::Colour (0xFFB3B3B0)));
    use (dark);
    EXPECT_TRUE (contains (paintButton (look, *b, false, false).fills, juce::Colour (0xFF616772)));
    // Hover replaces the darkened outline with the plain theme colour at index 12.
    EXPECT_TRUE (contains (paintButton (look, *b, true, false).fills, c (12)));
}

TEST_F (ButtonLook, ChipThatIsAlsoAbHasCornerSixNotAPill)
{
    use (light);
    // Both buttons are on, so they are filled and the corner pixel shows the shape. With the shape
    // half a pixel in from the edge, the pixel centre (3.5, 3.5) is about 16.3 from the pill's cap
    // centre at (15, 15), beyond 14.5, but only about 4.2 from the small corner's centre at (6.5,
    // 6.5), within 6.
    auto pill = button ({ "chip" }, "", 100, 30, true);
    auto cell = button ({ "chip", "ab" }, "", 100, 30, true);
    // (3, 3) lies inside a 6-pixel corner but outside the pill's 14.5-pixel end cap.
    EXPECT_EQ (pixel (paintButton (look, *pill, false, false).image, 3, 3).getAlpha(), 0);
    EXPECT_EQ (pixel (paintButton (look, *cell, false, false).image, 3, 3), c (25));
}

TEST_F (ButtonLook, SegThatIsAlsoAbDrawsAsAb)
{
    use (light);
    auto both = button ({ "seg", "ab" }, "", 100, 30, true);
    const auto painted = paintButton (look, *both, false, false);
    EXPECT_EQ (pixel (painted.image, 50, 15), c (25)) << "the on-fill of an ab cell, not the raised seg cell";
    // Index 3 is among the fills of a chosen seg cell in the light theme, so its absence shows
    // that no part of the seg drawing was left in.
    EXPECT_FALSE (contains (painted.fills, c (3)));
}

TEST_F (ButtonLook, KeyCapNeedsNinetyOnePixelsAndNoIcon)
{
    use (light);
    const juce::String label ("Reduce");
    // Measured in the button's own font, 13 and bold, so the expected positions hold whatever font
    // the platform supplies.
    const float t = textWidth (label, 13.0f, true);

    // 91 is the narrowest width that gets the cap, and 90 below is the widest that does not; the
    // pair fixes the limit to the pixel.
    auto wide = button ({ "key=R" }, label, 91, 30);
    const auto withCap = paintButton (look, *wide, false, false);
    // One glyph more than the label: six letters and the cap's R.
    ASSERT_EQ (withCap.glyphs.size(), (size_t) label.length() + 1);
    // The cap is 17 wide with a gap of 7 before it. If the text were 50 wide, the group would be
    // 74 and start at 45.5 - 37 = 8.5; the cap would then begin at column 65 and its edge be
    // sampled at column 73, near its middle.
    const float x0 = 91.0f / 2.0f - (t + 7.0f + 17.0f) / 2.0f;
    EXPECT_NEAR (withCap.glyphs.front().x, x0, 0.5f) << "the group of text, gap and cap is centred";
    const auto& letter = withCap.glyphs.back();
    EXPECT_FLOAT_EQ (letter.fontHeight, 11.0f);
    EXPECT_TRUE (letter.bold);
    EXPECT_EQ (letter.colour, c (12));
    const int capX = (int) std::floor (x0 + t + 7.0f);
    EXPECT_EQ (pixel (withCap.image, capX + 8, 22), c (3)) << "the cap's bottom edge";
    EXPECT_TRUE (contains (withCap.fills, c (11)));

    auto narrow = button ({ "key=R" }, label, 90, 30);
    const auto plain = paintButton (look, *narrow, false, false);
    ASSERT_EQ (plain.glyphs.size(), (size_t) label.length());
    EXPECT_NEAR (plain.glyphs.front().x, 45.0f - t / 2.0f, 0.5f) << "simply centred";
    EXPECT_FALSE (contains (plain.fills, c (11)));

    // At 140 wide there is room for a cap, so a missing cap letter can only come from the icon.
    auto iconAndKey = button ({ "key=R", "icon=undo" }, label, 140, 30);
    EXPECT_EQ (paintButton (look, *iconAndKey, false, false).glyphs.size(), (size_t) label.length()) << "an icon wins over the key";
}

TEST_F (ButtonLook, BigButtonWithoutIconShowsTheRideIcon)
{
    use (light);
    const juce::String label ("Analyze");
    const float t = textWidth (label, 18.0f, true);
    auto b = button ({ "big" }, label, 270, 46);
    const auto painted = paintButton (look, *b, false, false);

    // The icon is 20 wide with a gap of 10, so the text starts 30 after the group. With text 70
    // wide, the group starts at 135 - 50 = 85 and the text at 115.
    const float x = 270.0f / 2.0f - (20.0f + 10.0f + t) / 2.0f;
    EXPECT_NEAR (painted.glyphs.front().x, x + 30.0f, 0.5f);

    auto explicitRide = button ({ "big", "icon=ride" }, label, 270, 46);
    EXPECT_TRUE (samePixels (painted.image, paintButton (look, *explicitRide, false, false).image));

    auto empty = button ({ "big" }, "", 270, 46);
    auto noText = paintButton (look, *empty, false, false);
    EXPECT_TRUE (noText.glyphs.empty());
    // The icon alone is centred: compare the white ink left and right of the middle.
    int left = 0, right = 0;
    // Scans 35 columns on each side of the middle, 135. Icon ink is told from the fill by
    // brightness, since the icon is near white.
    for (int y = 0; y < 46; ++y)
        for (int xx = 100; xx < 170; ++xx)
            if (pixel (noText.image, xx, y).getBrightness() > 0.97f)
                (xx < 135 ? left : right)++;
    // Guards the next check, which would also pass with no icon at all, as 0 equals 0.
    EXPECT_GT (left, 10);
    // The icon need not be symmetrical, so a fifth of the total ink is allowed as difference: 40
    // against 50 passes, as 10 is within 90 / 5 = 18.
    EXPECT_NEAR (left, right, (left + right) / 5);
}

TEST_F (ButtonLook, UnknownIconKeepsTheTextWhereTheIconLayoutPutsIt)
{
    use (light);
    const juce::String label ("Vocal");
    const float t = textWidth (label, 13.0f, true);
    auto b = button ({ "icon=nosuch" }, label, 120, 30);
    const auto painted = paintButton (look, *b, false, false);
    // At a height of 30 the icon side is 16.8, below the limit of 18. The space stays reserved
    // although nothing is drawn in it, so the text starts 23.8 after the group's left edge instead
    // of being centred alone.
    const float s = juce::jmin (0.56f * 30.0f, 18.0f);
    const float x = 60.0f - (s + 7.0f + t) / 2.0f;
    EXPECT_NEAR (painted.glyphs.front().x, x + s + 7.0f, 0.5f);

    // The icon square is left as the neutral fill.
    const auto fill = c (2);
    // Stays about two pixels inside the square, so rounding of its edges and the first letter's
    // soft edge do not count as ink.
    for (int yy = (int) (15 - s / 2) + 2; yy < (int) (15 + s / 2) - 2; ++yy)
        for (int xx = (int) x + 2; xx < (int) (x + s) - 2; ++xx)
            EXPECT_EQ (pixel (painted.image, xx, yy), fill) << xx << "," << yy;
}

TEST_F (ButtonLook, SourceNamesFitLeftOfTheChevron)
{
    // The header's Source button is 100 x 30; the text starts after the icon and must end
    // before the chevron (w - 24), whatever the platform's default font is.
    use (light);
    const float s = juce::jmin (0.56f * 30.0f, 18.0f);
    // 12 + 16.8 + 7 = 35.8, which leaves about 40 pixels for the name before the chevron's box at
    // 76.
    const float textX = 12.0f + s + 7.0f;
    for (auto* name : { "General", "Vocal", "Bass", "Guitar", "Keys", "Synth" })
    {
        auto b = button ({ "icon=src1", "chevron" }, name, 100, 30);
        const auto painted = paintButton (look, *b, false, false);
        EXPECT_TRUE (drewText (painted.glyphs, name, 13.0f, true)) << name << ": drawn whole, at 13 pt";
        ASSERT_FALSE (painted.glyphs.empty());
        EXPECT_NEAR (painted.glyphs.front().x, textX, 0.5f) << name << ": starts where the icon layout puts it";
        // Columns 72 to 76 must show bare fill: the last four before the chevron's box and the
        // box's first column. A name running too far right leaves ink there.
        for (int yy = 4; yy < 26; ++yy)
            for (int xx = 100 - 28; xx < 100 - 23; ++xx)
                ASSERT_EQ (pixel (painted.image, xx, yy), c (2)) << name << ": ink at " << xx << "," << yy;
    }
}

TEST_F (ButtonLook, ChevronAndTickNeedAnIcon)
{
    use (light);
    auto withIcon = button ({ "icon=src1", "chevron" }, "Vocal", 100, 30);
    auto withoutIcon = button ({ "chevron" }, "Vocal", 100, 30);
    const juce::Rectangle<int> chevronArea (100 - 24, 15 - 7, 14, 14);
    EXPECT_GT (inkIn (paintButton (look, *withIcon, false, false).image, chevronArea.reduced (2)), 0);
    const auto plain = paintButton (look, *withoutIcon, false, false);
    // Ends four pixels short of the box's right side, and two inside its other sides, so the
    // button's own edge stays out of the check.
    for (int yy = chevronArea.getY() + 2; yy < chevronArea.getBottom() - 2; ++yy)
        for (int xx = chevronArea.getX() + 2; xx < chevronArea.getRight() - 4; ++xx)
            EXPECT_EQ (pixel (plain.image, xx, yy), c (2));

    auto rowIcon = button ({ "row", "icon=src2" }, "Bass", 200, 34, true);
    auto rowPlain = button ({ "row" }, "Bass", 200, 34, true);
    const auto lit = paintButton (look, *rowIcon, false, false);
    const auto unlit = paintButton (look, *rowPlain, false, false);
    const juce::Rectangle<int> tickArea (200 - 30, 17 - 8, 16, 16);
    // Counts pixels in the tick's place instead of searching the fills, because a chosen row uses
    // index 27 for other parts too. The tolerance of 40 lets in the softened edges of the thin
    // strokes.
    auto tickInk = [&] (const juce::Image& img) {
        int n = 0;
        for (int yy = tickArea.getY(); yy < tickArea.getBottom(); ++yy)
            for (int xx = tickArea.getX(); xx < tickArea.getRight(); ++xx)
                if (near (pixel (img, xx, yy), c (27), 40))
                    ++n;
        return n;
    };
    EXPECT_GT (tickInk (lit.image), 5);
    // This row is on as well, so the missing icon is the sole reason for the missing tick.
    EXPECT_EQ (tickInk (unlit.image), 0);
}

TEST_F (ButtonLook, RowIconColourFollowsTheRowState)
{
    use (dark);
    auto on = button ({ "row", "icon=src3" }, "Guitar", 200, 34, true);
    auto off = button ({ "row", "icon=src3" }, "Guitar", 200, 34, false);
    EXPECT_TRUE (contains (paintButton (look, *on, false, false).fills, c (27)));
    const auto offPaint = paintButton (look, *off, false, false);
    EXPECT_TRUE (contains (offPaint.fills, c (12)));
    EXPECT_EQ (offPaint.glyphs.front().colour, c (5));
    // Here the limit applies: 0.56 times 34 is 19.04, cut to 18, so the text starts at 12 + 18 + 7
    // = 37.
    EXPECT_NEAR (offPaint.glyphs.front().x, 12.0f + juce::jmin (0.56f * 34.0f, 18.0f) + 7.0f, 0.5f) << "rows start at x 12";
}

TEST_F (ButtonLook, GhostDrawsNoTextAndRadioTextSitsRightOfTheRing)
{
    use (light);
    auto ghost = button ({ "ghost" }, "VU and Aim", 120, 30);
    // The label is set and the mouse is over the button, yet no glyph may appear.
    EXPECT_TRUE (paintButton (look, *ghost, true, false).glyphs.empty());

    auto radio = button ({ "radio" }, "Natural", 150, 40, true);
    const auto painted = paintButton (look, *radio, false, false);
    EXPECT_NEAR (painted.glyphs.front().x, 32.0f, 0.5f);
    // Column 17 at half the height of 40. The text starts at 32, so this pixel cannot be part of a
    // letter.
    EXPECT_EQ (pixel (painted.image, 0 + 11 + 6, 20), c (27)) << "the dot of a chosen option card";

    // The wide button makes the check tell: centred text would start far to the right of 12, and
    // likewise of the back button's 4.
    auto menu = button ({ "menu" }, "Guide", 200, 30);
    EXPECT_NEAR (paintButton (look, *menu, false, false).glyphs.front().x, 12.0f, 0.5f);
    auto back = button ({ "back" }, "Back", 200, 30);
    const auto backPaint = paintButton (look, *back, false, false);
    EXPECT_NEAR (backPaint.glyphs.front().x, 4.0f, 0.5f);
    EXPECT_TRUE (backPaint.glyphs.front().bold);
}
} // namespace
