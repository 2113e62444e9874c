// Knob presets: the four built-in ones and the user's own preset files, the Preset button's
// changed dot, and the presets panel with its rows, delete buttons, name field and Save. A
// preset sets knobs only: the analysis, decisions, marks, Source, Output and Aim stay.

#include "ui/editor/PluginEditor.h"

#include "ui/editor/PresetFile.h"
#include "ui/editor/PopupCard.h"
#include "ui/editor/PresetRules.h"
#include "ui/look/TextPainters.h"

#include <algorithm>

juce::File GainwrightEditor::presetFolderOverride;

const std::vector<GainwrightEditor::Preset>& GainwrightEditor::factoryPresets()
{
    // Built once on first use, so references to the list stay valid. The values are positional:
    // after name and description come ride, preserve, range, split, boost, cut, character and
    // silence. The panel shows its rows in this order.
    static const std::vector<Preset> presets {
        { "Default", "Ride 55, Preserve 80, Range 4 dB, Polished", 55.0f, 80.0f, 4.0f, false, 4.0f, 4.0f, 1, -50.0f },
        { "Gentle", "Small, safe moves: Ride 40, Range 2.5 dB", 40.0f, 85.0f, 2.5f, false, 4.0f, 4.0f, 1, -50.0f },
        { "Natural take", "Only clear slips: Natural, Preserve 90", 45.0f, 90.0f, 3.0f, false, 4.0f, 4.0f, 0, -50.0f },
        { "Even and forward", "More even, up front: Ride 70, Forward, Range 5 dB", 70.0f, 70.0f, 5.0f, false, 4.0f,
          4.0f, 2, -50.0f },
    };
    return presets;
}

juce::File GainwrightEditor::userPresetFolder()
{
    if (presetFolderOverride != juce::File())
        return presetFolderOverride;
    return GainwrightProcessor::userDir().getChildFile ("Presets");
}

std::vector<GainwrightEditor::Preset> GainwrightEditor::userPresets() const
{
    // Goes to the disk on each call, which is why painting and the changed dot work from
    // cachedUserPresets instead.
    return presetFile::readFolder (userPresetFolder());
}

juce::String GainwrightEditor::currentPresetName() const
{
    // The returned name is copied before hold is destroyed, so the read is complete while the lock
    // is still held.
    GainwrightProcessor::FairLock::Scoped hold (processorRef.editLock);
    return processorRef.preset;
}

void GainwrightEditor::storePresetName (const juce::String& name)
{
    GainwrightProcessor::FairLock::Scoped hold (processorRef.editLock);
    processorRef.preset = name;
}

bool GainwrightEditor::presetChanged() const
{
    // Looks in the list cached by the last rebuildPresetRows, not on disk. The pointer may lead
    // into that cache, so it is used only within this call.
    const auto* p = presetRules::presetNamed (currentPresetName(), factoryPresets(), cachedUserPresets);
    if (p == nullptr)
        return false; // a name no preset carries (deleted, moved away, an older project) gets no dot
    presetRules::Knobs k;
    k.ride = parameterValue (ids::ride);
    k.preserve = parameterValue (ids::preserve);
    k.split = parameterValue (ids::split);
    k.boost = parameterValue (ids::boost);
    k.cut = parameterValue (ids::cut);
    k.range = parameterValue (ids::range);
    k.character = parameterValue (ids::character);
    k.silence = parameterValue (ids::silence);
    return presetRules::knobsDiffer (k, *p);
}

void GainwrightEditor::setParameterInGesture (const char* id, float normalised)
{
    if (auto* parameter = processorRef.parameters.getParameter (id))
    {
        // The gesture brackets the change so that the host can treat it as one user action. Begin
        // and end have to stay paired around the set, and the value is the normalised 0 to 1 one,
        // not the knob's own unit.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (normalised);
        parameter->endChangeGesture();
    }
}

void GainwrightEditor::wirePresets()
{
    presetButton.onClick = [this] { presetButtonClicked(); };
    presetName.setJustification (juce::Justification::centredLeft);
    // The field keeps Esc for itself; it closes the pop-ups as it does anywhere else.
    presetName.onEscapeKey = [this] { escapeChain(); };
}

void GainwrightEditor::presetButtonClicked()
{
    // Taken before closePanels, since afterwards the panel's visibility no longer tells whether
    // this click was meant to close it.
    const bool wasOpen = presetsPanel.isVisible();
    closePanels();
    if (wasOpen)
        return;

    // Cleared before the rebuild, because a status left from last time would add its 26 pixels to
    // the layout.
    presetStatus = {};
    rebuildPresetRows();
    // 300 is the panel width set in rebuildPresetRows, so the panel's right edge lines up with the
    // button's.
    presetsPanel.setTopLeftPosition (presetButton.getRight() - 300, 54);

    const auto& theme = look.theme;
    presetName.setColour (juce::TextEditor::backgroundColourId, theme.colour (11));
    presetName.setColour (juce::TextEditor::outlineColourId, theme.colour (3));
    presetName.setColour (juce::TextEditor::focusedOutlineColourId, theme.colour (25));
    presetName.setColour (juce::TextEditor::textColourId, theme.colour (5));
    // The text colour set above applies to newly typed text; what already stands in the field has
    // to be recoloured separately after a theme change.
    presetName.applyColourToAllText (theme.colour (5));

    presetsPanel.setVisible (true);
    presetsPanel.toFront (false);
}

