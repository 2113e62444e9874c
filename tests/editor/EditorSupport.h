#pragma once

// Shared by the editor tests: a processor with an analysed take, and windows opened and closed
// the way a host does (through createEditor, deleted by the host).

#include "processor/PluginProcessor.h"
#include "tests/plugin/ListeningTestHarness.h"
#include "tests/support/SungTake.h"
#include "ui/editor/PluginEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace editorTest
{
/** Puts a sung-like take with a few uneven words into the processor and plans it. */
inline void analyse (GainwrightProcessor& p)
{
    gwtest::analyseSungTake (p);
}

/** The settings file of this process (the suite's main points it into a temporary folder). */
inline juce::File settings()
{
    return GainwrightProcessor::settingsFile();
}

/** Removes the settings file, so the tour opens with the next window. */
inline void forgetSettings()
{
    settings().deleteFile();
}

/** Writes "tourOff": true, so windows open without the tour. */
inline void tourOff()
{
    settings().getParentDirectory().createDirectory();
    settings().replaceWithText ("{\"tourOff\": true}");
}

/** Opens the window through the processor, as the host does. */
inline std::unique_ptr<GainwrightEditor> open (GainwrightProcessor& p)
{
    auto* editor = dynamic_cast<GainwrightEditor*> (p.createEditor());
    return std::unique_ptr<GainwrightEditor> (editor);
}
} // namespace editorTest
