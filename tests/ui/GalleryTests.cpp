// Renders every control the look can draw, in both themes, into one PNG so a person can check
// them at a glance: <build folder>/gallery.png (or the path in GW_GALLERY_PNG).

#include "LookTestSupport.h"

#include "ui/look/AimKnob.h"
#include "ui/look/Icons.h"
#include "ui/look/Logo.h"
#include "ui/look/Painted.h"
#include "ui/look/ResizeGrip.h"
#include "ui/look/TextPainters.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using namespace lookTest;

constexpr int panelWidth = 1180;
// The finished image holds two such panels, one above the other, so it is 1180 by 2460. Blocks sit
// at fixed positions and drawing is clipped to the panel; the logo boxes already end at 1080 + 100
// + 40 = 1220, so anything pushed past 1230 is cut off without failing the test.
constexpr int panelHeight = 1230;

// The sample tables fill this by position, so reordering or inserting a field silently changes
// what their rows mean. Fields left out of a row keep the defaults given here.
struct ButtonSample
{
    const char* label;
    // The pointers are not owned: a string built at run time must outlive the paintButton call.
    // The first entry also names the sample in its caption.
    std::vector<const char*> props;
    // The on and disabled flags become real component state, while hover and down are handed
    // straight to the look's drawing calls, since no mouse is involved.
    bool on = false, hover = false, down = false, disabled = false;
    int width = 130, height = 30;
};

/** Draws one gallery panel for a theme. */
class GalleryPainter
{
public:
    // Keeps references, so the graphics context and the look must outlive the painter, and the
    // look's theme must be set before paintAll runs.
    GalleryPainter (juce::Graphics& gr, GWLook& l) : g (gr), look (l) {}

    // Places each block at a fixed origin within the panel. The blocks do not report their height,
    // so one that grows needs the origins below it moved by hand: the buttons, for instance, start
    // at 50 and must end before the knobs at 720.
    void paintAll()
    {
        const auto& t = look.theme;
        // Fills the whole current clip region, so the caller has to clip to one panel first.
        g.fillAll (t.colour (0));
        text (g, "Gainwright look: " + t.name, { 20.0f, 8.0f, 600.0f, 30.0f }, 20.0f, t.colour (5),
              juce::Justification::centredLeft, true);
        gw::ui::drawFernwickLogo (g, { 700.0f, 10.0f, 10.0f, 10.0f }, t);

        paintButtons (20, 50);
        paintKnobs (20, 720);
        paintTogglesAndSliders (20, 920);
        paintIcons (20, 1080);
        // The grip is 18 by 18, so this offset puts its lower right corner exactly on the panel's
        // corner.
        paintGrip (panelWidth - 18, panelHeight - 18);
    }

private:
    juce::Graphics& g;
    GWLook& look;

    void caption (const juce::String& s, float x, float y, float w = 130.0f)
    {
        text (g, s, { x, y, w, 14.0f }, 10.0f, look.theme.colour (4), juce::Justification::centredLeft, false);
    }

    void section (const juce::String& s, float x, float y)
    {
        text (g, s, { x, y, 400.0f, 18.0f }, 13.0f, look.theme.colour (12), juce::Justification::centredLeft, true);
    }

    // Builds a real button for its state and properties, then calls the look's two drawing methods
    // directly instead of painting the component. That is what lets a sample look hovered or
    // pressed.
    void paintButton (const ButtonSample& s, int x, int y)
    {
        juce::Component parent;
        // Decoded as UTF-8 because one label consists of three middle dots, which are two bytes
        // each in the source string.
        juce::TextButton b (juce::String::fromUTF8 (s.label));
        parent.addAndMakeVisible (b);
        b.setBounds (0, 0, s.width, s.height);
        b.setToggleState (s.on, juce::dontSendNotification);
        for (auto* p : s.props)
            setProperties (b, { p });
        // A JUCE component counts as disabled when its parent is, so the button takes its disabled
        // look from the parent here.
        if (s.disabled)
            parent.setEnabled (false);

        // setOrigin is relative to the current origin. Restoring the state at the end of the call
        // keeps one sample's offset from being added to the next.
        juce::Graphics::ScopedSaveState keep (g);
        g.setOrigin (x, y);
        // The look receives pink as the button's background colour, so any part painted from this
        // argument instead of from the theme stands out in the picture.
        look.drawButtonBackground (g, b, juce::Colours::hotpink, s.hover, s.down);
        look.drawButtonText (g, b, s.hover, s.down);
    }

