// The logo button: its dot follows "info" events only, a click opens the product page and
// refreshes a stale answer, a right-click's menu offers the page and a manual check (not while
// one runs), one automatic check per opened window, and its picture with the dot
// (logo-dot.png beside the test binary).
#include "UpdaterTestSupport.h"

#include "tests/support/RealWindow.h"
#include "tests/ui/LookTestSupport.h"

using updatertest::FeedServer;
using updatertest::gainwright;
using gwtest::runMessages;
using gwtest::runMessagesUntil;

namespace
{
// A field the JSON leaves out reads as a void value, which casts to false, so the events in these
// tests may omit "newer", "skipped" or "auto".
juce::var event (const juce::String& json)
{
    return juce::JSON::parse (json);
}

// A plain copy of a menu entry's fields. The tests pass a temporary menu to itemsOf, and the
// copies stay valid after that menu is gone.
struct MenuItem
{
    int id;
    juce::String text;
    bool enabled;
};

std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;
    // The iterator starts before the first entry, so next() has to succeed before getItem() may be
    // read. An empty menu gives an empty list.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.push_back ({ it.getItem().itemID, it.getItem().text, it.getItem().isEnabled });
    return items;
}

// Starts each test with no stored state, no recorded requests and a local feed that offers 1.9.0.
// The product under test has 1.8.0, so a check finds something newer unless a test says otherwise.
struct Logo : ::testing::Test
{
    void SetUp() override
    {
        // A fatal failure here makes the framework skip the test body, so no test runs against a
        // server that never started.
        ASSERT_TRUE (server.isRunning());
        updatertest::clearStateFile();
        fernwick::platform::clearRecordedRequests();
        server.writeFile ("updates.json", updatertest::feedWith ("1.9.0"));
    }
    void TearDown() override
    {
        // Messages still waiting are handled before the clearing, so a late one can't put state or
        // a recorded request back for the next test.
        runMessages (50);
        updatertest::clearStateFile();
        fernwick::platform::clearRecordedRequests();
    }

    // Picks the page openings out of the recorded platform requests, in the order they were made.
    // Other kinds are passed over, so an empty list means that no page was opened, not that
    // nothing was recorded.
    juce::StringArray pagesOpened() const
    {
        juce::StringArray pages;
        for (const auto& r : fernwick::platform::recordedRequests())
            if (r.kind == "page")
                pages.add (r.target);
        return pages;
    }

    // Declared before site, which is built from it: members are built in this order and destroyed
    // in reverse, so the server outlives the site setting.
    FeedServer server;
    const updatertest::SiteOnServer site { server };
};
} // namespace

TEST_F (Logo, TheDotFollowsInfoEventsOnlyAndEveryEventIsPassedOn)
{
    // The message loop isn't run in this test, so the window's automatic check stays out of the
    // count, and the events passed on are exactly the nine of the table.
    fernwick::LogoButton logo (gainwright, {});
    std::vector<juce::var> passed;
    logo.onEvent = [&] (const juce::var& e)
    {
        passed.push_back (e);
        EXPECT_EQ (logo.updateDot, (bool) e["newer"] && ! (bool) e["skipped"] ? true : logo.updateDot)
            << "the dot is set before the event is passed on";
    };

    // The rows are one sequence, not separate cases: the button keeps its dot from row to row. The
    // progress, error and installerOpened rows expect true because the first row set it. A missing
    // "skipped" counts as not skipped, and a missing "newer" clears the dot.
    const struct
    {
        const char* json;
        bool dot;
    } steps[] = {
        { R"({"type": "info", "newer": true, "skipped": false})", true },
        { R"({"type": "progress", "got": 1, "total": 2})", true },
        { R"({"type": "error", "stage": "download", "message": "x"})", true },
        { R"({"type": "installerOpened", "file": "/x", "latest": "1.9.0"})", true },
        { R"({"type": "info", "newer": true, "skipped": true})", false },
        { R"({"type": "info", "newer": true})", true },
        { R"({"type": "info", "newer": false})", false },
        { R"({"type": "info", "newer": true, "skipped": false})", true },
        { R"({"type": "info"})", false },
    };
    for (const auto& s : steps)
    {
        // Calling the engine's callback by hand takes the way a real event takes to the button,
        // without a request to the server.
        logo.updater.onEvent (event (s.json));
        EXPECT_EQ (logo.updateDot, s.dot) << s.json;
    }
    EXPECT_EQ (passed.size(), std::size (steps));
}

