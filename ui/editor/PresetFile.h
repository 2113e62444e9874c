#pragma once

#include "ui/editor/PluginEditor.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

/** The user's own knob presets on disk: one small XML file per preset, "<name>.gwpreset" in the
    per-user preset folder that every instance shares. Writing goes through a temporary file that
    then replaces the target; reading repairs whatever a hand-edited or damaged file holds, so a
    preset never carries a value its knob cannot take. */
namespace presetFile
{
using Preset = GainwrightEditor::Preset;

inline constexpr const char* extension = ".gwpreset";
inline constexpr const char* elementName = "GainwrightPreset";

/** The preset's element, its eight attributes in the file's order. */
std::unique_ptr<juce::XmlElement> elementOf (const Preset&);

/** The whole file as it is written: declaration, empty line, the element wrapped after 60
    characters of attributes, CR LF after every line. */
juce::String documentText (const Preset&);

/** The file of preset `name` in `folder`. */
juce::File fileFor (const juce::File& folder, const juce::String& name);

/** Writes `values` as preset `name` (an already cleaned, non-empty name) into `folder`, creating
    the folder; a preset of that name is replaced whole. False when anything failed, in which
    case the target is as it was and no temporary file is left. */
bool write (const juce::File& folder, const juce::String& name, const Preset& values);

/** One preset file read back and repaired; nothing when it does not parse or is no preset. */
std::optional<Preset> read (const juce::File& file);

/** Every preset file directly in `folder`, by full path ignoring letter case; a missing folder
    holds none. */
std::vector<Preset> readFolder (const juce::File& folder);

/** Offers the file to the Trash; replaceable so tests can stand in for the platform. The
    default is the framework's move to the Trash (on Linux ~/.Trash or
    ~/.local/share/Trash/files, and false when neither exists). */
extern std::function<bool (const juce::File&)> moveToTrash;

/** Deletes a preset file: to the Trash first, outright when that fails. Nothing happens when
    the file is not there. */
void remove (const juce::File& file);
} // namespace presetFile
