// The guide card: its frame, the Close button and the scrolling page of sections. Layouts are
// made afresh on every measure and on paint for the blocks in view (a block out of view takes the
// height its last measure at this width gave), so the recorded section positions are exactly
// those that are painted and scrolling lays out only what shows.

#include "ui/look/GuideView.h"

#include "ui/look/TextPainters.h"

#include <algorithm>
#include <cmath>

namespace gw::ui
{
GuideView::GuideView()
{
    closeButton.setTooltip ("Close the guide");
    viewport.setName ({});
    viewport.setViewedComponent (&page, false);
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (8);
    addAndMakeVisible (viewport);
    addAndMakeVisible (closeButton);
}

GuideView::~GuideView()
{
    viewport.setViewedComponent (nullptr, false);
}

void GuideView::setSections (std::vector<Section> newSections)
{
    sections = std::move (newSections);
    sizePage();
}

juce::TextLayout GuideView::layoutFor (const juce::String& text, float height, bool bold, juce::Colour colour,
                                       float width) const
{
    juce::AttributedString s;
    s.append (text, paintFont (height, bold), colour);
    s.setLineSpacing (2.0f);
    s.setWordWrap (juce::AttributedString::byWord);
    s.setJustification (juce::Justification::left);
    juce::TextLayout layout;
    layout.createLayout (s, width);
    return layout;
}

float GuideView::run (juce::Graphics* g)
{
    if (theme == nullptr)
        return 0.0f;
    sectionTops.assign (sections.size(), 0.0f);
    sectionBottoms.assign (sections.size(), 0.0f);
    if (sections.empty())
        return 4.0f;

    // A card not yet laid out has no width; one pixel keeps the wrapping defined until it has.
    const float textW = std::max ((float) viewport.getMaximumVisibleWidth() - 32.0f, 1.0f);
    const float entryW = std::max (textW - 150.0f, 1.0f);
    float y = 4.0f;

    // Heights measured at another width, or for other sections, do not hold.
    const bool measuring = g == nullptr;
    if (measuring || textW != measuredWidth)
        blockHeights.clear();
    const bool reuse = ! measuring && ! blockHeights.empty();
    const auto clip = measuring ? juce::Rectangle<int>() : g->getClipBounds();
    size_t next = 0;

    // Lays one block out at (x, y) and draws it when painting; returns its height. A block out of
    // view when painting is not laid out again.
    const auto block = [&] (const juce::String& s, float height, bool bold, int colour, float x, float width) {
        const size_t index = next++;
        if (reuse && index < blockHeights.size())
        {
            const float known = blockHeights[index];
            if (y > (float) clip.getBottom() || y + known < (float) clip.getY())
                return known;
        }
        const auto layout = layoutFor (s, height, bold, theme->colour (colour), width);
        const float h = layout.getHeight();
        if (g != nullptr)
            layout.draw (*g, { x, y, width, h });
        if (! reuse)
            blockHeights.push_back (h);
        return h;
    };

    for (size_t i = 0; i < sections.size(); ++i)
    {
        const auto& section = sections[i];
        sectionTops[i] = y;
        y += block (section.title, 13.0f, true, 12, 16.0f, textW) + 6.0f;
        if (section.intro.isNotEmpty())
            y += block (section.intro, 13.0f, false, 5, 16.0f, textW) + 8.0f;
        for (const auto& entry : section.entries)
        {
            const float termH = block (entry.term, 12.5f, true, 5, 16.0f, 140.0f);
            const float textH = block (entry.explanation, 12.5f, false, 12, 166.0f, entryW);
            y += std::max (termH, textH) + 7.0f;
        }
        sectionBottoms[i] = y;
        y += 12.0f;
    }
    measuredWidth = textW;
    return y;
}

void GuideView::scrollToSection (const juce::String& title)
{
    run (nullptr);
    const auto found = std::find_if (sections.begin(), sections.end(),
                                     [&] (const Section& s) { return s.title == title; });
    const bool hasPage = viewport.getViewedComponent() != nullptr;
    if (found != sections.end())
    {
        highlight = (int) (found - sections.begin());
        if (hasPage && (size_t) highlight < sectionTops.size())
            viewport.setViewPosition (0, juce::roundToInt (sectionTops[(size_t) highlight]) - 4);
    }
    else
    {
        if (hasPage)
            viewport.setViewPosition (0, 0);
        highlight = -1;
    }
    page.repaint();
}

void GuideView::paint (juce::Graphics& g)
{
    if (theme == nullptr)
        return;
    const float w = (float) getWidth(), h = (float) getHeight();
    const juce::DropShadow shadow (juce::Colours::black.withAlpha ((juce::uint8) (theme->dark ? 0x80 : 0x2E)), 24,
                                   { 0, 8 });
    shadow.drawForRectangle (g, getLocalBounds());

    const juce::Rectangle<float> card { 0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f) };
    g.setColour (theme->colour (2));
    g.fillRoundedRectangle (card, 10.0f);
    g.setColour (theme->colour (3));
    g.drawRoundedRectangle (card, 10.0f, 1.0f);

    text (g, "Gainwright Guide", { 24.0f, 12.0f, std::max (w - 1.0f, 0.0f) - 140.0f, 26.0f }, 20.0f, theme->colour (5),
          juce::Justification::centredLeft, true);
}

void GuideView::resized()
{
    const int w = getWidth(), h = getHeight();
    closeButton.setBounds (w - 88, 12, 72, 26);
    viewport.setBounds (8, 54, std::max (w - 16, 0), std::max (h - 62, 0));
    sizePage();
}

void GuideView::sizePage()
{
    const float measured = run (nullptr);
    page.setSize (viewport.getMaximumVisibleWidth(), std::max ((int) std::ceil (measured), 10));
    page.repaint();
}

void GuideView::Page::paint (juce::Graphics& g)
{
    // The section positions of the last measure at this width stand (layouts do not depend on
    // the colours); a page not measured since it got its theme is measured first.
    if (owner->sectionTops.size() != owner->sections.size())
        owner->run (nullptr);
    const auto* theme = owner->theme;
    const int i = owner->highlight;
    if (theme != nullptr && i >= 0 && (size_t) i < owner->sections.size() && (size_t) i < owner->sectionTops.size())
    {
        const float top = owner->sectionTops[(size_t) i], bottom = owner->sectionBottoms[(size_t) i];
        g.setColour (theme->colour (25, theme->dark ? 0x29 : 0x14));
        g.fillRoundedRectangle ({ 4.0f, top - 4.0f, (float) getWidth() - 8.0f, bottom - top + 6.0f }, 6.0f);
    }
    owner->run (&g);
}
} // namespace gw::ui
