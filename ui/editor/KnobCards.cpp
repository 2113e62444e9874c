// The six knob cards under the map: each card's frame, icon, title and subtitle (the knobs,
// Character buttons and help buttons lie on top as controls of their own), the help buttons'
// guide links, and the wiring of the cards' controls and the Source rows.

#include "ui/editor/PluginEditor.h"

#include "ui/editor/PollRules.h"
#include "ui/look/CardFace.h"
#include "ui/look/Icons.h"
#include "ui/look/TextPainters.h"
#include "ui/review/MeterTexts.h"

#include <algorithm>
#include <cmath>

namespace
{
// A NaN or infinite parameter value counts as 0, so in paintCard an infinite split value leaves
// the single-caption layout in place.
float finiteOrZero (float v)
{
    return std::isfinite (v) ? v : 0.0f;
}

/** The Character, Silence and Output cards draw their own icons, in card pixels. */
juce::Path cardIconPath (int card)
{
    // Stays empty for cards 0 to 2, which paintCard draws through drawIcon instead.
    juce::Path p;
    if (card == 3)
    {
        // An arch with a short upright through its top: the control point at y = 9 pulls the curve
        // up only to about 16.9, inside the upright's 13.5 to 17.7.
        p.startNewSubPath (13.8f, 24.75f);
        p.quadraticTo (19.5f, 9.0f, 25.2f, 24.75f);
        p.startNewSubPath (19.5f, 13.5f);
        p.lineTo (19.5f, 17.7f);
    }
    else if (card == 4)
    {
        // Two dashes at y = 19.5 with two upright bars between them, 8.4 and 4.8 px tall, both
        // centred on that same line.
        p.startNewSubPath (12.0f, 19.5f);
        p.lineTo (15.3f, 19.5f);
        p.startNewSubPath (23.7f, 19.5f);
        p.lineTo (27.0f, 19.5f);
        p.startNewSubPath (18.0f, 15.3f);
        p.lineTo (18.0f, 23.7f);
        p.startNewSubPath (21.0f, 17.1f);
        p.lineTo (21.0f, 21.9f);
    }
    else if (card == 5)
    {
        p.startNewSubPath (13.2f, 21.9f);
        p.lineTo (13.2f, 17.1f);
        p.lineTo (16.2f, 17.1f);
        p.lineTo (16.2f, 21.9f);
        p.closeSubPath();
        // The cone is left open on its left, where the closed box has already drawn the edge at x
        // = 16.2.
        p.startNewSubPath (16.2f, 17.1f);
        p.lineTo (21.3f, 13.5f);
        p.lineTo (21.3f, 25.5f);
        p.lineTo (16.2f, 21.9f);
    }
    return p;
}
} // namespace

