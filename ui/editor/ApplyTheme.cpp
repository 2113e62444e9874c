/*
 * Turns the saved theme name into a theme and carries its colours through the editor. The name is
 * settled first, then the theme is copied into look, and the later steps draw on that copy or on
 * the same theme: stock widgets through a table, single controls by colours of their own, the
 * guide and header by being measured and laid out again. The repaint comes last, so it shows the
 * finished state.
 */
#include "ui/editor/PluginEditor.h"

namespace
{
/** Theme colours of the stock widgets' colour identifiers; -1 stands for transparent black,
    and a second number is a fixed alpha. */
struct WidgetColour
{
    int id;
    int themeColour;
    int alpha = -1;
};

const WidgetColour widgetColours[] = {
    { juce::ResizableWindow::backgroundColourId, 0 },
    { juce::Label::textColourId, 5 },
    { juce::PopupMenu::backgroundColourId, 2 },
    { juce::PopupMenu::textColourId, 5 },
    { juce::PopupMenu::headerTextColourId, 4 },
    { juce::PopupMenu::highlightedBackgroundColourId, 3 },
    { juce::PopupMenu::highlightedTextColourId, 5 },
    { juce::Slider::textBoxTextColourId, 5 },
    { juce::Slider::textBoxOutlineColourId, -1 },
    { juce::Slider::textBoxBackgroundColourId, -1 },
    { juce::Slider::textBoxHighlightColourId, 6, 0x4C },
    { juce::TextEditor::textColourId, 5 },
    { juce::TextEditor::backgroundColourId, 2 },
    { juce::TextButton::textColourOffId, 5 },
    { juce::TextButton::textColourOnId, 6 },
    { juce::ToggleButton::textColourId, 5 },
    { juce::ToggleButton::tickColourId, 6 },
    { juce::TooltipWindow::backgroundColourId, 2 },
    { juce::TooltipWindow::textColourId, 5 },
    { juce::TooltipWindow::outlineColourId, 3 },
};

// A negative colour number is answered before theme.colour is asked. An entry with 6 and 0x4C
// gives colour 6 at alpha 76 of 255, about 30 %; with alpha left at -1 the theme's own opacity
// stays.
juce::Colour colourOf (const gw::ui::Theme& theme, const WidgetColour& c)
{
    if (c.themeColour < 0)
        return juce::Colours::transparentBlack;
    return c.alpha < 0 ? theme.colour (c.themeColour) : theme.colour (c.themeColour, (juce::uint8) c.alpha);
}
} // namespace

juce::String GainwrightEditor::themeNameAt (size_t index)
{
    const auto& table = gw::ui::themes();
    // An index past the table gives an empty name instead of reading beyond its end.
    return index < table.size() ? table[index].name : juce::String();
}

void GainwrightEditor::applyTheme()
{
    const juce::String setting = readWindowSettings().themeName;
    const auto& theme = gw::ui::themeNamed (setting);
    // An empty, old or unknown setting becomes the name of the theme shown, and is saved so.
    const juce::String stored = setting == "Match macOS" ? setting : theme.name;
    // "Match macOS" equals itself here, so the name of the theme it led to does not overwrite it.
    if (stored != setting)
        storeThemeName (stored);
    appliedThemeName = theme.name;
    look.theme = theme;

    for (const auto& c : widgetColours)
        look.setColour (c.id, colourOf (theme, c));

    // Points at look's member, which the next theme change overwrites in place, so the pointer
    // stays good.
    timeline.theme = &look.theme;

    resizeGrip.colour = theme.colour (13);
    resizeGrip.repaint();

    struct ControlColour
    {
        juce::Component* control;
        int id;
        int themeColour;
    };
    const ControlColour controlColours[] = {
        { &rideKnob, juce::Slider::rotarySliderFillColourId, 36 },
        { &preserveKnob, juce::Slider::rotarySliderFillColourId, 37 },
        { &rangeKnob, juce::Slider::rotarySliderFillColourId, 38 },
        { &boostKnob, juce::Slider::rotarySliderFillColourId, 38 },
        { &cutKnob, juce::Slider::rotarySliderFillColourId, 38 },
        { &splitToggle, juce::ToggleButton::tickColourId, 38 },
        { &smallMovesToggle, juce::ToggleButton::tickColourId, 25 },
        { &useMyStyleToggle, juce::ToggleButton::tickColourId, 25 },
        { &chorusLiftToggle, juce::ToggleButton::tickColourId, 25 },
        { &silenceKnob, juce::Slider::rotarySliderFillColourId, 40 },
        { &outputKnob, juce::Slider::rotarySliderFillColourId, 41 },
        { &amountSlider, juce::Slider::rotarySliderFillColourId, 25 },
        { &characterButtons[0], juce::TextButton::buttonOnColourId, 39 },
        { &characterButtons[1], juce::TextButton::buttonOnColourId, 39 },
        { &characterButtons[2], juce::TextButton::buttonOnColourId, 39 },
    };
    // A colour set on a component wins over look's colour for the same id: splitToggle ticks in
    // 38, a toggle missing from this table in 6.
    for (const auto& c : controlColours)
        c.control->setColour (c.id, theme.colour (c.themeColour));

    themeGuide();

    // The logo artwork of the themes differs in width, so the steps and the Source button move.
    layoutHeader();
    layoutTour();

    // Compared with the stored setting, not the theme shown.
    lookChips[0].setToggleState (stored == themeNameAt (0), juce::dontSendNotification);
    lookChips[1].setToggleState (stored == themeNameAt (1), juce::dontSendNotification);

    sendLookAndFeelChange();
    repaint();
}
