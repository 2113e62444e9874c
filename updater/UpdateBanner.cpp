/*
 * Turns update events into one line of text and up to three buttons, and turns clicks into calls
 * on the engine. An event enters through show, which may drop it; otherwise it resets the buttons,
 * sets the text and makes the bar visible. Layout runs from the right edge: resized passes the
 * text widths of the visible buttons to placeButtons, and messageArea takes what is left. The
 * third button's action is state kept between events, replaced by some of them and left alone by
 * others.
 */
#include "UpdateBanner.h"

#include <cmath>

namespace fernwick
{
namespace
{
constexpr int inset = 4;
constexpr int buttonPadding = 16;
constexpr int buttonGap = 6;
constexpr int textLeft = 10;
constexpr int textMargin = 8;
constexpr float messageHeight = 13.0f;

juce::uint8 channelTowardsWhite (juce::uint8 c, float factor)
{
    // Shrinks the distance to 255, so a factor of 1 or more stays within a byte: 12 with factor
    // 1.15 gives 255 - 243 / 1.15 = 43.7, stored as 43.
    return (juce::uint8) (255.0f - (255.0f - (float) c) / factor);
}

juce::uint8 channelTowardsBlack (juce::uint8 c, float factor)
{
    // 206 with factor 1.3 gives 158.46, stored as 158; a factor below 1 could leave the byte's
    // range.
    return (juce::uint8) ((float) c / factor);
}

// Sets the on and off colours alike, so the toggle state does not change the look.
void colourButton (juce::TextButton& button, juce::Colour fill, juce::Colour text)
{
    button.setColour (juce::TextButton::buttonColourId, fill);
    button.setColour (juce::TextButton::buttonOnColourId, fill);
    button.setColour (juce::TextButton::textColourOffId, text);
    button.setColour (juce::TextButton::textColourOnId, text);
}
} // namespace

juce::Colour brightenedBy (juce::Colour c, float factor)
{
    return juce::Colour (channelTowardsWhite (c.getRed(), factor), channelTowardsWhite (c.getGreen(), factor),
                         channelTowardsWhite (c.getBlue(), factor), c.getAlpha());
}

juce::Colour darkenedBy (juce::Colour c, float factor)
{
    return juce::Colour (channelTowardsBlack (c.getRed(), factor), channelTowardsBlack (c.getGreen(), factor),
                         channelTowardsBlack (c.getBlue(), factor), c.getAlpha());
}

UpdateBanner::UpdateBanner (Updater& engine) : updater (engine)
{
    primaryButton.setTooltip ("Downloads the signed installer, checks it, and opens it. Save your project first.");
    laterButton.setTooltip ("Hide this until you open the plugin again.");
    skipButton.setTooltip ("Don't offer this version again. A newer one will still be offered.");

    for (auto* button : { &primaryButton, &laterButton, &skipButton })
    {
        colourButton (*button, brightenedBy (backgroundColour, 1.15f), textColour);
        addAndMakeVisible (*button);
    }
    // Has to follow the loop, which gives all three buttons the plain fill.
    colourButton (primaryButton, darkenedBy (lineColour, 1.3f), textColour);

    primaryButton.onClick = [this] { updateNow(); };
    laterButton.onClick = [this] { hide(); };
    skipButton.onClick = [this] { skipVersion(); };
    setVisible (false);
}

UpdateBanner::~UpdateBanner() = default;

juce::String UpdateBanner::progressText (double got, double total)
{
    // In the default rounding mode a half goes to the even number: 425 of 1000 is 42.5 and shows
    // 42%.
    if (total > 0.0)
        return "Downloading " + juce::String ((juce::int64) std::nearbyint (got * 100.0 / total)) + "%";
    return "Downloading" + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
}

void UpdateBanner::show (const juce::var& event)
{
    const auto type = event.getProperty ("type", juce::var()).toString();

    if (type == "info")
    {
        // While an install runs, an answer from the cache (a click on the logo re-delivers it)
        // must not turn Stop back into Later or re-enable Update now.
        if (updater.isInstalling())
            return;
        // A missing property reads as false. The returns in this block come before the button
        // reset below, so a dropped answer leaves the current message and buttons standing.
        const bool newer = (bool) event.getProperty ("newer", false);
        if (! newer && (bool) event.getProperty ("auto", false))
        {
            repaint();
            return;
        }
        if (newer && (bool) event.getProperty ("skipped", false))
            return;
    }

    // Common starting point for every event that is shown: the offer's two buttons are off, and
    // the branches below turn on or relabel what they need.
    primaryButton.setVisible (false);
    skipButton.setVisible (false);
    laterButton.setButtonText ("Later");

    if (type == "info")
    {
        showInfo (event);
        return;
    }

    if (type == "progress")
    {
        messageText = progressText ((double) event.getProperty ("got", 0.0), (double) event.getProperty ("total", 0.0));
        laterButton.setButtonText ("Stop");
        laterButton.onClick = [this] { stop(); };
        reveal();
        return;
    }

    if (type == "installerOpened")
    {
        messageText = "Installer is open. After it finishes, save and reopen your project (quit your DAW first).";
        laterButton.setButtonText ("OK");
    }
    else if (type == "error")
    {
        messageText = event.getProperty ("message", juce::var()).toString();
        laterButton.setButtonText ("OK");
    }
    // Puts hide back after a progress event made this button stop the install; otherwise OK would
    // call stopInstall. An event of another type also ends here and keeps the previous message.
    laterButton.onClick = [this] { hide(); };
    reveal();
}

void UpdateBanner::showInfo (const juce::var& event)
{
    const auto current = event.getProperty ("current", juce::var()).toString();
    if (! (bool) event.getProperty ("newer", false))
    {
        // A manual check's answer: the buttons keep their places and the third its action.
        messageText = "You have the newest version (" + current + ").";
        laterButton.setButtonText ("OK");
        setVisible (true);
        repaint();
        return;
    }

    messageText = "Version " + event.getProperty ("latest", juce::var()).toString() + " is out (you have " + current + ").";
    // The primary button stays hidden from the reset in show, so this version can be skipped but
    // not installed from here.
    if ((bool) event.getProperty ("osTooOld", false))
    {
        messageText << " It needs macOS " << event.getProperty ("minMacOS", juce::var()).toString() << " or newer.";
        skipButton.setVisible (true);
        reveal();
        return;
    }

    primaryButton.setVisible (true);
    // Undoes the disabling in updateNow, which would otherwise outlast the install that caused it.
    primaryButton.setEnabled (true);
    skipButton.setVisible (true);
    // Only the label differs: either way a click runs updateNow, and the engine's install decides
    // what follows.
    primaryButton.setButtonText ((bool) event.getProperty ("canInstall", false) ? "Update now" : "Get it");
    laterButton.onClick = [this] { hide(); };
    reveal();
}

// Call this after the buttons' visibility and labels are set, because the layout is computed from
// both. resized is called directly since the banner's own size may not have changed, and then
// nothing else would place the buttons anew.
void UpdateBanner::reveal()
{
    setVisible (true);
    resized();
    repaint();
}

void UpdateBanner::updateNow()
{
    updater.install();
    // Blocks a second click while the outcome of the first is still open.
    primaryButton.setEnabled (false);

    // The job's first progress report comes with the first bytes of the download; before that it
    // may wait for another window's download of the same package, for the connection, or check a
    // package that is already there, for many seconds. Stop is offered from the moment the job
    // runs. (A refusal or an outcome that is already known arrives later as its own event.)
    if (updater.isInstalling())
        show (startedEvent());
}

juce::var UpdateBanner::startedEvent() { return installStartedEvent(); }

void UpdateBanner::hide()
{
    // The parent lays itself out again because its own size has not changed, so it would not do so
    // by itself.
    setVisible (false);
    if (auto* parent = getParentComponent())
        parent->resized();
}

void UpdateBanner::skipVersion()
{
    updater.skip();
    if (laterButton.onClick)
        laterButton.onClick();
}

// Leaves the bar as it is: the progress text stays until a later event replaces it.
void UpdateBanner::stop()
{
    updater.stopInstall();
}

// Works from right to left, keeping the room still free. With a width of 400 and fitted widths 40
// and 90, 392 is free: the first button is 56 wide at x 340, which leaves 330, and the second is
// 106 wide at x 228. When room runs out a button is narrowed, down to 0, but still gets a place,
// so the result has one entry per width.
std::vector<UpdateBanner::Place> UpdateBanner::placeButtons (int bannerWidth, const std::vector<int>& fittedWidths)
{
    std::vector<Place> places;
    int free = juce::jmax (0, bannerWidth - 2 * inset);
    for (size_t i = 0; i < fittedWidths.size(); ++i)
    {
        const int width = juce::jmin (fittedWidths[i] + buttonPadding, free);
        places.push_back ({ inset + free - width, width });
        // The gap follows the third and the Skip button; the primary one is always the last.
        free = juce::jmax (0, free - width - buttonGap);
    }
    return places;
}

void UpdateBanner::resized()
{
    const int innerHeight = juce::jmax (0, getHeight() - 2 * inset);
    std::vector<juce::TextButton*> shown;
    std::vector<int> widths;
    // This order is the one placeButtons expects, the rightmost button first; shown and widths
    // grow together, so the same index means the same button below.
    for (auto* button : { &laterButton, &skipButton, &primaryButton })
        if (button->isVisible())
        {
            shown.push_back (button);
            widths.push_back (button->getBestWidthForHeight (innerHeight));
        }

    const auto places = placeButtons (getWidth(), widths);
    for (size_t i = 0; i < shown.size(); ++i)
        shown[i]->setBounds (places[i].x, inset, places[i].width, innerHeight);
}

// Reads the buttons' current positions, so it is right only once resized has placed them. In a
// banner 400 wide whose leftmost button is at x 228, the text gets x 10 to 220, a width of 210;
// with no button it gets 382.
juce::Rectangle<int> UpdateBanner::messageArea() const
{
    int right = getWidth() - textMargin;
    for (auto* button : { &laterButton, &skipButton, &primaryButton })
        if (button->isVisible())
            right = juce::jmin (right, button->getX() - textMargin);
    return { textLeft, 0, juce::jmax (0, right - textLeft), getHeight() };
}

void UpdateBanner::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
    g.setColour (lineColour);
    g.fillRect (0, getHeight() - 1, getWidth(), 1);

    g.setColour (textColour);
    g.setFont (juce::Font (messageHeight, juce::Font::plain));
    // One line at most: a longer message is squeezed, then cut short with an ellipsis.
    g.drawFittedText (messageText, messageArea(), juce::Justification::centredLeft, 1);
}
} // namespace fernwick
