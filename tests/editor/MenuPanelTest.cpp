// The "···" menu panel on a headless window: opening and closing, the Look, size and card
// chips, Tour, Guide, Keys, Clear analysis with its undo, Reset knobs, Check for updates, the
// panel's painted texts and rules, and pictures of it in both themes (menu-light.png,
// menu-dark.png beside the test binary).

#include "PopupTestSupport.h"

#include "ui/editor/MenuRules.h"

namespace
{
using popupTest::Rig;
using lookTest::drewText;

// Drives the editor's popup menu by calling its buttons' onClick handlers directly, then reads
// back component state, parameters, processor fields and stored window settings. The fixture adds
// nothing to Rig, whose editor `e` and processor `p` the tests share with its helpers. State that
// follows the processor or the window, such as lit chips and the preset button's text, is checked
// after a hand-run timerCallback(), which stands for one tick of the poll. Tests that need a take
// call analyseAndPoll() first, and those that touch the take or edits directly mostly do so under
// p.editLock.
struct MenuPanel : Rig
{
};

TEST_F (MenuPanel, MoreButtonOpensAndClosesAndTakesOverFromTheOtherPopups)
{
    // The same button opens and closes the panel, so the order of these clicks matters: each one
    // flips what the previous one left.
    EXPECT_FALSE (e->menuPanel.isVisible());
    e->moreButton.onClick();
    EXPECT_TRUE (e->menuPanel.isVisible());
    EXPECT_EQ (e->menuPanel.getBounds(), juce::Rectangle<int> (836, 54, 270, 372));
    e->moreButton.onClick();
    EXPECT_FALSE (e->menuPanel.isVisible());

    // Each pass leaves another popup open before More is clicked, so the two EXPECT_FALSE checks
    // prove that More closes it. The last click of a pass shuts the menu again; without it the
    // next More click would close the panel instead of opening it.
    for (auto* opener : { &e->sourceButton, &e->presetButton })
    {
        opener->onClick();
        e->moreButton.onClick();
        EXPECT_TRUE (e->menuPanel.isVisible());
        EXPECT_FALSE (e->sourceList.isVisible());
        EXPECT_FALSE (e->presetsPanel.isVisible());
        e->moreButton.onClick();
    }
    EXPECT_FALSE (e->moreButton.getToggleState());
}

TEST_F (MenuPanel, MoreButtonRunsTheLayoutPassBeforeItOpens)
{
    // Deliberately wrong bounds for the panel and one of its items. Since no resize happens
    // afterwards, the right rectangles can come back only from a layout run by the click itself.
    e->menuPanel.setBounds (0, 0, 10, 10);
    e->checkUpdatesItem.setBounds (0, 0, 1, 1);
    e->moreButton.onClick();
    ASSERT_TRUE (e->menuPanel.isVisible());
    EXPECT_EQ (e->menuPanel.getBounds(), juce::Rectangle<int> (836, 54, 270, 372));
    EXPECT_EQ (e->checkUpdatesItem.getBounds(), juce::Rectangle<int> (5, 302, 260, 34));
}

TEST_F (MenuPanel, ControlsHaveTheirNamesPlacesAndOrder)
{
    // Bounds are relative to the panel, not the window. The array order is part of the expectation
    // too, because the loop compares each index with the button's child index.
    struct Case
    {
        juce::Button* b;
        const char* name;
        juce::Rectangle<int> bounds;
    };
    // The chips leave 4 pixels between them: Size 90 spans 10 to 69 and Size 100 starts at 73,
    // while both chip rows end at 258. The items below are 34 high and touch, from 132 down to
    // 336.
    const Case cases[] = {
        { &e->lookChips[0], "Look Light", { 10, 34, 122, 28 } },   { &e->lookChips[1], "Look Dark", { 136, 34, 122, 28 } },
        { &e->sizeChips[0], "Size 90", { 10, 92, 59, 28 } },       { &e->sizeChips[1], "Size 100", { 73, 92, 59, 28 } },
        { &e->sizeChips[2], "Size 125", { 136, 92, 59, 28 } },     { &e->sizeChips[3], "Size 150", { 199, 92, 59, 28 } },
        { &e->tourItem, "Tour item", { 5, 132, 260, 34 } },        { &e->guideItem, "Guide", { 5, 166, 260, 34 } },
        { &e->keysItem, "Keys", { 5, 200, 260, 34 } },             { &e->clearItem, "Clear analysis", { 5, 234, 260, 34 } },
        { &e->resetKnobsItem, "Reset knobs", { 5, 268, 260, 34 } }, { &e->checkUpdatesItem, "Check for updates", { 5, 302, 260, 34 } },
    };
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        EXPECT_EQ (cases[i].b->getName(), cases[i].name);
        EXPECT_EQ (cases[i].b->getBounds(), cases[i].bounds) << cases[i].name;
        EXPECT_EQ (cases[i].b->getParentComponent(), &e->menuPanel) << cases[i].name;
        // Adding a child to the panel ahead of these twelve, or changing the order in which they
        // are added, shifts the indices and fails here even if the picture looks the same.
        EXPECT_EQ (e->menuPanel.getIndexOfChildComponent (cases[i].b), (int) i) << cases[i].name;
        EXPECT_TRUE (cases[i].b->isVisible());
    }
    EXPECT_EQ (e->sizeChips[2].getButtonText(), "125%");
    EXPECT_EQ (e->sizeChips[0].getTooltip(), "Window size 90%. You can also drag the corner grip.");
    EXPECT_EQ (e->lookChips[0].getTooltip(), "Look: Light (default)");

