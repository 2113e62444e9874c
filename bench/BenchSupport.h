#pragma once

#include <juce_events/juce_events.h>

namespace gw::bench
{
/** benchmark_main provides main(), so JUCE is initialised on first use instead. The initialiser
    is never destroyed: the framework's shutdown list is a static made after it (by the first
    timer), so running its destructor at exit would use that list after its end. */
inline void ensureJuceInitialised()
{
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juce);
}

/** A first member for fixtures whose later members start timers (a processor) or use the
    framework (a look): members are built in order, so this one initialises JUCE before them. */
struct JuceOnce
{
    JuceOnce() { ensureJuceInitialised(); }
};
} // namespace gw::bench
