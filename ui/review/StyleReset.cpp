// The style controls: "Use my style" switches the learned style on or off for this take, "Reset
// what it learned" forgets what the other songs taught (keeping a copy of the style file). Both
// are one undo step; Undo after a reset brings the take's style base back, not the file.

#include "ui/review/StyleReset.h"

#include "ui/editor/PluginEditor.h"

void GainwrightEditor::useMyStyleClicked()
{
    const bool on = useMyStyleToggle.getToggleState();
    {
        const GainwrightProcessor::FairLock::Scoped hold (processorRef.editLock);
        auto& p = processorRef;
        if (on != p.edits.styleOn)
        {
            p.pushUndo (false);
            p.edits.styleOn = on;
            if (on)
                p.refreshStyleBase();
            p.rebuildNow();
        }
    }
    refreshInspector();
    timeline.repaint();
    takePanel.repaint();
}

void GainwrightEditor::resetStyleClicked()
{
    {
        const GainwrightProcessor::FairLock::Scoped hold (processorRef.editLock);
        processorRef.pushUndo (false);
        // The file is emptied now or, while another process holds it or it cannot be written, at
        // a later tick of the processor (the status line says so when that takes long).
        processorRef.resetLearnedStyle();
    }
    refreshInspector();
    timeline.repaint();
    takePanel.repaint();
}
