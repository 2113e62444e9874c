// The guide's content as the window hands it to the card: the eighteen sections, their
// introductions and entry counts, the titles other controls open the card at, and the card's
// Close button.

#include "PopupTestSupport.h"
#include "processor/PlatformWords.h"

namespace
{
using popupTest::Rig;

// The fixture adds nothing to Rig; it only gives the window tests a suite name of their own.
// GuideSections reads the static section list without a window and uses plain TEST, which
// GoogleTest does not let share a suite with TEST_F. The other tests drive the editor's controls
// directly through e and read the card's state back.
struct GuideContent : Rig
{
};

TEST (GuideSections, EighteenSectionsWithTheirEntries)
{
    const auto sections = GainwrightEditor::guideSections();
    // ASSERT, not EXPECT: the loop below indexes two arrays of 18 by section, so a longer list
    // would read past their ends.
    ASSERT_EQ (sections.size(), 18u);
    const int counts[] = { 0, 6, 5, 11, 8, 4, 14, 6, 2, 1, 2, 3, 1, 3, 6, 6, 3, 2 };
    const bool intro[] = { true, false, false, false, true, true, true, true, false,
                           false, false, true, false, false, false, true, false, false };
    int total = 0;
    for (size_t i = 0; i < sections.size(); ++i)
    {
        const auto& s = sections[i];
        EXPECT_EQ ((int) s.entries.size(), counts[i]) << s.title;
        EXPECT_EQ (s.intro.isNotEmpty(), intro[i]) << s.title;
        EXPECT_TRUE (s.title.isNotEmpty());
        EXPECT_EQ (s.title, s.title.toUpperCase()) << "titles are upper case";
        for (const auto& entry : s.entries)
        {
            EXPECT_TRUE (entry.term.isNotEmpty()) << s.title;
            EXPECT_TRUE (entry.explanation.endsWithChar ('.')) << s.title << ": " << entry.term;
        }
        total += (int) s.entries.size();
    }
    // The sum of counts. An entry moved from one section to another keeps 83, and only the
    // per-section check notices it.
    EXPECT_EQ (total, 83);

    EXPECT_EQ (sections[0].title, "WHAT GAINWRIGHT DOES");
    EXPECT_EQ (sections[7].title, "KEYS");
    EXPECT_EQ (sections[7].entries[1].term, "K  R  X");
    EXPECT_EQ (sections[6].entries[2].term, "< n / N >");
    // The key names vary with the platform, so the expected term is built from the same words
    // instead of being spelled out.
    EXPECT_EQ (sections[7].entries[5].term, gw::platformWords().undoKey + " / " + gw::platformWords().redoKey);
    EXPECT_EQ (sections[15].entries[5].explanation,
               "Gentlest. Keeps repeating level patterns such as programmed accents or gated rhythms.");
    EXPECT_EQ (sections[17].entries[0].term, "Fernwick logo");
    EXPECT_EQ (sections[17].entries[1].term, "Update bar");
    EXPECT_EQ (sections[2].entries[4].term, "... (More)");
}

TEST_F (GuideContent, EveryKeyTitleOpensItsSection)
{
    struct Case
    {
        const char* title;
        int section;
    };
    // Section numbers are zero-based positions in guideSections(): "KEYS" is 7, as in sections[7]
    // above.
    const Case cases[] = {
        { "RIDE", 8 },          { "PRESERVE", 9 }, { "RANGE AND SEPARATE LIFT / CUT", 10 }, { "CHARACTER", 11 },
        { "SILENCE", 12 },      { "OUTPUT AND METERS", 13 }, { "KEYS", 7 },         { "CHORUS MARKS", 5 },
    };
    for (const auto& c : cases)
    {
        e->guideCard.scrollToSection (c.title);
        EXPECT_EQ (e->guideCard.highlight, c.section) << c.title;
    }
    // The last case left section 5 highlighted, so -1 also shows that an unknown title clears the
    // old highlight.
    e->guideCard.scrollToSection ("keys");
    EXPECT_EQ (e->guideCard.highlight, -1) << "titles match exactly";

    // The card buttons' own table names existing sections, in the cards' order.
    const int cardSections[] = { 8, 9, 10, 11, 12, 13 };
    // The card stays open between rounds, so from the second click on it is the highlight that
    // tells the buttons apart.
    for (int i = 0; i < 6; ++i)
    {
        e->helpButtons[(size_t) i].onClick();
        EXPECT_TRUE (e->guideCard.isVisible());
        EXPECT_EQ (e->guideCard.highlight, cardSections[i]) << panelText::cardGuide[i];
        EXPECT_EQ (e->guideSectionAsked, panelText::cardGuide[i]);
    }
}

TEST_F (GuideContent, TheChorusesRowOpensChorusMarksWhileNoneIsMarked)
{
    analyseAndPoll();
    e->chorusesLink.onClick();
    EXPECT_TRUE (e->guideCard.isVisible());
    EXPECT_EQ (e->guideCard.highlight, 5);
}

TEST_F (GuideContent, TheCardIsThemedAndClosesByItsButton)
{
    // Compares addresses: the card points at the editor's own theme object, not at a copy.
    EXPECT_EQ (e->guideCard.theme, &e->look.theme);
    EXPECT_EQ (e->guideCard.getBounds(), juce::Rectangle<int> (20, 66, 1080, 578));
    EXPECT_GT (e->guideCard.page.getHeight(), 2000) << "the page holds the whole content";
    EXPECT_EQ (e->guideCard.viewport.getVerticalScrollBar().findColour (juce::ScrollBar::thumbColourId),
               e->look.theme.colour (4, (juce::uint8) 0x99));

    auto& close = e->guideCard.closeButton;
    EXPECT_EQ (close.getName(), "Close guide");
    EXPECT_EQ (close.getButtonText(), "Close");
    EXPECT_EQ (close.getTooltip(), "Close the guide");

    e->guideItem.onClick();
    // Without this, the check after the Close click would also pass for a card that never opened.
    ASSERT_TRUE (e->guideCard.isVisible());
    e->guideCard.closeButton.onClick();
    EXPECT_FALSE (e->guideCard.isVisible());
    e->guideItem.onClick();
    e->guideCard.onClose();
    EXPECT_FALSE (e->guideCard.isVisible());

    // The expected colour is read again after the switch, so a thumb still holding a differing
    // colour from the earlier theme fails.
    e->storeThemeName ("Dark");
    e->applyTheme();
    EXPECT_EQ (e->guideCard.viewport.getVerticalScrollBar().findColour (juce::ScrollBar::thumbColourId),
               e->look.theme.colour (4, (juce::uint8) 0x99));
}
TEST_F (GuideContent, PhotographedAtTheKeys)
{
    e->keysItem.onClick();
    photograph ("guide-keys.png");
    // The card is still open from the first picture, so this click acts on an open guide.
    e->guideItem.onClick();
    photograph ("guide-top.png");
}
} // namespace
