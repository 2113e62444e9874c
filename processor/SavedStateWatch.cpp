// The host learns that the project changed from the processor itself: a host follows its
// parameters, but the take, the user's edits and the window settings the project keeps change
// behind its back. Every such change, wherever it was made, shows up in the state the tick sees,
// so the tick alone decides when to tell the host, and tells it once per change. Hosts mark the
// session changed on it (a VST3's component handler is told the state is dirty, an LV2 sends
// state:StateChanged on its event output) and ask before closing.

#include "PluginProcessor.h"

bool GainwrightProcessor::SavedStateMark::operator== (const SavedStateMark& o) const
{
    return edits == o.edits && takeFrames == o.takeFrames && firstHop == o.firstHop && lastHop == o.lastHop
           && takeRate == o.takeRate && takeHop == o.takeHop && styleId == o.styleId && themeName == o.themeName
           && preset == o.preset && scale == o.scale && planner == o.planner && reviewFilter == o.reviewFilter
           && showSmall == o.showSmall && cardCompact == o.cardCompact;
}

GainwrightProcessor::SavedStateMark GainwrightProcessor::savedStateMark() const
{
    SavedStateMark m;
    m.edits = edits;
    m.takeFrames = take.frames.size();
    if (! take.frames.empty())
    {
        m.firstHop = take.frames.begin()->first;
        m.lastHop = take.frames.rbegin()->first;
    }
    m.takeRate = take.sampleRate;
    m.takeHop = take.hop;
    m.styleId = styleId;
    m.themeName = themeName;
    m.preset = preset;
    m.scale = scale;
    m.planner = planner.load();
    m.reviewFilter = reviewFilter;
    m.showSmall = showSmall;
    m.cardCompact = cardCompact;
    return m;
}

void GainwrightProcessor::noticeSavedStateChange()
{
    bool changed = false;
    {
        const FairLock::Scoped lock (editLock);
        // A take being captured changes every tick; the host hears of it once, when it is done.
        if (listening)
        {
            captureSinceHostHad = true;
            return;
        }
        auto now = savedStateMark();
        changed = captureSinceHostHad || ! (now == hostHas);
        captureSinceHostHad = false;
        if (changed)
            hostHas = std::move (now);
    }
    // Outside the lock: a host may well ask for the state while it is told.
    if (changed)
        updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));
}

void GainwrightProcessor::takeStateAsHostsOwn()
{
    hostHas = savedStateMark();
    captureSinceHostHad = false;
}

bool GainwrightProcessor::hostHasTheSavedState()
{
    const FairLock::Scoped lock (editLock);
    return ! listening && ! captureSinceHostHad && savedStateMark() == hostHas;
}

void GainwrightProcessor::takeWindowOpeningAsHostsOwn()
{
    const FairLock::Scoped lock (editLock);
    takeStateAsHostsOwn();
}
