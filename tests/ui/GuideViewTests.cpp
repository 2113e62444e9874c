// The guide card: measuring and laying out sections and entries, the page size, the highlight
// and scrolling to a section by its exact title. Its real content is the editor's; a few small
// sections stand in for it here.

#include "LookTestSupport.h"

#include "ui/look/GuideView.h"

#include <gtest/gtest.h>

namespace
{
using gw::ui::GuideView;
using namespace lookTest;

// A guide card with a theme attached, ready for sections. The guide holds a pointer into this
// rig's own look, so assigning to look.theme later changes what the guide reads, and a copied rig
// would still point at the original.
struct GuideRig
{
    explicit GuideRig (int w = 600, int h = 400)
    {
        guide.setBounds (0, 0, w, h);
        guide.theme = &look.theme;
    }

    // Measures with the guide's own layout function, so expected positions are built from real
    // text heights and do not depend on the fonts of the machine.
    float height (const juce::String& s, float px, bool bold, float width) const
    {
        return guide.layoutFor (s, px, bold, juce::Colours::black, width).getHeight();
    }
    // The width left for text after 32 pixels of margins. A visible scroll bar narrows it, so read
    // it after setSections: a 584 pixel viewport without a bar gives 552.
    float textWidth() const { return (float) guide.viewport.getMaximumVisibleWidth() - 32.0f; }

