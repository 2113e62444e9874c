#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace gw::ui
{
/** Whether a shadow cast under a rounded card (reaching `reach` pixels past the card's bounds)
    can show anywhere in the clip region of `g`: only where the region reaches past the card's
    opaque face, that is its anti-aliased edge, its rounded corners or the shadow around it. A
    repaint that stays on the face (the meters, the playhead's columns over the map) leaves the
    blur, the costliest step of a card's paint, out with the same pixels. The region is tested
    rectangle by rectangle: a repaint of the meters together with the playhead's columns has
    bounds that cover half the window, but it still stays on the two cards' faces. */
inline bool shadowShows (const juce::Graphics& g, juce::Rectangle<float> face, float cornerSize, int reach)
{
    const auto inside = [] (juce::Rectangle<float> r)
    {
        return juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (r.getX()), (int) std::ceil (r.getY()),
                                                         (int) std::floor (r.getRight()),
                                                         (int) std::floor (r.getBottom()));
    };
    juce::RectangleList<int> aroundTheFace (face.getSmallestIntegerContainer().expanded (reach));
    aroundTheFace.subtract (inside (face.reduced (1.0f, cornerSize)));
    aroundTheFace.subtract (inside (face.reduced (cornerSize, 1.0f)));
    for (const auto& r : aroundTheFace)
        if (g.clipRegionIntersects (r))
            return true;
    return false;
}
} // namespace gw::ui
