// STUB so that the plug-in links; replaced whole by the edits' own implementation.
#include "PluginProcessor.h"

void GainwrightProcessor::changeEdits (gw::UserEdits, bool) {}
void GainwrightProcessor::pushUndo (bool) {}
void GainwrightProcessor::beginEdit() {}
void GainwrightProcessor::endEdit() {}
void GainwrightProcessor::undo() {}
void GainwrightProcessor::redo() {}
void GainwrightProcessor::restore (UndoStep&) {}
void GainwrightProcessor::setDecision (std::int64_t, gw::Decision) {}
void GainwrightProcessor::setAudition (std::int64_t) {}
void GainwrightProcessor::addLock (std::int64_t, std::int64_t) {}
void GainwrightProcessor::addProtect (std::int64_t, std::int64_t) {}
void GainwrightProcessor::removeLockAt (std::int64_t) {}
gw::ChorusMarks GainwrightProcessor::getChorus() { return {}; }