    // Declared before the guide so that it is destroyed after it, as the guide points into it.
    GWLook look;
    GuideView guide;
};

GuideView::Section section (const char* title, const char* intro, std::vector<GuideView::Entry> entries = {})
{
    return { title, intro, std::move (entries) };
}

// Titles run from "SECTION 0" to "SECTION n-1", so the number in a title equals the index that
// highlight should report.
std::vector<GuideView::Section> manySections (int n)
{
    std::vector<GuideView::Section> out;
    for (int i = 0; i < n; ++i)
        out.push_back (section (("SECTION " + juce::String (i)).toRawUTF8(), "An introduction.",
                                { { "Term", "An explanation." }, { "Other", "Another one." } }));
    return out;
}

TEST (GuideView, WithoutAThemeNothingIsMeasuredOrPainted)
{
    GuideRig rig;
    // Cleared before the sections are set, so the layout they trigger also has to cope with the
    // missing theme.
    rig.guide.theme = nullptr;
    rig.guide.setSections ({ section ("KEYS", "Some intro", { { "Left", "Previous move" } }) });
    // A null context measures without painting, and the return value is the height needed. Here
    // that is 0, yet the page keeps a height of 10.
    EXPECT_FLOAT_EQ (rig.guide.run (nullptr), 0.0f);
    EXPECT_EQ (rig.guide.page.getHeight(), 10);

    auto image = blank (600, 400);
    {
        juce::Graphics g (image);
        rig.guide.paint (g);
    }
    EXPECT_TRUE (inkBounds (image).isEmpty());
}

TEST (GuideView, NoSectionsMeasureFourPixels)
{
    GuideRig rig;
    rig.guide.setSections ({});
    // The 4 pixels are the margin above the first section. The page is again 10 high, not 4.
    EXPECT_FLOAT_EQ (rig.guide.run (nullptr), 4.0f);
    EXPECT_EQ (rig.guide.page.getHeight(), 10);
    EXPECT_TRUE (rig.guide.sectionTops.empty());
}

TEST (GuideView, SectionsStackTitleIntroAndEntries)
{
    GuideRig rig;
    // The two entries are opposites: here the explanation is the taller column, in the next the
    // term is. Together they show that an entry is as high as the taller of its two columns.
    const GuideView::Entry longText { "Ride", "A long explanation that wraps over several lines because the right "
                                              "column is narrow, so it sets how far the next entry starts." };
    const GuideView::Entry longTerm { "A term long enough to wrap in its column", "Short." };
    rig.guide.setSections ({ section ("FIRST", "", { longText }), section ("SECOND", "An introduction line.", { longTerm }),
                             section ("BARE", "") });

    // Explanations get 150 pixels less than the full width: 140 for the term column, as measured
    // below, and 10 between the columns.
    const float T = rig.textWidth(), E = T - 150.0f;
    const float titleH = rig.height ("FIRST", 13.0f, true, T);
    const float textH = rig.height (longText.explanation, 12.5f, false, E);
    const float shortTermH = rig.height (longText.term, 12.5f, true, 140.0f);
    // Checks the premise first. If the text did not wrap past its term, the position check further
    // down would not tell which column sets the height.
    ASSERT_GT (textH, shortTermH) << "the explanation wraps past its term";

    const float total = rig.guide.run (nullptr);
    const auto& tops = rig.guide.sectionTops;
    const auto& bottoms = rig.guide.sectionBottoms;
    ASSERT_EQ (tops.size(), 3u);

    EXPECT_FLOAT_EQ (tops[0], 4.0f);
    // An empty introduction takes no room: the entry starts 6 px below the title.
    EXPECT_FLOAT_EQ (bottoms[0], 4.0f + titleH + 6.0f + textH + 7.0f);
    EXPECT_FLOAT_EQ (tops[1], bottoms[0] + 12.0f);

    const float introH = rig.height ("An introduction line.", 13.0f, false, T);
    const float termH = rig.height (longTerm.term, 12.5f, true, 140.0f);
    ASSERT_GT (termH, rig.height (longTerm.explanation, 12.5f, false, E)) << "the term wraps past its text";
    // Unlike the first section this one has an introduction, which adds its own height and 8
    // pixels before the entries.
    EXPECT_FLOAT_EQ (bottoms[1], tops[1] + rig.height ("SECOND", 13.0f, true, T) + 6.0f + introH + 8.0f + termH + 7.0f);

    // A section without entries ends right after its title.
    EXPECT_FLOAT_EQ (bottoms[2], tops[2] + rig.height ("BARE", 13.0f, true, T) + 6.0f);
    EXPECT_FLOAT_EQ (total, bottoms[2] + 12.0f);
    // Rounded up, so that a total of 300.2 gives 301 and the last fraction of a pixel is not cut
    // off.
    EXPECT_EQ (rig.guide.page.getHeight(), (int) std::ceil (total));
    EXPECT_EQ (rig.guide.page.getWidth(), rig.guide.viewport.getMaximumVisibleWidth());
}

TEST (GuideView, LayoutWrapsByWordsInOneFont)
{
    GuideRig rig;
    const auto one = rig.guide.layoutFor ("Word", 12.5f, false, juce::Colours::red, 300.0f);
    const auto wrapped = rig.guide.layoutFor ("Word word word word word word word", 12.5f, false, juce::Colours::red, 60.0f);
    EXPECT_EQ (one.getNumLines(), 1);
    EXPECT_GT (wrapped.getNumLines(), 2);
    // Each further line adds the line's height plus the 2 px spacing.
    EXPECT_NEAR (wrapped.getHeight(), (float) wrapped.getNumLines() * one.getHeight() + 2.0f * (float) (wrapped.getNumLines() - 1), 1.0f);
}

TEST (GuideView, ScrollToSectionFindsTheFirstExactTitle)
{
    GuideRig rig (600, 300);
    auto sections = manySections (12);
    sections[5].title = "KEYS";
    sections[8].title = "KEYS";
    rig.guide.setSections (sections);
    // On a page that fits its viewport every position would be held at 0, and the checks below
    // would say nothing about scrolling.
    ASSERT_GT (rig.guide.page.getHeight(), rig.guide.viewport.getHeight() + 200) << "the page scrolls";

    rig.guide.scrollToSection ("KEYS");
    EXPECT_EQ (rig.guide.highlight, 5) << "the first of two equal titles";
    // The view stops 4 pixels above the title. Rounding comes before the subtraction: a top at
    // 300.6 gives 301 - 4 = 297.
    EXPECT_EQ (rig.guide.viewport.getViewPositionY(), juce::roundToInt (rig.guide.sectionTops[5]) - 4);

    // Run after a successful scroll on purpose: a title that is not found must clear the old
    // highlight and return to the top, not leave the view where it was.
    rig.guide.scrollToSection ("Keys");
    EXPECT_EQ (rig.guide.highlight, -1) << "titles are case-sensitive";
    EXPECT_EQ (rig.guide.viewport.getViewPositionY(), 0);

    rig.guide.scrollToSection ("SECTION 11");
    EXPECT_EQ (rig.guide.highlight, 11);
    EXPECT_EQ (rig.guide.viewport.getViewPositionY(),
               rig.guide.page.getHeight() - rig.guide.viewport.getViewHeight())
        << "the last section stops where the page ends";
}

TEST (GuideView, ScrollingOnAShortPageStaysAtTheTop)
{
    // At 700 pixels both sections fit, so there is nothing to scroll, but the highlight must still
    // be set.
    GuideRig rig (600, 700);
    rig.guide.setSections (manySections (2));
    rig.guide.scrollToSection ("SECTION 1");
    EXPECT_EQ (rig.guide.highlight, 1);
    EXPECT_EQ (rig.guide.viewport.getViewPositionY(), 0);
}

TEST (GuideView, CardLayoutAndHighlightTint)
{
    for (const auto& theme : gw::ui::themes())
    {
        GuideRig rig (600, 400);
        // Replaced before the sections are set, so layout and painting both use this theme.
        rig.look.theme = theme;
        rig.guide.setSections (manySections (3));
        // The button is placed from the right edge: 512 + 72 = 584, which leaves 16 of 600. The
        // viewport keeps 8 pixels at the sides and bottom, since 54 + 338 = 392.
        EXPECT_EQ (rig.guide.closeButton.getBounds(), juce::Rectangle<int> (512, 12, 72, 26));
        EXPECT_EQ (rig.guide.getWidth() - rig.guide.closeButton.getRight(), 16);
        EXPECT_EQ (rig.guide.viewport.getBounds(), juce::Rectangle<int> (8, 54, 584, 338));
        EXPECT_EQ (rig.guide.closeButton.getButtonText(), "Close");
        EXPECT_EQ (rig.guide.closeButton.getTooltip(), "Close the guide");

        rig.guide.scrollToSection ("SECTION 1");
        auto image = blank (rig.guide.page.getWidth(), rig.guide.page.getHeight());
        {
            juce::Graphics g (image);
            g.fillAll (theme.colour (2)); // the card under the page
            rig.guide.page.paint (g);
        }
        // The tint starts above the section's top, so 2 pixels higher there is tint and no text to
        // disturb the sample.
        const int tintY = (int) rig.guide.sectionTops[1] - 2; // above the title's text
        // The dark theme tints more strongly: 0x29 is 41 of 255, about 16 percent, against 20 of
        // 255, about 8 percent, in the light one. The comparison allows 2 levels for blending.
        const auto expected = theme.colour (2).overlaidWith (theme.colour (25, theme.dark ? 0x29 : 0x14));
        EXPECT_TRUE (near (pixel (image, 20, tintY), expected, 2)) << theme.name;
        EXPECT_EQ (pixel (image, 20, (int) rig.guide.sectionTops[0] - 2), theme.colour (2)) << "other sections stay untinted";
    }
}

TEST (GuideView, TitleIsShortenedBesideTheCloseButton)
{
    GuideRig rig (220, 300);
    auto image = blank (220, 300);
    // Records the glyphs as they are drawn, so the test can read text positions instead of
    // searching pixels.
    RecordingContext context (image);
    {
        juce::Graphics g (context);
        rig.guide.paint (g);
    }
    // Without any glyphs right would stay 0 and both checks below would pass for an empty title.
    ASSERT_FALSE (context.glyphs.empty());
    float right = 0.0f;
    for (const auto& glyph : context.glyphs)
        right = std::max (right, glyph.x);
    // At this width the limit works out at 24 + 219 - 140 = 103.
    EXPECT_LT (right, 24.0f + 219.0f - 140.0f) << "the title ends before the Close button's column";
    EXPECT_LT ((int) context.glyphs.size(), juce::String ("Gainwright Guide").length()) << "shortened with an ellipsis";
}
} // namespace

namespace
{
TEST (GuideView, DarkThemeCastsTheDarkerShadow)
{
    // The card's rounded corner leaves the shadow under it visible.
    int alpha[2] {};
    for (size_t i = 0; i < 2; ++i)
    {
        GuideRig rig (300, 200);
        rig.look.theme = gw::ui::themes()[i];
        auto image = blank (300, 200);
        {
            juce::Graphics g (image);
            rig.guide.paint (g);
        }
        // The bottom left corner pixel lies outside the card's rounding, so its alpha comes from
        // the shadow alone.
        alpha[i] = pixel (image, 0, 199).getAlpha();
    }
    // The light shadow must exist at all; the dark one is then compared against it, so both are
    // shown to be present.
    EXPECT_GT (alpha[0], 0) << "light";
    EXPECT_GT (alpha[1], alpha[0]) << "dark";
}
} // namespace
