/*
 * Paints the window's buttons according to named flags kept in each component's properties.
 * Background, font, text colour and label are separate steps that read the same flags, so a new
 * variant has to be considered in each of them. The flag tests run in a fixed order and the first
 * match decides, which matters for a button carrying several flags. Colours come from the current
 * theme by index, except for buttons that bring their own, which both drawing methods leave to the
 * framework.
 */
#include "ui/look/GWLook.h"

#include "ui/look/Icons.h"
#include "ui/look/TextPainters.h"

namespace gw::ui
{
// A property that was never set reads as a void var, which converts to false, so a button needs
// only the flags that apply to it.
bool flag (const juce::Component& c, const char* name)
{
    return (bool) c.getProperties()[name];
}

void setFlag (juce::Component& c, const char* name)
{
    c.getProperties().set (name, true);
}
} // namespace gw::ui

namespace
{
using gw::ui::flag;

// A missing property gives an empty string, which the callers take as no icon or no key.
juce::String textProperty (const juce::Component& c, const char* name)
{
    return c.getProperties()[name].toString();
}

/** The drawing rectangle of a button: its bounds shrunk by half a pixel on every side. */
juce::Rectangle<float> buttonArea (const juce::Component& c)
{
    // The half pixel centres a one-pixel outline on whole pixels, so it stays sharp and inside the
    // bounds. The size stops at 0 for a component that has not been laid out yet.
    return { 0.5f, 0.5f, juce::jmax (0.0f, (float) c.getWidth() - 1.0f), juce::jmax (0.0f, (float) c.getHeight() - 1.0f) };
}

void fillRounded (juce::Graphics& g, juce::Rectangle<float> r, float radius, juce::Colour c)
{
    g.setColour (c);
    g.fillRoundedRectangle (r, radius);
}

void outlineRounded (juce::Graphics& g, juce::Rectangle<float> r, float radius, float thickness, juce::Colour c)
{
    g.setColour (c);
    g.drawRoundedRectangle (r, radius, thickness);
}

/** One line of text in the graphics context's current font, shortened with an ellipsis. */
void lineOfText (juce::Graphics& g, const juce::String& s, juce::Rectangle<float> area, juce::Colour c,
                 juce::Justification j)
{
    g.setColour (c);
    g.drawText (s, area, j, true);
}
} // namespace

// True when the button itself has a background colour and none of the listed variants. A flag
// missing from the list, such as "quiet" or "ok", does not stop the button's own colour from
// winning.
bool GWLook::hasOwnColours (const juce::Button& b)
{
    static const char* const variants[] = { "big", "more", "radio", "seg", "ab", "small", "chip", "help", "ghost",
                                            "back", "warn", "row", "dec", "primary", "ib", "step", "menu", "chevron" };
    if (! b.isColourSpecified (juce::TextButton::buttonColourId))
        return false;
    for (auto* v : variants)
        if (flag (b, v))
            return false;
    return true;
}

// Starts with the first entry of themes(), so that list must not be empty.
GWLook::GWLook() : theme (gw::ui::themes().front())
{
}

GWLook::~GWLook() = default;

// The shared look of ordinary buttons. A press outranks hover for the fill, while the outline
// follows hover alone.
void GWLook::neutralFill (juce::Graphics& g, juce::Rectangle<float> r, float radius, bool hover, bool down) const
{
    juce::Colour fill = theme.colour (2);
    if (down)
        fill = theme.colour (14);
    else if (hover)
        fill = theme.dark ? gw::ui::brightened (theme.colour (2), 0.08f) : theme.colour (11);

    fillRounded (g, r, radius, fill);
    outlineRounded (g, r, radius, 1.0f, theme.colour (hover ? 15 : 3));
}

