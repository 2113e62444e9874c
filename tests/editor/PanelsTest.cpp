// The header, the Analyze row, the footer, the knob cards with their knobs, help and Character
// buttons, the Output card's Aim controls, the Source list and the VU page, on a headless
// window: what they paint (recorded glyphs), what their clicks do to the parameters and which
// host gestures they send. Pictures of the header and cards in both themes and of the VU page
// go beside the test binary (panels-*.png, source-list-*.png, vu-page-*.png).

#include "PopupTestSupport.h"

#include "tests/ui/LookTestSupport.h"
#include "ui/look/TextPainters.h"
#include "ui/review/MeterTexts.h"
#include "processor/PlatformWords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

namespace
{
using namespace editorTest;
using lookTest::drewText;
using lookTest::RecordingContext;

/** Every gesture and value change the processor reports to its host, by parameter ID. */
struct HostRecorder : juce::AudioProcessorListener
{
    // Listens from construction to destruction, so the processor must outlive the recorder. Tests
    // create it after their setup, which keeps the setup's own parameter changes out of the list.
    explicit HostRecorder (juce::AudioProcessor& processor) : p (processor) { p.addListener (this); }
    ~HostRecorder() override { p.removeListener (this); }

    // Kept in the order the callbacks arrive, which lets tests compare whole sequences and not
    // just whether something happened.
    std::vector<juce::String> events; // "begin output", "set output", "end output"
    // Matches on a space plus the ID at the end of the entry, so asking for "output" finds "set
    // output" but not an ID that merely ends in those letters. The order of events is kept.
    std::vector<juce::String> only (const juce::String& id) const
    {
        std::vector<juce::String> out;
        for (const auto& e : events)
            if (e.endsWith (" " + id))
                out.push_back (e);
        return out;
    }

    // The new value is dropped; tests read it from the parameter instead.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { note ("set", index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { note ("begin", index); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { note ("end", index); }

private:
    // Turns the host's parameter index into the ID the tests use. A parameter without an ID fails
    // the cast and is left out of the list.
    void note (const char* what, int index)
    {
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p.getParameters()[index]))
            events.push_back (juce::String (what) + " " + withId->paramID);
    }
    juce::AudioProcessor& p;
};

// Tests hand this event straight to a knob's mouseDoubleClick(), so no real mouse or timing
// between clicks is involved.
juce::MouseEvent doubleClick (juce::Component& c)
{
    return lookTest::mouseEvent (c, { 10, 10 }, { 10, 10 }, juce::ModifierKeys::leftButtonModifier, false, 2);
}

/** A window without the tour over a fresh processor (the popup tests' rig). */
struct Panels : popupTest::Rig
{
};

TEST_F (Panels, HeaderShowsTheStepsBeforeAndAfterAnalyze)
{
    // The weight of the text carries meaning in the header: bold marks the current step and plain
    // marks one that is done or pending. That is why each check names a weight as well as the
    // words.
    const auto before = glyphsOf (e->headerPanel);
    EXPECT_TRUE (drewText (before, "GAINWRIGHT", 24.0f, true));
    EXPECT_TRUE (drewText (before, "Source", 14.0f, false));
    EXPECT_TRUE (drewText (before, "Analyze", 14.0f, true)) << "step 2 current, bold";
    EXPECT_TRUE (drewText (before, "Review moves", 14.0f, false)) << "step 3 pending, plain";
    EXPECT_EQ (e->headerSignature, "Analyze|Review moves");

    analyseAndPoll();
    ASSERT_EQ (p.status.load(), 4);
    // More than one move is required because the expected label is built with the plural "moves".
    // The same count then has to appear in the header, which ties step 3 to the map's own list.
    const auto count = e->timeline.reviewCount (0);
    ASSERT_GT (count, 1);
    EXPECT_EQ (e->stepLabel (2), "Analyzed " + timeText (e->takeFigures.analyzedSeconds));
    EXPECT_EQ (e->stepLabel (3), "Review " + juce::String (count) + " moves");
    const auto after = glyphsOf (e->headerPanel);
    EXPECT_TRUE (drewText (after, e->stepLabel (2), 14.0f, false)) << "step 2 done, plain";
    EXPECT_TRUE (drewText (after, e->stepLabel (3), 14.0f, true)) << "step 3 current, bold";
}

