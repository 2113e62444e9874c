#pragma once

#include "ui/editor/PluginEditor.h"

#include <juce_core/juce_core.h>

#include <vector>

/** The presets panel's rules as pure functions: the name a typed text is saved under, which
    names are refused, when the knobs no longer match a preset, and where the panel's parts go
    for a number of user presets. */
namespace presetRules
{
using Preset = GainwrightEditor::Preset;

/** A typed name made a legal file name (the framework's rule), then its first 40 characters,
    trimmed, with runs of spaces halved until none are left. Empty when nothing is left. */
juce::String cleanName (const juce::String& typed);

/** Whether `name` is one of the built-in presets' names, ignoring letter case. */
bool isBuiltInName (const juce::String& name, const std::vector<Preset>& builtIn);

/** The knob values the changed-dot test compares with a preset. */
struct Knobs
{
    float ride = 55.0f, preserve = 80.0f, split = 0.0f, boost = 4.0f, cut = 4.0f, range = 4.0f, character = 1.0f,
          silence = -50.0f;
};

/** Whether the knobs differ from preset `p` by more than the knobs' own resolution (0.04), the
    split switch or the whole-number Character; with split on Max lift and Max cut count, else
    Range does. */
bool knobsDiffer (const Knobs& knobs, const Preset& p);

/** The preset named exactly `name`: the last built-in one, else the last user one; null when
    there is none. */
const Preset* presetNamed (const juce::String& name, const std::vector<Preset>& builtIn,
                           const std::vector<Preset>& user);

/** The panel's parts for `userCount` user presets, in panel pixels. */
struct PanelLayout
{
    juce::Rectangle<int> list;        // the scroll list (empty when there are no user presets)
    int contentWidth = 290;           // the list content's width (narrower when it scrolls)
    juce::Rectangle<int> nameField, saveButton;
    int height = 0;                   // the panel's height
};
PanelLayout panelLayout (int userCount, bool hasStatus);

/** Where the list starts its view so that user row `row` is among the six shown. */
int listScrollFor (int row);

/** The text of a preset row: the name, with a tick when it is the current preset. */
juce::String rowText (const juce::String& name, bool current);

/** A row's tooltip. */
juce::String rowTooltip (const Preset& p);
} // namespace presetRules