// The height argument is ignored: sizes are fixed per variant. For "radio", "seg" and "ab" the
// font also changes with the toggle state, so their text width can change when they are switched.
juce::Font GWLook::getTextButtonFont (juce::TextButton& b, int)
{
    if (flag (b, "big"))
        return paintFont (18.0f, true);
    if (flag (b, "more"))
        return paintFont (16.0f, true);
    if (flag (b, "menu"))
        return paintFont (13.0f, false);
    if (flag (b, "radio") || flag (b, "seg") || flag (b, "ab"))
        return paintFont (13.0f, b.getToggleState());
    if (flag (b, "small") || flag (b, "chip") || flag (b, "help"))
        return paintFont (12.0f, true);
    if (flag (b, "quiet"))
        return paintFont (12.0f, false);
    return paintFont (13.0f, true);
}

void GWLook::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour&, bool hover, bool down)
{
    // A plain button that brings its own colours (the update banner's, on a bar that keeps its
    // colours in every theme) is drawn in the framework's plain style from them.
    if (hasOwnColours (b))
    {
        juce::LookAndFeel_V4::drawButtonBackground (g, b, b.findColour (juce::TextButton::buttonColourId), hover, down);
        return;
    }

    // Otherwise the colour the framework passes in is ignored: every colour comes from the theme.
    const bool enabled = b.isEnabled();
    // A disabled button shows no hover in any branch below; the pressed state is used as it was
    // passed in.
    hover = hover && enabled;
    const bool on = b.getToggleState();
    const auto r = buttonArea (b);
    const auto& t = theme;

    // Each variant's branch returns, so the order of the tests is the precedence between flags. A
    // "ghost" button has nothing but an outline under the mouse, and drawButtonText gives it no
    // label.
    if (flag (b, "ghost"))
    {
        if (hover)
            outlineRounded (g, r, 6.0f, 1.0f, t.colour (15, 0xCC));
        return;
    }

    if (flag (b, "back"))
    {
        if (hover)
            fillRounded (g, r, 5.0f, t.colour (14));
        return;
    }

    if (flag (b, "big"))
    {
        // On a big button "warn" only changes the fill, and hover then has no effect on it. The
        // return at the end of this branch keeps the tinted "warn" style further down from being
        // drawn over it.
        const bool warn = flag (b, "warn");
        auto fill = t.colour (warn ? 24 : (hover ? 26 : 25));
        if (warn && t.dark)
            fill = gw::ui::scaledChannels (fill, 0.64516133f);
        if (down)
            fill = gw::ui::scaledChannels (fill, 0.86956525f);

        // The shadow goes first, so that the opaque fill covers the part of it that lies under the
        // button.
        juce::DropShadow (fill.withAlpha ((juce::uint8) 0x59), 8, { 0, 2 }).drawForRectangle (g, r.toNearestInt());
        fillRounded (g, r, 9.0f, fill);

        // A light line just under the top edge, inset by 8 at both ends to clear the rounded
        // corners. A button 120 wide gets it from 8.5 to 111.5; one of 17 or less has no room and
        // gets none.
        const float lineX = r.getX() + 8.0f;
        const float lineWidth = r.getRight() - 8.0f - lineX;
        if (lineWidth > 0.0f)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x2E));
            g.fillRect (juce::Rectangle<float> (lineX, std::floor (r.getY()) + 1.0f, lineWidth, 1.0f));
        }
        return;
    }

    if (flag (b, "row"))
    {
        if (on)
        {
            fillRounded (g, r, 7.0f, t.colour (25, t.dark ? 0x2E : 0x14));
            outlineRounded (g, r, 7.0f, 1.3f, t.colour (27));
        }
        else if (hover)
            fillRounded (g, r, 7.0f, t.colour (14));
        return;
    }

    if (flag (b, "menu"))
    {
        // The toggle state is not drawn here: the current entry is marked by the tick in its text.
        if (hover || down)
            fillRounded (g, r, 6.0f, t.colour (14));
        return;
    }

    if (flag (b, "chip") || flag (b, "ab"))
    {
        const bool ab = flag (b, "ab");
        // Half the height as radius makes a chip a full pill. A button with both flags takes the
        // "ab" shape and has no background when off and not hovered.
        const float radius = ab ? 6.0f : r.getHeight() / 2.0f;
        if (on)
            fillRounded (g, r, radius, t.colour (hover ? 26 : 25));
        else if (ab)
        {
            if (hover)
                fillRounded (g, r, radius, t.colour (14));
        }
        else
            neutralFill (g, r, radius, hover, down);
        return;
    }

    if (flag (b, "seg"))
    {
        if (on)
        {
            // The raised cell of the segmented control.
            fillRounded (g, r, 6.0f, t.dark ? gw::ui::brightened (t.colour (14), 0.15f) : t.colour (2));
            outlineRounded (g, r, 6.0f, 1.0f, t.colour (3));
        }
        else if (hover)
            fillRounded (g, r, 6.0f, t.dark ? t.colour (2) : gw::ui::brightened (t.colour (14), 0.03f));
        return;
    }

    if (flag (b, "radio"))
    {
        juce::Colour fill = t.colour (2);
        if (on)
            fill = t.colour (25, t.dark ? 0x29 : 0x0F);
        else if (hover)
            fill = t.dark ? gw::ui::brightened (t.colour (2), 0.06f) : t.colour (11);
        fillRounded (g, r, 7.0f, fill);
        outlineRounded (g, r, 7.0f, on ? 1.5f : 1.0f, t.colour (on ? 27 : (hover ? 15 : 3)));

        // The ring spans 11.5 to 24.5 across, and drawButtonText starts the label at 32. Change
        // the two together, or the text runs into the ring.
        const juce::Rectangle<float> ring (r.getX() + 11.0f, r.getCentreY() - 6.5f, 13.0f, 13.0f);
        g.setColour (t.colour (on ? 27 : 15));
        g.drawEllipse (ring, 1.4f);
        if (on)
            g.fillEllipse (ring.reduced (3.2f));
        return;
    }

    if (flag (b, "help"))
    {
        // The circle takes the shorter side and is centred on the longer one. A 30 x 24 button
        // gives m = 23 and d = 22, so the circle spans 4 to 26 across and its outline stays inside
        // the bounds.
        const float m = juce::jmin (r.getWidth(), r.getHeight());
        const float d = juce::jmax (0.0f, m - 1.0f);
        const juce::Rectangle<float> circle (r.getX() + (r.getWidth() - m) / 2.0f + 0.5f,
                                             r.getY() + (r.getHeight() - m) / 2.0f + 0.5f, d, d);
        const bool lit = on || hover;
        g.setColour (t.colour (lit ? 14 : 2));
        g.fillEllipse (circle);

        juce::Colour outline = t.colour (12);
        if (! lit)
            outline = t.dark ? gw::ui::brightened (t.colour (3), 0.3f)
                             : gw::ui::scaledChannels (t.colour (3), 1.0f - 0.15f);
        g.setColour (outline);
        g.drawEllipse (circle, 1.1f);
        return;
    }

    if (flag (b, "quiet"))
    {
        if (on || hover)
            fillRounded (g, r, 6.0f, t.colour (14));
        return;
    }

    // "ok" and "warn" tint the button only while it is off. Switched on, it falls through to the
    // branches below and, without another flag, ends as a neutral button with the selected
    // outline.
    if (flag (b, "ok") && ! on)
    {
        fillRounded (g, r, 7.0f, t.colour (9, t.dark ? 0x24 : 0x12));
        outlineRounded (g, r, 7.0f, 1.2f, t.colour (21));
        return;
    }

    if (flag (b, "warn") && ! on)
    {
        fillRounded (g, r, 7.0f, t.colour (23, t.dark ? 0x29 : 0x14));
        outlineRounded (g, r, 7.0f, 1.2f, t.colour (24));
        return;
    }

    if (flag (b, "dec"))
    {
        neutralFill (g, r, 7.0f, hover, down);
        // The extra half pixel puts the centre of the 2 pixel ring 1 pixel in from the edge, so
        // the whole stroke stays within the component.
        if (on)
            outlineRounded (g, r.reduced (0.5f), 7.0f, 2.0f, t.colour (5));
        return;
    }

    // The toggle state changes nothing for this variant.
    if (flag (b, "primary"))
    {
        fillRounded (g, r, 7.0f, t.colour (hover ? 26 : 25));
        return;
    }

    // Buttons without any flag handled above end here as well, with the larger radius.
    const float radius = (flag (b, "ib") || flag (b, "step")) ? 6.0f : 8.0f;
    neutralFill (g, r, radius, hover, down);
    if (on)
        outlineRounded (g, r, radius, 1.5f, t.colour (27));
}