TEST_F (Panels, AnalyzeButtonClosesThePopupsArmsAndFinishes)
{
    // Opens another popup first, so the later check can show that Analyze closes it.
    e->sourceButton.onClick();
    ASSERT_TRUE (e->sourceList.isVisible());
    // The host's name depends on the platform, so the expected sentences are built from the same
    // words the editor uses instead of naming one host.
    const auto& host = gw::platformWords().host;
    EXPECT_TRUE (drewText (glyphsOf (e->analyzeRow), "Press Analyze, then play the part in " + host + ". Press stop when it's done.",
                           14.0f, false));

    e->analyzeButton.onClick();
    EXPECT_FALSE (e->sourceList.isVisible());
    EXPECT_EQ (p.status.load(), 1);
    // One poll takes the armed status to the window before the label and the row's sentence are
    // read.
    e->timerCallback();
    EXPECT_EQ (e->stepLabel (2), "Armed " + juce::String (juce::CharPointer_UTF8 ("\xc2\xb7")) + " press play");
    EXPECT_TRUE (drewText (glyphsOf (e->analyzeRow),
                           "Armed. Press play in " + host + "; Gainwright starts listening as soon as " + host + " plays.",
                           14.0f, false));

    e->analyzeButton.onClick(); // a second press while armed ends the capture
    EXPECT_NE (p.status.load(), 1);
}

TEST_F (Panels, AnalyzeRowCountsTheMovesWhileRiding)
{
    analyseAndPoll();
    // Moves that are on are the lifts and cuts together, out of all moves. With 3 lifts, 2 cuts
    // and 6 moves the row must read "5 of 6 moves on." followed by the hint.
    const auto& f = e->takeFigures;
    const auto sentence = juce::String (f.liftCount + f.cutCount) + " of " + juce::String (f.moveCount)
                          + " moves on. Click a block to see why, or step with the arrow keys.";
    EXPECT_TRUE (drewText (glyphsOf (e->analyzeRow), sentence, 14.0f, false)) << sentence;
}

TEST_F (Panels, AnalyzeRowFollowsWhatIsHeardWithoutAStatusChange)
{
    analyseAndPoll();
    EXPECT_TRUE (e->analyzeSentenceShown.contains (" moves on."));
    // Changing what is heard leaves the processor's status as it was, so a poll that refreshed the
    // sentence only on a new status would keep the old text. Going back to Ridden has to restore
    // the count.
    e->hearingButtons[1].onClick(); // Original
    e->timerCallback();
    EXPECT_EQ (e->analyzeSentenceShown,
               "Hearing the original, exactly as recorded. Switch Hearing to Ridden for Gainwright's moves.");
    e->hearingButtons[2].onClick(); // Ridden
    e->timerCallback();
    EXPECT_TRUE (e->analyzeSentenceShown.contains (" moves on."));
}

TEST_F (Panels, FooterShowsCaptionsAndThePosition)
{
    analyseAndPoll();
    const auto glyphs = glyphsOf (e->footerStrip);
    EXPECT_TRUE (drewText (glyphs, "Review", 12.0f, false));
    EXPECT_TRUE (drewText (glyphs, "Hearing", 12.0f, false));
    // The expected text comes from the map's moveIndex(), so the footer and the map must agree on
    // the current position and total.
    EXPECT_TRUE (drewText (glyphs, panelText::reviewPosition (e->timeline.moveIndex()), 12.0f, false));
}

TEST_F (Panels, FooterDuringABlindTestShowsItsQuestionAndNoHiddenCount)
{
    analyseAndPoll();
    // The take must have hidden small moves and the footer must say so first; otherwise finding no
    // "hidden" during the blind test would prove nothing.
    ASSERT_GT (panelText::hiddenSmallCount (p.loadView()->plan.get(), 0, false), 0) << "the take has small moves";
    const auto before = glyphsOf (e->footerStrip);
    EXPECT_TRUE (drewText (before, "hidden", 12.0f, false));

    e->setBlind (true);
    ASSERT_TRUE (e->blindOn);
    const auto during = glyphsOf (e->footerStrip);
    // Built by the same function the footer uses, with zero counts, as no answer has been given
    // yet. The usual Hearing caption has to give way to Blind while the test runs.
    const auto question = panelText::blindLine (false, 0, false, 0, 0);
    EXPECT_TRUE (drewText (during, question, 12.0f, false)) << question;
    EXPECT_TRUE (drewText (during, "Blind", 12.0f, false));
    EXPECT_FALSE (drewText (during, "hidden", 12.0f, false));
    EXPECT_FALSE (drewText (during, "Hearing", 12.0f, false));
    e->setBlind (false);
}

