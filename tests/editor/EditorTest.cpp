// The window built headless (no display needed): construction and start-up, layout and scaling,
// theme application, the poll, the tour and teardown.

#include "EditorSupport.h"

#include "tests/support/PlainParameter.h"
#include "tests/ui/LookTestSupport.h"
#include "ui/editor/SettingsFile.h"
#include "ui/look/Logo.h"
#include "processor/PlatformWords.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using namespace editorTest;

// Each test gets a fresh processor. Because `p` is a member of the fixture, it outlives any window
// a test body opens into a local, so the editor's destructor can still reach its processor.
struct Editor : ::testing::Test
{
    GainwrightProcessor p;

    void SetUp() override
    {
        // With no settings file the next window opens with the tour, so that is the starting state
        // of these tests. One that needs the tour out of the way calls `tourOff()` before `open`,
        // since the constructor already decides whether to show it.
        forgetSettings();
        gw::ui::setSystemAppearanceQuery ({});
    }
    void TearDown() override
    {
        forgetSettings();
        // Runs after the test body has returned. A query installed there may capture a local of
        // the test by reference, as the Match macOS test does, so it must be replaced before
        // another window can call it.
        gw::ui::setSystemAppearanceQuery ({});
    }

    static juce::Rectangle<int> on (const juce::Component& c) { return c.getBounds(); }
};

// Nothing here calls `timerCallback`, so the status, button text, View, theme and header signature
// checked below must already be in place when the constructor returns.
TEST_F (Editor, OpensWithItsStartValuesAfterOnePoll)
{
    auto e = open (p);
    ASSERT_NE (e, nullptr);
    EXPECT_EQ (e->getWidth(), 1120);
    EXPECT_EQ (e->getHeight(), 700);
    EXPECT_EQ (e->contentSurface.getBounds(), juce::Rectangle<int> (0, 0, 1120, 700));
    EXPECT_EQ (&e->getLookAndFeel(), &e->look);

    // The first poll ran inside the constructor.
    EXPECT_EQ (e->statusShown, 0);
    EXPECT_EQ (e->analyzeButton.getButtonText(), "Analyze");
    // Compares the View object itself, not its content: the window must hold the one the processor
    // currently publishes.
    EXPECT_EQ (e->shownView, p.loadView());
    EXPECT_EQ (e->presetButton.getButtonText(), "Preset  Default");
    EXPECT_EQ (e->appliedThemeName, "Light");
    EXPECT_EQ (e->headerSignature, "Analyze|Review moves");
    EXPECT_FALSE (e->mapSignature.isEmpty());
    EXPECT_LT (e->cardMetersAtRepaint[0], 1.0e8f) << "the first poll always repaints the Output card";

    // Pop-ups, the banner's place and the move panel's controls start hidden.
    EXPECT_FALSE (e->presetsPanel.isVisible());
    EXPECT_FALSE (e->menuPanel.isVisible());
    EXPECT_FALSE (e->sourceList.isVisible());
    EXPECT_FALSE (e->keepButton.isVisible());
    EXPECT_FALSE (e->blindX.isVisible());
    EXPECT_TRUE (e->timeline.isVisible());
    EXPECT_EQ (e->timeline.getParentComponent(), &e->contentSurface);
    EXPECT_EQ (e->resizeGrip.getParentComponent(), e.get()) << "the grip is not scaled with the canvas";
    EXPECT_EQ (e->tooltipWindow.getParentComponent(), e.get());
    EXPECT_EQ (e->timeline.theme, &e->look.theme);

    // The window's resize rules.
    EXPECT_TRUE (e->isResizable());
    EXPECT_EQ (e->resizableCorner, nullptr) << "no framework corner resizer";
    auto* c = e->getConstrainer();
    ASSERT_NE (c, nullptr);
    // The limits are the 1120 x 700 canvas at scales 0.9 and 2.2: 1120 * 0.9 = 1008 and 700 * 0.9
    // = 630, 1120 * 2.2 = 2464 and 700 * 2.2 = 1540. The fixed ratio 1.6 is 1120 / 700, so a
    // change to the canvas size has to change all five numbers together.
    EXPECT_EQ (c->getMinimumWidth(), 1008);
    EXPECT_EQ (c->getMinimumHeight(), 630);
    EXPECT_EQ (c->getMaximumWidth(), 2464);
    EXPECT_EQ (c->getMaximumHeight(), 1540);
    EXPECT_DOUBLE_EQ (c->getFixedAspectRatio(), 1.6);
    EXPECT_TRUE (e->getWantsKeyboardFocus());
}

