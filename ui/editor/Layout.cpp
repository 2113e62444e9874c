#include "ui/editor/PluginEditor.h"

#include "ui/editor/WindowScale.h"
#include "ui/look/Logo.h"
#include "ui/look/TextPainters.h"

#include <cmath>

namespace
{
struct CardPlace
{
    int x, width;
};
constexpr CardPlace cardPlaces[6] = { { 14, 157 }, { 180, 157 }, { 346, 186 }, { 541, 161 }, { 711, 157 }, { 877, 229 } };
constexpr int cardY = 406, cardHeight = 186;
} // namespace

void GainwrightEditor::resized()
{
    const float s = windowScale::scaleOfWidth (getWidth());
    contentSurface.setTransform (juce::AffineTransform::scale (s, s));
    // The window never takes a size outside its limits itself: such a size is a host's passing
    // one (an X11 host embeds the window at 1 x 1 pixel before it sizes it), not the user's.
    if (getWidth() >= windowScale::minWidth && getWidth() <= windowScale::maxWidth)
        storeScale (s);

    const int g = windowScale::gripSide (s);
    resizeGrip.setBounds (getWidth() - g, getHeight() - g, g, g);
    resizeGrip.toFront (false);
}

void GainwrightEditor::layoutHeader()
{
    // The logo's width, which differs between the themes' artwork, decides where the three steps
    // begin; the Source list hangs under the Source button and the logo button covers the logo.
    headerPanel.setBounds (0, 0, 1120, 56);
    const float logo = gw::ui::fernwickLogoWidth (look.theme);
    stepsLeft = std::ceil (logo + 16.0f + 14.0f + textWidth ("GAINWRIGHT", 24.0f, true) + 24.0f);
    const int sourceX = (int) (stepsLeft + 24.0f + 7.0f + textWidth ("Source", 14.0f, false) + 8.0f);
    sourceButton.setBounds (sourceX, 13, 100, 30);
    moreButton.setBounds (1066, 11, 40, 34);
    presetButton.setBounds (880, 13, 176, 30);
    sourceList.setBounds (sourceButton.getX(), 54, 300, 308);
    placeUpdaterControls (logo);
}

void GainwrightEditor::layoutContent()
{
    // 1. Header, with the Source list and the updater's controls that depend on it.
    layoutHeader();

    // 2. Pop-ups.
    presetsPanel.setBounds (presetButton.getRight() - 300, 54, 300,
                            presetsPanel.getHeight() > 0 ? presetsPanel.getHeight() : 300);
    for (int i = 0; i < (int) sourceRows.size(); ++i)
        sourceRows[(size_t) i].setBounds (6, 36 + 44 * i, 288, 42);
    menuPanel.setBounds (836, 54, 270, 446);
    lookChips[0].setBounds (10, 34, 122, 28);
    lookChips[1].setBounds (136, 34, 122, 28);
    const int chipX[] = { 10, 73, 136, 199 };
    for (size_t i = 0; i < sizeChips.size(); ++i)
        sizeChips[i].setBounds (chipX[i], 92, 59, 28);
    int itemY = 132;
    for (auto* item : { &tourItem, &guideItem, &keysItem, &clearItem, &resetKnobsItem, &checkUpdatesItem })
    {
        item->setBounds (5, itemY, 260, 34);
        itemY += 34;
    }
    menuPanel.setSize (menuPanel.getWidth(), checkUpdatesItem.getY() + 70);

    // 3. The logo button and the update banner were placed with the header.

    // 4. Map and side panel.
    timeline.setBounds (15, 65, 819, 332);
    timeline.hintInsetLeft = 0.0f;
    timeline.hintInsetRight = 0.0f;
    takePanel.setBounds (834, 65, 271, 332);
    guideCard.setBounds (20, 66, 1080, 578);

    // 5. Knob cards and their help buttons.
    for (size_t i = 0; i < knobCards.size(); ++i)
    {
        knobCards[i].setBounds (cardPlaces[i].x, cardY, cardPlaces[i].width, cardHeight);
        helpButtons[i].setBounds (knobCards[i].getRight() - 29, 415, 18, 18);
    }

    // 6. Card contents.
    auto centreX = [this] (int card) { return knobCards[(size_t) card].getX() + knobCards[(size_t) card].getWidth() / 2; };
    rideKnob.setBounds (centreX (0) - 48, cardY + 38, 96, 114);
    preserveKnob.setBounds (centreX (1) - 48, cardY + 38, 96, 114);
    rangeKnob.setBounds (centreX (2) - 48, cardY + 36, 96, 104);
    boostKnob.setBounds (centreX (2) - 76, cardY + 40, 72, 90);
    cutKnob.setBounds (centreX (2) + 4, cardY + 40, 72, 90);
    splitToggle.setBounds (centreX (2) - 78, knobCards[2].getBottom() - 30, 156, 24);
    const auto& character = knobCards[3];
    for (int i = 0; i < 3; ++i)
        characterButtons[(size_t) i].setBounds (character.getX() + 11, cardY + 44 + 34 * i, character.getWidth() - 22, 29);
    silenceKnob.setBounds (centreX (4) - 48, cardY + 38, 96, 114);
    const auto& output = knobCards[5];
    outputKnob.setBounds (output.getX() + 6, cardY + 38, 96, 114);
    aimTab.setBounds (output.getX() + 104, cardY + 152, output.getWidth() - 113, 26);

    // 7. Analyze row.
    analyzeRow.setBounds (0, 600, 1120, 46);
    analyzeButton.setBounds (14, 600, 270, 46);
    redoButton.setBounds (1010, 606, 96, 34);
    undoButton.setBounds (906, 606, 96, 34);

    // 8. Footer.
    footerStrip.setBounds (0, 654, 1120, 46);
    const juce::Rectangle<int> filterPlaces[] = { { 68, 664, 42, 26 }, { 112, 664, 66, 26 }, { 180, 664, 72, 26 },
                                                  { 254, 664, 60, 26 }, { 316, 664, 70, 26 } };
    for (size_t i = 0; i < filterButtons.size(); ++i)
        filterButtons[i].setBounds (filterPlaces[i]);
    previousButton.setBounds (398, 662, 32, 30);
    nextButton.setBounds (494, 662, 32, 30);
    hearingButtons[0].setBounds (790, 664, 102, 26);
    hearingButtons[1].setBounds (894, 664, 74, 26);
    hearingButtons[2].setBounds (970, 664, 70, 26);
    blindButton.setBounds (1042, 664, 58, 26);
    smallMovesToggle.setBounds (538, 665, 112, 24);
    blindX.setBounds (580, 664, 40, 26);
    blindY.setBounds (624, 664, 40, 26);
    blindBetter.setBounds (674, 662, 136, 30);
    blindDone.setBounds (1036, 662, 64, 30);

    // 9. and 10. The tour and the side panel.
    tourOverlay.setBounds (0, 0, 1120, 700);
    layoutTour();
    placeInspector();
}