    // The move card chips belong to the panel without a place in its layout.
    EXPECT_EQ (e->cardChips[0].getName(), "Card Full");
    // These chips are still children of the panel, with names and tooltips, but stay hidden, so
    // the layout table above leaves them out.
    EXPECT_EQ (e->cardChips[1].getName(), "Card Compact");
    EXPECT_EQ (e->cardChips[1].getTooltip(), "Compact move card: just the move and the buttons, so more of the map shows");
    EXPECT_EQ (e->cardChips[0].getParentComponent(), &e->menuPanel);
    EXPECT_FALSE (e->cardChips[0].isVisible());
}

TEST_F (MenuPanel, LookChipsSwitchTheThemeAndLeaveThePanelOpen)
{
    // The choice has to reach three places: the theme in use, the stored window settings and the
    // chips' lit state. The poll is then run once to show that it agrees with the click and does
    // not light the old chip again.
    e->moreButton.onClick();
    e->lookChips[1].onClick();
    EXPECT_TRUE (e->menuPanel.isVisible());
    EXPECT_EQ (e->appliedThemeName, "Dark");
    EXPECT_EQ (e->readWindowSettings().themeName, "Dark");
    EXPECT_TRUE (e->lookChips[1].getToggleState());
    EXPECT_FALSE (e->lookChips[0].getToggleState());
    e->timerCallback();
    EXPECT_TRUE (e->lookChips[1].getToggleState());

    e->lookChips[0].onClick();
    EXPECT_EQ (e->appliedThemeName, "Light");
    EXPECT_TRUE (e->lookChips[0].getToggleState());
}

TEST_F (MenuPanel, SizeChipsSetTheWindowKeepingItsCorner)
{
    // A corner away from the origin makes a resize that moves the window visible, since the
    // expected bounds keep 40, 30 for all four sizes.
    e->setTopLeftPosition (40, 30);
    e->moreButton.onClick();
    struct Case
    {
        int chip, w, h;
    };
    // Sizes are the 1120 by 700 base times the chip's percentage: 125% gives 1400 by 875, and the
    // stored scale is 1400 / 1120 = 1.25. The inner loop then checks that exactly the clicked chip
    // is lit after a poll.
    for (const auto& c : { Case { 0, 1008, 630 }, Case { 1, 1120, 700 }, Case { 2, 1400, 875 }, Case { 3, 1680, 1050 } })
    {
        e->sizeChips[(size_t) c.chip].onClick();
        EXPECT_EQ (e->getBounds(), juce::Rectangle<int> (40, 30, c.w, c.h)) << c.chip;
        EXPECT_FLOAT_EQ (e->readStoredScale(), (float) c.w / 1120.0f);
        e->timerCallback();
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ (e->sizeChips[(size_t) k].getToggleState(), k == c.chip) << c.chip << " " << k;
    }
    EXPECT_TRUE (e->menuPanel.isVisible());

    // chipScale() takes a percentage and clamps the result: 50 would be 0.5 but comes back as 0.9,
    // and 300 would be 3.0 but comes back as 2.2.
    EXPECT_FLOAT_EQ (menuRules::chipScale (50), 0.9f);
    EXPECT_FLOAT_EQ (menuRules::chipScale (300), 2.2f);
}