void GainwrightEditor::addPresetRow (const Preset& p, bool user, const juce::String& current)
{
    auto* row = presetRows.add (new juce::TextButton (presetRules::rowText (p.name, p.name == current)));
    row->setName ("Preset " + p.name);
    gw::ui::setFlag (*row, "menu");
    row->setTooltip (presetRules::rowTooltip (p));
    row->setToggleState (p.name == current, juce::dontSendNotification);
    // Captures a copy of the preset, because a rebuild replaces cachedUserPresets and a reference
    // into it would dangle.
    row->onClick = [this, p] { applyPreset (p); };

    row->setMouseClickGrabsKeyboardFocus (false); // as every button of the window (Keys.cpp)
    if (! user)
    {
        // An empty entry keeps both arrays in step: the delete button of a row has the same index
        // as the row, which rebuildPresetRows relies on when it places them.
        presetDeleteButtons.add (nullptr);
        presetsPanel.addAndMakeVisible (row);
        return;
    }
    auto* remove = presetDeleteButtons.add (new juce::TextButton (juce::String (juce::CharPointer_UTF8 ("\xc3\x97"))));
    remove->setName ("Delete preset " + p.name);
    gw::ui::setFlag (*remove, "ib");
    remove->setTooltip ("Delete your preset " + p.name + " (the file goes to the Trash)");
    // The click rebuilds the rows, this button and its handler with them: nothing of the
    // handler is used once deletePreset has its own copy.
    remove->onClick = [this, p] { deletePreset (Preset (p)); };
    remove->setMouseClickGrabsKeyboardFocus (false);
    presetsListContent.addAndMakeVisible (row);
    presetsListContent.addAndMakeVisible (remove);
}

void GainwrightEditor::rebuildPresetRows()
{
    presetDeleteButtons.clear(); // each list deletes its last entry first
    presetRows.clear();

    const auto current = currentPresetName();
    const auto& builtIn = factoryPresets();
    for (const auto& p : builtIn)
        addPresetRow (p, false, current);
    // Read afresh, so presets that another instance saved or deleted appear at the next rebuild.
    // The order of this list is the order of the user rows that follow the built-in ones.
    cachedUserPresets = userPresets();
    for (const auto& p : cachedUserPresets)
        addPresetRow (p, true, current);

    const int n = (int) builtIn.size();
    // Four rows from y 30 end at 30 + 4 * 32 = 158, where paintPresetsPanel draws its dividing
    // line. Another built-in preset would need that line, the "Yours" heading and the layout's
    // list top moved too.
    for (int i = 0; i < n; ++i)
        presetRows[i]->setBounds (5, 30 + 32 * i, 290, 32);

    const int u = (int) cachedUserPresets.size();
    const auto layout = presetRules::panelLayout (u, presetStatus.isNotEmpty());
    const int W = layout.contentWidth;
    for (int k = 0; k < u; ++k)
    {
        // Positions are relative to the scrolled content, not the panel. At width 290 the row
        // takes 0 to 260 and its delete button 263 to 287; at 280 both end ten pixels earlier.
        presetRows[n + k]->setBounds (0, 32 * k, W - 30, 32);
        presetDeleteButtons[n + k]->setBounds (W - 27, 32 * k + 4, 24, 24);
    }
    presetsListContent.setSize (W, 32 * std::max (u, 1));

    presetsList.setVisible (u > 0);
    if (u > 0)
    {
        presetsList.setBounds (layout.list);
        // Brings the current preset's row into view; when no user preset has that name, the view
        // position is not touched here.
        for (int k = 0; k < u; ++k)
            if (cachedUserPresets[(size_t) k].name == current)
                presetsList.setViewPosition (0, presetRules::listScrollFor (k));
    }

    presetName.setBounds (layout.nameField);
    savePresetButton.setBounds (layout.saveButton);
    presetsPanel.setSize (300, layout.height);
    presetsPanel.repaint();
}

