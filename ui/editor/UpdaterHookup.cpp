#include "ui/editor/PluginEditor.h"

#include "updater/UpdateSettings.h"

#include <cmath>

// The updater's two controls in the window: the maker-logo button (which owns the update
// engine) over the header's logo, and the update banner along the bottom, which shows every
// update event the button passes on.

void GainwrightEditor::buildUpdater()
{
    logoButton.setName ("Fernwick");
    // The window's own text replaces the button's: it also tells what the dot means.
    logoButton.setTooltip ("Fernwick: opens " + logoButton.pluginInfo.name + "'s page on " + fernwick::makerDomain()
                           + ". A dot means an update is out. Right-click: Check for updates.");
    contentSurface.addAndMakeVisible (logoButton);

    updateBanner.setName ("Update banner");
    contentSurface.addChildComponent (updateBanner);

    logoButton.onEvent = [this] (const juce::var& event) { showUpdateEvent (event); };
}

void GainwrightEditor::placeUpdaterControls (float logoWidth)
{
    logoButton.setBounds (14, 12, (int) std::nearbyint (logoWidth) + 4, 32);
    updateBanner.setBounds (0, 670, 1092, 30);
}

void GainwrightEditor::showUpdateEvent (const juce::var& event)
{
    updateBanner.show (event);
    // Above the map and the panels it overlaps, also while hidden, so the next event that shows
    // it needs nothing more.
    updateBanner.toFront (false);
}
