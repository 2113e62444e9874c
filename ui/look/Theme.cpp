/*
 * Holds the two colour tables and picks a theme for a stored setting. The themes are built on the
 * first call of themes() and handed out by reference from then on. themeNamed turns every setting
 * into one of them, asking systemAppearanceIsDark when the setting follows the system. That answer
 * comes from a replaceable query, which is the one piece of state here that changes after it is
 * built and is guarded by a mutex.
 */
#include "ui/look/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <mutex>

namespace gw::ui
{
namespace
{
// Splits the table in index order: 0 to 10 go to lowColours and 11 to 41 to highColours from slot
// 0, so colour 15 lands in highColours[4]. Theme::argb relies on the same split, so the two must
// change together.
Theme makeTheme (const char* name, bool dark, const std::array<juce::uint32, Theme::numColours>& all)
{
    Theme t;
    t.name = name;
    t.dark = dark;
    for (int i = 0; i < Theme::numColours; ++i)
    {
        if (i < Theme::numLowColours)
            t.lowColours[(size_t) i] = all[(size_t) i];
        else
            t.highColours[(size_t) (i - Theme::numLowColours)] = all[(size_t) i];
    }
    return t;
}

// Colours in index order 0..41.
constexpr std::array<juce::uint32, Theme::numColours> lightColours {
    0xFFF2F2F0, 0xFFFBFBFA, 0xFFFFFFFF, 0xFFD3D3D0, 0xFF5C5C60, 0xFF18181A, 0xFFC2692F, 0xFF1D5FA8,
    0xFF6A3FB5, 0xFF1E8E3E, 0xFFC62828, 0xFFFBFBFA, 0xFF46464A, 0xFF5C5C60, 0xFFE4E4E1, 0xFF7A7978,
    0x14383738, 0xFF8C8C90, 0x1A1D5FA8, 0xFF97481A, 0xFF5B33A0, 0xFF1B7A35, 0xFF187A34, 0xFFA85F00,
    0xFF8A4E00, 0xFF1D63D8, 0xFF1854BE, 0xFF1D5BC4, 0xFF5C5C60, 0xFFFFFFFF, 0xFFC9C9C6, 0xFF1E8E3E,
    0x1C1E8E3E, 0xFFE4DAF7, 0xFF4F2F9A, 0x126E46C8, 0xFFB4602C, 0xFF1F7A6B, 0xFF6A3FB5, 0xFF1D5FA8,
    0xFF5C5C60, 0xFFA0279C,
};

constexpr std::array<juce::uint32, Theme::numColours> darkColours {
    0xFF141820, 0xFF1A1F29, 0xFF1E2430, 0xFF323A48, 0xFF97A6B8, 0xFFECECEA, 0xFFF8A153, 0xFF6FA8F0,
    0xFFB48CFF, 0xFF3DDC6A, 0xFFFF6B6B, 0xFF1A1F29, 0xFFB0BDCD, 0xFF97A6B8, 0xFF2A3240, 0xFF7C93AD,
    0x1F7C93AD, 0xFF8E97A5, 0x246FA8F0, 0xFFF8A153, 0xFFC2A2FF, 0xFF5FE38A, 0xFF187A34, 0xFFF5B14C,
    0xFFF5B14C, 0xFF2F6FE0, 0xFF2A63C8, 0xFF7FB0FF, 0xFF556274, 0xFFF4F4F2, 0xFFA9ADB4, 0xFF3DDC6A,
    0x1F3DDC6A, 0x4DA78BFA, 0xFFD2C6FF, 0x14A78BFA, 0xFFF8A153, 0xFF5FE0C8, 0xFFB48CFF, 0xFF6FA8F0,
    0xFF97A6B8, 0xFFF07FD8,
};

const juce::StringArray& oldLightNames()
{
    // Names of themes that earlier versions stored; projects saved with them open in Light.
    static const juce::StringArray names { "Day", "Fernwick Light", "White Lab", "Neo-Brutalist" };
    return names;
}

std::mutex& queryLock()
{
    static std::mutex m;
    return m;
}

// Read or write through the returned reference only while holding queryLock().
std::function<bool()>& appearanceQuery()
{
    static std::function<bool()> query;
    return query;
}
} // namespace

juce::uint32 Theme::argb (int index) const noexcept
{
    if (index < 0 || index >= numColours)
        return 0;
    if (index < numLowColours)
        return lowColours[(size_t) index];
    return highColours[(size_t) (index - numLowColours)];
}

const std::vector<Theme>& themes()
{
    static const std::vector<Theme> table { makeTheme ("Light", false, lightColours),
                                            makeTheme ("Dark", true, darkColours) };
    return table;
}

int themeIndexOf (const juce::String& name)
{
    const auto& table = themes();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].name == name)
            return (int) i;
    return -1;
}

// The first match decides: a current theme name, then an empty setting, the system choice and the
// old light names; anything else opens in Dark. Old names are matched with case, so "day" gives
// Dark.
const Theme& themeNamed (const juce::String& setting)
{
    juce::String name;

    if (themeIndexOf (setting) >= 0)
        name = setting;
    else if (setting.isEmpty())
        name = "Light";
    else if (setting == "Match macOS")
        name = systemAppearanceIsDark() ? "Dark" : "Light";
    else if (oldLightNames().contains (setting, false))
        name = "Light";
    else
        name = "Dark";

    const auto index = themeIndexOf (name);
    // Clamped because -1 cast to size_t would index far past the table.
    return themes()[(size_t) juce::jmax (0, index)];
}

bool systemAppearanceIsDark()
{
    std::function<bool()> query;
    {
        // The query is copied under the lock but called after its release. The mutex is not
        // recursive, so a query that itself called setSystemAppearanceQuery would otherwise
        // deadlock.
        std::lock_guard<std::mutex> hold (queryLock());
        query = appearanceQuery();
    }
    if (query)
        return query();
    return juce::Desktop::getInstance().isDarkModeActive();
}

void setSystemAppearanceQuery (std::function<bool()> query)
{
    std::lock_guard<std::mutex> hold (queryLock());
    appearanceQuery() = std::move (query);
}

juce::Colour brightened (juce::Colour c, float amount) noexcept
{
    // An amount of 1 gives k = 0.5 and takes 100 to 177 (177.5 truncated); 0 changes nothing. From
    // 0 upwards, k stays within 0..1 and the result fits a byte.
    const float k = 1.0f / (1.0f + amount);
    auto channel = [k] (juce::uint8 v) { return (juce::uint8) (255.0f - k * (float) (255 - v)); };
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
}

juce::Colour scaledChannels (juce::Colour c, float factor) noexcept
{
    // Keep factor within 0..1 so that the product fits a byte; 0.5 takes 201 to 100.
    auto channel = [factor] (juce::uint8 v) { return (juce::uint8) (factor * (float) v); };
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
}
} // namespace gw::ui