TEST_F (Logo, OneAutomaticCheckPerOpenedWindowAfterItWasBuiltAndNoneWhenClosedFirst)
{
    {
        fernwick::LogoButton closedAtOnce (gainwright, {});
    }
    // The button was built and destroyed before the loop ran. Half a second of messages must then
    // bring no request, which shows that the pending check ended with its button.
    runMessages (500);
    EXPECT_TRUE (server.requests().isEmpty());

    fernwick::LogoButton logo (gainwright, {});
    std::vector<juce::var> passed;
    logo.onEvent = [&] (const juce::var& e) { passed.push_back (e); };
    EXPECT_TRUE (server.requests().isEmpty()) << "nothing before the message loop runs";
    ASSERT_TRUE (runMessagesUntil ([&] { return passed.size() == 1; }, 5000));
    EXPECT_EQ (server.requests(), juce::StringArray ({ "/updates.json" }));
    EXPECT_TRUE ((bool) passed[0]["auto"]);
    EXPECT_TRUE (logo.updateDot);
    // Further running time in which a second automatic check would show up as a second event.
    runMessages (300);
    EXPECT_EQ (passed.size(), 1u);
}

TEST_F (Logo, AClickOpensTheProductPageAndRefreshesAStaleAnswer)
{
    fernwick::LogoButton logo (gainwright, {});
    // Mouse positions are relative to the button, so its offset of 14, 12 plays no part. Inside
    // means x from 0 to below 100 and y from 0 to below 32: (100, 5) and (5, 32) are already
    // outside, while (99, 31) still counts as a click.
    logo.setBounds (14, 12, 100, 32);
    std::vector<juce::var> passed;
    logo.onEvent = [&] (const juce::var& e) { passed.push_back (e); };
    ASSERT_TRUE (runMessagesUntil ([&] { return passed.size() == 1; }, 5000)); // the window's own check
    const auto page = server.root() + "/plugins/gainwright.html";

    // Pressed on the button, released outside: nothing.
    for (auto outside : { juce::Point<float> (-1.0f, 5.0f), juce::Point<float> (100.0f, 5.0f),
                          juce::Point<float> (5.0f, 32.0f), juce::Point<float> (5.0f, -1.0f) })
        logo.mouseUp (lookTest::mouseEvent (logo, outside, { 5.0f, 5.0f }));
    // Checks arrive through the message loop, so "nothing happened" can be claimed only after it
    // has run for a while.
    runMessages (200);
    EXPECT_TRUE (pagesOpened().isEmpty());
    EXPECT_EQ (passed.size(), 1u);

    // A plain click: the page, then the due check (a fresh stored answer: no request).
    logo.mouseUp (lookTest::mouseEvent (logo, { 99.0f, 31.0f }, { 5.0f, 5.0f }));
    // The page is recorded before mouseUp returns, so no messages have to run first. The check
    // that follows does need the loop.
    EXPECT_EQ (pagesOpened(), juce::StringArray (page));
    ASSERT_TRUE (runMessagesUntil ([&] { return passed.size() == 2; }, 5000));
    EXPECT_TRUE ((bool) passed[1]["auto"]);
    // The single request is the one from the window's own check. The click's check still reports
    // an event, but answers it from the stored result.
    EXPECT_EQ (server.requests().size(), 1);
}

TEST_F (Logo, TheMenuOffersThePageAndAManualCheckOnlyWhileTheEngineIsIdle)
{
    fernwick::LogoButton logo (gainwright, {});
    std::vector<juce::var> passed;
    logo.onEvent = [&] (const juce::var& e) { passed.push_back (e); };
    ASSERT_TRUE (runMessagesUntil ([&] { return passed.size() == 1; }, 5000));

    auto items = itemsOf (logo.buildMenu());
    ASSERT_EQ (items.size(), 2u);
    EXPECT_EQ (items[0].id, 1);
    EXPECT_EQ (items[0].text, "Open Gainwright's page");
    EXPECT_TRUE (items[0].enabled);
    EXPECT_EQ (items[1].id, 2);
    EXPECT_EQ (items[1].text, "Check for updates (you have 1.8.0)");
    EXPECT_TRUE (items[1].enabled);

    // Pointers to the two flags let one loop body test both. Either flag alone must disable the
    // check, while the page stays on offer.
    for (auto busy : { &fernwick::Updater::Core::installing, &fernwick::Updater::Core::checking })
    {
        {
            // The flag is written under the engine's lock, and the inner block releases it before
            // the menu is built.
            const juce::ScopedLock sl (logo.updater.core->lock);
            (*logo.updater.core).*busy = true;
        }
        items = itemsOf (logo.buildMenu());
        EXPECT_TRUE (items[0].enabled);
        EXPECT_FALSE (items[1].enabled);
        // The flag is put back so that the next turn tests the other one alone, and so that the
        // manual check further down finds an idle engine.
        const juce::ScopedLock sl (logo.updater.core->lock);
        (*logo.updater.core).*busy = false;
    }

    logo.handleMenuResult (0); // dismissed
    runMessages (200);
    EXPECT_TRUE (pagesOpened().isEmpty());
    EXPECT_EQ (passed.size(), 1u);

    logo.handleMenuResult (1);
    EXPECT_EQ (pagesOpened(), juce::StringArray (server.root() + "/plugins/gainwright.html"));
    runMessages (200);
    EXPECT_EQ (passed.size(), 1u) << "no check follows the page";

    logo.handleMenuResult (2);
    ASSERT_TRUE (runMessagesUntil ([&] { return passed.size() == 2; }, 5000));
    EXPECT_FALSE ((bool) passed[1]["auto"]) << "a manual check";
    // One request from the window's own check and one from the manual check, which asks the server
    // although the stored answer is fresh. A click in the same state makes no request.
    EXPECT_EQ (server.requests().size(), 2);
}