TEST_F (MenuPanel, CardChipsSetAndLightCardCompact)
{
    // The poll lights Full from the processor's starting value. After the click on Compact no poll
    // runs, so that click has to update both the processor's flag and the two chips by itself.
    e->timerCallback();
    EXPECT_TRUE (e->cardChips[0].getToggleState());
    e->cardChips[1].onClick();
    EXPECT_TRUE (p.cardCompact);
    EXPECT_TRUE (e->cardChips[1].getToggleState());
    EXPECT_FALSE (e->cardChips[0].getToggleState());
    e->cardChips[0].onClick();
    EXPECT_FALSE (p.cardCompact);

    // Set by a project load while the window is open: the poll lights it.
    p.cardCompact = true;
    e->timerCallback();
    EXPECT_TRUE (e->cardChips[1].getToggleState());
}

TEST_F (MenuPanel, TourGuideAndKeysCloseThePanel)
{
    // Guide and Keys open the same card and differ in where it lands: Guide shows the top with
    // highlight -1, Keys highlights section 7 and scrolls down to it. The title check ties index 7
    // to the KEYS section, so inserting a section before it fails here.
    e->moreButton.onClick();
    e->guideItem.onClick();
    EXPECT_FALSE (e->menuPanel.isVisible());
    EXPECT_TRUE (e->guideCard.isVisible());
    EXPECT_EQ (e->guideCard.highlight, -1);
    EXPECT_EQ (e->guideCard.viewport.getViewPositionY(), 0);

    e->moreButton.onClick();
    e->keysItem.onClick();
    EXPECT_FALSE (e->menuPanel.isVisible());
    EXPECT_TRUE (e->guideCard.isVisible());
    EXPECT_EQ (e->guideCard.highlight, 7);
    EXPECT_EQ (e->guideCard.sections[7].title, "KEYS");
    EXPECT_GT (e->guideCard.viewport.getViewPositionY(), 0);

    // Guide again: back to the top, nothing highlighted.
    e->guideItem.onClick();
    EXPECT_EQ (e->guideCard.highlight, -1);
    EXPECT_EQ (e->guideCard.viewport.getViewPositionY(), 0);

    // The tour closes the guide first.
    e->moreButton.onClick();
    // The guide card is still open from the click before, which is what makes the check that it is
    // hidden meaningful. The tour starts at step 0.
    e->tourItem.onClick();
    EXPECT_FALSE (e->menuPanel.isVisible());
    EXPECT_FALSE (e->guideCard.isVisible());
    EXPECT_EQ (e->tourStep, 0);
    EXPECT_TRUE (e->tourOverlay.isVisible());
}

