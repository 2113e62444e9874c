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

    path.getParentDirectory().createDirectory();

    // One rename replaces the file, so another process reads the old file or the new one, never
    // half of it. The temporary file goes with this scope when it was not moved into place.
    juce::TemporaryFile temporary (path);
    if (! temporary.getFile().replaceWithText (emptyStyleText, false, false, "\r\n"))
        return false;
    return temporary.overwriteTargetFileWithTemporary();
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
            const gw::stylefile::ScopedWriteLock writing;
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
