// libFuzzer target over the project-state loader: whatever bytes a host hands back, loading must
// not crash, overflow, hang or grow without bound (the build adds AddressSanitizer and
// UndefinedBehaviorSanitizer). A state that loads is rebuilt as a host's load would, saved
// again, and that save must load: a project the plug-in saved and then cannot open is a lost song.
#include "processor/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace
{
// Rebuilding plans the whole take; a huge corrupt take would only slow the search down.
constexpr size_t framesRebuiltAtMost = 20000;

GainwrightProcessor& processor()
{
    // Never destroyed, like the framework's initialiser (see bench/BenchSupport.h).
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    static auto* p = new GainwrightProcessor();
    juce::ignoreUnused (juce);
    return *p;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Loading reads no per-user file, but nothing here may ever reach the real ones.
    if (std::getenv ("GW_STYLE_FILE") == nullptr || std::getenv ("GW_SETTINGS_FILE") == nullptr)
    {
        const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("gw-state-fuzz");
        folder.createDirectory();
        setenv ("GW_STYLE_FILE", folder.getChildFile ("style.json").getFullPathName().toRawUTF8(), 1);
        setenv ("GW_SETTINGS_FILE", folder.getChildFile ("settings.json").getFullPathName().toRawUTF8(), 1);
    }
    processor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;
    auto& p = processor();
    const GainwrightProcessor::FairLock::ScopedPriority lock (p.editLock);
    if (! p.restoreState (data, (int) size))
        return 0;
    if (p.take.frames.size() <= framesRebuiltAtMost)
        p.rebuildNow();

    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    if (! p.restoreState (saved.getData(), (int) saved.getSize()))
        __builtin_trap(); // the plug-in's own save did not load again
    // The processor's tick frees the curves the loads replaced; no message loop runs here, so do
    // what it does, or they pile up over the run and read as a load that grows without bound.
    p.engine.freeRetiredCurves();
    return 0;
}