TEST_F (MenuPanel, ClearAnalysisForgetsTheTakeAndOneUndoBringsItBack)
{
    // Sets up something of each kind that clearing must deal with: a decision, a lock, learned
    // style, load counters, an audition and a selection. Without a move to decide on, the rest
    // would prove nothing, hence the assertion on firstMove().
    analyseAndPoll();
    const auto move = firstMove();
    ASSERT_GE (move, 0);
    p.setDecision (move, gw::decisionReject);
    p.addLock (100, 200);
    gw::StyleStats base;
    std::int32_t songs = 0;
    std::size_t frames = 0;
    {
        // The fields are written and copied under the edit lock, and the scope ends before the
        // clear button is clicked. The copies of style base, song count and frame count are what
        // the later checks compare with.
        GainwrightProcessor::FairLock::Scoped hold (p.editLock);
        p.edits.styleBase[0] = { 0.5f, 3 };
        p.edits.styleSongs = 2;
        base = p.edits.styleBase;
        songs = p.edits.styleSongs;
        frames = p.take.frames.size();
        p.unmatchedDecisions = 3;
        p.lostProtects = 1;
    }
    p.audition.store (move);
    selectMove (move);
    // Counted after the decision and the lock were made, so whatever steps those pushed are left
    // out and the clear alone must account for the one extra step.
    const int steps = undoSteps();

    e->moreButton.onClick();
    e->clearItem.onClick();
    EXPECT_FALSE (e->menuPanel.isVisible());
    EXPECT_EQ (undoSteps(), steps + 1);
    // Clearing returns the processor to status 0, ends the audition (-1 means none) and drops the
    // map's selection, all of which pointed into the take that has gone.
    EXPECT_EQ (p.status.load(), 0);
    EXPECT_EQ (p.audition.load(), -1);
    EXPECT_EQ (e->timeline.selectedStart, -1);
    {
        // Learned style is meant to outlive the take: styleOn, styleBase and styleSongs must match
        // the copies, while decisions, locks and the two load counters are emptied.
        GainwrightProcessor::FairLock::Scoped hold (p.editLock);
        EXPECT_TRUE (p.take.frames.empty());
        EXPECT_GT (p.take.sampleRate, 0.0) << "rate and hop stay";
        EXPECT_TRUE (p.edits.decisions.empty());
        EXPECT_TRUE (p.edits.locks.empty());
        EXPECT_TRUE (p.edits.styleOn);
        EXPECT_TRUE (p.edits.styleBase == base);
        EXPECT_EQ (p.edits.styleSongs, songs);
        EXPECT_EQ (p.unmatchedDecisions, 0);
        EXPECT_EQ (p.lostProtects, 0);
    }
    EXPECT_EQ (p.loadView()->plan == nullptr || p.loadView()->plan->segments.empty(), true);

    // One undo has to restore the frames together with the decision and lock made on them. The
    // lock is taken after undo() returns and is then held to the end of the test, so the checks
    // read one unchanging state.
    p.undo();
    GainwrightProcessor::FairLock::Scoped hold (p.editLock);
    EXPECT_EQ (p.take.frames.size(), frames);
    EXPECT_EQ (p.edits.decisions.size(), 1u);
    EXPECT_EQ (p.edits.locks.size(), 1u);
    EXPECT_TRUE (p.edits.styleBase == base);
}

TEST_F (MenuPanel, ClearAnalysisWithNothingAnalysedPushesAStepOnlyWhenEditsDifferFromFresh)
{
    // A new instance learns style: its edits differ from a fresh set, so the step is pushed.
    ASSERT_TRUE (p.edits.styleOn);
    // Nothing is analysed here, so the step comes from the edits alone: styleOn is already true in
    // a new processor, which differs from a default gw::UserEdits, and it survives the clear.
    e->clearItem.onClick();
    EXPECT_EQ (undoSteps(), 1);
    EXPECT_TRUE (p.edits.styleOn);

    // With learned style off and nothing else, there is nothing to bring back.
    {
        // Puts the edits back to a default-built set and empties the undo stack, so that the count
        // of 0 after the next clear means no step was pushed rather than an old one left over.
        GainwrightProcessor::FairLock::Scoped hold (p.editLock);
        p.undoStack.clear();
        p.edits = gw::UserEdits {};
    }
    // A selection set by hand, so the test can tell a clear that skips the undo step from one that
    // returns early without doing anything.
    e->timeline.selectedLock = 0;
    e->clearItem.onClick();
    EXPECT_EQ (undoSteps(), 0);
    EXPECT_EQ (p.status.load(), 0);
    EXPECT_EQ (e->timeline.selectedLock, -1) << "the selections are cleared all the same";
}

