#include "ParameterListing.h"

#include <cmath>

namespace host
{
juce::String plainNumber (double value)
{
    if (std::abs (value) < 1.0e-12)
        value = 0.0;
    char text[64];
    std::snprintf (text, sizeof (text), "%.6g", value);
    return text;
}

namespace
{
juce::String idOf (juce::AudioProcessorParameter& p)
{
    if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (&p))
        return withId->getParameterID();
    return juce::String (p.getParameterIndex());
}

juce::String rangeOf (juce::AudioProcessorParameter& p)
{
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&p))
        return choice->choices.joinIntoString ("|");
    if (dynamic_cast<juce::AudioParameterBool*> (&p) != nullptr)
        return "off|on";
    if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (&p))
    {
        const auto& r = ranged->getNormalisableRange();
        return plainNumber (r.start) + " .. " + plainNumber (r.end) + " step " + plainNumber (r.interval);
    }
    const int steps = p.getNumSteps();
    return steps > 0 && steps < 0x7fffffff ? "normalised, " + juce::String (steps) + " steps"
                                           : juce::String ("normalised, continuous");
}

juce::String defaultOf (juce::AudioProcessorParameter& p)
{
    if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (&p))
        return plainNumber (ranged->convertFrom0to1 (ranged->getDefaultValue()));
    return plainNumber (p.getDefaultValue());
}

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& key)
{
    for (auto* p : processor.getParameters())
        if (idOf (*p) == key)
            return p;
    for (auto* p : processor.getParameters())
        if (p->getName (1024).equalsIgnoreCase (key))
            return p;
    return nullptr;
}
} // namespace

juce::StringArray listParameters (juce::AudioProcessor& processor)
{
    juce::StringArray lines;
    for (auto* p : processor.getParameters())
    {
        lines.add (idOf (*p) + "\t" + p->getName (1024) + "\t" + defaultOf (*p) + "\t" + rangeOf (*p) + "\t"
                   + p->getText (p->getDefaultValue(), 1024));
    }
    return lines;
}

bool setParameter (juce::AudioProcessor& processor, const juce::String& assignment, juce::String& error)
{
    const int eq = assignment.indexOfChar ('=');
    if (eq <= 0)
    {
        error = "--set needs id=value, got \"" + assignment + "\"";
        return false;
    }
    const auto key = assignment.substring (0, eq).trim();
    const auto text = assignment.substring (eq + 1).trim();
    auto* p = findParameter (processor, key);
    if (p == nullptr)
    {
        error = "no parameter \"" + key + "\"";
        return false;
    }

    float normalised = 0.0f;
    const bool numeric = text.isNotEmpty() && text.containsOnly ("0123456789.-+eE");
    if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && numeric)
    {
        const auto& r = ranged->getNormalisableRange();
        const double v = text.getDoubleValue();
        if (v < r.start || v > r.end)
        {
            error = key + " must lie in " + plainNumber (r.start) + " .. " + plainNumber (r.end);
            return false;
        }
        normalised = ranged->convertTo0to1 ((float) v);
    }
    else
    {
        // Choices and switches by their text; hosted binaries convert the text themselves.
        normalised = p->getValueForText (text);
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (p); choice != nullptr && ! choice->choices.contains (text))
        {
            error = key + " has no choice \"" + text + "\" (" + choice->choices.joinIntoString (", ") + ")";
            return false;
        }
    }
    p->beginChangeGesture();
    p->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));
    p->endChangeGesture();
    return true;
}
} // namespace host
