/*
 * Lists a processor's parameters as text and turns id=value strings into normalised values for
 * them. parseAssignment splits the string, finds the parameter by ID or name and picks a parser by
 * the parameter's JUCE class; no value is set until applyAssignment gets the result. Parameters
 * whose class exposes a range are handled in plain values, others in normalised ones. Each parser
 * refuses by returning false with a message in error.
 */
#include "ParameterListing.h"

#include "CommandLine.h"

#include <cmath>

namespace host
{
juce::String plainNumber (double value)
{
    // Rounding residue and negative zero would otherwise print as 1e-17 or -0.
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

// Choice and bool parameters are ranged parameters too, so they must be tested first or they would
// be listed as a bare numeric range.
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
    // 0x7fffffff is the step count JUCE gives by default to a parameter without discrete steps.
    const int steps = p.getNumSteps();
    return steps > 0 && steps < 0x7fffffff ? "normalised, " + juce::String (steps) + " steps"
                                           : juce::String ("normalised, continuous");
}

juce::String defaultOf (juce::AudioProcessorParameter& p)
{
    // getDefaultValue is normalised: on a linear 0 to 100 range, 0.55 becomes 55.
    if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (&p))
        return plainNumber (ranged->convertFrom0to1 (ranged->getDefaultValue()));
    return plainNumber (p.getDefaultValue());
}

// Two passes, so that an exact ID anywhere in the list wins over a name that matches earlier.
// Among equal names the first is taken; null means no match.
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

juce::StringArray listParameters (juce::AudioProcessor& processor, const DefaultText& textOfDefault)
{
    juce::StringArray lines;
    for (auto* p : processor.getParameters())
    {
        const auto id = idOf (*p);
        auto text = p->getText (p->getDefaultValue(), 1024);
        if (textOfDefault)
            text = textOfDefault (id, text);
        lines.add (id + "\t" + p->getName (1024) + "\t" + defaultOf (*p) + "\t" + rangeOf (*p) + "\t" + text);
    }
    return lines;
}