    // Lays out four groups from top to bottom: the wrapped grid, the wide buttons, the source rows
    // and the radio buttons. The running y carries from one group to the next, so adding a grid
    // row moves everything beneath it down.
    void paintButtons (int x0, int y0)
    {
        section ("Buttons (property, state)", (float) x0, (float) y0);
        // After label and properties the values are on, hover, down, disabled, width and height. A
        // row that needs its own size must therefore spell out all four flags first.
        const std::vector<ButtonSample> samples = {
            { "Plain", {} },
            { "Plain hover", {}, false, true },
            { "Plain down", {}, false, false, true },
            { "Plain on", {}, true },
            { "Plain disabled", {}, false, false, false, true },
            { "Ghost", { "ghost" } },
            { "Ghost hover", { "ghost" }, false, true },
            { "Back", { "back" } },
            { "Back hover", { "back" }, false, true },
            { "Menu item", { "menu" } },
            { "Menu hover", { "menu" }, false, true },
            { "\xc2\xb7\xc2\xb7\xc2\xb7", { "more" } },
            { "Chip", { "chip" } },
            { "Chip on", { "chip" }, true },
            { "Chip hover", { "chip" }, false, true },
            { "Original", { "ab" } },
            { "Ridden", { "ab" }, true },
            { "A/B hover", { "ab" }, false, true },
            { "All", { "seg" }, true },
            { "Largest", { "seg" } },
            { "Seg hover", { "seg" }, false, true },
            { "Quiet", { "quiet" } },
            { "Quiet on", { "quiet" }, true },
            { "OK", { "ok" } },
            { "Warning", { "warn" } },
            { "Next", { "primary" } },
            { "Next hover", { "primary" }, false, true },
            { "", { "ib", "icon=undo" }, false, false, false, false, 30, 28 },
            { "", { "ib", "icon=redo" }, false, true, false, false, 30, 28 },
            { "", { "step", "icon=chevronR" }, false, false, false, false, 30, 28 },
            { "Undo", { "icon=undo" } },
            { "Redo", { "icon=redo" }, false, false, false, true },
            { "Vocal", { "icon=src1", "chevron" }, false, false, false, false, 100, 30 },
            { "Default", { "chevron" }, false, false, false, false, 100, 30 },
            { "Keep", { "dec", "key=K" }, false, false, false, false, 110, 32 },
            { "Reduce", { "dec", "key=R" }, true, false, false, false, 110, 32 },
            { "Reject", { "dec", "key=X" }, false, true, false, false, 110, 32 },
            { "Lock", { "dec", "key=L" }, false, false, false, true, 110, 32 },
            { "Hear without", { "dec", "small", "key=H" }, false, false, false, false, 130, 32 },
            { "Same for 3 more", { "dec", "small" }, false, false, false, false, 130, 32 },
            { "Key at 90", { "key=K" }, false, false, false, false, 90, 30 },
            { "?", { "help" }, false, false, false, false, 22, 22 },
            { "?", { "help" }, true, false, false, false, 22, 22 },
            { "?", { "help" }, false, true, false, false, 22, 22 },
        };
        int x = x0, y = y0 + 24;
        for (const auto& s : samples)
        {
            // Wraps before a sample would cross the right margin. With x0 = 20 the columns start
            // at 20, 160 and so on up to 1000; the next would be 1140, and 1140 + 135 exceeds
            // 1160, so a row holds eight.
            if (x + 135 > panelWidth - 20)
            {
                x = x0;
                // The tallest button in the grid is 32, its caption starts 2 lower and is 14 high,
                // so 48 of these 56 pixels are used.
                y += 56;
            }
            paintButton (s, x, y);
            // The empty check has to come first, because front() on an empty vector is undefined.
            // Only the first property is named: { "dec", "key=R" } with the on flag set is
            // captioned "dec on".
            juce::String what = s.props.empty() ? juce::String ("plain") : juce::String (s.props.front());
            if (s.on) what << " on";
            if (s.hover) what << " hover";
            if (s.down) what << " down";
            if (s.disabled) what << " disabled";
            caption (what, (float) x, (float) (y + s.height + 2));
            x += 140;
        }

        // The wide variants on rows of their own.
        y += 60;
        const std::vector<ButtonSample> wide = {
            { "Analyze", { "big" }, false, false, false, false, 270, 46 },
            { "Analyze", { "big" }, false, true, false, false, 270, 46 },
            { "Re-analyze", { "big", "warn" }, false, false, false, false, 270, 46 },
            { "Analyze", { "big" }, false, false, false, true, 270, 46 },
        };
        x = x0;
        for (const auto& s : wide)
        {
            paintButton (s, x, y);
            // Any second property is captioned as "warn", which holds for the one row above that
            // has two. Another extra property would need its own wording.
            caption (juce::String ("big") + (s.hover ? " hover" : "") + (s.disabled ? " disabled" : "")
                         + (s.props.size() > 1 ? " warn" : ""),
                     (float) x, (float) (y + 48));
            x += 285;
        }

        y += 70;
        // The position in this list is also the number in the icon name, so "Vocal" at index 1 is
        // drawn with src1.
        static const char* sourceNames[] = { "General", "Vocal", "Bass", "Guitar", "Keys", "Synth" };
        for (int i = 0; i < 6; ++i)
        {
            const auto icon = juce::String ("icon=src") + juce::String (i);
            ButtonSample row { sourceNames[i], { "row" }, i == 1, i == 3, false, false, 276, 34 };
            // This named string owns the characters that row.props points to, so it must stay
            // alive and unchanged until paintButton returns. Taking c_str() from a temporary would
            // leave a dangling pointer.
            std::string iconProp = icon.toStdString();
            row.props.push_back (iconProp.c_str());
            // Three columns by two rows, filled row by row: i = 4 gives column 1 and row 1, so it
            // lands at x0 + 290 and y + 40.
            paintButton (row, x0 + (i % 3) * 290, y + (i / 3) * 40);
        }
        caption ("row (Vocal on, Guitar hover)", (float) x0, (float) (y + 80), 300.0f);

        // The two rows take 80 pixels and the caption under them 14, which leaves 6 before the
        // radio buttons.
        y += 100;
        const std::vector<ButtonSample> radios = {
            { "Natural", { "radio" }, false, false, false, false, 180, 40 },
            { "Polished", { "radio" }, true, false, false, false, 180, 40 },
            { "Forward", { "radio" }, false, true, false, false, 180, 40 },
        };
        x = x0;
        for (const auto& s : radios)
        {
            paintButton (s, x, y);
            caption (juce::String ("radio") + (s.on ? " on" : "") + (s.hover ? " hover" : ""), (float) x, (float) (y + 42));
            x += 195;
        }
    }