TEST_F (MenuPanel, ClearAnalysisWhileListeningStopsTheCapture)
{
    // The status and the engine's capture flag are separate atomics, and both must be 1 before the
    // clear and 0 after it. Leaving the flag set would keep the engine capturing for an analysis
    // the user has dropped.
    p.pressAnalyze();
    ASSERT_EQ (p.status.load(), 1);
    ASSERT_EQ (p.engine.captureFlag.load(), 1);
    e->clearItem.onClick();
    EXPECT_EQ (p.status.load(), 0);
    EXPECT_EQ (p.engine.captureFlag.load(), 0);
    EXPECT_FALSE (p.listening);
    EXPECT_EQ (p.getStatusText(), "Press Analyze, then play the part");
}

TEST_F (MenuPanel, ClearAnalysisDuringACaptureUndoesToTheTakeTheEditsWereMadeOn)
{
    analyseAndPoll();
    const auto move = firstMove();
    ASSERT_GE (move, 0);
    p.setDecision (move, gw::decisionReject);
    std::map<std::int64_t, gw::Frame> analysed;
    {
        // A full copy of the frames, not just their count: a take partly overwritten by the new
        // capture could have the same number of frames with different values.
        GainwrightProcessor::FairLock::Scoped hold (p.editLock);
        analysed = p.take.frames;
    }

    // The capture has begun to replace the take when the user clears.
    p.pressAnalyze();
    // Pushes 40 frames, for hops 0 to 39, straight into the engine's ring in place of played
    // audio. drainAnalysisFrames() must run before the clear, as it is the step that moves them
    // from the ring into the take.
    for (std::int64_t hop = 0; hop < 40; ++hop)
        p.engine.ring.push (hop, gw::Frame { 1e-3f, 1e-3f, 1e-4f, 3e-4f, 0.05f });
    p.drainAnalysisFrames();
    e->clearItem.onClick();
    ASSERT_FALSE (p.listening);

    // Undo must bring back the analysed take, not the half-captured one the clear found, because
    // the restored decision was made on the analysed frames. Status 4 shows that the take counts
    // as analysed again.
    p.undo();
    GainwrightProcessor::FairLock::Scoped hold (p.editLock);
    EXPECT_TRUE (p.take.frames == analysed) << p.take.frames.size() << " frames, not the " << analysed.size() << " analysed";
    EXPECT_EQ (p.edits.decisions.size(), 1u);
    EXPECT_EQ (p.status.load(), 4);
}

TEST_F (MenuPanel, ResetKnobsReturnsTheKnobsAndLeavesSourceAimAndDecisions)
{
    // The analysis and one decision are there to prove that a knob reset leaves them alone: at the
    // end the decision is still listed and the status is still 4.
    analyseAndPoll();
    const auto move = firstMove();
    p.setDecision (move, gw::decisionReduce);
    // Each turned value differs from its fallback, so a knob that the reset misses is caught.
    // Ride, for example, goes to 90 and has to come back to 55. A new knob that Reset should cover
    // needs a row here.
    const struct
    {
        const char* id;
        float turned, fallback;
    } knobs[] = { { ids::ride, 90.0f, 55.0f },    { ids::preserve, 10.0f, 80.0f }, { ids::range, 9.0f, 4.0f },
                  { ids::split, 1.0f, 0.0f },     { ids::boost, 9.0f, 4.0f },      { ids::cut, 2.0f, 4.0f },
                  { ids::silence, -35.0f, -50.0f }, { ids::output, 6.0f, 0.0f },   { ids::character, 2.0f, 1.0f } };
    for (const auto& k : knobs)
        set (k.id, k.turned);
    // Source and Aim are moved to values the reset must not touch, and are read again afterwards.
    set (ids::source, 3.0f);
    set (ids::aimMode, 2.0f);
    {
        // Only the preset's name is set, without loading its values. After the reset the name
        // stays in the window settings, and the button adds a space and a bullet to it to mark
        // that the knobs differ from the preset.
        GainwrightProcessor::FairLock::Scoped hold (p.editLock);
        p.preset = "Gentle";
    }

    e->moreButton.onClick();
    e->resetKnobsItem.onClick();
    EXPECT_FALSE (e->menuPanel.isVisible());
    for (const auto& k : knobs)
        EXPECT_NEAR (value (k.id), k.fallback, 1.0e-3f) << k.id;
    EXPECT_NEAR (value (ids::source), 3.0f, 1.0e-3f);
    EXPECT_NEAR (value (ids::aimMode), 2.0f, 1.0e-3f);
    EXPECT_EQ (p.edits.decisions.size(), 1u);
    EXPECT_EQ (p.status.load(), 4);
    EXPECT_EQ (e->readWindowSettings().preset, "Gentle") << "the preset's name stays";
    e->timerCallback();
    EXPECT_TRUE (e->presetButton.getButtonText().endsWith (juce::String (juce::CharPointer_UTF8 (" \xe2\x80\xa2"))));
}

