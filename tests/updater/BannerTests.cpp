// The update banner: every kind of event as a table of what it shows, the buttons' actions
// (Update now, Later, Skip, Stop), the layout that keeps the message off the buttons, the
// colours, and that an answer from the cache cannot disturb a running download. Its states are
// photographed into banner-states.png beside the test binary.
#include "UpdaterTestSupport.h"

#include "tests/ui/LookTestSupport.h"
#include "updater/PackageNames.h"

using updatertest::gainwright;
using gwtest::runMessages;
using gwtest::runMessagesUntil;

namespace
{
// The feed entry is a version, optionally followed by a bar and further JSON members, as in
// "1.9.0|, \"minMacOS\": \"12.0\"". The skipped flag is set on the answer directly, so no skip has
// to be stored first. "auto" is added to the event afterwards and tells a check made by itself
// from one the user asked for.
juce::var infoEvent (const juce::String& feedEntry, bool automatic, bool skipped = false)
{
    auto info = updatertest::answerFor (feedEntry);
    info.skipped = skipped;
    auto event = info.toVar();
    event.getDynamicObject()->setProperty ("auto", automatic);
    return event;
}

// Text that is not valid JSON gives a void var, so messages spliced into these literals must not
// contain double quotes or backslashes.
juce::var eventOf (const juce::String& json)
{
    return juce::JSON::parse (json);
}

// The package details turn the offer from "Get it" into "Update now". 64 characters is the length
// of a SHA-256 digest in hex.
const juce::String installable = "1.9.0|, \"pkg\": {\"url\": \"https://fernwick.example/g.pkg\", \"sha256\": \""
                                 + juce::String::repeatedString ("a", 64) + "\", \"bytes\": 10}";

// Wires a real Updater to a banner 1092 pixels wide. Events are either handed to show() directly
// or, in tests that set updater.onEvent, arrive from the updater itself.
struct Banner : ::testing::Test
{
    void SetUp() override
    {
        // Cleared before and after each test, because a version skipped in one test would
        // otherwise carry over into the next.
        updatertest::clearStateFile();
        banner.setLookAndFeel (&look);
        banner.setBounds (0, 0, 1092, 30);
    }
    void TearDown() override
    {
        banner.setLookAndFeel (nullptr);
        // The override outlives the fixture, so it is reset here.
        fernwick::setNonMacOSVersion ({});
        updatertest::clearStateFile();
    }

    /** The texts of the visible buttons, right to left. */
    juce::StringArray visibleButtons() const
    {
        // The order matters, since the tests compare whole arrays: later, skip, primary.
        juce::StringArray texts;
        for (auto* b : { &banner.laterButton, &banner.skipButton, &banner.primaryButton })
            if (b->isVisible())
                texts.add (b->getButtonText());
        return texts;
    }

    // Places an answer in the updater's cache as if a check had just finished. The lock is taken
    // because the core is shared with the updater's own work.
    void offer (const juce::String& feedEntry)
    {
        const juce::ScopedLock sl (updater.core->lock);
        updater.core->cachedInfo = updatertest::answerFor (feedEntry);
    }

    // Member order counts: the variable is set before the updater is built, and the banner is
    // destroyed before the look and the updater it refers to.
    const gwtest::ScopedEnvironment domain { fernwick::makerDomainVariable, "fernwick.example" };
    fernwick::Updater updater { gainwright };
    GWLook look;
    fernwick::UpdateBanner banner { updater };
};
} // namespace

