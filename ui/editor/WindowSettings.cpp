// The processor's window settings as the editor reads and writes them. The host saves and loads
// the project (and with it these settings) on a thread of its own under the edit lock, so every
// access from the window holds it too.

#include "ui/editor/PluginEditor.h"

GainwrightEditor::WindowSettings GainwrightEditor::readWindowSettings()
{
    GainwrightProcessor::FairLock::Scoped hold (processorRef.editLock);
    WindowSettings s;
    s.themeName = processorRef.themeName;
    s.preset = processorRef.preset;
    s.reviewFilter = processorRef.reviewFilter;
    s.showSmall = processorRef.showSmall;
    s.canUndo = ! processorRef.undoStack.empty();
    s.canRedo = ! processorRef.redoStack.empty();
    return s;
}

float GainwrightEditor::readStoredScale()
{
    GainwrightProcessor::FairLock::Scoped hold (processorRef.editLock);
    return processorRef.scale;
}

void GainwrightEditor::storeScale (float s)
{
    GainwrightProcessor::FairLock::Scoped hold (processorRef.editLock);
    processorRef.scale = s;
}

void GainwrightEditor::storeThemeName (const juce::String& name)
{
    GainwrightProcessor::FairLock::Scoped hold (processorRef.editLock);
    processorRef.themeName = name;
}

float GainwrightEditor::parameterValue (const char* id) const
{
    if (auto* value = processorRef.parameters.getRawParameterValue (id))
        return value->load();
    return 0.0f;
}
