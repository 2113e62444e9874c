// Operations of the editor that belong to panels still to come: the header and the knob cards'
// painters, the Analyze row and footer, the move review panels, the presets and the keys. Each
// moves to its panel's own file when that panel is built; until then it leaves the window as
// it is (nothing painted, nothing changed) so that the poll and the constructor can call it.

#include "ui/editor/PluginEditor.h"

std::vector<GainwrightEditor::Preset> GainwrightEditor::userPresets() const { return {}; }
bool GainwrightEditor::presetChanged() const { return false; }
void GainwrightEditor::savePreset() {}


void GainwrightEditor::paintMenuPanel (juce::Graphics&) {}
void GainwrightEditor::paintPresetsPanel (juce::Graphics&) {}

bool GainwrightEditor::keyPressed (const juce::KeyPress&) { return false; }
void GainwrightEditor::mouseDown (const juce::MouseEvent&) {}
