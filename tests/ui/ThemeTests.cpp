/*
 * Pins the two-entry theme table, the way a setting's text is resolved to one of its entries, and
 * the helpers that change colour channels. Some tests compare addresses as well as names, because
 * callers get references into the one table. The system appearance comes from a query shared by
 * the whole process, so tests that depend on it replace the query through FakeAppearance, which
 * clears it again at the end of the test.
 */
#include "ui/look/Theme.h"

#include <gtest/gtest.h>

#include <iterator>

namespace
{
using gw::ui::themeIndexOf;
using gw::ui::themeNamed;

/** Replaces the system appearance for the life of one test. */
struct FakeAppearance
{
    // The query keeps a reference to the caller's flag, so a test can flip the appearance while
    // the fake is in place. The flag has to be declared before the fake, so that it outlives it.
    explicit FakeAppearance (bool& dark) { gw::ui::setSystemAppearanceQuery ([&dark] { return dark; }); }
    // An empty query removes the fake; without this, later tests would call a lambda whose flag no
    // longer exists.
    ~FakeAppearance() { gw::ui::setSystemAppearanceQuery ({}); }
};

TEST (Themes, TableHasLightThenDarkWithTheirFlags)
{
    const auto& table = gw::ui::themes();
    ASSERT_EQ (table.size(), 2u);
    EXPECT_EQ (table[0].name, "Light");
    EXPECT_FALSE (table[0].dark);
    EXPECT_EQ (table[1].name, "Dark");
    EXPECT_TRUE (table[1].dark);
    // Equal addresses, not just equal contents: references to entries can be held and compared.
    EXPECT_EQ (&gw::ui::themes(), &table) << "the table is built once and returned by reference";
}

TEST (Themes, ColoursByIndexAcrossTheDarkFlag)
{
    const auto& light = gw::ui::themes()[0];
    const auto& dark = gw::ui::themes()[1];
    struct Case { int index; juce::uint32 light, dark; };
    const Case cases[] = {
        { 0, 0xFFF2F2F0, 0xFF141820 }, { 10, 0xFFC62828, 0xFFFF6B6B }, { 11, 0xFFFBFBFA, 0xFF1A1F29 },
        { 16, 0x14383738, 0x1F7C93AD }, { 25, 0xFF1D63D8, 0xFF2F6FE0 }, { 33, 0xFFE4DAF7, 0x4DA78BFA },
        { 41, 0xFFA0279C, 0xFFF07FD8 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (light.argb (c.index), c.light) << "Light colour " << c.index;
        EXPECT_EQ (dark.argb (c.index), c.dark) << "Dark colour " << c.index;
    }
    // The second argument replaces the alpha alone: 0xFF1D63D8 becomes 0x291D63D8.
    EXPECT_EQ (light.colour (25, 0x29).getARGB(), 0x291D63D8u) << "a fixed alpha keeps red, green and blue";
    // Valid indices run from 0 to 41; one step outside at either end gives 0, fully transparent,
    // instead of reading past the table.
    EXPECT_EQ (light.argb (-1), 0u);
    EXPECT_EQ (light.argb (42), 0u);
}

TEST (Themes, EveryColourOfBothThemesByIndex)
{
    // The whole table, index by index: a slipped digit in one colour shows up here and nowhere else.
    struct Row { int index; juce::uint32 light, dark; };
    const Row rows[] = {
        {  0, 0xFFF2F2F0, 0xFF141820 }, {  1, 0xFFFBFBFA, 0xFF1A1F29 }, {  2, 0xFFFFFFFF, 0xFF1E2430 },
        {  3, 0xFFD3D3D0, 0xFF323A48 }, {  4, 0xFF5C5C60, 0xFF97A6B8 }, {  5, 0xFF18181A, 0xFFECECEA },
        {  6, 0xFFC2692F, 0xFFF8A153 }, {  7, 0xFF1D5FA8, 0xFF6FA8F0 }, {  8, 0xFF6A3FB5, 0xFFB48CFF },
        {  9, 0xFF1E8E3E, 0xFF3DDC6A }, { 10, 0xFFC62828, 0xFFFF6B6B }, { 11, 0xFFFBFBFA, 0xFF1A1F29 },
        { 12, 0xFF46464A, 0xFFB0BDCD }, { 13, 0xFF5C5C60, 0xFF97A6B8 }, { 14, 0xFFE4E4E1, 0xFF2A3240 },
        { 15, 0xFF7A7978, 0xFF7C93AD }, { 16, 0x14383738, 0x1F7C93AD }, { 17, 0xFF8C8C90, 0xFF8E97A5 },
        { 18, 0x1A1D5FA8, 0x246FA8F0 }, { 19, 0xFF97481A, 0xFFF8A153 }, { 20, 0xFF5B33A0, 0xFFC2A2FF },
        { 21, 0xFF1B7A35, 0xFF5FE38A }, { 22, 0xFF187A34, 0xFF187A34 }, { 23, 0xFFA85F00, 0xFFF5B14C },
        { 24, 0xFF8A4E00, 0xFFF5B14C }, { 25, 0xFF1D63D8, 0xFF2F6FE0 }, { 26, 0xFF1854BE, 0xFF2A63C8 },
        { 27, 0xFF1D5BC4, 0xFF7FB0FF }, { 28, 0xFF5C5C60, 0xFF556274 }, { 29, 0xFFFFFFFF, 0xFFF4F4F2 },
        { 30, 0xFFC9C9C6, 0xFFA9ADB4 }, { 31, 0xFF1E8E3E, 0xFF3DDC6A }, { 32, 0x1C1E8E3E, 0x1F3DDC6A },
        { 33, 0xFFE4DAF7, 0x4DA78BFA }, { 34, 0xFF4F2F9A, 0xFFD2C6FF }, { 35, 0x126E46C8, 0x14A78BFA },
        { 36, 0xFFB4602C, 0xFFF8A153 }, { 37, 0xFF1F7A6B, 0xFF5FE0C8 }, { 38, 0xFF6A3FB5, 0xFFB48CFF },
        { 39, 0xFF1D5FA8, 0xFF6FA8F0 }, { 40, 0xFF5C5C60, 0xFF97A6B8 }, { 41, 0xFFA0279C, 0xFFF07FD8 },
    };
    const auto& light = gw::ui::themes()[0];
    const auto& dark = gw::ui::themes()[1];
    // A colour added to the theme fails here until it gets a row, and the loop below can't run
    // past the end of the rows.
    ASSERT_EQ ((int) std::size (rows), gw::ui::Theme::numColours);
    for (int i = 0; i < gw::ui::Theme::numColours; ++i)
    {
        const auto& row = rows[(size_t) i];
        // Rows are found by position, so they have to stay in index order; a swapped pair stops
        // here instead of reporting wrong colours.
        ASSERT_EQ (row.index, i);
        EXPECT_EQ (light.argb (i), row.light) << "Light colour " << i;
        EXPECT_EQ (dark.argb (i), row.dark) << "Dark colour " << i;
    }
}

TEST (Themes, ColoursThatMirrorEachOther)
{
    // Colours 1 and 11 are separate entries that have to be changed together, in each theme.
    for (const auto& t : gw::ui::themes())
        EXPECT_EQ (t.argb (1), t.argb (11)) << t.name;
}

TEST (Themes, IndexOfIsExactAndCaseSensitive)
{
    EXPECT_EQ (themeIndexOf ("Light"), 0);
    EXPECT_EQ (themeIndexOf ("Dark"), 1);
    EXPECT_EQ (themeIndexOf ("dark"), -1);
    // A valid setting but not a table entry: themeNamed() resolves it, while the index lookup
    // gives -1.
    EXPECT_EQ (themeIndexOf ("Match macOS"), -1);
    EXPECT_EQ (themeIndexOf (""), -1);
}

TEST (Themes, SettingsResolveToTableEntries)
{
    // The system stays light throughout, so a "Dark" result below can't have come from the
    // appearance.
    bool systemDark = false;
    FakeAppearance fake (systemDark);

    struct Case { const char* setting; const char* expected; };
    // An empty setting and four names that aren't in the table give Light; other unknown text
    // gives Dark. Matching is exact, so "light", "white lab" and " Light" with its leading blank
    // count as unknown and turn dark.
    const Case cases[] = {
        { "", "Light" },           { "Light", "Light" },        { "Dark", "Dark" },
        { "light", "Dark" },       { "Day", "Light" },          { "Fernwick Light", "Light" },
        { "White Lab", "Light" },  { "Neo-Brutalist", "Light" }, { "white lab", "Dark" },
        { "Sepia", "Dark" },       { " Light", "Dark" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (themeNamed (c.setting).name, c.expected) << "setting '" << c.setting << "'";

    EXPECT_EQ (&themeNamed ("Dark"), &gw::ui::themes()[1]) << "the table entry itself is returned";
}

TEST (Themes, MatchMacOsFollowsTheAppearanceAtEachCall)
{
    bool systemDark = false;
    FakeAppearance fake (systemDark);

    EXPECT_EQ (themeNamed ("Match macOS").name, "Light");
    // Flipping the flag between calls shows that the answer isn't kept from the first one.
    systemDark = true;
    EXPECT_EQ (themeNamed ("Match macOS").name, "Dark");
    systemDark = false;
    EXPECT_EQ (themeNamed ("Match macOS").name, "Light");
    // The system is light again at this point, so Dark can only come from the rule for unknown
    // names.
    EXPECT_EQ (themeNamed ("match macOS").name, "Dark") << "the setting is compared case-sensitively";
}

TEST (Themes, ChannelHelpersMatchTheirFormulas)
{
    // The arguments are red, green, blue and alpha. The channels differ, so a swap between them
    // would show, and the alpha isn't full, so a change to it would too.
    const juce::Colour c ((juce::uint8) 0x80, (juce::uint8) 0x40, (juce::uint8) 0x10, (juce::uint8) 0x7F);
    const auto b = gw::ui::brightened (c, 0.35f);
    // The distance to 255 is divided by 1.35 and the cast drops the fraction: red 128 gives 255 -
    // 94.07, so 160, and blue 16 gives 77.
    EXPECT_EQ (b.getRed(), (juce::uint8) (255.0f - (255 - 0x80) / 1.35f));
    EXPECT_EQ (b.getBlue(), (juce::uint8) (255.0f - (255 - 0x10) / 1.35f));
    EXPECT_EQ (b.getAlpha(), 0x7F);

    const auto d = gw::ui::scaledChannels (juce::Colour (0xFFD3D3D0), 1.0f - 0.15f);
    EXPECT_EQ (d.getRed(), (juce::uint8) (0xD3 * 0.85f));
    // 208 * 0.85 is 176.8 and has to give 176; rounding to the nearest would give 177 and fail.
    EXPECT_EQ (d.getBlue(), (juce::uint8) (0xD0 * 0.85f));
    EXPECT_EQ (d.getAlpha(), 0xFF);
}
} // namespace

namespace
{
TEST (Themes, MatchMacOsWithTheDesktopsOwnAnswerGivesATableTheme)
{
    // Clears the query, so the answer comes from the machine the test runs on. Either theme is
    // therefore accepted, as long as it is a table entry and its flag agrees with
    // systemAppearanceIsDark().
    gw::ui::setSystemAppearanceQuery ({});
    const auto& t = gw::ui::themeNamed ("Match macOS");
    EXPECT_TRUE (&t == &gw::ui::themes()[0] || &t == &gw::ui::themes()[1]);
    EXPECT_EQ (t.dark, gw::ui::systemAppearanceIsDark());
}
} // namespace