/** Real windows on the test run's shared display: one such test at a time. */
struct LogoWindow : Logo
{
};

TEST_F (LogoWindow, AControlClickOrARightClickOpensTheMenuNotThePage)
{
    // Without a display, or with an empty name for it, the test is skipped rather than failed.
    const char* display = std::getenv ("DISPLAY");
    if (display == nullptr || *display == 0)
        GTEST_SKIP() << "the menu needs a display: run through scripts/with-xvfb.sh";
    // Windows of test processes running beside this one would take the menu's focus away.
    const gwtest::PointerLock pointer (display);

    // Declared before the button, so the button is destroyed first, while its parent still exists.
    juce::Component window;
    fernwick::LogoButton logo (gainwright, {});
    window.setBounds (40, 40, 200, 80);
    window.addAndMakeVisible (logo);
    logo.setBounds (14, 12, 100, 32);
    window.addToDesktop (0);
    window.setVisible (true);
    runMessages (200);

    for (auto mods : { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier),
                       juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier) })
    {
        // An open menu is a desktop component of its own, so a count above this one shows that it
        // appeared.
        const int windowsBefore = juce::Desktop::getInstance().getNumComponents();
        logo.mouseUp (lookTest::mouseEvent (logo, { 5.0f, 5.0f }, { 5.0f, 5.0f }, mods));
        EXPECT_TRUE (runMessagesUntil ([&] { return juce::Desktop::getInstance().getNumComponents() > windowsBefore; }, 3000))
            << "a menu window opened";
        EXPECT_TRUE (pagesOpened().isEmpty());
        juce::PopupMenu::dismissAllActiveMenus();
        // Dismissal takes effect through the message loop. The old menu must be gone before the
        // next turn takes its count, or it would be counted as already there.
        runMessagesUntil ([&] { return juce::Desktop::getInstance().getNumComponents() == windowsBefore; }, 3000);
    }
    window.removeFromDesktop();
}

TEST_F (Logo, ItPointsTellsWhatItDoesAndPaintsItsDotInTheCorner)
{
    fernwick::LogoButton logo (gainwright, {});
    EXPECT_EQ (logo.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_EQ (logo.getTooltip(), "Opens Gainwright's page on 127.0.0.1. Right-click: Check for updates.");

    logo.setBounds (0, 0, 100, 32);
    // The dot is 8 wide with a margin of 1 from the top and right edges: 100 - 8 - 1 = 91.
    EXPECT_EQ (logo.dotArea(), juce::Rectangle<float> (91.0f, 1.0f, 8.0f, 8.0f));
    auto withoutDot = lookTest::blank (100, 32);
    {
        juce::Graphics g (withoutDot);
        logo.paint (g);
    }
    EXPECT_EQ (lookTest::inkIn (withoutDot, withoutDot.getBounds()), 0) << "an empty image draws nothing";

    logo.updateDot = true;
    auto withDot = lookTest::blank (100, 32);
    {
        juce::Graphics g (withDot);
        logo.paint (g);
    }
    EXPECT_EQ (lookTest::inkBounds (withDot), juce::Rectangle<int> (91, 1, 8, 8));
    // The middle of the dot, 91 + 4 and 1 + 4, is clear of its smoothed edge, so the colour there
    // is the full one.
    EXPECT_EQ (lookTest::pixel (withDot, 95, 5), juce::Colour (fernwick::LogoButton::dotColour));

    // With a picture: scaled into the button, centred, at 0.88 opacity while the mouse is away.
    juce::Image picture (juce::Image::ARGB, 50, 8, true);
    // The 50 by 8 picture could grow 2 times by width and 4 times by height. The smaller factor
    // wins, giving 100 by 16, and centring leaves (32 - 16) / 2 = 8 above it. No dot is set on
    // this button; one would stretch the ink up to y = 1.
    picture.clear (picture.getBounds(), juce::Colours::black);
    fernwick::LogoButton pictured (gainwright, picture);
    pictured.setBounds (0, 0, 100, 32);
    auto painted = lookTest::blank (100, 32);
    {
        juce::Graphics g (painted);
        pictured.paint (g);
    }
    EXPECT_EQ (lookTest::inkBounds (painted), juce::Rectangle<int> (0, 8, 100, 16));
    // The picture is opaque, so the alpha read back is the opacity itself. The tolerance covers
    // rounding to 8 bits: 0.88 becomes 224 / 255, about 0.878.
    EXPECT_NEAR (lookTest::pixel (painted, 50, 16).getFloatAlpha(), 0.88f, 0.01f);
}