namespace
{
bool isWholeNumber (double v)
{
    return v == std::floor (v);
}

bool parseChoice (juce::AudioParameterChoice& p, const juce::String& key, const juce::String& text, float& normalised,
                  juce::String& error)
{
    const int count = p.choices.size();
    int index = -1;
    for (int i = 0; i < count; ++i)
        if (p.choices[i].equalsIgnoreCase (text))
            index = i;
    // A number counts only when no name matched, so a choice called "2" is found by name. With
    // three choices, 0 to 2 are accepted, while 3 and 1.5 leave index at -1.
    if (const auto number = strictNumber (text); index < 0 && number && isWholeNumber (*number) && *number >= 0.0
                                                 && *number < count)
        index = (int) *number;
    if (index < 0)
    {
        error = key + " has no choice \"" + text + "\": --set " + key + "=NAME with NAME one of "
              + p.choices.joinIntoString (", ") + " (or its number, 0 to " + juce::String (count - 1) + ")";
        return false;
    }
    normalised = p.convertTo0to1 ((float) index);
    return true;
}

bool parseSwitch (juce::AudioParameterBool&, const juce::String& key, const juce::String& text, float& normalised,
                  juce::String& error)
{
    const auto t = text.toLowerCase();
    if (t != "on" && t != "off" && t != "1" && t != "0")
    {
        error = key + " is a switch: --set " + key + "=on, off, 1 or 0, got \"" + text + "\"";
        return false;
    }
    normalised = t == "on" || t == "1" ? 1.0f : 0.0f;
    return true;
}

bool parseRanged (juce::RangedAudioParameter& p, const juce::String& key, const juce::String& text, float& normalised,
                  juce::String& error)
{
    const auto& r = p.getNormalisableRange();
    const auto number = strictNumber (text);
    // A value between two steps would be moved silently to one of them.
    const double steps = number && r.interval > 0.0f ? (*number - r.start) / r.interval : 0.0;
    // The step is a float, so a value on a step may divide to slightly off a whole number; the
    // tolerance grows with the step count, to 0.001 of a step at 1000 steps. With steps of 0.5
    // from 0, 0.25 gives 0.5 and is refused. A zero interval leaves steps at 0, which accepts the
    // whole range.
    const bool onStep = std::abs (steps - std::round (steps)) < 1.0e-6 * juce::jmax (1.0, std::abs (steps));
    if (! number || *number < r.start || *number > r.end || ! onStep)
    {
        error = key + " must lie in " + plainNumber (r.start) + " .. " + plainNumber (r.end) + ": --set " + key
              + "=N with N a number from " + plainNumber (r.start) + " to " + plainNumber (r.end)
              + (r.interval > 0.0f ? " in steps of " + plainNumber (r.interval) : juce::String()) + ", got \"" + text + "\"";
        return false;
    }
    normalised = p.convertTo0to1 ((float) *number);
    return true;
}

/** A hosted binary's parameter knows only normalised values and converts texts itself: a
    number goes to it as written; a text is taken when the binary lists it among its values or
    reads it and names the result the same way (so "Vocal" passes and "abc" does not). */
bool parseHosted (juce::AudioProcessorParameter& p, const juce::String& key, const juce::String& text, float& normalised,
                  juce::String& error)
{
    const auto listed = p.getAllValueStrings();
    juce::String asListed;
    for (const auto& v : listed)
        if (v.equalsIgnoreCase (text))
            asListed = v;
    // The binary's own conversion may match case: a listed value goes to it as it lists it.
    normalised = p.getValueForText (asListed.isNotEmpty() ? asListed : text);
    // The round trip through getText exposes a text the plug-in did not understand but still
    // converted to some value.
    const bool known = strictNumber (text) || asListed.isNotEmpty() || p.getText (normalised, 1024).equalsIgnoreCase (text);
    // NaN compares false with both limits, so the finite test is what stops it.
    if (! known || ! std::isfinite (normalised) || normalised < 0.0f || normalised > 1.0f)
    {
        error = key + " does not take \"" + text + "\": --set " + key + "=VALUE with VALUE a number or one of the "
              + "texts the plug-in shows for it";
        return false;
    }
    return true;
}
} // namespace

bool parseAssignment (juce::AudioProcessor& processor, const juce::String& assignment, Assignment& out, juce::String& error)
{
    // Zero or less covers both a missing = and an empty key. Only the first = splits, so mode=a=b
    // gives the text a=b.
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
        error = "no parameter \"" + key + "\" (params lists them)";
        return false;
    }
    // Set before the value is parsed, so out is complete only when the result is true.
    out.parameter = p;
    // The same order as in rangeOf: a choice or switch that reached parseRanged would lose its
    // names.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (p))
        return parseChoice (*choice, key, text, out.normalised, error);
    if (auto* onOff = dynamic_cast<juce::AudioParameterBool*> (p))
        return parseSwitch (*onOff, key, text, out.normalised, error);
    if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
        return parseRanged (*ranged, key, text, out.normalised, error);
    return parseHosted (*p, key, text, out.normalised, error);
}

// Entries parsed before a failure stay in out, so its contents count only when the result is true.
// A parameter given twice keeps both entries, in order.
bool parseAssignments (juce::AudioProcessor& processor, const juce::StringArray& assignments, std::vector<Assignment>& out,
                       juce::String& error)
{
    for (const auto& text : assignments)
    {
        Assignment a;
        if (! parseAssignment (processor, text, a, error))
            return false;
        out.push_back (a);
    }
    return true;
}

// Needs a non-null parameter whose processor is still alive, as the assignment holds only a
// pointer to it.
void applyAssignment (const Assignment& a)
{
    a.parameter->beginChangeGesture();
    a.parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, a.normalised));
    a.parameter->endChangeGesture();
}
} // namespace host