// Names and property flags are a contract with other code: the look picks its drawing from the
// flags, so a mistyped key would show up as a wrongly drawn control and not as a build error.
TEST_F (Editor, ControlsCarryTheirNamesTextsAndProperties)
{
    auto e = open (p);
    struct Case
    {
        juce::Component* c;
        const char* name;
        const char* property; // a flag the look reads, or nullptr
    };
    const Case cases[] = {
        { &e->sourceButton, "Source", "chevron" }, { &e->moreButton, "More", "more" },
        { &e->presetButton, "Preset", "chevron" }, { &e->savePresetButton, "Save preset", nullptr },
        { &e->presetsList, "Your presets list", nullptr }, { &e->analyzeButton, "Analyze", "big" },
        { &e->tourOverlay, "Tour", nullptr },     { &e->tourNotNow, "Tour not now", nullptr },
        { &e->tourNever, "Tour never", nullptr }, { &e->tourBack, "Tour back", nullptr },
        { &e->tourNext, "Tour next", "primary" },  { &e->lookChips[0], "Look Light", "chip" },
        { &e->sizeChips[1], "Size 100", "chip" },  { &e->tourItem, "Tour item", "menu" },
        { &e->checkUpdatesItem, "Check for updates", "menu" }, { &e->keepButton, "Keep", "dec" },
        { &e->sameForSimilarButton, "Same for similar", "small" }, { &e->backToTakeButton, "Back to This take", "back" },
        { &e->characterButtons[2], "Character Forward", "radio" }, { &e->hearingButtons[0], "Hearing Matched A/B", "ab" },
        { &e->aimButtons[1], "Aim Line -18", "radio" }, { &e->helpButtons[3], "Help Character", "help" },
    };
    for (const auto& x : cases)
    {
        EXPECT_EQ (x.c->getName(), x.name);
        if (x.property != nullptr)
        {
            // A property that was never set reads as a void value, which converts to false, so
            // this catches a missing key as well as one that is switched off.
            EXPECT_TRUE ((bool) x.c->getProperties()[x.property]) << x.name << " " << x.property;
        }
    }
    EXPECT_EQ (e->sourceButton.getProperties()["icon"].toString(), "src0") << "the first poll shows the Source parameter";
    EXPECT_EQ (e->sourceButton.getButtonText(), "General");
    EXPECT_EQ (e->moreButton.getButtonText(), juce::String (juce::CharPointer_UTF8 ("\xc2\xb7\xc2\xb7\xc2\xb7")));
    EXPECT_EQ (e->tourNever.getButtonText(), juce::String (juce::CharPointer_UTF8 ("Don\xe2\x80\x99t show again")));
    EXPECT_EQ (e->tourNever.getTooltip(),
               "Don't show again: closes the tour for good, in every project. ... > Tour brings it back.");
    EXPECT_TRUE (e->analyzeButton.getTooltip().startsWith ("Analyze: press, then play the part in " + gw::platformWords().host + "."));
    EXPECT_EQ (e->presetName.getTextToShowWhenEmpty(), "Name for these knobs");
    EXPECT_EQ (e->sizeChips[2].getTooltip(), "Window size 125%. You can also drag the corner grip.");
    EXPECT_EQ (e->lookChips[0].getTooltip(), "Look: Light (default)");
    EXPECT_TRUE (e->hearWithoutButton.getTooltip().contains ("\nOnly what you hear changes"));
    EXPECT_EQ (e->keepButton.getProperties()["key"].toString(), "K");
    // The literal is split in two because a hex escape takes as many hex digits as follow it:
    // written in one piece, the 3 and 8 would be read as part of the last escape. The apostrophe
    // in "Don't" above needs no split, as the t after it is no hex digit.
    EXPECT_EQ (e->aimButtons[2].getButtonText(), juce::String (juce::CharPointer_UTF8 ("Preamp pad \xe2\x88\x92" "38")));

    // The knobs take their parameters, the drag and the hint.
    EXPECT_EQ (e->rideKnob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (e->rideKnob.getTextBoxWidth(), 96);
    EXPECT_EQ (e->boostKnob.getTextBoxWidth(), 70);
    EXPECT_TRUE ((bool) e->cutKnob.getProperties()["mini"]);
    EXPECT_EQ (e->rideKnob.getMouseDragSensitivity(), 220);
    EXPECT_TRUE (e->silenceKnob.getTooltip().endsWith ("double-click the value to type one."));
    EXPECT_DOUBLE_EQ (e->rideKnob.getValue(), 55.0);
    // The knob's start value and its double-click value are checked separately: the first comes
    // from the parameter as it stands, the second is what a double-click restores, and on a new
    // processor both must be the default.
    EXPECT_DOUBLE_EQ (e->rideKnob.getDoubleClickReturnValue(), 55.0);
    EXPECT_DOUBLE_EQ (e->silenceKnob.getDoubleClickReturnValue(), -50.0);
}

// The expected bounds are in unscaled canvas units and relative to each control's parent, which is
// why rows and chips inside pop-ups have small coordinates. Hidden controls are laid out too.
// Pop-ups share the right edge of their button: the presets panel ends at 756 + 300 = 1056, as the
// Preset button does at 880 + 176, and the menu ends at 1106 with the More button.
TEST_F (Editor, LayoutPlacesEveryControlOnTheCanvas)
{
    auto e = open (p);
    struct Case
    {
        juce::Component* c;
        juce::Rectangle<int> bounds;
    };
    const Case cases[] = {
        { &e->headerPanel, { 0, 0, 1120, 56 } },      { &e->moreButton, { 1066, 11, 40, 34 } },
        { &e->presetButton, { 880, 13, 176, 30 } },   { &e->presetsPanel, { 756, 54, 300, 300 } },
        { &e->menuPanel, { 836, 54, 270, 372 } },     { &e->timeline, { 15, 65, 819, 332 } },
        { &e->takePanel, { 834, 65, 271, 332 } },     { &e->guideCard, { 20, 66, 1080, 578 } },
        { &e->knobCards[0], { 14, 406, 157, 186 } },  { &e->knobCards[5], { 877, 406, 229, 186 } },
        { &e->helpButtons[2], { 503, 415, 18, 18 } }, { &e->rideKnob, { 44, 444, 96, 114 } },
        { &e->rangeKnob, { 391, 442, 96, 104 } },     { &e->boostKnob, { 363, 446, 72, 90 } },
        { &e->cutKnob, { 443, 446, 72, 90 } },        { &e->splitToggle, { 361, 562, 156, 24 } },
        { &e->characterButtons[0], { 552, 450, 139, 29 } }, { &e->characterButtons[2], { 552, 518, 139, 29 } },
        { &e->silenceKnob, { 741, 444, 96, 114 } },   { &e->outputKnob, { 883, 444, 96, 114 } },
        { &e->aimTab, { 981, 558, 116, 26 } },        { &e->analyzeRow, { 0, 600, 1120, 46 } },
        { &e->analyzeButton, { 14, 600, 270, 46 } },  { &e->undoButton, { 906, 606, 96, 34 } },
        { &e->redoButton, { 1010, 606, 96, 34 } },    { &e->footerStrip, { 0, 654, 1120, 46 } },
        { &e->filterButtons[4], { 316, 664, 70, 26 } }, { &e->hearingButtons[0], { 790, 664, 102, 26 } },
        { &e->blindButton, { 1042, 664, 58, 26 } },   { &e->smallMovesToggle, { 538, 665, 112, 24 } },
        { &e->blindBetter, { 674, 662, 136, 30 } },   { &e->tourOverlay, { 0, 0, 1120, 700 } },
        { &e->sourceRows[5], { 6, 256, 288, 42 } },   { &e->sizeChips[3], { 199, 92, 59, 28 } },
        { &e->checkUpdatesItem, { 5, 302, 260, 34 } },
    };
    for (const auto& x : cases)
        EXPECT_EQ (x.c->getBounds(), x.bounds) << x.c->getName() << " " << x.c->getBounds().toString();

    // The header's steps begin after the logo and the product name; the Source button and list follow.
    EXPECT_GT (e->stepsLeft, 200.0f);
    EXPECT_EQ (e->sourceList.getX(), e->sourceButton.getX());
    EXPECT_GT (e->sourceButton.getX(), (int) e->stepsLeft + 31);
    EXPECT_EQ (e->sourceButton.getY(), 13);

    // The presets panel keeps the height its rows gave it.
    e->presetsPanel.setSize (300, 180);
    e->layoutContent();
    EXPECT_EQ (e->presetsPanel.getBounds(), juce::Rectangle<int> (756, 54, 300, 180));
}

TEST_F (Editor, OpensAtTheProjectsScaleWithinTheLimits)
{
    struct Case
    {
        float stored;
        int w, h;
    };
    // The rows cover the plain size, one in between, both limits exactly, and a stored 2.5 beyond
    // the upper limit, which opens at 2.2 and so at 2464 x 1540.
    const Case cases[] = { { 1.0f, 1120, 700 }, { 1.25f, 1400, 875 }, { 2.2f, 2464, 1540 },
                           { 0.9f, 1008, 630 }, { 2.5f, 2464, 1540 } };
    for (const auto& c : cases)
    {
        p.scale = c.stored;
        auto e = open (p);
        EXPECT_EQ (e->getWidth(), c.w) << c.stored;
        EXPECT_EQ (e->getHeight(), c.h) << c.stored;
        // Compared with the width really opened and not with the stored value: for 2.5 the
        // processor must hold 2.2 afterwards, otherwise the project would be saved again with a
        // scale no window can have.
        EXPECT_FLOAT_EQ (p.scale, (float) c.w / 1120.0f) << "the open window's scale is stored";
        EXPECT_FLOAT_EQ (e->contentSurface.getTransform().mat00, (float) c.w / 1120.0f);
    }
}

// Unlike the test above, the scale takes the whole way through a saved project: written by one
// processor, read by another, then used by the constructor. Losing it at any of these steps would
// open the window at another size.
TEST_F (Editor, AProjectSavedAt125PercentReopensAt1400By875)
{
    GainwrightProcessor saver;
    saver.scale = 1.25f;
    juce::MemoryBlock project;
    saver.getStateInformation (project);
    p.setStateInformation (project.getData(), (int) project.getSize());

    auto e = open (p);
    EXPECT_EQ (e->getWidth(), 1400);
    EXPECT_EQ (e->getHeight(), 875);
    EXPECT_FLOAT_EQ (p.scale, 1.25f) << "applying the limits to the empty window did not overwrite it";
}

// The handlers are called directly, so no mouse, focus or message loop is involved and the order
// of effects is exact: the press changes the processor's status at once, while the button's text
// follows with the next poll.
TEST_F (Editor, AnalyzeClosesThePopupsAndArmsTheCapture)
{
    tourOff();
    auto e = open (p);
    e->presetButton.onClick();
    EXPECT_TRUE (e->presetsPanel.isVisible());
    e->analyzeButton.onClick();
    EXPECT_FALSE (e->presetsPanel.isVisible());
    EXPECT_EQ (p.status.load(), 1);
    // Needed before the text is read. The second press below works from status 1, so the poll must
    // not change that status either.
    e->timerCallback();
    EXPECT_EQ (e->analyzeButton.getButtonText(), "Stop analyze");
    e->analyzeButton.onClick();
    EXPECT_NE (p.status.load(), 1) << "a second press stops it";
}

TEST_F (Editor, ResizingScalesTheCanvasAndMovesTheGrip)
{
    auto e = open (p);
    e->setSize (1400, 875);
    EXPECT_FLOAT_EQ (p.scale, 1.25f);
    EXPECT_EQ (e->contentSurface.getTransform().mat00, 1.25f);
    EXPECT_EQ (e->contentSurface.getTransform().mat11, 1.25f);
    // The grip is a child of the editor, not of the scaled canvas, so its bounds are in window
    // pixels and stay against the bottom right corner: 1400 - 22 = 1378 here, and 1008 - 18 = 990
    // at the smallest size.
    EXPECT_EQ (e->resizeGrip.getBounds(), juce::Rectangle<int> (1400 - 22, 875 - 22, 22, 22));

    e->setSize (1008, 630);
    EXPECT_EQ (e->resizeGrip.getBounds(), juce::Rectangle<int> (990, 612, 18, 18));

    // The grip's three callbacks.
    EXPECT_EQ (e->resizeGrip.currentSize(), gw::ui::ResizeGrip::Size (1008, 630));
    // The two sides are reduced to one scale, and the larger request wins: 3000 wide asks for
    // about 2.68 and 1000 high for about 1.43, so the result is the upper limit. Taking the height
    // would have given 1600 x 1000.
    EXPECT_EQ (e->resizeGrip.constrain ({ 3000, 1000 }), gw::ui::ResizeGrip::Size (2464, 1540));
    EXPECT_EQ (e->resizeGrip.constrain ({ 100, 100 }), gw::ui::ResizeGrip::Size (1008, 630));
    e->resizeGrip.apply (1680, 1050);
    EXPECT_EQ (e->getBounds().getWidth(), 1680);
    EXPECT_FLOAT_EQ (p.scale, 1.5f);
    // The resize stores the new scale, but the size chips are lit by the poll. 1680 / 1120 = 1.5
    // belongs to chip 3.
    e->timerCallback();
    EXPECT_TRUE (e->sizeChips[3].getToggleState());
    EXPECT_FALSE (e->sizeChips[1].getToggleState());
}

// A stored name that is no current theme still has to open a window: "Day" and "Neo-Brutalist"
// become Light, "Purple Haze" becomes Dark, and an empty name becomes Light. The resolved name is
// written back to the processor, so the next save of the project carries it.
TEST_F (Editor, ThemeSettingResolvesAndIsRepairedOnApplication)
{
    struct Case
    {
        const char* setting;
        const char* shown;
        const char* storedAfter;
    };
    const Case cases[] = {
        { "", "Light", "Light" },        { "Light", "Light", "Light" },     { "Dark", "Dark", "Dark" },
        { "Day", "Light", "Light" },     { "Neo-Brutalist", "Light", "Light" },
        { "Purple Haze", "Dark", "Dark" },
    };
    for (const auto& c : cases)
    {
        p.themeName = c.setting;
        auto e = open (p);
        EXPECT_EQ (e->appliedThemeName, c.shown) << c.setting;
        EXPECT_EQ (e->look.theme.name, c.shown);
        EXPECT_EQ (p.themeName, c.storedAfter);
        // The expected colours are looked up in the theme by name, so the test checks which theme
        // entry reaches which colour id and survives a change of the colours themselves.
        const auto& t = gw::ui::themeNamed (c.shown);
        EXPECT_EQ (e->look.findColour (juce::ResizableWindow::backgroundColourId), t.colour (0));
        EXPECT_EQ (e->look.findColour (juce::TextButton::textColourOnId), t.colour (6));
        EXPECT_EQ (e->look.findColour (juce::Slider::textBoxHighlightColourId), t.colour (6, 0x4C));
        EXPECT_EQ (e->look.findColour (juce::Slider::textBoxOutlineColourId), juce::Colours::transparentBlack);
        EXPECT_EQ (e->look.findColour (juce::TooltipWindow::outlineColourId), t.colour (3));
        EXPECT_EQ (e->rideKnob.findColour (juce::Slider::rotarySliderFillColourId), t.colour (36));
        EXPECT_EQ (e->outputKnob.findColour (juce::Slider::rotarySliderFillColourId), t.colour (41));
        EXPECT_EQ (e->characterButtons[1].findColour (juce::TextButton::buttonOnColourId), t.colour (39));
        EXPECT_EQ (e->smallMovesToggle.findColour (juce::ToggleButton::tickColourId), t.colour (25));
        EXPECT_EQ (e->resizeGrip.colour, t.colour (13));
        EXPECT_EQ (e->lookChips[0].getToggleState(), juce::String (c.shown) == "Light");
        EXPECT_EQ (e->lookChips[1].getToggleState(), juce::String (c.shown) == "Dark");
    }
}

/** Where the header's controls stand: they follow the width of the theme's logo. */
struct HeaderPlaces
{
    float stepsLeft;
    juce::Rectangle<int> source, sourceList, logo;
    bool operator== (const HeaderPlaces& o) const
    {
        return stepsLeft == o.stepsLeft && source == o.source && sourceList == o.sourceList && logo == o.logo;
    }
};

// Takes the bounds before any scaling, so two snapshots can be compared exactly whatever size the
// window has.
HeaderPlaces headerPlaces (const GainwrightEditor& e)
{
    return { e.stepsLeft, e.sourceButton.getBounds(), e.sourceList.getBounds(), e.logoButton.getBounds() };
}

// Works in two passes. First a new window per theme records where the header stands, then one
// window switches between the themes and must arrive at the same places. A switch that recoloured
// without a new layout would keep the positions of the previous logo.
TEST_F (Editor, TheHeaderIsLaidOutForTheLogoOfTheThemeShown)
{
    HeaderPlaces opened[2] {};
    for (int t = 0; t < 2; ++t)
    {
        p.themeName = GainwrightEditor::themeNameAt ((size_t) t);
        auto e = open (p);
        ASSERT_EQ (e->appliedThemeName, p.themeName);
        opened[t] = headerPlaces (*e);
        const int logo = juce::roundToInt (gw::ui::fernwickLogoWidth (e->look.theme));
        EXPECT_EQ (opened[t].logo, juce::Rectangle<int> (14, 12, logo + 4, 32)) << p.themeName;
        // Guards the order inside the constructor: were the header laid out before the theme was
        // applied, it would stand for another logo, and this second layout would move it.
        e->layoutContent();
        EXPECT_TRUE (headerPlaces (*e) == opened[t]) << p.themeName << ": a fresh layout moves nothing";
    }
    EXPECT_GT (opened[0].stepsLeft, opened[1].stepsLeft) << "Light's logo artwork is the wider";

    // Switching the look moves the header there and back, with the menu left alone.
    p.themeName = "Light";
    auto e = open (p);
    // Dark comes first because the window opened in Light, so both clicks are real changes, and
    // the second one proves the way back.
    for (int t : { 1, 0 })
    {
        e->lookChipClicked (t);
        EXPECT_TRUE (headerPlaces (*e) == opened[t]) << GainwrightEditor::themeNameAt ((size_t) t);
    }
}

TEST_F (Editor, MatchMacOsFollowsTheSystemAndKeepsItsSetting)
{
    bool dark = true;
    // The query reads `dark` by reference, so the test can flip the system's appearance under an
    // open window. `dark` is declared before the window and therefore outlives it.
    gw::ui::setSystemAppearanceQuery ([&dark] { return dark; });
    p.themeName = "Match macOS";
    auto e = open (p);
    EXPECT_EQ (e->appliedThemeName, "Dark");
    // Only the resolved theme changes. Unlike the outdated names, this setting must not be
    // replaced by "Dark", or the window would stop following the system.
    EXPECT_EQ (p.themeName, "Match macOS");
    EXPECT_TRUE (e->lookChips[1].getToggleState()) << "the constructor's poll lights the resolved chip";

    e->applyTheme();
    EXPECT_FALSE (e->lookChips[0].getToggleState());
    EXPECT_FALSE (e->lookChips[1].getToggleState()) << "neither chip until the next poll";
    e->timerCallback();
    EXPECT_TRUE (e->lookChips[1].getToggleState());

    dark = false;
    e->timerCallback();
    EXPECT_EQ (e->appliedThemeName, "Light") << "the system appearance changed: re-applied in one run";
    EXPECT_FALSE (e->look.theme.dark);
    EXPECT_TRUE (e->lookChips[0].getToggleState());
}

TEST_F (Editor, AProjectLoadedWhileTheWindowIsOpenShowsItsTheme)
{
    GainwrightProcessor other;
    other.themeName = "Dark";
    juce::MemoryBlock saved;
    other.getStateInformation (saved);

    auto e = open (p);
    ASSERT_EQ (e->appliedThemeName, "Light");
    // Loading the project changes the processor alone. The window learns of it in the next poll,
    // which finds that the theme setting no longer matches what it shows.
    p.setStateInformation (saved.getData(), (int) saved.getSize());
    e->timerCallback();
    EXPECT_EQ (e->appliedThemeName, "Dark");
    EXPECT_TRUE (e->look.theme.dark);
    EXPECT_TRUE (e->lookChips[1].getToggleState());
    EXPECT_FALSE (e->lookChips[0].getToggleState());
}

TEST_F (Editor, PollShowsTheStatusTheParametersAndTheHearingMode)
{
    auto e = open (p);
    struct Case
    {
        int status;
        const char* text;
        bool warn, toggled;
    };
    // The order matters: the row after status 2 expects the toggle off again, and status 6 comes
    // last with the warning on, so the poll has to set both flags both ways and not merely switch
    // them on.
    const Case cases[] = { { 0, "Analyze", false, false }, { 2, "Stop analyze", false, true },
                           { 3, "Analyzing...", false, false }, { 4, "Analyze again", false, false },
                           { 6, "Re-analyze", true, false } };
    for (const auto& c : cases)
    {
        p.status.store (c.status);
        e->timerCallback();
        EXPECT_EQ (e->analyzeButton.getButtonText(), c.text);
        EXPECT_EQ ((bool) e->analyzeButton.getProperties()["warn"], c.warn);
        EXPECT_EQ (e->analyzeButton.getToggleState(), c.toggled);
        EXPECT_EQ (e->statusShown, c.status);
    }
    p.status.store (0);

    gwtest::setPlain (p, ids::source, 3.0f);
    gwtest::setPlain (p, ids::split, 1.0f);
    gwtest::setPlain (p, ids::character, 2.0f);
    // The hearing mode is not the button's index: mode 2 lights button 1, and button 2 must stay
    // dark.
    p.hearing.store (2);
    e->timerCallback();
    EXPECT_EQ (e->sourceButton.getButtonText(), "Guitar");
    EXPECT_EQ (e->sourceButton.getProperties()["icon"].toString(), "src3");
    EXPECT_TRUE (e->sourceRows[3].getToggleState());
    EXPECT_FALSE (e->sourceRows[1].getToggleState());
    EXPECT_TRUE (e->boostKnob.isVisible() && e->cutKnob.isVisible());
    EXPECT_FALSE (e->rangeKnob.isVisible());
    EXPECT_TRUE (e->splitShown);
    EXPECT_TRUE (e->characterButtons[2].getToggleState());
    EXPECT_EQ (e->characterShown, 2);
    EXPECT_TRUE (e->hearingButtons[1].getToggleState());
    EXPECT_FALSE (e->hearingButtons[2].getToggleState());

    gwtest::setPlain (p, ids::split, 0.0f);
    e->timerCallback();
    EXPECT_TRUE (e->rangeKnob.isVisible());
    EXPECT_FALSE (e->boostKnob.isVisible());
    EXPECT_FALSE (e->undoButton.isEnabled());
}

TEST_F (Editor, PollTakesOverEveryNewViewAndEndsABlindTestOutsideRiding)
{
    analyse (p);
    auto e = open (p);
    const auto first = e->shownView;
    ASSERT_NE (first, nullptr);
    ASSERT_NE (first->plan, nullptr);
    const auto signature = e->mapSignature;

    {
        // A View with the same content is still a new View.
        GainwrightProcessor::FairLock::Scoped hold (p.editLock);
        // The copy has equal content at another address. The poll has to notice the new object and
        // give the map a new signature, otherwise a replan that happens to look the same would
        // leave the window holding the old View. The lock ends with this block, before the poll
        // needs it.
        p.storeView (std::make_shared<GainwrightProcessor::View> (*first));
    }
    e->timerCallback();
    EXPECT_NE (e->shownView, first);
    EXPECT_NE (e->mapSignature, signature);

    // Status 4 lets a blind test go on and 5 does not, so the same flag is polled under both. The
    // first poll also has to pass the flag on to the timeline.
    p.status.store (4);
    e->blindOn = true;
    e->timerCallback();
    EXPECT_TRUE (e->blindOn);
    EXPECT_TRUE (e->timeline.blind);
    p.status.store (5);
    e->timerCallback();
    EXPECT_FALSE (e->blindOn);
}

TEST_F (Editor, MetersGlideAndTheRideMeterRestsDuringABlindTest)
{
    auto e = open (p);
    p.engine.inputMeterDb.store (-20.0f);
    p.engine.rideDb.store (3.0f);
    e->meterInShown = -120.0f;
    e->timerCallback();
    // One poll covers 0.6 of the distance: from -120 towards -20 is 100 dB, so the meter lands on
    // -120 + 60 = -60.
    EXPECT_FLOAT_EQ (e->meterInShown, -60.0f);
    EXPECT_FLOAT_EQ (e->cardMetersAtRepaint[0], -60.0f);
    e->blindOn = true;
    // Without this status the poll would end the blind test and the meter would go on following
    // the engine. The poll before it ran with 3 dB in the engine, so that there is a ride to fall
    // from. Each further poll keeps 0.65 of it, for example 1 dB becomes 0.65 dB.
    p.status.store (4);
    const float ride = e->meterRideShown;
    e->timerCallback();
    EXPECT_FLOAT_EQ (e->meterRideShown, ride * 0.65f) << "glides to 0 dB whatever the engine rides";
}

TEST_F (Editor, PlayheadFollowsOnAZoomedMap)
{
    analyse (p);
    auto e = open (p);
    const auto view = p.loadView();
    ASSERT_FALSE (view->levels.empty());
    e->timeline.fitAll = false;
    e->timeline.viewStart = 0.0;
    e->timeline.viewEnd = 100.0;
    p.engine.playing.store (true);
    // The map's view is measured in levels and the engine's position in samples, `hop` samples to
    // a level, so this puts the playhead at level 150, outside the shown 0 to 100. The cast comes
    // first so that the product is computed in 64 bits.
    p.engine.playPosition.store ((std::int64_t) 150 * view->hop);
    e->timerCallback();
    // The view keeps its width of 100 and moves so that the playhead stands a fifth of the way in:
    // 150 - 20 = 130, up to 230.
    EXPECT_DOUBLE_EQ (e->timeline.viewStart, 130.0);
    EXPECT_DOUBLE_EQ (e->timeline.viewEnd, 230.0);

    e->timeline.fitAll = true;
    e->timeline.viewStart = 0.0;
    e->timeline.viewEnd = 100.0;
    e->timerCallback();
    EXPECT_DOUBLE_EQ (e->timeline.viewStart, 0.0) << "a map showing everything is left alone";
    p.engine.playing.store (false);
}

// Each block closes its window before the next one opens, because the settings are read at
// construction. The four windows cover the start without a file, after Not now, with a file that
// lacks the switch, and after Don't show again.
TEST_F (Editor, TourOpensWithEveryWindowUntilSwitchedOff)
{
    {
        auto e = open (p);
        EXPECT_EQ (e->tourStep, 0);
        EXPECT_TRUE (e->tourOverlay.isVisible());
        EXPECT_FALSE (e->tourBack.isVisible());
        e->tourNotNow.onClick();
        EXPECT_EQ (e->tourStep, -1);
    }
    {
        auto e = open (p);
        EXPECT_EQ (e->tourStep, 0) << "Not now closes it for this window only";
        EXPECT_FALSE (settings().exists());
    }

    // A key the window knows nothing about: switching the tour off must add to the file and not
    // replace it.
    settings().replaceWithText ("{\"keep\": \"me\"}");
    {
        auto e = open (p);
        ASSERT_EQ (e->tourStep, 0);
        e->tourNever.onClick();
        EXPECT_EQ (e->tourStep, -1);
        EXPECT_FALSE (e->tourOverlay.isVisible());
    }
    EXPECT_TRUE (settingsFile::tourSwitchedOff (settings()));
    EXPECT_EQ (juce::JSON::parse (settings().loadFileAsString())["keep"].toString(), "me");
    {
        auto e = open (p);
        EXPECT_EQ (e->tourStep, -1);
        EXPECT_FALSE (e->tourOverlay.isVisible());
        e->tourItem.onClick();
        EXPECT_EQ (e->tourStep, 0) << "the menu's Tour item brings it back";
    }
}

TEST_F (Editor, TourStepsForwardAndBackAndClosesAfterTheFifth)
{
    auto e = open (p);
    ASSERT_EQ (e->tourStep, 0);
    e->tourBack.onClick();
    EXPECT_EQ (e->tourStep, 0) << "Back on the first step does nothing";

    // Spotlights are the controls' bounds with a margin. Step 1 is the Analyze button { 14, 600,
    // 270, 46 } grown by 6 to { 8, 594, 282, 58 }; steps 2 and 3 are the map and the take panel
    // grown by 4. Step 4 runs from the first hearing button to the Blind button, grown by 6. Entry
    // 0 is empty because that step depends on the logo's width and is checked at the end.
    const juce::Rectangle<int> spotlights[] = { {}, { 8, 594, 282, 58 }, { 11, 61, 827, 340 },
                                                { 830, 61, 279, 340 }, { 784, 658, 322, 38 } };
    for (int step = 1; step <= 4; ++step)
    {
        e->tourNext.onClick();
        EXPECT_EQ (e->tourStep, step);
        EXPECT_TRUE (e->tourBack.isVisible());
        EXPECT_EQ (e->tourSpotlight, spotlights[step]) << step;
        EXPECT_EQ (e->tourNext.getButtonText(), step == 4 ? "Done" : "Next");
    }
    // The bubble's height follows its text, with 122 as the base. Here it grows upwards and its
    // bottom stays at 568 + 122 = 690; a bubble 20 taller starts at 548.
    EXPECT_EQ (e->tourBubble.getPosition(), juce::Point<int> (390, 568 - (e->tourBubble.getHeight() - 122)));

    e->tourBack.onClick();
    EXPECT_EQ (e->tourStep, 3);
    EXPECT_EQ (e->tourBubble.getPosition(), juce::Point<int> (436, 61));
    // On this step the top is fixed at 61 and the bubble grows downwards, so the buttons move down
    // by the extra height and keep their distance from its bottom edge.
    EXPECT_EQ (e->tourNever.getBounds().getPosition(), juce::Point<int> (436 + 96, e->tourBubble.getHeight() - 122 + 61 + 78));
    e->showTour (4);
    e->tourNext.onClick();
    EXPECT_EQ (e->tourStep, -1);
    EXPECT_FALSE (e->tourOverlay.isVisible());
    EXPECT_FALSE (settings().exists()) << "only Don't show again writes";

    // Step 0 lights the header's step strip, from the steps' left edge to the Preset button.
    e->showTour (0);
    const int left = (int) e->stepsLeft;
    // The right edge does not depend on the logo: left - 8 + 880 - left - 6 = 866, which is 14
    // short of the Preset button. With the steps at 250 the strip is { 242, 7, 624, 42 }.
    EXPECT_EQ (e->tourSpotlight, juce::Rectangle<int> (left - 8, 7, 880 - left - 6, 42));
    // A step beyond the last one closes the tour instead of indexing past its steps.
    e->showTour (7);
    EXPECT_EQ (e->tourStep, -1);
}

TEST_F (Editor, OpeningTheTourClosesThePopupsAndTheGuide)
{
    tourOff();
    auto e = open (p);
    e->sourceButton.onClick();
    EXPECT_TRUE (e->sourceList.isVisible());
    e->moreButton.onClick();
    EXPECT_TRUE (e->menuPanel.isVisible());
    EXPECT_FALSE (e->sourceList.isVisible()) << "one pop-up at a time";
    e->guideCard.setVisible (true);
    // Calling `onClick` directly skips the button's own toggling, so the lit state is set by hand.
    // No notification is sent, as that could run the click handler again and close the menu before
    // the tour does.
    e->moreButton.setToggleState (true, juce::dontSendNotification);
    e->showTour (0);
    EXPECT_FALSE (e->menuPanel.isVisible());
    EXPECT_FALSE (e->guideCard.isVisible());
    EXPECT_FALSE (e->moreButton.getToggleState());
}

TEST_F (Editor, TourPaintsItsCounterTitleAndText)
{
    auto e = open (p);
    e->showTour (2);
    auto image = lookTest::blank (1120, 700);
    lookTest::RecordingContext context (image);
    {
        juce::Graphics g (context);
        e->paintTour (g);
    }
    // The dim, the bubble, and glyphs in the bubble only.
    EXPECT_TRUE (lookTest::contains (context.fills, juce::Colour (0x8C0A0E14)));
    EXPECT_TRUE (lookTest::contains (context.fills, e->look.theme.colour (2)));
    // Must hold before the loop below, which would pass without checking anything if no text had
    // been drawn.
    ASSERT_FALSE (context.glyphs.empty());
    for (const auto& g : context.glyphs)
        EXPECT_TRUE (e->tourBubble.toFloat().contains (g.x, g.y)) << g.x << ", " << g.y;
    int bold16 = 0, bold12 = 0;
    for (const auto& g : context.glyphs)
    {
        // Each comparison adds 0 or 1, so these count glyphs by font. Spaces yield no glyph, which
        // is why the expected strings have none: the counter "3 of 5" counts 4, and the title
        // counts 7 plus the middle dot, 8.
        bold16 += g.bold && g.fontHeight == 16.0f;
        bold12 += g.bold && g.fontHeight == 12.0f;
    }
    EXPECT_EQ (bold12, juce::String ("3of5").length());
    EXPECT_EQ (bold16, juce::String ("3TheMap").length() + 1); // the middle dot too
}

TEST_F (Editor, BackdropPaintsThePageAndTheMapCard)
{
    for (const char* theme : { "Light", "Dark" })
    {
        p.themeName = theme;
        auto e = open (p);
        auto image = lookTest::blank (1120, 700);
        // Records the fills and also draws into the image, so the test can check both the colours
        // used and where they ended up.
        lookTest::RecordingContext context (image);
        {
            juce::Graphics g (context);
            e->paintBackdrop (g);
        }
        const auto& t = e->look.theme;
        ASSERT_GE (context.fills.size(), 2u);
        EXPECT_EQ (context.fills.front(), t.colour (0));
        EXPECT_TRUE (lookTest::contains (context.fills, t.colour (11)));
        EXPECT_TRUE (lookTest::contains (context.fills, t.colour (3)));
        EXPECT_EQ (image.getPixelAt (500, 200), t.colour (11)) << theme;
        EXPECT_EQ (image.getPixelAt (500, 30), t.colour (0)) << theme;
        // Only the light theme casts a shadow below the card.
        const auto below = image.getPixelAt (500, 399);
        // The map card ends at y 65 + 332 = 397, so this pixel is just below it. The two sides are
        // both booleans: the pixel must differ from the page in the light theme and equal it in
        // the dark one.
        EXPECT_EQ (below != t.colour (0), ! t.dark) << theme;
    }
}

TEST_F (Editor, ClosingEndsTheBlindTestAndTheAuditionButKeepsTheHearingMode)
{
    analyse (p);
    {
        auto e = open (p);
        // Set directly, without a poll before the window closes, so what is checked after the
        // block is the work of the destructor and not of the poll's own rule for ending a blind
        // test.
        e->blindOn = true;
        p.hearing.store (2);
        const auto view = p.loadView();
        ASSERT_TRUE (view->plan != nullptr && ! view->plan->segments.empty());
        const auto start = view->plan->segments.front().start;
        p.setAudition (start);
        ASSERT_EQ (p.audition.load(), start);
    }
    EXPECT_EQ (p.hearing.load(), 0);
    EXPECT_EQ (p.audition.load(), -1);

    {
        auto e = open (p);
        // Set again because the first window's closing put it back to 0.
        p.hearing.store (2);
    }
    EXPECT_EQ (p.hearing.load(), 2) << "without a blind test the user's choice stays";
}

TEST_F (Editor, TenWindowsOpenAndCloseWithoutLeavingAnEditor)
{
    analyse (p);
    for (int i = 0; i < 10; ++i)
    {
        juce::Component::SafePointer<juce::AudioProcessorEditor> watch;
        {
            // Unlike `open`, this registers the window as the processor's active editor, so
            // deleting it must also clear that registration. The raw pointer is deleted by hand,
            // and the SafePointer shows whether the component is really gone.
            auto* editor = p.createEditorIfNeeded();
            ASSERT_NE (editor, nullptr);
            watch = editor;
            EXPECT_EQ (p.getActiveEditor(), editor);
            auto* e = dynamic_cast<GainwrightEditor*> (editor);
            ASSERT_NE (e, nullptr);
            EXPECT_EQ (e->tourStep, 0) << "every window starts from its initial values";
            EXPECT_EQ (e->meterInShown, -120.0f);
            e->timerCallback();
            delete editor; // what the host's wrapper does when the window closes
        }
        EXPECT_EQ (watch.getComponent(), nullptr);
        EXPECT_EQ (p.getActiveEditor(), nullptr);
    }
}

TEST_F (Editor, WindowSettingsAreReadAndWrittenUnderTheEditLock)
{
    // The host saves and loads the project on a thread of its own while the window polls and
    // resizes: every access to the window settings holds the edit lock, so neither side tears
    // the other's strings (the ThreadSanitizer build checks this run).
    analyse (p);
    auto e = open (p);
    std::atomic<bool> stop { false };
    // Keep fatal assertions out of the stretch between here and the join: an early return would
    // destroy a thread that is still joinable, which terminates the whole test program.
    std::thread host ([this, &stop] {
        juce::MemoryBlock block;
        while (! stop.load())
        {
            block.reset();
            p.getStateInformation (block);
            p.setStateInformation (block.getData(), (int) block.getSize());
        }
    });
    for (int i = 0; i < 100; ++i)
    {
        e->timerCallback();
        // Alternates between two sizes so that each pass is a real resize that writes the scale,
        // while the other thread saves and loads that same value.
        e->setSize (i % 2 == 0 ? 1120 : 1400, i % 2 == 0 ? 700 : 875);
        e->applyTheme();
    }
    stop.store (true);
    // Joined before the name is read below without the lock, and before the window and the
    // processor used by the thread are destroyed.
    host.join();
    EXPECT_EQ (p.themeName, "Light");
}
} // namespace