void GainwrightEditor::applyPreset (const Preset& p)
{
    // Takes a value in the knob's own unit and lets the parameter map it to 0 to 1. An id without
    // a parameter is skipped, and each knob gets a gesture of its own.
    const auto plain = [this] (const char* id, float v) {
        if (auto* parameter = processorRef.parameters.getParameter (id))
            setParameterInGesture (id, parameter->convertTo0to1 (v));
    };
    plain (ids::ride, p.ride);
    plain (ids::preserve, p.preserve);
    plain (ids::range, p.range);
    plain (ids::split, p.split ? 1.0f : 0.0f);
    plain (ids::boost, p.boost);
    plain (ids::cut, p.cut);
    plain (ids::character, (float) p.character);
    plain (ids::silence, p.silence);
    // The rows are not rebuilt here; the tick moves to this preset when presetButtonClicked
    // rebuilds them at the next opening.
    storePresetName (p.name);
    closePanels();
}

void GainwrightEditor::deletePreset (Preset p)
{
    // The path is worked out again from the name, which read() took from the file name without its
    // extension.
    const auto f = presetFile::fileFor (userPresetFolder(), p.name);
    presetStatus = {};
    if (f.existsAsFile())
    {
        presetFile::remove (f);
        // presetFile::remove returns nothing, so a second look at the disk is what tells whether
        // the file went. A file already missing counts as deleted and only the rows are refreshed.
        if (f.existsAsFile())
            presetStatus = "Could not delete " + p.name + ". Check the Presets folder can be written.";
    }
    // The current preset's name stays on the Preset button, without a dot, when its file went.
    rebuildPresetRows();
}

void GainwrightEditor::savePreset()
{
    // The cleaned name is used for the checks, the file and the stored name alike, so all three
    // agree even when the typed text differs.
    const auto n = presetRules::cleanName (presetName.getText());
    if (n.isEmpty())
        presetStatus = "Type a name first.";
    else if (presetRules::isBuiltInName (n, factoryPresets()))
        presetStatus = "That name is a Fernwick preset. Pick another.";
    else
    {
        // Name and description stay unset: the file holds only the eight knob attributes, and
        // reading takes the name from the file name.
        Preset values;
        values.ride = parameterValue (ids::ride);
        values.preserve = parameterValue (ids::preserve);
        values.range = parameterValue (ids::range);
        values.split = parameterValue (ids::split) > 0.5f;
        values.boost = parameterValue (ids::boost);
        values.cut = parameterValue (ids::cut);
        // Rounded the same way as in knobsDiffer, so a preset just saved does not show as changed
        // through Character.
        values.character = (int) std::nearbyint (parameterValue (ids::character));
        values.silence = parameterValue (ids::silence);
        if (presetFile::write (userPresetFolder(), n, values))
        {
            // Stored before the rebuild below, which reads the current name to tick the new row.
            // The field is emptied only on success, so after a refusal or failure the typed name
            // is still there to correct.
            storePresetName (n);
            presetName.setText ({}, false); // also forgets the field's undo history
            presetName.repaint();
            presetStatus = {};
        }
        else
            presetStatus = "Could not save. Check the Presets folder can be written.";
    }
    // Runs on every outcome: a save needs its new row, and a message needs the space that
    // panelLayout adds for it.
    rebuildPresetRows();
}

void GainwrightEditor::paintPresetsPanel (juce::Graphics& g)
{
    const auto& theme = look.theme;
    const float w = (float) presetsPanel.getWidth(), h = (float) presetsPanel.getHeight();
    paintPopupCard (g, theme, w, h);

    const float textW = w - 28.0f;
    text (g, "Fernwick", { 14.0f, 6.0f, textW, 22.0f }, 12.0f, theme.colour (12), juce::Justification::centredLeft, true);
    if (w - 8.0f > 8.0f)
    {
        g.setColour (theme.colour (3));
        g.fillRect (8.0f, 158.0f, w - 16.0f, 1.0f);
    }
    text (g, "Yours", { 14.0f, 160.0f, textW, 26.0f }, 12.0f, theme.colour (12), juce::Justification::centredLeft, true);

    // Counts the cached list, the same one the rows were built from, so the texts match the rows
    // without reading the disk during a paint.
    const int u = (int) cachedUserPresets.size();
    if (u == 0)
        text (g, "None yet. Type a name below and press Save.", { 14.0f, 188.0f, textW, 26.0f }, 12.0f,
              theme.colour (12), juce::Justification::centredLeft, false);
    // Seven is the first count that exceeds the six rows shown. The note shares the line of
    // "Yours" but is aligned right.
    if (u >= 7)
        text (g, juce::String (u) + ", scroll for more", { 14.0f, 160.0f, textW, 26.0f }, 12.0f, theme.colour (12),
              juce::Justification::centredRight, false);
    // Uses the space reserved by panelLayout: with two user rows the list ends at 254, the field
    // starts at 288 and the message at 260.
    if (presetStatus.isNotEmpty())
        text (g, presetStatus, { 14.0f, (float) presetName.getY() - 28.0f, textW, 24.0f }, 12.0f, theme.colour (24),
              juce::Justification::centredLeft, false);
}