// Must agree with the fills of drawButtonBackground: white is returned only for variants that get
// a strong fill there. Being disabled is tested first and overrides every variant.
juce::Colour GWLook::buttonTextColour (const juce::Button& b) const
{
    const bool on = b.getToggleState();
    const bool big = flag (b, "big");
    const auto& t = theme;

    if (! b.isEnabled())
        return big ? juce::Colours::white.withAlpha ((juce::uint8) 0xBF) : t.colour (13);

    // "dec" is excluded because its background branch comes before the "primary" one: a button
    // with both flags has the neutral fill and needs the ordinary text colour.
    if (big || (flag (b, "chip") && on) || (flag (b, "ab") && on) || (flag (b, "primary") && ! flag (b, "dec")))
        return juce::Colours::white;
    if (flag (b, "ok") && ! on)
        return t.colour (21);
    if (flag (b, "warn") && ! on)
        return t.colour (24);
    if (flag (b, "seg") || flag (b, "ab"))
        return t.colour (on ? 5 : 12);
    if (flag (b, "help") || flag (b, "quiet"))
        return t.colour (12);
    if (flag (b, "radio"))
        return t.colour (on ? 5 : 12);
    return t.colour (5);
}

void GWLook::drawButtonText (juce::Graphics& g, juce::TextButton& b, bool hover, bool down)
{
    // The same test as in drawButtonBackground, so that fill and label come from the same style.
    if (hasOwnColours (b))
    {
        juce::LookAndFeel_V4::drawButtonText (g, b, hover, down);
        return;
    }
    if (flag (b, "ghost"))
        return;

    const auto font = getTextButtonFont (b, b.getHeight());
    g.setFont (font);

    const float w = (float) b.getWidth();
    const float h = (float) b.getHeight();
    const bool on = b.getToggleState();
    const auto label = b.getButtonText();
    const auto colour = buttonTextColour (b);
    const auto& t = theme;
    const auto left = juce::Justification::centredLeft;

    if (flag (b, "radio"))
    {
        lineOfText (g, label, { 32.0f, 0.0f, juce::jmax (0.0f, w - 32.0f), h }, colour, left);
        return;
    }

    if (flag (b, "back"))
    {
        // Takes its colour straight from the theme instead of from buttonTextColour, so only the
        // disabled state changes it.
        text (g, label, { 4.0f, 0.0f, w - 4.0f, h }, 13.0f, t.colour (b.isEnabled() ? 27 : 13), left, true);
        return;
    }

    if (flag (b, "menu"))
    {
        // The current preset's row ends in a tick: a name too long for the row is shortened
        // before it, so the tick still shows which preset is current.
        const juce::String tick (juce::CharPointer_UTF8 ("  \xe2\x9c\x93"));
        const float tickWidth = textWidth (tick, font);
        // The split is made only when the whole label does not fit and there is room beyond the
        // tick. With w = 160 and a tick 20 wide, the name gets 12 to 140 and the tick 140 to 160.
        if (label.endsWith (tick) && textWidth (label, font) > w - 12.0f && w - 12.0f > tickWidth)
        {
            lineOfText (g, label.dropLastCharacters (tick.length()), { 12.0f, 0.0f, w - 12.0f - tickWidth, h }, colour,
                        left);
            lineOfText (g, tick, { w - tickWidth, 0.0f, tickWidth, h }, colour, left);
            return;
        }
        lineOfText (g, label, { 12.0f, 0.0f, w - 12.0f, h }, colour, left);
        return;
    }

    const bool big = flag (b, "big");
    const bool row = flag (b, "row");
    const bool chevron = flag (b, "chevron");
    auto icon = textProperty (b, "icon");
    // A big button has an icon even when none was set.
    if (big && icon.isEmpty())
        icon = "ride";

    if (icon.isNotEmpty())
    {
        // The icon grows with the button up to a cap: height 30 gives 16.8, height 40 would give
        // 22.4 and is held at 18.
        const float s = big ? 20.0f : juce::jmin (0.56f * h, 18.0f);
        const float gap = big ? 10.0f : 7.0f;
        const float tw = textWidth (label, font);
        // Icon, gap and label are centred as one block: w = 200, s = 18, gap = 7 and tw = 75 make
        // 100, so x = 50. Without a label the gap is dropped too, and the icon alone is centred.
        // Rows and chevron buttons start at 12 instead, so their icons line up.
        const float x = (row || chevron) ? 12.0f : w / 2.0f - (s + (tw > 0.0f ? gap + tw : 0.0f)) / 2.0f;

        const auto iconColour = row ? t.colour (on ? 27 : 12) : colour;
        drawIcon (g, icon, { x, h / 2.0f - s / 2.0f, s, s }, iconColour, big ? 2.0f : 1.6f);
        // A chevron button's text ends short of its chevron; the box was sized for a narrower
        // system font than some platforms' default, so a longer name is squeezed to fit it.
        const float textX = x + s + gap;
        if (chevron)
            fittedText (g, label, { textX, 0.0f, juce::jmax (0.0f, w - 28.0f - textX), h }, font, colour, left);
        else
            lineOfText (g, label, { textX, 0.0f, w, h }, colour, left);

        if (row && on)
            drawIcon (g, "check", { w - 30.0f, h / 2.0f - 8.0f, 16.0f, 16.0f }, t.colour (27), 1.8f);
        // The chevron starts at w - 24, 4 past the end of the text box above.
        if (chevron)
            drawIcon (g, "chevron", { w - 24.0f, h / 2.0f - 7.0f, 14.0f, 14.0f }, t.colour (12), 1.6f);
        return;
    }

    const auto key = textProperty (b, "key");
    // Below 91 pixels the key cap is left out and the button falls through to the plain centred
    // label.
    if (key.isNotEmpty() && w >= 91.0f)
    {
        const float tw = textWidth (label, font);
        // Label, gap of 7 and cap of 17 are centred together: w = 120 and tw = 46 make 70, so the
        // label starts at 25 and the cap at 78.
        const float x0 = w / 2.0f - (tw + 7.0f + 17.0f) / 2.0f;
        lineOfText (g, label, { x0, 0.0f, tw + 2.0f, h }, colour, left);

        const juce::Rectangle<float> cap (x0 + tw + 7.0f, h / 2.0f - 8.5f, 17.0f, 17.0f);
        fillRounded (g, cap, 4.0f, t.colour (11));
        outlineRounded (g, { cap.getX() + 0.5f, cap.getY() + 0.5f, 16.0f, 16.0f }, 4.0f, 1.0f, t.colour (3));
        g.setColour (t.colour (3));
        // Thickens the cap's lower edge, so it looks like a raised key; it is drawn after the fill
        // and outline, which would otherwise cover it.
        g.fillRect (juce::Rectangle<float> (cap.getX() + 2.0f, cap.getY() + 15.5f, 13.0f, 1.5f));

        text (g, key, { cap.getX(), cap.getY() - 0.5f, 17.0f, 17.0f }, 11.0f, t.colour (b.isEnabled() ? 12 : 13),
              juce::Justification::centred, true);
        return;
    }

    lineOfText (g, label, { 0.0f, 0.0f, w, h }, colour, juce::Justification::centred);
}
