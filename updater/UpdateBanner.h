#pragma once

#include "Updater.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace fernwick
{
/** The thin bar along the bottom of the window in which the updater talks to the user: a newer
    version with Update now (or Get it), Later and Skip this version, the download's progress
    with Stop, the outcome of an install, any error, and the answer of a manual check. It shows
    the latest update event only. Message thread only. */
class UpdateBanner : public juce::Component
{
public:
    /** The engine belongs to the logo button, which outlives the banner. Starts hidden. */
    explicit UpdateBanner (Updater& engine);
    ~UpdateBanner() override;

    /** Shows one update event ("info", "progress", "installerOpened" or "error"). Never starts
        work. */
    void show (const juce::var& event);

    void paint (juce::Graphics&) override;
    void resized() override;

    /** "Downloading 42%" for a known total, else "Downloading" and an ellipsis. */
    static juce::String progressText (double got, double total);

    /** What the banner shows from the moment an install job runs until its first report: a
        "progress" event with nothing received and no total yet ("Downloading" and an ellipsis,
        with Stop). */
    static juce::var startedEvent();

    /** Where the buttons go: widths are their fitted text widths, in the order third button, Skip,
        primary (visible ones only); the result gives each one's x and width, right-aligned. */
    struct Place
    {
        int x, width;
    };
    static std::vector<Place> placeButtons (int bannerWidth, const std::vector<int>& fittedWidths);

    /** The rectangle the message is drawn into: from x 10 to 8 pixels before the leftmost
        visible button (or the right edge). */
    juce::Rectangle<int> messageArea() const;

    Updater& updater;
    juce::String messageText;
    juce::TextButton primaryButton { "Update now" };
    juce::TextButton laterButton { "Later" }; ///< the third button: Later, Stop or OK
    juce::TextButton skipButton { "Skip this version" };
    const juce::Colour backgroundColour { 0xFF0C1424 };
    const juce::Colour textColour { 0xFFE8EEF8 };
    const juce::Colour lineColour { 0xFF19CEF4 };

private:
    void updateNow();
    void hide();
    void skipVersion();
    void stop();
    void showInfo (const juce::var& event);
    void reveal();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateBanner)
};

/** Every channel c of the colour becomes 255 - (255 - c) / factor (truncated), alpha kept. */
juce::Colour brightenedBy (juce::Colour colour, float factor);

/** Every channel c of the colour becomes c / factor (truncated), alpha kept. */
juce::Colour darkenedBy (juce::Colour colour, float factor);
} // namespace fernwick