    // Paints the slider together with its children, because the value text box is a child
    // component that painting the slider alone would miss. The slider must have its size and its
    // look before this call.
    void paintSlider (juce::Slider& s, int x, int y)
    {
        juce::Graphics::ScopedSaveState keep (g);
        g.setOrigin (x, y);
        s.paintEntireComponent (g, true);
    }

    void paintKnobs (int x0, int y0)
    {
        section ("Knobs (rotary sliders with value boxes)", (float) x0, (float) y0);
        // A negative dispPos means that the property is not set. The shown text is fixed and need
        // not agree with the value, and fill is an index into the theme's colours.
        struct KnobSample { const char* caption; double value; const char* shown; bool mini; double dispPos; bool disabled; int fill; };
        const KnobSample samples[] = {
            { "0.0", 0.0, "-24.0 dB", false, -1, false, 36 }, { "0.5", 0.5, "-3.5 dB", false, -1, false, 37 },
            { "1.0", 1.0, "55 %", false, -1, false, 38 },     { "word", 0.5, "Polished", false, -1, false, 39 },
            { "dispPos 0.8 (value 0.2)", 0.2, "-6.0 dB", false, 0.8, false, 41 },
            { "disabled", 0.6, "+2.0 dB", false, -1, true, 40 },
            { "mini 0.3", 0.3, "3.0 dB", true, -1, false, 38 }, { "mini 0.9", 0.9, "-9.0 dB", true, -1, false, 38 },
        };
        int x = x0;
        for (const auto& k : samples)
        {
            juce::Component parent;
            gw::ui::AimKnob knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
            parent.addAndMakeVisible (knob);
            // The angles are radians clockwise from the top: from 225 to 495 degrees, a sweep of
            // 270 that leaves a 90 degree gap at the bottom. The last argument stops a drag at
            // either end.
            knob.setRotaryParameters (1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi, true);
            knob.setRange (0.0, 1.0);
            knob.setValue (k.value, juce::dontSendNotification);
            const juce::String shown (k.shown);
            // The lambda holds its own copy of the text and ignores the number it is given, so the
            // box shows the sample's words whatever the value is.
            knob.textFromValueFunction = [shown] (double) { return shown; };
            knob.setColour (juce::Slider::rotarySliderFillColourId, look.theme.colour (k.fill));
            knob.setColour (juce::Slider::textBoxTextColourId, look.theme.colour (5));
            knob.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
            if (k.mini)
                knob.getProperties().set ("mini", true);
            // Written only for samples that ask for it, so the others are drawn without the
            // property. One sample pairs value 0.2 with dispPos 0.8, which makes it visible which
            // of the two the look follows.
            if (k.dispPos >= 0)
                knob.getProperties().set ("dispPos", k.dispPos);
            const int w = k.mini ? 90 : 120;
            knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, k.mini ? 70 : 96, k.mini ? 22 : 28);
            knob.setBounds (0, 0, w, k.mini ? 110 : 150);
            knob.setLookAndFeel (&look);
            // Setting the text function does not by itself refresh the box, so the text is asked
            // for again before painting.
            knob.updateText();
            if (k.disabled)
                parent.setEnabled (false);
            paintSlider (knob, x, y0 + 22);
            caption (k.caption, (float) x, (float) (y0 + 22 + (k.mini ? 112 : 152)), (float) w + 20.0f);
            // The look belongs to the caller and is used by every knob in turn. Detaching it here
            // leaves no finished knob referring to it.
            knob.setLookAndFeel (nullptr);
            x += w + 10;
        }
    }

    // Toggles go down the left side and sliders start at the same height 300 pixels further right,
    // clear of the toggles' 200 pixel width.
    void paintTogglesAndSliders (int x0, int y0)
    {
        section ("Toggles and linear sliders", (float) x0, (float) y0);
        struct ToggleSample { const char* label; bool on, hover, disabled; };
        int y = y0 + 24;
        for (const auto& s : { ToggleSample { "Separate lift / cut (on)", true, false, false },
                               ToggleSample { "Small moves (off)", false, false, false },
                               ToggleSample { "Hovered (off)", false, true, false },
                               ToggleSample { "Disabled (on)", true, false, true } })
        {
            juce::Component parent;
            juce::ToggleButton toggle (s.label);
            parent.addAndMakeVisible (toggle);
            toggle.setBounds (0, 0, 200, 24);
            toggle.setToggleState (s.on, juce::dontSendNotification);
            toggle.setColour (juce::ToggleButton::tickColourId, look.theme.colour (6));
            if (s.disabled)
                parent.setEnabled (false);
            juce::Graphics::ScopedSaveState keep (g);
            g.setOrigin (x0, y);
            // Hover is passed as an argument, as for the buttons, and the pressed state is left
            // out for every toggle.
            look.drawToggleButton (g, toggle, s.hover, false);
            y += 28;
        }

        y = y0 + 24;
        for (double v : { 0.0, 35.0, 100.0 })
        {
            juce::Component parent;
            juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
            parent.addAndMakeVisible (slider);
            slider.setRange (0.0, 100.0, 1.0);
            slider.setValue (v, juce::dontSendNotification);
            slider.setColour (juce::Slider::textBoxTextColourId, look.theme.colour (5));
            slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
            slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 50, 24);
            slider.setBounds (0, 0, 240, 26);
            slider.setLookAndFeel (&look);
            slider.updateText();
            // The exact comparison is sound because v is copied unchanged from the list above. It
            // makes the full slider double as the disabled sample.
            if (v == 100.0)
                parent.setEnabled (false);
            paintSlider (slider, x0 + 300, y);
            slider.setLookAndFeel (nullptr);
            y += 40;
        }
    }

    void paintIcons (int x0, int y0)
    {
        section ("Icons (drawIcon) at 24 and 16 pixels", (float) x0, (float) y0);
        // Written out by hand, so a new icon appears in the picture only once its name is added.
        // At 62 pixels each, the 18 names end at 20 + 1116 = 1136.
        static const char* names[] = { "wave", "src0", "src1", "src2", "src3", "src4", "src5", "clear", "view",
                                       "help", "check", "chevronR", "chevron", "ride", "preserve", "undo", "redo",
                                       "range" };
        int x = x0;
        for (auto* name : names)
        {
            drawIcon (g, name, { (float) x + 10.0f, (float) y0 + 26.0f, 24.0f, 24.0f }, look.theme.colour (5), 1.6f);
            // The small copy starts 4 lower than the large one, so both are centred at y0 + 38.
            // The stroke stays at 1.6 for both sizes.
            drawIcon (g, name, { (float) x + 40.0f, (float) y0 + 30.0f, 16.0f, 16.0f }, look.theme.colour (27), 1.6f);
            caption (name, (float) x + 4.0f, (float) y0 + 56.0f, 60.0f);
            x += 62;
        }

        section ("Logos of both themes", (float) x0, (float) y0 + 80.0f);
        // Each logo sits on a box in its own theme's colour, not the panel's, so both panels show
        // the same pair.
        g.setColour (gw::ui::themes()[0].colour (2));
        g.fillRect (x0, y0 + 100, 160, 40);
        gw::ui::drawFernwickLogo (g, { (float) x0 + 10.0f, (float) y0 + 107.0f, 0.0f, 0.0f }, gw::ui::themes()[0]);
        g.setColour (gw::ui::themes()[1].colour (2));
        g.fillRect (x0 + 170, y0 + 100, 160, 40);
        gw::ui::drawFernwickLogo (g, { (float) x0 + 180.0f, (float) y0 + 107.0f, 0.0f, 0.0f }, gw::ui::themes()[1]);
    }

    // Calls paint directly, so the bounds matter for their size alone and the position comes from
    // the origin.
    void paintGrip (int x, int y)
    {
        gw::ui::ResizeGrip grip;
        grip.colour = look.theme.colour (13);
        grip.setBounds (0, 0, 18, 18);
        juce::Graphics::ScopedSaveState keep (g);
        g.setOrigin (x, y);
        grip.paint (g);
    }
};

