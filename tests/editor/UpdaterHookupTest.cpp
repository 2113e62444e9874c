// The updater's controls in the window: the logo button over the header's logo and the banner
// along the bottom, built with the window, the hand-over of every update event from the button
// to the banner, and the window's own automatic check (at a loopback port where nothing
// listens). The header with the logo's dot and the window with the banner are photographed
// into logo-dot.png and window-banner.png beside the test binary (no display needed).
#include "EditorSupport.h"

#include "tests/support/RealWindow.h"
#include "ui/look/Logo.h"
#include "updater/FernwickUpdate.h"

#include <gtest/gtest.h>

namespace
{
using namespace editorTest;

struct UpdaterHookup : ::testing::Test
{
    // Runs before a test opens its window, so the tour is already off when the editor is built.
    void SetUp() override { tourOff(); }
    void TearDown() override
    {
        // Lets messages still queued from the closed window run before the settings are removed.
        gwtest::runMessages (50);
        forgetSettings();
    }

    static juce::var infoNewer()
    {
        // Goes through the real parser, so the event has the shape the updater produces: 1.9.0 in
        // the feed against 1.8.0 installed counts as newer.
        auto info = fernwick::parseUpdates ("{\"gainwright\": {\"version\": \"1.9.0\"}}", { "gainwright", "Gainwright", "1.8.0" });
        auto e = info.toVar();
        // A var shares its object by reference, so this changes e itself. Each call to infoNewer
        // parses again, so a test can alter its event without affecting the next one.
        e.getDynamicObject()->setProperty ("auto", true);
        return e;
    }

