// The style controls: "Use my style" switches the learned style on or off for this take, "Reset
// what it learned" forgets what the other songs taught (keeping a copy of the style file). Both
// are one undo step; Undo after a reset brings the take's style base back, not the file.

#include "ui/review/StyleReset.h"

#include "processor/StyleFile.h"
#include "ui/editor/PluginEditor.h"

namespace review
{
bool resetStyleFile (const juce::File& path)
{
    if (path == juce::File())
        return false;

    if (path.existsAsFile())
    {
        const auto backup = path.getSiblingFile (styleBackupName);
        // A style file that is itself named like the copy is only emptied.
        if (! backup.getFullPathName().equalsIgnoreCase (path.getFullPathName()))
            if (backup.deleteFile() && path.existsAsFile())
                path.copyFileTo (backup);
    }

    return gw::stylefile::replaceText (path, emptyStyleText);
}
} // namespace review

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
        // The processor's own style writes take these locks in the same order: edit lock, then
        // the file's inter-process lock, then the process-wide section.
        const GainwrightProcessor::FairLock::Scoped hold (processorRef.editLock);
        auto& p = processorRef;
        p.pushUndo (false);
        const auto path = GainwrightProcessor::styleFile();
        {
            // A lock that cannot be had leaves the file and its copy alone, as a write that
            // failed would: emptying it beside another process's write could lose that write.
            const gw::stylefile::ScopedWriteLock writing;
            if (writing.held())
                review::resetStyleFile (path);

            // Whatever the file write achieved, the take forgets the other songs; the take's own
            // choices are written into the emptied file by the next periodic style write.
            p.styleSnapshotValid = false;
            p.edits.styleBase = {};
            p.edits.styleSongs = 0;
            p.rebuildNow();
        }
    }
    refreshInspector();
    timeline.repaint();
    takePanel.repaint();
}
