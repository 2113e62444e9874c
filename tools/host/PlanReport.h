#pragma once

#include <juce_core/juce_core.h>

class GainwrightProcessor;

/** What the stand-in prints about an analysed take: the plan's moves, the take figures, and the
    same as JSON for scripts. All read the processor's published View. */
namespace host
{
/** A header line, then one line per move: start, end, role, kind, suggested and applied gain,
    confidence and the move's reason in words. */
juce::StringArray planLines (GainwrightProcessor& processor);

/** The take figures of the current View and the aim measurement. */
juce::StringArray takeFigureLines (GainwrightProcessor& processor);

/** {"settings": {...}, "moves": [...], "take": {...}} */
juce::String planJson (GainwrightProcessor& processor);
} // namespace host