TEST_F (MenuPanel, CheckForUpdatesClosesThePanelAndAsksTheUpdater)
{
    // Only the panel's closing is checked straight after the click. The updater's answer arrives
    // later through the message loop, so the test keeps that loop running until the banner shows
    // or the wait runs out.
    e->moreButton.onClick();
    e->checkUpdatesItem.onClick();
    EXPECT_FALSE (e->menuPanel.isVisible());
    // The suite's update site is a closed loopback port: the manual check answers with an error,
    // which the banner shows.
    EXPECT_TRUE (gwtest::runMessagesUntil ([this] { return e->updateBanner.isVisible(); }, 10000));
}

TEST_F (MenuPanel, PaintsItsHeadingsAndTheVersionLine)
{
    // Opening the panel first makes sure it has been laid out before its glyphs are recorded. The
    // version line is built from the processor's own channel count, so this check holds for a mono
    // or a stereo rig, and both wordings are then tested directly.
    e->moreButton.onClick();
    const auto glyphs = glyphsOf (e->menuPanel);
    EXPECT_TRUE (drewText (glyphs, "Look", 12.0f, true));
    EXPECT_TRUE (drewText (glyphs, "Window size", 12.0f, true));
    EXPECT_TRUE (drewText (glyphs, menuRules::versionLine ("1.8.0", p.getTotalNumInputChannels()), 12.0f, false));

    EXPECT_EQ (menuRules::versionLine ("1.8.0", 1), juce::String (juce::CharPointer_UTF8 ("Gainwright 1.8.0  \xc2\xb7  mono")));
    EXPECT_TRUE (menuRules::versionLine ("1.8.0", 2).endsWith ("stereo"));

    // The rules are inset 8 on both sides, so 270 gives a width of 254. The lower one sits 30
    // above the bottom, 372 - 30 = 342. A width of 16 leaves nothing to draw and gives an empty
    // list, while 17 leaves one pixel and gives both rules.
    const auto lines = menuRules::separators (270.0f, 372.0f);
    ASSERT_EQ (lines.size(), 2u);
    EXPECT_EQ (lines[0], juce::Rectangle<float> (8.0f, 126.0f, 254.0f, 1.0f));
    EXPECT_EQ (lines[1], juce::Rectangle<float> (8.0f, 342.0f, 254.0f, 1.0f));
    EXPECT_TRUE (menuRules::separators (16.0f, 372.0f).empty());
    EXPECT_EQ (menuRules::separators (17.0f, 372.0f).size(), 2u);
}

TEST_F (MenuPanel, PhotographedOpenInBothThemes)
{
    analyseAndPoll();
    for (const char* theme : { "Light", "Dark" })
    {
        // The theme is stored, applied, and the popups closed before More is clicked; on the
        // second pass the panel is still open from the first, and without closePanels() the click
        // would shut it just before the picture.
        e->storeThemeName (theme);
        e->applyTheme();
        e->closePanels();
        e->moreButton.onClick();
        e->timerCallback();
        const auto image = photograph (juce::String ("menu-") + juce::String (theme).toLowerCase() + ".png");
        // Samples the point 135 across and 20 down inside the panel, halfway along its 270 width
        // and above the Look chips, which start at 34. It must show the theme's colour 2, so a
        // panel that is missing or painted in the other theme fails.
        EXPECT_EQ (image.getPixelAt (836 + 135, 54 + 20), e->look.theme.colour (2)) << theme;
    }
}
} // namespace