TEST_F (Banner, EveryEventShowsItsMessageAndButtons)
{
    // Below the 12.0 that one case demands, so that case is told its system is too old.
    fernwick::setNonMacOSVersion ("11.0");
    const juce::String ellipsis (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
    const struct
    {
        const char* name;
        juce::var event;
        bool visible;
        juce::String message;
        // Right to left, and listed even where the banner is hidden: a child's own visible flag
        // does not change with its parent's. Hidden cases therefore show the three buttons a new
        // banner starts with.
        juce::StringArray buttons;
    } cases[] = {
        { "automatic, nothing newer", infoEvent ("1.8.0", true), false, "", { "Later", "Skip this version", "Update now" } },
        { "manual, nothing newer", infoEvent ("1.8.0", false), true, "You have the newest version (1.8.0).", { "OK" } },
        { "newer, installable", infoEvent (installable, true), true, "Version 1.9.0 is out (you have 1.8.0).",
          { "Later", "Skip this version", "Update now" } },
        { "newer, only a page", infoEvent ("1.9.0", true), true, "Version 1.9.0 is out (you have 1.8.0).",
          { "Later", "Skip this version", "Get it" } },
        { "newer but skipped", infoEvent ("1.9.0", true, true), false, "", { "Later", "Skip this version", "Update now" } },
        { "newer, this Mac too old", infoEvent ("1.9.0|, \"minMacOS\": \"12.0\"", true), true,
          "Version 1.9.0 is out (you have 1.8.0). It needs macOS 12.0 or newer.", { "Later", "Skip this version" } },
        { "progress with a total", eventOf (R"({"type": "progress", "got": 420, "total": 1000})"), true,
          "Downloading 42%", { "Stop" } },
        { "progress without a total", eventOf (R"({"type": "progress", "got": 420, "total": -1})"), true,
          "Downloading" + ellipsis, { "Stop" } },
        { "installer open", eventOf (R"({"type": "installerOpened", "file": "/x.pkg", "latest": "1.9.0"})"), true,
          "Installer is open. After it finishes, save and reopen your project (quit your DAW first).", { "OK" } },
        { "error", eventOf (R"({"type": "error", "stage": "download", "message": "The download was cut off. Try again."})"),
          true, "The download was cut off. Try again.", { "OK" } },
        { "another type", eventOf (R"({"type": "surprise"})"), true, "", { "Later" } },
        { "not even an object", juce::var (3), true, "", { "Later" } },
    };
    for (const auto& c : cases)
    {
        // A new banner for each case keeps the result free of what an earlier event left behind.
        fernwick::UpdateBanner fresh (updater);
        fresh.setLookAndFeel (&look);
        fresh.setBounds (0, 0, 1092, 30);
        fresh.show (c.event);
        EXPECT_EQ (fresh.isVisible(), c.visible) << c.name;
        EXPECT_EQ (fresh.messageText, c.message) << c.name;
        juce::StringArray texts;
        for (auto* b : { &fresh.laterButton, &fresh.skipButton, &fresh.primaryButton })
            if (b->isVisible())
                texts.add (b->getButtonText());
        EXPECT_EQ (texts, c.buttons) << c.name;
        fresh.setLookAndFeel (nullptr);
    }
}

// A tie goes to the even number: 1 of 8 is 12.5 and gives 12, 3 of 8 is 37.5 and gives 38. 999 of
// 1000 is 99.9 and already reads 100. A total of zero or less has no percentage, so the ellipsis
// stands in.
TEST_F (Banner, ProgressShowsTheNearestWholePercentHalvesToEven)
{
    const juce::String ellipsis (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
    const struct
    {
        double got, total;
        juce::String text;
    } cases[] = {
        { 0, 1000, "Downloading 0%" },   { 1, 8, "Downloading 12%" },       { 3, 8, "Downloading 38%" },
        { 999, 1000, "Downloading 100%" }, { 1000, 1000, "Downloading 100%" }, { 5, 0, "Downloading" + ellipsis },
        { 5, -1, "Downloading" + ellipsis },
    };
    for (const auto& c : cases)
        EXPECT_EQ (fernwick::UpdateBanner::progressText (c.got, c.total), c.text) << c.got << " of " << c.total;
}

TEST_F (Banner, UpdateNowDisablesItselfAndARefusalArrivesAsAnError)
{
    // Closes the loop: what the updater reports is shown by the banner, as the refusal below
    // needs.
    updater.onEvent = [this] (const juce::var& e) { banner.show (e); };
    banner.show (infoEvent (installable, true));
    ASSERT_TRUE (banner.primaryButton.isEnabled());

    // Calling onClick runs the button's action at once, without a mouse. The refusal is awaited
    // through the message loop, so the disabled state can be checked before it arrives.
    banner.primaryButton.onClick(); // nothing is cached: install refuses
    EXPECT_FALSE (banner.primaryButton.isEnabled()) << "at once";
    ASSERT_TRUE (runMessagesUntil ([this] { return banner.messageText == "There is no newer version to install."; }, 3000));
    EXPECT_EQ (visibleButtons(), juce::StringArray ({ "OK" }));

    banner.laterButton.onClick(); // OK hides
    EXPECT_FALSE (banner.isVisible());

    // Without this the button would stay disabled after one refused attempt.
    banner.show (infoEvent (installable, false));
    EXPECT_TRUE (banner.primaryButton.isEnabled()) << "a newer version enables it again";
    EXPECT_TRUE (banner.isVisible());
}

TEST_F (Banner, UpdateNowOffersStopAtOnceAndStopEndsAJobThatHasReceivedNothingYet)
{
    // Another window of this process holds the package: the job waits before any bytes arrive.
    const juce::String version = "1.9.5";
    // The claim must carry the very name the install job will ask for, so it is derived from the
    // same package file name and version.
    const auto lockName = fernwick::installLockName (fernwick::packageFileName ("Gainwright", version));
    ASSERT_TRUE (fernwick::InProcessClaims::get().tryClaim (lockName));
    // Keeps the bar and the package details of installable and puts 1.9.5 in front.
    const auto entry = version + installable.fromFirstOccurrenceOf ("|", true, false);
    // Has to come before the click: the previous test shows that an install with nothing cached is
    // refused.
    offer (entry);
    updater.onEvent = [this] (const juce::var& e) { banner.show (e); };
    banner.show (infoEvent (entry, true));

    banner.primaryButton.onClick();
    // Checked before any messages are run, so this is the banner's own reaction to the click.
    EXPECT_EQ (visibleButtons(), juce::StringArray ({ "Stop" })) << "before any report of the job";
    EXPECT_EQ (banner.messageText, "Downloading" + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6")));
    EXPECT_TRUE (updater.isInstalling());

    // A cached answer delivered meanwhile changes nothing.
    banner.show (infoEvent (entry, true));
    EXPECT_EQ (visibleButtons(), juce::StringArray ({ "Stop" }));

    // This button reads "Stop" now, so its action cancels the job instead of hiding the banner.
    banner.laterButton.onClick();
    // The outcome is kept in a variable so that the claim is released before ASSERT_TRUE can leave
    // the test; the registry is shared by the process and would otherwise stay claimed.
    const bool ended = gwtest::runMessagesUntil ([this] { return banner.messageText == "Stopped. Nothing was installed."; }, 5000);
    fernwick::InProcessClaims::get().unclaim (lockName);
    ASSERT_TRUE (ended) << banner.messageText;
    EXPECT_EQ (visibleButtons(), juce::StringArray ({ "OK" }));
    EXPECT_FALSE (updater.isInstalling());
}

// The banner hides as soon as Skip is clicked, while the version is written on the state queue.
// The test therefore has to wait before it reads the file.
TEST_F (Banner, LaterHidesAndSkipStoresTheVersionAndHidesAtOnce)
{
    banner.show (infoEvent (installable, true));
    banner.laterButton.onClick();
    EXPECT_FALSE (banner.isVisible());

    offer (installable);
    banner.show (infoEvent (installable, true));
    ASSERT_TRUE (banner.isVisible());
    banner.skipButton.onClick();
    EXPECT_FALSE (banner.isVisible());

    juce::WaitableEvent done;
    // Relies on the queue running jobs in order: once this one signals, the write queued by the
    // click is done.
    fernwick::runOnStateQueue ([&] { done.signal(); });
    ASSERT_TRUE (done.wait (5000));
    EXPECT_EQ (fernwick::UpdateState::load ("gainwright")["skip"].toString(), "1.9.0");
}

// The installing flag is set by hand and no job runs, so nothing answers the cancel request. What
// stays on screen is then the banner's own doing.
TEST_F (Banner, StopAsksTheRunningInstallToStopAndChangesNothingItself)
{
    {
        // The inner scope holds the lock just for the write and frees it before the banner is
        // used.
        const juce::ScopedLock sl (updater.core->lock);
        updater.core->installing = true;
    }
    banner.show (eventOf (R"({"type": "progress", "got": 10, "total": 100})"));
    ASSERT_EQ (banner.laterButton.getButtonText(), "Stop");
    banner.laterButton.onClick();
    EXPECT_TRUE (updater.core->cancelled.load());
    // The banner waits for the job's last event instead of announcing a stop by itself.
    EXPECT_TRUE (banner.isVisible());
    EXPECT_EQ (banner.messageText, "Downloading 10%");

    // While the install runs, an answer from the cache (a click on the logo delivers one) changes
    // nothing: Stop stays Stop and Update now stays hidden.
    banner.show (infoEvent (installable, true));
    banner.show (infoEvent ("1.8.0", true));
    EXPECT_EQ (banner.messageText, "Downloading 10%");
    EXPECT_EQ (visibleButtons(), juce::StringArray ({ "Stop" }));

    // The job's final error: Stop becomes OK, which hides.
    {
        // Cleared before the error is shown, in the order a finished job would leave things.
        const juce::ScopedLock sl (updater.core->lock);
        updater.core->installing = false;
    }
    banner.show (eventOf (R"({"type": "error", "stage": "download", "message": "Stopped. Nothing was installed."})"));
    EXPECT_EQ (visibleButtons(), juce::StringArray ({ "OK" }));
    // The same button again, now as OK: its action follows the state, first cancelling, here
    // hiding.
    banner.laterButton.onClick();
    EXPECT_FALSE (banner.isVisible());
}

// On a new banner these two events leave it hidden; here they must not disturb an offer already on
// show.
TEST_F (Banner, AnsweredChecksThatChangeNothingLeaveTheButtonsAsTheyWere)
{
    banner.show (infoEvent (installable, true));
    const auto before = visibleButtons();
    banner.show (infoEvent ("1.8.0", true));        // automatic, nothing newer
    banner.show (infoEvent (installable, true, true)); // skipped
    EXPECT_EQ (visibleButtons(), before);
    EXPECT_EQ (banner.messageText, "Version 1.9.0 is out (you have 1.8.0).");
}

// Walks the buttons from the right edge inwards and narrows the permitted space after each one, so
// overlaps, wrong gaps and a message running under a button all show up.
TEST_F (Banner, ButtonsStandRightAlignedAndTheMessageNeverRunsUnderThem)
{
    // 576 characters, to overfill the banner. It goes into the JSON unescaped, so it has
    // apostrophes but no double quotes.
    const auto longMessage = juce::String::repeatedString ("The download doesn't match Fernwick's checksum. ", 12);
    const juce::var events[] = {
        infoEvent (installable, true),
        eventOf (R"({"type": "progress", "got": 1, "total": 3})"),
        eventOf (R"({"type": "error", "stage": "verify", "message": ")" + longMessage + R"("})"),
    };
    // The narrow widths leave too little room for the buttons; 0 is the extreme.
    for (int width : { 1092, 700, 400, 120, 0 })
        for (const auto& e : events)
        {
            banner.setBounds (0, 0, width, 30);
            banner.show (e);
            // The limits are clamped at 4. At width 0 right is 4, and a button must start at 4 or
            // later and end at 4 or earlier, so it has no width. leftmost is -8, and the message
            // area, which starts at 10, must end by 10 and is empty too.
            int right = juce::jmax (4, width - 4);
            int leftmost = width - 8;
            for (auto* b : { &banner.laterButton, &banner.skipButton, &banner.primaryButton })
                if (b->isVisible())
                {
                    EXPECT_LE (b->getRight(), right) << width;
                    EXPECT_GE (b->getX(), 4) << width;
                    EXPECT_EQ (b->getY(), 4);
                    EXPECT_EQ (b->getHeight(), 22);
                    // The next button must leave a gap of 6, and the message one of 8 before the
                    // leftmost button.
                    right = juce::jmax (4, b->getX() - 6);
                    leftmost = juce::jmin (leftmost, b->getX() - 8);
                }
            EXPECT_EQ (banner.messageArea().getX(), 10);
            EXPECT_LE (banner.messageArea().getRight(), juce::jmax (10, leftmost)) << width;
        }

    // At full width the three buttons get their fitted widths plus 16, with 6-pixel gaps.
    banner.setBounds (0, 0, 1092, 30);
    banner.show (infoEvent (installable, true));
    // 1092 less the margin of 4.
    EXPECT_EQ (banner.laterButton.getRight(), 1088);
    EXPECT_EQ (banner.laterButton.getWidth(), banner.laterButton.getBestWidthForHeight (22) + 16);
    EXPECT_EQ (banner.skipButton.getRight(), banner.laterButton.getX() - 6);
    EXPECT_EQ (banner.primaryButton.getRight(), banner.skipButton.getX() - 6);

    // The painted message ends before the leftmost button, squeezed or cut.
    banner.show (eventOf (R"({"type": "error", "stage": "verify", "message": ")" + longMessage + R"("})"));
    auto image = lookTest::blank (1092, 30);
    lookTest::RecordingContext context (image);
    juce::Graphics g (context);
    banner.paint (g);
    ASSERT_FALSE (context.glyphs.empty());
    // x is where a glyph starts, so these bounds cover starting points: from the left margin of 10
    // up to 8 pixels before the button.
    for (const auto& glyph : context.glyphs)
    {
        EXPECT_GE (glyph.x, 10.0f);
        EXPECT_LT (glyph.x, (float) banner.laterButton.getX() - 8.0f);
        EXPECT_EQ (glyph.colour, banner.textColour);
        EXPECT_FLOAT_EQ (glyph.fontHeight, 13.0f);
        EXPECT_FALSE (glyph.bold);
    }
    // Row 29 is the last of the 30.
    EXPECT_EQ (lookTest::pixel (image, 500, 29), banner.lineColour) << "the line along the bottom";
    // Left of the message's start at 10, so no glyph can cover this pixel.
    EXPECT_EQ (lookTest::pixel (image, 5, 10), banner.backgroundColour);
}

// The button colours derive from the banner's own: the primary is the line colour darkened by 1.3,
// the other two are the background brightened by 1.15.
TEST_F (Banner, ButtonsCarryTheBannersColoursAndTooltipsInEveryTheme)
{
    EXPECT_EQ (fernwick::brightenedBy (banner.backgroundColour, 1.15f), juce::Colour (0xFF2B3240));
    EXPECT_EQ (fernwick::darkenedBy (banner.lineColour, 1.3f), juce::Colour (0xFF139EBB));
    EXPECT_EQ (banner.primaryButton.findColour (juce::TextButton::buttonColourId), juce::Colour (0xFF139EBB));
    EXPECT_EQ (banner.laterButton.findColour (juce::TextButton::buttonColourId), juce::Colour (0xFF2B3240));
    EXPECT_EQ (banner.skipButton.findColour (juce::TextButton::buttonColourId), juce::Colour (0xFF2B3240));
    for (auto* b : { &banner.primaryButton, &banner.laterButton, &banner.skipButton })
        EXPECT_EQ (b->findColour (juce::TextButton::textColourOffId), banner.textColour);

    EXPECT_EQ (banner.primaryButton.getTooltip(),
               "Downloads the signed installer, checks it, and opens it. Save your project first.");
    EXPECT_EQ (banner.laterButton.getTooltip(), "Hide this until you open the plugin again.");
    EXPECT_EQ (banner.skipButton.getTooltip(), "Don't offer this version again. A newer one will still be offered.");
    // The button's text changes to Stop here, but its tooltip does not.
    banner.show (eventOf (R"({"type": "progress", "got": 1, "total": 3})"));
    EXPECT_EQ (banner.laterButton.getTooltip(), "Hide this until you open the plugin again.") << "kept as Stop";

    // The look draws them from their own colours whatever its theme.
    for (const auto& theme : gw::ui::themes())
    {
        // Copied into the look the banner already uses, so the buttons need no new look for each
        // theme.
        look.theme = theme;
        // A fixed size puts the sampled pixel (50, 3) near the top edge, halfway across.
        banner.primaryButton.setSize (100, 22);
        banner.laterButton.setSize (100, 22);
        const auto primary = lookTest::paintButton (look, banner.primaryButton, false, false);
        const auto later = lookTest::paintButton (look, banner.laterButton, false, false);
        // Compared with a tolerance, not exactly; a button that took its fill from the theme would
        // differ between themes.
        EXPECT_TRUE (lookTest::near (lookTest::pixel (primary.image, 50, 3), juce::Colour (0xFF139EBB), 24)) << theme.name;
        EXPECT_TRUE (lookTest::near (lookTest::pixel (later.image, 50, 3), juce::Colour (0xFF2B3240), 24)) << theme.name;
        ASSERT_FALSE (later.glyphs.empty());
        EXPECT_EQ (later.glyphs[0].colour, banner.textColour) << theme.name;
        EXPECT_TRUE (later.glyphs[0].bold);
    }
}

// One banner goes through the states in turn and its snapshots are stacked on a single sheet for a
// person to look at. The test itself checks that the file was opened and written, not the pixels.
TEST_F (Banner, StatesArePhotographed)
{
    fernwick::setNonMacOSVersion ("11.0");
    // Long enough to try the squeezing of text, and free of double quotes because it is spliced
    // into JSON as it is.
    const auto longMessage = "Nothing was installed: the installer is signed by someone else (Developer ID Installer: "
                             "Somebody Else Ltd (ZZZZZ99999)). The file is in /Users/someone-with-a-long-name/Downloads/Fernwick "
                             "Updates/and/a/folder/that/goes/on/and/on.";
    const juce::var states[] = {
        infoEvent (installable, true),
        infoEvent ("1.9.0", true),
        infoEvent ("1.9.0|, \"minMacOS\": \"12.0\"", true),
        eventOf (R"({"type": "progress", "got": 420, "total": 1000})"),
        eventOf (R"({"type": "progress", "got": 420, "total": 0})"),
        eventOf (R"({"type": "installerOpened", "file": "/x.pkg", "latest": "1.9.0"})"),
        eventOf (R"({"type": "error", "stage": "verify", "message": ")" + juce::String (longMessage) + R"("})"),
        infoEvent ("1.8.0", false),
    };
    const int rows = (int) std::size (states);
    // Each row takes 38 pixels, 30 for the banner and 8 for the gap. Starting at y = 4 splits the
    // gap above and below: the eighth banner stands at 4 + 7 * 38 = 270 and ends at 300 on a sheet
    // 304 high.
    juce::Image sheet (juce::Image::ARGB, 1092, rows * 38, true);
    {
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xFFF4F5F7));
        int y = 4;
        for (const auto& e : states)
        {
            banner.show (e);
            banner.primaryButton.setEnabled (true);
            const auto shot = banner.createComponentSnapshot (banner.getLocalBounds());
            g.drawImageAt (shot, 0, y);
            y += 38;
        }
    }
    const auto file = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("banner-states.png");
    // juce::FileOutputStream appends to an existing file, so without this the new picture would
    // land behind the old one and viewers would still show the old.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet, out));
}