// A variable that is set but empty counts as unset, and the picture then goes beside the test
// executable. juce::File expects an absolute path, so the variable should hold one.
juce::File galleryFile()
{
    if (const char* path = std::getenv ("GW_GALLERY_PNG"); path != nullptr && *path != 0)
        return juce::File (path);
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("gallery.png");
}

TEST (Gallery, RendersEveryControlInBothThemes)
{
    juce::Image gallery (juce::Image::ARGB, panelWidth, 2 * panelHeight, true);
    {
        // The inner scope ends the graphics context before any pixel is read or encoded.
        juce::Graphics g (gallery);
        for (int i = 0; i < 2; ++i)
        {
            GWLook look;
            look.theme = gw::ui::themes()[(size_t) i];
            juce::Graphics::ScopedSaveState keep (g);
            g.setOrigin (0, i * panelHeight);
            // Set after the origin, so the rectangle is in panel coordinates. Without it the
            // second theme's background fill would cover the whole image and wipe out the first
            // panel.
            g.reduceClipRegion (0, 0, panelWidth, panelHeight);
            GalleryPainter (g, look).paintAll();
        }
    }

    // All content starts further in than 5 pixels, so these two points show bare background. The
    // first one also fails if the second panel's fill spills over it.
    EXPECT_EQ (gallery.getPixelAt (5, 5), gw::ui::themes()[0].colour (0));
    EXPECT_EQ (gallery.getPixelAt (5, panelHeight + 5), gw::ui::themes()[1].colour (0));

    const auto file = galleryFile();
    // A JUCE file stream appends to an existing file, so an old picture would otherwise remain in
    // front of the new one.
    file.deleteFile();
    {
        // The stream lives in its own scope so that it is flushed and closed before the size is
        // checked.
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
        juce::PNGImageFormat png;
        ASSERT_TRUE (png.writeImageToStream (gallery, out));
    }
    EXPECT_GT (file.getSize(), 10000) << file.getFullPathName();
    std::cout << "gallery written to " << file.getFullPathName() << std::endl;
}
} // namespace
