#pragma once

// Shared helpers of the look tests: painting into images, reading pixels and recording what a
// painter drew (glyph positions, fonts and colours) without depending on glyph shapes.

#include "ui/look/GWLook.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace lookTest
{
struct DrawnGlyph
{
    int glyph;
    float x, y;
    juce::Colour colour;
    float fontHeight;
    bool bold;
};

/** A software renderer that also notes every glyph and every fill colour it draws with. */
class RecordingContext : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit RecordingContext (const juce::Image& target) : juce::LowLevelGraphicsSoftwareRenderer (target) {}

    std::vector<DrawnGlyph> glyphs;
    std::vector<juce::Colour> fills;

    void drawGlyph (int glyphNumber, const juce::AffineTransform& t) override
    {
        glyphs.push_back ({ glyphNumber, t.getTranslationX(), t.getTranslationY(), current(),
                            stack->font.getHeight(), stack->font.isBold() });
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, t);
    }
    void fillRect (const juce::Rectangle<int>& r, bool replace) override
    {
        note();
        juce::LowLevelGraphicsSoftwareRenderer::fillRect (r, replace);
    }
    void fillRect (const juce::Rectangle<float>& r) override
    {
        note();
        juce::LowLevelGraphicsSoftwareRenderer::fillRect (r);
    }
    void fillRectList (const juce::RectangleList<float>& list) override
    {
        note();
        juce::LowLevelGraphicsSoftwareRenderer::fillRectList (list);
    }
    void fillPath (const juce::Path& p, const juce::AffineTransform& t) override
    {
        note();
        juce::LowLevelGraphicsSoftwareRenderer::fillPath (p, t);
    }
    void drawLine (const juce::Line<float>& line) override
    {
        note();
        juce::LowLevelGraphicsSoftwareRenderer::drawLine (line);
    }

private:
    juce::Colour current() const { return stack->fillType.isColour() ? stack->fillType.colour : juce::Colour(); }
    void note()
    {
        if (stack->fillType.isColour())
            fills.push_back (stack->fillType.colour);
    }
};

inline juce::Image blank (int w, int h)
{
    return juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
}

inline juce::Colour pixel (const juce::Image& img, int x, int y)
{
    return img.getPixelAt (x, y);
}

/** Whether two images hold exactly the same pixels. */
inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

/** Number of pixels with any alpha inside `area`. */
inline int inkIn (const juce::Image& img, juce::Rectangle<int> area)
{
    area = area.getIntersection (img.getBounds());
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (img.getPixelAt (x, y).getAlpha() > 0)
                ++n;
    return n;
}

/** Bounding box of all pixels with any alpha (empty when none). */
inline juce::Rectangle<int> inkBounds (const juce::Image& img)
{
    int x0 = img.getWidth(), y0 = img.getHeight(), x1 = -1, y1 = -1;
    for (int y = 0; y < img.getHeight(); ++y)
        for (int x = 0; x < img.getWidth(); ++x)
            if (img.getPixelAt (x, y).getAlpha() > 0)
            {
                x0 = juce::jmin (x0, x);
                y0 = juce::jmin (y0, y);
                x1 = juce::jmax (x1, x);
                y1 = juce::jmax (y1, y);
            }
    return x1 < 0 ? juce::Rectangle<int>() : juce::Rectangle<int> (x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

/** Whether two colours differ by at most `tolerance` in every channel. */
inline bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
        && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
        && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance
        && std::abs ((int) a.getAlpha() - (int) b.getAlpha()) <= tolerance;
}

/** A text button with the given component properties set to true (or to a text for "icon"
    and "key" when given as name=value). */
inline void setProperties (juce::Component& c, std::vector<const char*> props)
{
    for (juce::String p : props)
    {
        if (p.contains ("="))
            c.getProperties().set (p.upToFirstOccurrenceOf ("=", false, false), p.fromFirstOccurrenceOf ("=", false, false));
        else
            c.getProperties().set (p, true);
    }
}

/** Paints a button's background and text the way the framework does, into a fresh image. */
struct ButtonPaint
{
    juce::Image image;
    std::vector<DrawnGlyph> glyphs;
    std::vector<juce::Colour> fills;
};

inline ButtonPaint paintButton (GWLook& look, juce::TextButton& b, bool hover, bool down,
                                juce::Colour passedColour = juce::Colours::hotpink)
{
    ButtonPaint out { blank (b.getWidth(), b.getHeight()), {}, {} };
    RecordingContext context (out.image);
    {
        juce::Graphics g (context);
        look.drawButtonBackground (g, b, passedColour, hover, down);
        look.drawButtonText (g, b, hover, down);
    }
    out.glyphs = context.glyphs;
    out.fills = context.fills;
    return out;
}

/** A mouse event on `c` as the framework would deliver it; positions in c's coordinates. */
inline juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> position, juce::Point<float> downPosition,
                                    juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                    bool dragged = false, int clicks = 1,
                                    juce::Time when = juce::Time::getCurrentTime())
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, when,
                             downPosition, when, clicks, dragged);
}

inline bool contains (const std::vector<juce::Colour>& colours, juce::Colour c)
{
    for (auto x : colours)
        if (x == c)
            return true;
    return false;
}

/** The glyph number `font` gives the first character of `s`, or -1. */
inline int firstGlyphOf (const juce::String& s, const juce::Font& font)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    font.getGlyphPositions (s, glyphs, offsets);
    return glyphs.isEmpty() ? -1 : glyphs[0];
}

/** The first of the recorded glyphs where `s` (blanks left out) was drawn one glyph after
    another at the given font height and weight, or nullptr: a painted text found without
    comparing pixels. */
inline const DrawnGlyph* findText (const std::vector<DrawnGlyph>& drawn, const juce::String& s, float height, bool bold)
{
    const auto font = juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
    juce::Array<int> wanted;
    juce::Array<float> offsets;
    font.getGlyphPositions (s.removeCharacters (" "), wanted, offsets);
    for (size_t i = 0; ! wanted.isEmpty() && i + (size_t) wanted.size() <= drawn.size(); ++i)
    {
        bool all = true;
        for (int k = 0; k < wanted.size() && all; ++k)
        {
            const auto& gl = drawn[i + (size_t) k];
            all = gl.glyph == wanted[k] && std::abs (gl.fontHeight - height) < 0.01f && gl.bold == bold;
        }
        if (all)
            return &drawn[i];
    }
    return nullptr;
}

inline bool drewText (const std::vector<DrawnGlyph>& drawn, const juce::String& s, float height, bool bold)
{
    return findText (drawn, s, height, bold) != nullptr;
}
} // namespace lookTest