TEST_F (Panels, StepTwoWarnsInAmberWhenANewAnalysisIsNeeded)
{
    // The status is stored directly, which reaches this state without a real analysis that has
    // gone out of date. Nothing polls here, so the header must read the status as it paints.
    p.status.store (6);
    const auto glyphs = glyphsOf (e->headerPanel);
    const auto* step2 = lookTest::findText (glyphs, "Analyze again", 14.0f, true);
    ASSERT_NE (step2, nullptr);
    // Words alone are not enough here: step 2 must take colour 24 as the warning while step 3
    // stays in colour 12, so the warning cannot spread to both.
    EXPECT_EQ (step2->colour, e->look.theme.colour (24));
    const auto* step3 = lookTest::findText (glyphs, "Review moves", 14.0f, false);
    ASSERT_NE (step3, nullptr);
    EXPECT_EQ (step3->colour, e->look.theme.colour (12));
    p.status.store (0);
}

TEST_F (Panels, AimBandFollowsTheModesColour)
{
    // Paints the Output card (index 5) with its children through a context that records the fills,
    // then returns the fill colours. Nothing is compared by pixel, so the test does not depend on
    // where the band lies.
    const auto fillsOf = [this] {
        juce::Image image (juce::Image::ARGB, e->knobCards[5].getWidth(), e->knobCards[5].getHeight(), true);
        RecordingContext context (image);
        juce::Graphics g (context);
        e->knobCards[5].paintEntireComponent (g, false);
        return context.fills;
    };
    const auto& theme = e->look.theme;
    // The band is the same translucent fill in both states, alpha 0x47 or 71 of 255, and only its
    // base colour changes: 13 with Aim off, 9 with Aim on. The check for the absent colour catches
    // a card that paints both.
    p.setAimMode (0);
    auto off = fillsOf();
    EXPECT_TRUE (lookTest::contains (off, theme.colour (13, (juce::uint8) 0x47)));
    EXPECT_FALSE (lookTest::contains (off, theme.colour (9, (juce::uint8) 0x47)));
    p.setAimMode (2);
    auto on = fillsOf();
    EXPECT_TRUE (lookTest::contains (on, theme.colour (9, (juce::uint8) 0x47)));
    EXPECT_TRUE (lookTest::contains (on, theme.colour (21))) << "the target tick";
}

TEST_F (Panels, MeterChangesPaintOnlyInsideTheAreaTheyRepaint)
{
    // The poll repaints only the columns when the meters move: whatever the meters change must
    // lie inside that area, at either extreme of every column, in both themes.
    auto& card = e->knobCards[5];
    // The same function the editor's poll uses to choose what to repaint, so widening a column
    // without widening this area leaves stale pixels and fails here.
    const auto area = GainwrightEditor::meterColumnsArea (card.getWidth());
    // Sets the shown meter values directly and takes the picture at once. No poll runs in between,
    // so nothing can replace them.
    const auto shot = [&] (float in, float ride, float out) {
        e->meterInShown = in;
        e->meterRideShown = ride;
        e->meterOutShown = out;
        return card.createComponentSnapshot (card.getLocalBounds(), true, 1.0f);
    };
    for (const char* theme : { "Light", "Dark" })
    {
        e->storeThemeName (theme);
        e->applyTheme();
        // The two pictures differ in nothing but the meters, each at an opposite end: input and
        // output at -120 against 6, the ride at -12 against 12. Any pixel that differs is
        // therefore one the meters paint.
        const auto quiet = shot (-120.0f, -12.0f, -120.0f), loud = shot (6.0f, 12.0f, 6.0f);
        int changed = 0;
        for (int y = 0; y < quiet.getHeight(); ++y)
            for (int x = 0; x < quiet.getWidth(); ++x)
                if (quiet.getPixelAt (x, y) != loud.getPixelAt (x, y))
                {
                    ++changed;
                    EXPECT_TRUE (area.contains (x, y)) << theme << ": (" << x << ", " << y << ") changed outside";
                    // Stops at the first pixel outside the area, since one badly placed column
                    // would otherwise report a failure for hundreds of pixels.
                    if (! area.contains (x, y))
                        return;
                }
        // Guards against an empty pass: if the meters drew nothing, no pixel would differ and the
        // loop above would have nothing to check.
        EXPECT_GT (changed, 100) << theme;
    }
}

