/*
 * Draws the logo scaled to fit, turns clicks into a page visit or a menu, and keeps a small dot in
 * step with what the update engine reports. Engine events enter through receive(), which reads the
 * "info" ones for the dot and then hands each event on to onEvent. The call posted by the
 * constructor and a plain click go through checkIfDue(), while menu item 2 goes straight to
 * runCheck(). Callbacks that run later hold a SafePointer, because the button can be deleted
 * before they run.
 */
#include "LogoButton.h"

#include "PlatformOpen.h"
#include "UpdateSettings.h"
#include "Versions.h"

namespace fernwick
{
namespace
{
constexpr float hoverOpacity = 1.0f;
constexpr float restingOpacity = 0.88f;
constexpr float dotDiameter = 8.0f;
} // namespace

// pluginInfo refers to the engine's own info, not to the argument; this works because updater is
// declared, and therefore built, before pluginInfo.
LogoButton::LogoButton (const PluginInfo& info, const juce::Image& image)
    : updater (info), pluginInfo (updater.info), logo (image)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTooltip (tooltipFor (info));
    updater.onEvent = [this] (const juce::var& event) { receive (event); };

    // One automatic check per opened window, once the window has finished building itself; none
    // when the window is closed before it runs.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        juce::MessageManager::callAsync ([button = juce::Component::SafePointer<LogoButton> (this)]
                                         {
                                             if (button != nullptr)
                                                 button->updater.checkIfDue();
                                         });
}

LogoButton::~LogoButton()
{
    // Nothing may reach a half-destroyed button; the engine goes last and stops its jobs.
    updater.onEvent = nullptr;
}

juce::String LogoButton::tooltipFor (const PluginInfo& info)
{
    return "Opens " + info.name + "'s page on " + makerDomain() + ". Right-click: Check for updates.";
}

void LogoButton::receive (const juce::var& event)
{
    if (event.getProperty ("type", juce::var()).toString() == "info")
    {
        // A newer version the user skipped shows no dot: newer = true with skipped = true gives
        // false. An "info" event without "newer" also clears it.
        updateDot = (bool) event.getProperty ("newer", false) && ! (bool) event.getProperty ("skipped", false);
        repaint();
    }
    if (onEvent)
        onEvent (event);
}

juce::Rectangle<float> LogoButton::dotArea() const
{
    // In a button 24 wide the dot spans x = 15 to 23, which leaves 1 free at the right and at the
    // top.
    return { (float) getWidth() - 9.0f, 1.0f, dotDiameter, dotDiameter };
}

void LogoButton::paint (juce::Graphics& g)
{
    const float opacity = isMouseOver() ? hoverOpacity : restingOpacity;
    if (logo.isValid() && ! g.getClipBounds().isEmpty())
    {
        // The smaller ratio wins so that neither side overflows: a 200 x 100 logo in a 50 x 50
        // button gets min (0.25, 0.5) = 0.25 and is drawn 50 x 25, starting at y = 12.5.
        const float scale = juce::jmin ((float) getWidth() / (float) logo.getWidth(),
                                        (float) getHeight() / (float) logo.getHeight());
        const float w = (float) logo.getWidth() * scale, h = (float) logo.getHeight() * scale;
        g.setOpacity (opacity);
        g.drawImage (logo, { ((float) getWidth() - w) / 2.0f, ((float) getHeight() - h) / 2.0f, w, h });
    }
    if (updateDot)
    {
        g.setColour (juce::Colour (dotColour));
        g.fillEllipse (dotArea());
    }
}

void LogoButton::mouseEnter (const juce::MouseEvent&)
{
    repaint();
}

void LogoButton::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

void LogoButton::mouseUp (const juce::MouseEvent& e)
{
    // Releasing the mouse outside the button after a press cancels the click.
    if (e.x < 0 || e.y < 0 || e.x >= getWidth() || e.y >= getHeight())
        return;

    if (! e.mods.isRightButtonDown() && ! e.mods.isCtrlDown())
    {
        openProductPage();
        updater.checkIfDue();
        return;
    }

    buildMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                               [button = juce::Component::SafePointer<LogoButton> (this)] (int result)
                               {
                                   if (button != nullptr)
                                       button->handleMenuResult (result);
                               });
}

juce::PopupMenu LogoButton::buildMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (1, "Open " + pluginInfo.name + "'s page");
    menu.addItem (2, "Check for updates (you have " + pluginInfo.version + ")", ! updater.isBusy());
    return menu;
}

// A menu closed without a choice gives 0, which matches neither branch.
void LogoButton::handleMenuResult (int result)
{
    if (result == 1)
        openProductPage();
    else if (result == 2)
        updater.runCheck();
}

void LogoButton::openProductPage()
{
    platform::openWebPage (pageUrl (pluginInfo.slug));
}
} // namespace fernwick