// Paints from back to front: shadow, face, border, icon, title, rule and subtitle. The order
// matters because the filled face would hide whatever was drawn before it.
void GainwrightEditor::paintCard (juce::Graphics& g, int card)
{
    const auto& theme = look.theme;
    // Clamped before it indexes the panels and the text tables, so a card number of 7 paints as
    // card 5 and never reads past them.
    const int i = juce::jlimit (0, 5, card);
    const auto& panel = knobCards[(size_t) i];
    const float W = (float) panel.getWidth(), H = (float) panel.getHeight();

    // The half-pixel inset puts the 1 px border on whole pixels, which keeps it sharp. The max
    // calls here and below keep a very small panel from giving negative sizes.
    const juce::Rectangle<float> frame (0.5f, 0.5f, std::max (0.0f, W - 1.0f), std::max (0.0f, H - 1.0f));
    // Only light themes cast a shadow; a repaint on the card's face (its meters while the host
    // plays) skips the blur the face covers.
    if (! theme.dark && gw::ui::shadowShows (g, frame, 8.0f, 14))
    {
        juce::Path shape;
        shape.addRectangle (3.0f, 3.0f, std::max (0.0f, W - 6.0f), std::max (0.0f, H - 6.0f));
        juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 0x0D), 10, { 0, 3 }).drawForPath (g, shape);
    }
    g.setColour (theme.colour (2));
    g.fillRoundedRectangle (frame, 8.0f);
    g.setColour (theme.colour (3));
    g.drawRoundedRectangle (frame, 8.0f, 1.0f);

    // Each card has its own accent, colours 36 to 41 in card order, shared by the icon and the
    // rule under the title.
    const auto accent = theme.colour (36 + i);
    if (i <= 2)
        drawIcon (g, panelText::cardIcons[i], { 12.0f, 12.0f, 15.0f, 15.0f }, accent, 1.7f);
    else
    {
        g.setColour (accent);
        g.strokePath (cardIconPath (i), juce::PathStrokeType (1.7f, juce::PathStrokeType::curved,
                                                             juce::PathStrokeType::rounded));
    }
    // The title box keeps 34 px free on the left and 36 px on the right: a card 200 px wide leaves
    // it 130 px.
    text (g, panelText::cardNames[i], { 34.0f, 8.0f, std::max (0.0f, W - 70.0f), 22.0f }, 14.0f, theme.colour (5),
          juce::Justification::centredLeft, true);
    g.setColour (accent);
    g.fillRect (11.0f, 33.0f, std::max (0.0f, W - 22.0f), 2.0f);

    const auto muted = theme.colour (13);
    const auto sub = [&] (const juce::String& s, juce::Rectangle<float> box) {
        text (g, s, box, 12.0f, muted, juce::Justification::centred, false);
    };
    // Two captions replace the single one while split is on, placed about the middle with 8 px
    // between them: at W = 200 they cover 24 to 96 and 104 to 176. With split off, card 2 falls
    // through to the last branch, where its subtitle sits at y = 139 rather than 152.
    if (i == 2 && finiteOrZero (parameterValue (ids::split)) > 0.5f)
    {
        sub ("max lift", { W / 2.0f - 76.0f, 130.0f, 72.0f, 16.0f });
        sub ("max cut", { W / 2.0f + 4.0f, 130.0f, 72.0f, 16.0f });
    }
    else if (i == 3)
        sub (panelText::characterSubtitle (finiteOrZero (parameterValue (ids::character))),
             { 8.0f, 150.0f, std::max (0.0f, W - 16.0f), 18.0f });
    else if (i == 5)
    {
        // Read once and handed to both the subtitle and the meters, so one paint cannot show two
        // different modes.
        const int mode = pollRules::aimModeOf (parameterValue (ids::aimMode));
        sub (panelText::outputSubtitle (mode, processorRef.aimValid.load()), { 6.0f, 152.0f, 96.0f, 16.0f });
        paintOutputMeters (g, W, mode);
    }
    else
        sub (panelText::cardSubs[i], { 8.0f, i == 2 ? 139.0f : 152.0f, std::max (0.0f, W - 16.0f), 16.0f });
}

void GainwrightEditor::openGuideAt (int card)
{
    openGuide (panelText::cardGuide[juce::jlimit (0, 5, card)]);
}

// Meant to run once: a second run would store the replacement formatter set below as the knob's
// own text function.
void GainwrightEditor::wireCardsAndSourceList()
{
    // The index is captured by value, as in the loops below; a reference to the loop variable
    // would dangle by the time of a click.
    for (int i = 0; i < (int) helpButtons.size(); ++i)
        helpButtons[(size_t) i].onClick = [this, i] { openGuideAt (i); };

    splitToggle.setTooltip ("Separate lift / cut: set the largest lift and the largest cut separately instead of "
                            "one Range");

    // The Output knob names what Aim applies while Aim sets it; touching it hands the output
    // back to the user at that level.
    outputKnobOwnText = outputKnob.textFromValueFunction;
    // Must come after the line above, which keeps the knob's own formatter before this one takes
    // its place.
    outputKnob.textFromValueFunction = [this] (double value) { return outputKnobText (value); };
    outputKnob.touched = [this] { outputKnobTouched(); };
    // Setting a new formatter does not redraw the text already shown, so the knob is told to build
    // it again.
    outputKnob.updateText();

    // The page state is read at the click, not here, so the tab opens the page when it is closed
    // and closes it when it is open.
    aimTab.onClick = [this] { showVu (! vuPageOpen); };
    for (int k = 0; k < (int) aimButtons.size(); ++k)
        aimButtons[(size_t) k].onClick = [this, k] { aimButtonClicked (k); };

    // Matched to sourceRows by position, so a row added or moved there needs its text added or
    // moved here too; the loop below is bounded by the rows, not by this list.
    const char* sourceTips[] = {
        "General: works on anything. Judges level and tone.",
        "Vocal: judges each word by its vowel, not by the 's' or 't'. Whispers and soft sung words are kept.",
        "Bass: judges the note body, not the pick or slap attack, and rides note to note more than phrase to phrase.",
        "Guitar: judges the note after the pick, keeps strum accents and harder picking, evens out weak notes.",
        "Keys: gentler note-to-note riding that keeps the player's touch; skips the hammer attack.",
        "Synth: gentlest; keeps repeating level patterns such as programmed accents or gated rhythms.",
    };
    for (int i = 0; i < (int) sourceRows.size(); ++i)
    {
        // The juce::String comes first because two plain C strings cannot be joined with +. Row 1
        // reads "Source, Vocal: judges each word" and so on.
        sourceRows[(size_t) i].setTooltip (juce::String ("Source, ") + sourceTips[i]);
        sourceRows[(size_t) i].onClick = [this, i] { sourceRowClicked (i); };
    }
}