TEST_F (Panels, DoubleClickReturnsEveryKnobToItsDefault)
{
    // Max lift and Max cut are shown while split is on and the single Range knob while it is off,
    // so the test covers the first group, switches split back and then does Range.
    set (ids::split, 1.0f);
    e->timerCallback(); // shows Max lift and Max cut
    struct Case
    {
        juce::Slider* knob;
        const char* id;
        float turned, fallback;
    };
    const Case cases[] = {
        { &e->rideKnob, ids::ride, 10.0f, 55.0f },      { &e->preserveKnob, ids::preserve, 20.0f, 80.0f },
        { &e->boostKnob, ids::boost, 9.0f, 4.0f },      { &e->cutKnob, ids::cut, 9.0f, 4.0f },
        { &e->silenceKnob, ids::silence, -30.0f, -50.0f }, { &e->outputKnob, ids::output, 6.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        // The turned value is asserted before the double-click. Had it not arrived, the parameter
        // would still sit at its default and the reset would seem to work.
        set (c.id, c.turned);
        ASSERT_NEAR (value (c.id), c.turned, 1.0e-3f) << c.id;
        c.knob->mouseDoubleClick (doubleClick (*c.knob));
        EXPECT_NEAR (value (c.id), c.fallback, 1.0e-3f) << c.id;
    }
    set (ids::split, 0.0f);
    e->timerCallback();
    set (ids::range, 9.0f);
    e->rangeKnob.mouseDoubleClick (doubleClick (e->rangeKnob));
    EXPECT_NEAR (value (ids::range), 4.0f, 1.0e-3f);

    // The boost knob is one of the smaller pair that shares a card, so it carries the "mini"
    // property and a 70 wide value box where the ride knob has 96.
    EXPECT_TRUE ((bool) e->boostKnob.getProperties()["mini"]);
    EXPECT_EQ (e->boostKnob.getTextBoxWidth(), 70);
    EXPECT_EQ (e->boostKnob.getTextBoxHeight(), 22);
    EXPECT_EQ (e->rideKnob.getTextBoxWidth(), 96);
}

TEST_F (Panels, CharacterClickIsOneHostGestureAndLightsOneButton)
{
    // One click must reach the host as a single begin, set, end, so that it records one automation
    // step. A missing end would leave the host with an open gesture.
    HostRecorder host (p);
    e->characterButtons[2].onClick();
    EXPECT_EQ (host.only (ids::character), (std::vector<juce::String> { "begin character", "set character", "end character" }));
    EXPECT_NEAR (value (ids::character), 2.0f, 1.0e-3f);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ (e->characterButtons[(size_t) k].getToggleState(), k == 2) << k;
    // The card's subtitle follows the choice: the default, 1, reads "balanced (default)" and 2
    // reads this.
    EXPECT_TRUE (drewText (glyphsOf (e->knobCards[3]), "even and up front", 12.0f, false));
}

TEST_F (Panels, TouchingTheOutputKnobWhileAimIsOnHandsTheLevelBack)
{
    // Aim can take over the knob only with a measured take, so the analysis comes first and
    // aimValid is asserted before anything is read from the trim.
    analyseAndPoll();
    p.setAimMode (1);
    ASSERT_TRUE (p.aimValid.load());
    e->refreshAim();
    const float trim = p.aimTrimDb.load();
    // While Aim sets the level, the knob shows the trim and not its own parameter value. The
    // "dispPos" property carries the matching position for drawing, worked out over the knob's
    // range of -12 to 12.
    EXPECT_EQ (e->outputKnob.getTextFromValue (e->outputKnob.getValue()), juce::String (trim, 1) + " dB");
    ASSERT_TRUE (e->outputKnob.getProperties().contains ("dispPos"));
    EXPECT_DOUBLE_EQ ((double) e->outputKnob.getProperties()["dispPos"], meterText::aimKnobPosition (trim, -12.0, 12.0));
    EXPECT_TRUE (e->aimButtons[1].getToggleState());

    // Created after Aim was switched on, so that change is not among the recorded events.
    HostRecorder host (p);
    e->outputKnob.touched();
    // Output is written before Aim is switched off, each in its own complete gesture. By the time
    // Aim is at 0 the Output parameter already holds the trim, so the level is handed over without
    // falling back to the knob's old value.
    const std::vector<juce::String> gestures { "begin output", "set output", "end output",
                                               "begin aimMode", "set aimMode", "end aimMode" };
    // Collects the two parameters into one list, as only() would give them apart and lose their
    // order relative to each other.
    std::vector<juce::String> seen;
    for (const auto& ev : host.events)
        if (ev.endsWith (" output") || ev.endsWith (" aimMode"))
            seen.push_back (ev);
    EXPECT_EQ (seen, gestures) << "Output first, then Aim";
    // The trim can lie outside the knob's range and is limited on the way: a trim of 15 dB would
    // be stored as 12.
    EXPECT_NEAR (value (ids::output), juce::jlimit (-12.0f, 12.0f, trim), 0.01f);
    EXPECT_NEAR (value (ids::aimMode), 0.0f, 1.0e-3f);
    EXPECT_FALSE (e->outputKnob.getProperties().contains ("dispPos"));
    EXPECT_TRUE (e->aimButtons[0].getToggleState());

    // With Aim off, a touch changes nothing.
    host.events.clear();
    e->outputKnob.touched();
    EXPECT_TRUE (host.events.empty());
}

TEST_F (Panels, AimOnButNotMeasuredKeepsTheKnobsOwnText)
{
    // No take has been analysed, so Aim is selected without a trim to show. The knob keeps its own
    // text and the card its usual subtitle, although the Aim button is lit.
    p.setAimMode (2);
    e->refreshAim();
    EXPECT_FALSE (p.aimValid.load());
    EXPECT_FALSE (e->outputKnob.getProperties().contains ("dispPos"));
    EXPECT_EQ (e->outputKnob.getTextFromValue (0.0), e->outputKnobOwnText (0.0));
    EXPECT_TRUE (e->aimButtons[2].getToggleState());
    EXPECT_TRUE (drewText (glyphsOf (e->knobCards[5]), "trim after ride", 12.0f, false));
    EXPECT_TRUE (drewText (glyphsOf (e->knobCards[5]), "Aim pad", 12.0f, true));
}

TEST_F (Panels, AimTabAndVuPageDrawTheirLongestTextsWhole)
{
    // Boxes sized for a narrower typeface than the platform's: the longest texts of the Aim tab
    // and of the VU page's second line are squeezed to fit rather than cut off.
    const juce::String minus (juce::CharPointer_UTF8 ("\xe2\x88\x92")), dot (juce::CharPointer_UTF8 ("\xc2\xb7"));
    // Mode 1 aims at -18, the figure in the texts below. The take comes later on purpose, because
    // both of the first two texts belong to a window without one.
    p.setAimMode (1);
    e->showVu (true);
    e->timerCallback();
    EXPECT_TRUE (drewText (glyphsOf (e->movePanel), "Aim sets Output after Analyze", 12.0f, false));
    EXPECT_TRUE (drewText (glyphsOf (e->movePanel), "Analyze first: Aim sets Output from the whole take", 12.0f, false))
        << "before any take";

    // Measured 4.4 dB under the target with the peaks holding it back.
    analyseAndPoll();
    // The trim is worked back from the take's level so that level plus trim is always -22.4, which
    // is 4.4 under the -18 target. For a level of -20 the trim would be -2.4. The stores must
    // follow analyseAndPoll(), which measures values of its own.
    const float level = p.loadView()->levelDb;
    p.aimValid.store (true);
    p.aimTrimDb.store (-18.0f - 4.4f - level);
    // Adds "(peaks limit it)" to the line, which makes it the longest form the VU page has to fit.
    p.aimPeakLimited.store (true);
    EXPECT_TRUE (drewText (glyphsOf (e->knobCards[5]), "Aim " + minus + "18 " + dot + " 4.4 low", 12.0f, true));
    e->showVu (true);
    e->timerCallback();
    EXPECT_TRUE (drewText (glyphsOf (e->movePanel), "Avg out " + minus + "22.4 dBFS " + dot + " 4.4 dB under (peaks limit it)",
                          12.0f, true));
}

TEST_F (Panels, ADamagedFrameLeavesTheOverviewAndTheAimTextsWhole)
{
    // One frame of a take that is no number (a damaged project, or captured audio that held an
    // infinity): the planner reads it as silence, and so must the take's figures and the map's
    // levels, or the overview strip draws nothing and the Aim tab reads "inf hot".
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // The three values fail in different ways: an infinity of either sign spoils a maximum or an
    // average, and NaN makes every ordered comparison false, so each gets a full pass.
    for (const float damage : { inf, -inf, nan })
    {
        SCOPED_TRACE (damage);
        GainwrightProcessor source;
        {
            // The edit lock covers the swap of the take and the damaged frame, and its scope ends
            // before getStateInformation() is called on the same processor.
            GainwrightProcessor::FairLock::Scoped hold (source.editLock);
            source.take = gwtest::syntheticTake ({ -20.0f, -28.0f, -14.0f, -22.0f });
            // Damages the eleventh frame in all five of its values, well inside the take, so
            // healthy frames lie on both sides of it.
            std::next (source.take.frames.begin(), 10)->second = gw::Frame { damage, damage, damage, damage, damage };
        }
        juce::MemoryBlock project;
        source.getStateInformation (project);

        // The project reopened with the window open, as a host reloads it.
        p.setStateInformation (project.getData(), (int) project.getSize());
        p.setAimMode (1);
        e->timerCallback();
        const auto view = p.loadView();
        ASSERT_NE (view->plan, nullptr);
        // The plan's existence is asserted first, then the take's level and each single hop of the
        // map must be finite; an average alone could hide a bad hop.
        EXPECT_TRUE (std::isfinite (view->levelDb));
        for (const auto& level : view->levels)
            EXPECT_TRUE (std::isfinite (level.db)) << level.hopIndex;

        double first = 0.0, last = 0.0;
        // Gives the take's first and last position, and the summary is then asked for the whole
        // span, last - first, in 400 columns.
        ASSERT_TRUE (TimelineView::takeExtent (*view, first, last));
        const auto& overview = e->timeline.takeSummary (*view, first, last - first, 400);
        // The take is built from levels between -28 and -14, so a sound summary peaks between -30
        // and 0. Infinity fails the upper limit, while minus infinity and NaN fail the lower one.
        EXPECT_GT (overview.highestDb, -30.0f);
        EXPECT_LT (overview.highestDb, 0.0f);
        // The strip draws every column within 48 dB of its loudest one.
        const float loudest = *std::max_element (overview.overview.begin(), overview.overview.end());
        // Columns are drawn relative to the loudest one, so a single infinite column would push
        // all the others below the 48 dB window and leave the strip empty.
        EXPECT_TRUE (loudest > -30.0f && loudest < 0.0f) << loudest << ": the overview strip draws the take";

        // Both texts are searched for the words a formatted infinity or NaN would leave, as the
        // numbers themselves are not available once they are part of a sentence.
        const auto tab = e->aimTabText();
        EXPECT_FALSE (tab.containsIgnoreCase ("inf") || tab.containsIgnoreCase ("nan")) << tab;
        e->showVu (true);
        e->timerCallback();
        const auto line = meterText::vuAverageLine (1, true, view->levelDb, p.getEffectiveOutputDb(), false).text;
        EXPECT_TRUE (line.startsWith ("Avg out ") && ! line.containsIgnoreCase ("inf")) << line;
    }
}

TEST_F (Panels, AimButtonsAndTabDriveTheMode)
{
    // The click has to set the parameter and light its button without a poll, and the previously
    // chosen button must go out.
    e->aimButtons[2].onClick();
    EXPECT_NEAR (value (ids::aimMode), 2.0f, 1.0e-3f);
    EXPECT_TRUE (e->aimButtons[2].getToggleState());
    EXPECT_FALSE (e->aimButtons[0].getToggleState());

    EXPECT_FALSE (e->vuPageOpen);
    // The tab is a toggle: the same click opens the VU page and closes it, which is why the page
    // is checked to be closed first.
    e->aimTab.onClick();
    EXPECT_TRUE (e->vuPageOpen);
    e->aimTab.onClick();
    EXPECT_FALSE (e->vuPageOpen);
}

TEST_F (Panels, OutputCardDrawsItsColumnsAndTab)
{
    analyseAndPoll();
    const auto glyphs = glyphsOf (e->knobCards[5]);
    for (const char* label : { "IN", "RIDE", "OUT" })
        EXPECT_TRUE (drewText (glyphs, label, 12.0f, false)) << label;
    EXPECT_TRUE (drewText (glyphs, "Output", 14.0f, true));
    // Relies on the parameter's default, as nothing in this test sets the mode. With a measured
    // take and Aim on, the subtitle becomes "set by Aim" in place of "trim after ride".
    ASSERT_EQ ((int) value (ids::aimMode), 1) << "Aim starts on Line -18";
    EXPECT_TRUE (drewText (glyphs, "set by Aim", 12.0f, false));
    EXPECT_TRUE (drewText (glyphs, e->aimTabText(), 12.0f, true)) << e->aimTabText();
    EXPECT_TRUE (drewText (glyphs, "0.0", 12.0f, true)) << "the ride column at rest";
}

TEST_F (Panels, CardsShowTheirTitlesAndSubtitles)
{
    // Listed in card order and valid for a fresh processor. The last one reads "trim after ride"
    // although Aim is on by default, because no take has been measured.
    const char* subs[] = { "how much to fix", "keep the performance", "largest move", "balanced (default)",
                           "never lifted below", "trim after ride" };
    for (int i = 0; i < 6; ++i)
    {
        const auto glyphs = glyphsOf (e->knobCards[(size_t) i]);
        EXPECT_TRUE (drewText (glyphs, panelText::cardNames[i], 14.0f, true)) << i;
        EXPECT_TRUE (drewText (glyphs, subs[i], 12.0f, false)) << i;
    }
    // Split replaces the Range card's single subtitle with two captions. No poll runs before the
    // painting, so the card must read the parameter itself.
    set (ids::split, 1.0f);
    const auto range = glyphsOf (e->knobCards[2]);
    EXPECT_TRUE (drewText (range, "max lift", 12.0f, false));
    EXPECT_TRUE (drewText (range, "max cut", 12.0f, false));
    EXPECT_FALSE (drewText (range, "largest move", 12.0f, false));
}

TEST_F (Panels, HelpButtonsOpenTheGuideAndCloseThePopups)
{
    for (int i = 0; i < 6; ++i)
    {
        // Both popups are put into the opposite of the expected state on each pass. Otherwise the
        // guide opened by the first button would make the other five pass without doing anything.
        e->menuPanel.setVisible (true);
        e->guideCard.setVisible (false);
        e->helpButtons[(size_t) i].onClick();
        EXPECT_FALSE (e->menuPanel.isVisible()) << i;
        EXPECT_TRUE (e->guideCard.isVisible()) << i;
        // The section asked for comes from a table indexed by card, so reordering the cards
        // without their guide entries sends a help button to the wrong text.
        EXPECT_EQ (e->guideSectionAsked, panelText::cardGuide[i]);
        EXPECT_EQ (e->helpButtons[(size_t) i].getName(), juce::String ("Help ") + panelText::cardNames[i]);
    }
}

TEST_F (Panels, SourceRowsSetTheSourceWithoutAGestureAndClose)
{
    e->menuPanel.setVisible (true);
    e->sourceButton.onClick();
    EXPECT_TRUE (e->sourceList.isVisible());
    EXPECT_FALSE (e->menuPanel.isVisible());
    EXPECT_TRUE (drewText (glyphsOf (e->sourceList), "What is on this track?", 12.0f, true));

    // Row 3 is picked twice to cover choosing the source that is already set: the list must still
    // close. Going to 0 then shows that the choice can be changed back.
    for (int i : { 3, 3, 0 })
    {
        HostRecorder host (p);
        e->sourceList.setVisible (true);
        e->sourceRows[(size_t) i].onClick();
        EXPECT_NEAR (value (ids::source), (float) i, 1.0e-3f);
        EXPECT_FALSE (e->sourceList.isVisible());
        // The list may be empty, for instance when the value did not change. What must not appear
        // is a begin or end, since this choice is set without a host gesture.
        for (const auto& ev : host.only (ids::source))
            EXPECT_FALSE (ev.startsWith ("begin") || ev.startsWith ("end")) << ev;
        // The poll lights the chosen row and copies its text to the Source button, so both are
        // read after it.
        e->timerCallback();
        EXPECT_TRUE (e->sourceRows[(size_t) i].getToggleState());
        EXPECT_EQ (e->sourceButton.getButtonText(), e->sourceRows[(size_t) i].getButtonText());
    }
    EXPECT_TRUE (e->sourceRows[3].getTooltip().startsWith ("Source, Guitar: "));

    // A second click on the Source button closes the list.
    e->sourceButton.onClick();
    e->sourceButton.onClick();
    EXPECT_FALSE (e->sourceList.isVisible());
}

/** Header, cards, Analyze row and footer as the canvas shows them. */
juce::Image photographPanels (GainwrightEditor& e)
{
    // Takes the canvas at its own size of 1120 by 700 and scale 1, so pixel positions in the
    // picture are the layout's coordinates.
    return e.contentSurface.createComponentSnapshot ({ 0, 0, 1120, 700 }, true, 1.0f);
}

void save (const juce::Image& image, const juce::String& name)
{
    const auto file = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile (name);
    // JUCE's FileOutputStream continues at the end of an existing file, so a picture from an
    // earlier run must go first or the new one would be appended to it.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    EXPECT_TRUE (out.openedOk() && png.writeImageToStream (image, out)) << name;
}

TEST_F (Panels, PhotographsHeaderAndCardsInBothThemesAndTheVuPage)
{
    analyseAndPoll();
    p.setAimMode (1);
    // Fixed readings stand in for a playing host, so the pictures show moving meters and stay the
    // same from run to run.
    e->meterInShown = -21.4f;
    e->meterRideShown = 1.8f;
    e->meterOutShown = -19.6f;
    e->aimDeltaShown = -1.5f;
    e->timerCallback();

    for (const char* theme : { "Light", "Dark" })
    {
        e->storeThemeName (theme);
        e->applyTheme();
        // Set again for each theme, as the poll above may have replaced them. No poll runs between
        // here and the snapshot.
        e->meterInShown = -21.4f;
        e->meterRideShown = 1.8f;
        e->meterOutShown = -19.6f;
        e->aimDeltaShown = -1.5f; // as while the host plays just under the target
        const auto image = photographPanels (*e);
        // A point near the top edge, inside the header, must have the theme's background colour,
        // which shows that the new theme reached the canvas before the picture is saved.
        EXPECT_EQ (image.getPixelAt (500, 5), e->look.theme.colour (0)) << theme;
        save (image, juce::String ("panels-") + juce::String (theme).toLowerCase() + ".png");

        // Opens the list over the canvas and keeps the upper left 760 by 380, then closes it so
        // that the next theme's picture of the panels is taken without it.
        e->sourceButton.onClick();
        save (photographPanels (*e).getClippedImage ({ 0, 0, 760, 380 }),
              juce::String ("source-list-") + juce::String (theme).toLowerCase() + ".png");
        e->closePanels();

        // The VU page as the move panel draws it: the panel's card, then the page.
        const int w = 271, h = 332;
        juce::Image vu (juce::Image::ARGB, w, h, true);
        {
            juce::Graphics g (vu);
            g.fillAll (e->look.theme.colour (11));
            // The page is painted here without the move panel's layout, so the button is placed by
            // hand: 14 from the left, at y 244, and 271 - 28 = 243 wide, the same width passed to
            // paintVuPage().
            e->aimButtons[2].setBounds (14, 178 + 66, w - 28, 29);
            e->paintVuPage (g, (float) w - 28.0f);
        }
        save (vu, juce::String ("vu-page-") + juce::String (theme).toLowerCase() + ".png");
        // The painter records the difference it drew, so this confirms that the picture shows the
        // value set above and not one from an earlier painting.
        EXPECT_FLOAT_EQ (e->aimDeltaPainted, e->aimDeltaShown);
    }
}
} // namespace
