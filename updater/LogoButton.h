#pragma once

#include "PluginInfo.h"
#include "Updater.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace fernwick
{
/** The maker's logo in the window's header, and the owner of the window's update engine: it
    starts one automatic check each time the window opens, shows a small orange dot while a
    newer version is out, opens the product page on a click and offers a manual check on a
    right-click. Every update event passes through it to `onEvent`. Message thread only. */
class LogoButton : public juce::Component, public juce::SettableTooltipClient
{
public:
    /** Builds the engine for the product and posts the one automatic check of this window. */
    LogoButton (const PluginInfo& info, const juce::Image& image);
    ~LogoButton() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** The right-click menu: 1 opens the page, 2 checks for updates (only while the engine
        neither checks nor installs). */
    juce::PopupMenu buildMenu() const;
    void handleMenuResult (int result);

    /** "Opens NAME's page on DOMAIN. Right-click: Check for updates." */
    static juce::String tooltipFor (const PluginInfo& info);

    /** Where the dot is painted, in the button's coordinates. */
    juce::Rectangle<float> dotArea() const;

    static constexpr juce::uint32 dotColour = 0xFFF8A153;

    Updater updater;
    std::function<void (const juce::var&)> onEvent;
    const PluginInfo& pluginInfo; ///< the engine's identity
    juce::Image logo;
    bool updateDot = false;

private:
    void receive (const juce::var& event);
    void openProductPage();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogoButton)
};
} // namespace fernwick
