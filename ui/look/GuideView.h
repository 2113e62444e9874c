#pragma once

#include "ui/look/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace gw::ui
{
/** The in-window guide: a card with its title, a Close button and a scrolling page of sections,
    each a title, an optional introduction and a two-column list of entries. It holds no text of
    its own beyond its title and button; the owner hands it the sections. Message thread only. */
class GuideView : public juce::Component
{
public:
    struct Entry
    {
        juce::String term;        // the short label of the left column
        juce::String explanation; // the sentence or sentences of the right column
    };

    struct Section
    {
        juce::String title; // heading, and the key scrollToSection finds it by
        juce::String intro; // may be empty; an empty one takes no room
        std::vector<Entry> entries;
    };

    /** The page inside the viewport: paints the highlight tint and the sections. */
    class Page : public juce::Component
    {
    public:
        explicit Page (GuideView* ownerGuide) : owner (ownerGuide) {}
        void paint (juce::Graphics& g) override;

        GuideView* owner;
    };

    GuideView();
    ~GuideView() override;

    /** Replaces the sections and sizes the page to hold them. */
    void setSections (std::vector<Section> newSections);

    /** Lays out every section top to bottom, painting into `g` when given; records each
        section's top and bottom and returns the content's height (0 without a theme). */
    float run (juce::Graphics* g);

    /** `text` in one font and colour, wrapped by words at `width`, line spacing 2 px. */
    juce::TextLayout layoutFor (const juce::String& text, float height, bool bold, juce::Colour colour,
                                float width) const;

    /** Highlights the first section titled exactly `title` (case-sensitive) and scrolls it to the
        top; an unknown title scrolls to the top and clears the highlight. */
    void scrollToSection (const juce::String& title);

    void paint (juce::Graphics& g) override;
    void resized() override;

    // ---- members, in declaration order --------------------------------------------------
    std::function<void()> onClose;
    juce::TextButton closeButton { "Close" };
    const Theme* theme = nullptr; // the look's live theme, not owned; while null nothing shows
    std::vector<Section> sections;
    std::vector<float> sectionTops, sectionBottoms; // page y of each section's top and last line end
    int highlight = -1;                             // highlighted section; -1 none
    juce::Viewport viewport;
    Page page { this };

private:
    /** The page's width is the viewport's content width; its height the measured content. */
    void sizePage();

    std::vector<float> blockHeights; // each block's height at measuredWidth, in layout order
    float measuredWidth = -1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GuideView)
};
} // namespace gw::ui