    /** At twice the size, so the dot can be made out. */
    static void photograph (juce::Component& c, juce::Rectangle<int> area, const juce::String& name)
    {
        const auto image = c.createComponentSnapshot (area, true, 2.0f);
        const auto file = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile (name);
        // FileOutputStream appends to an existing file, so a picture from an earlier run has to go
        // first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    // As a member it outlives the editor, which each test holds in a local variable.
    GainwrightProcessor p;
};
} // namespace

TEST_F (UpdaterHookup, TheLogoButtonAndTheBannerAreBuiltPlacedAndConfigured)
{
    auto e = open (p);
    ASSERT_NE (e, nullptr);
    EXPECT_EQ (e->logoButton.getParentComponent(), &e->contentSurface);
    EXPECT_TRUE (e->logoButton.isVisible());
    EXPECT_EQ (e->updateBanner.getParentComponent(), &e->contentSurface);
    EXPECT_FALSE (e->updateBanner.isVisible());
    // Compares addresses: the banner has to work on the button's own updater, not a second one
    // with its own state.
    EXPECT_EQ (&e->updateBanner.updater, &e->logoButton.updater);

    EXPECT_EQ (e->logoButton.pluginInfo.slug, "gainwright");
    EXPECT_EQ (e->logoButton.pluginInfo.name, "Gainwright");
    // A fixed version next to the build's own below, so raising the version means changing this
    // line as well.
    EXPECT_EQ (e->logoButton.pluginInfo.version, "1.8.0");
    EXPECT_EQ (e->logoButton.pluginInfo.version, JucePlugin_VersionString) << "the build's own version";
    EXPECT_EQ (e->logoButton.pluginInfo.name, JucePlugin_Name);
    EXPECT_FALSE (e->logoButton.logo.isValid()) << "the header draws the logo; the button only its dot";
    // In milliseconds, which makes 20 hours.
    EXPECT_EQ (e->logoButton.updater.checkIntervalMs, 72000000);
    EXPECT_EQ (e->logoButton.updater.downloadFolder,
               juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Downloads/Fernwick Updates"));
    EXPECT_EQ (e->logoButton.getTooltip(), "Fernwick: opens Gainwright's page on 127.0.0.1. A dot means an update is "
                                           "out. Right-click: Check for updates.");

    // The drawing is thrown away. Painting the logo is how its width is learned, and one pixel is
    // enough for that.
    juce::Image scratch (juce::Image::ARGB, 1, 1, true);
    juce::Graphics g (scratch);
    const float logoWidth = gw::ui::drawFernwickLogo (g, { 16.0f, 15.0f, 1.0f, 1.0f }, e->look.theme);
    // The logo is drawn from x = 16. The button starts 2 pixels before it and is 4 wider, which
    // leaves 2 on each side.
    EXPECT_EQ (e->logoButton.getBounds(), juce::Rectangle<int> (14, 12, juce::roundToInt (logoWidth) + 4, 32));
    EXPECT_EQ (e->updateBanner.getBounds(), juce::Rectangle<int> (0, 670, 1092, 30));
}

TEST_F (UpdaterHookup, EveryUpdateEventReachesTheBannerWhichComesToTheFront)
{
    auto e = open (p);
    auto& surface = e->contentSurface;
    // JUCE paints children in order, so the last child is the one in front.
    auto isFrontmost = [&] { return surface.getChildComponent (surface.getNumChildComponents() - 1) == &e->updateBanner; };
    // Puts another child on top first. Otherwise the banner might already be in front and the
    // check would pass without the event doing anything.
    e->tourOverlay.toFront (false);
    ASSERT_FALSE (isFrontmost());

    // An event that leaves the banner hidden still brings it forward.
    auto nothingNewer = infoNewer();
    nothingNewer.getDynamicObject()->setProperty ("newer", false);
    e->logoButton.updater.onEvent (nothingNewer);
    EXPECT_FALSE (e->updateBanner.isVisible());
    EXPECT_TRUE (isFrontmost());
    EXPECT_FALSE (e->logoButton.updateDot);

    // The first event left the banner in front, so it is covered again to test the second event on
    // its own.
    e->tourOverlay.toFront (false);
    e->logoButton.updater.onEvent (infoNewer());
    EXPECT_TRUE (e->updateBanner.isVisible());
    EXPECT_TRUE (isFrontmost());
    EXPECT_EQ (e->updateBanner.messageText, "Version 1.9.0 is out (you have 1.8.0).");
    EXPECT_TRUE (e->logoButton.updateDot) << "the button marks it before handing it on";
    // The banner may appear while the user is typing, so it must not take the keyboard.
    EXPECT_FALSE (e->updateBanner.hasKeyboardFocus (true));

    photograph (*e, { 0, 0, 420, 56 }, "logo-dot.png");
    photograph (*e, e->getLocalBounds(), "window-banner.png");

    // One of four gives 25%. A progress event says nothing about versions and must leave the dot
    // as it was.
    e->logoButton.updater.onEvent (juce::JSON::parse (R"({"type": "progress", "got": 1, "total": 4})"));
    EXPECT_EQ (e->updateBanner.messageText, "Downloading 25%");
    EXPECT_TRUE (e->logoButton.updateDot);
}

TEST_F (UpdaterHookup, TheWindowsOwnCheckRunsOnceAfterItOpensAndStaysOnThisMachine)
{
    auto e = open (p);
    std::vector<juce::var> events;
    // Replaces the button's handler, so events are only recorded here and no longer reach the dot
    // or the banner. It is set before any messages run, so nothing can be missed.
    e->logoButton.updater.onEvent = [&] (const juce::var& event) { events.push_back (event); };
    bool checking = false;
    ASSERT_TRUE (gwtest::runMessagesUntil ([&] {
        const juce::ScopedLock sl (e->logoButton.updater.core->lock);
        // Keeps the answer once a check has been seen running, even if a later poll finds it
        // finished. The flag is read under the lock that guards it.
        checking = checking || e->logoButton.updater.core->checking;
        return checking;
    }, 3000)) << "the due check started a feed check";
    // Waits for the check to end, as an empty event list proves nothing while it is still running.
    ASSERT_TRUE (gwtest::runMessagesUntil ([&] {
        const juce::ScopedLock sl (e->logoButton.updater.core->lock);
        return ! e->logoButton.updater.core->checking;
    }, 10000));
    // Gives an event posted at the end of the check time to arrive before the list is judged
    // empty.
    gwtest::runMessages (100);
    EXPECT_TRUE (events.empty()) << "an automatic check that got no answer says nothing";
    EXPECT_EQ (fernwick::siteRoot(), "http://127.0.0.1:9");
}
