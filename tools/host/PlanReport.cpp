/*
 * Reports the processor's ride plan in three forms: a table of moves, a few lines of figures about
 * the take, and a JSON document with moves, figures and settings. Each report loads the view once
 * and takes its plan and figures from it, while status, aim and settings are read from the
 * processor itself. Segments that gw::isMove rejects are left out of the table and the JSON, and
 * hop positions are turned into times on the way out.
 */
#include "PlanReport.h"

#include "processor/PluginProcessor.h"
#include "ui/look/TextPainters.h"

#include <cmath>
#include <cstdio>

namespace host
{
namespace
{
// The pattern must take exactly one double; text beyond 63 characters is cut off.
juce::String format (const char* pattern, double value)
{
    char text[64];
    std::snprintf (text, sizeof (text), pattern, value);
    return text;
}

juce::String signedDb (double db)
{
    if (std::abs (db) < 0.05)
        return "0.0 dB";
    return format ("%+.1f dB", db);
}

const char* kindName (std::int32_t kind)
{
    switch (kind)
    {
        case 1: return "word/note";
        case 2: return "phrase";
        default: return "none";
    }
}

// Longer text is not cut, so it pushes the rest of its row to the right.
juce::String padded (const juce::String& s, int width)
{
    return s.paddedRight (' ', width);
}

// Keeps three decimals for the JSON: -2.71828 becomes -2.718.
double round3 (double v)
{
    return std::round (v * 1000.0) / 1000.0;
}
} // namespace

juce::StringArray planLines (GainwrightProcessor& processor)
{
    juce::StringArray lines;
    const auto view = processor.loadView();
    if (view->plan == nullptr)
    {
        lines.add ("plan: none (" + processor.getStatusText() + ")");
        return lines;
    }
    const auto& plan = *view->plan;
    // The descriptions use the source held in the view, not the one in the processor's current
    // settings.
    const auto source = (gw::Source) view->source;
    // Counted ahead, as the heading with the total comes before the rows.
    int moves = 0;
    for (const auto& s : plan.segments)
        moves += gw::isMove (s) ? 1 : 0;
    lines.add ("plan: " + juce::String (moves) + " moves in " + juce::String ((int) plan.segments.size())
               + " segments, " + juce::String ((int) plan.phrases.size()) + " phrases");
    // These widths must match the ones in the rows below or the columns shift; the reason comes
    // last because its length is open.
    lines.add (padded ("start", 9) + padded ("end", 9) + padded ("role", 18) + padded ("kind", 11) + padded ("suggested", 11)
               + padded ("applied", 10) + padded ("conf", 6) + "reason");
    for (const auto& s : plan.segments)
    {
        if (! gw::isMove (s))
            continue;
        lines.add (padded (timeText (gw::hopToSeconds (plan, s.start)), 9) + padded (timeText (gw::hopToSeconds (plan, s.end)), 9)
                   + padded (gw::roleName (s.role), 18) + padded (kindName (s.kind), 11) + padded (signedDb (s.suggestedDb), 11)
                   + padded (signedDb (s.appliedDb), 10) + padded (format ("%.2f", gw::shownConfidence (s)), 6)
                   + juce::String (gw::RidePlanner::describe (s, source, false)));
    }
    return lines;
}

juce::StringArray takeFigureLines (GainwrightProcessor& processor)
{
    juce::StringArray lines;
    const auto view = processor.loadView();
    // The span runs from the first hop index to the last, inclusive: indices 10 to 109 with a hop
    // of 480 at 48000 Hz give 100 * 480 / 48000 = 1 second. An empty list has no front or back and
    // a zero rate cannot divide, so both give 0.
    const double length = view->levels.empty() || view->sampleRate <= 0.0
                              ? 0.0
                              : (double) (view->levels.back().hopIndex - view->levels.front().hopIndex + 1) * view->hop / view->sampleRate;
    lines.add ("take: " + timeText (length) + " analysed, " + juce::String ((int) view->levels.size()) + " hops of "
               + juce::String (view->hop) + " samples at " + format ("%g", view->sampleRate) + " Hz");
    lines.add ("overall ride: " + signedDb (view->overallRideDb));
    lines.add ("largest ride: " + signedDb (view->largestRideDb));
    // shareRidden is a fraction: 0.42 prints as 42%.
    lines.add ("ridden share: " + format ("%.0f%%", 100.0 * view->shareRidden));
    lines.add ("level: " + format ("%.1f dB", view->levelDb) + ", peak: " + format ("%.1f dB", view->peakDb));
    // The trim and its peak flag are read only once aimValid is found true.
    if (processor.aimValid.load())
        lines.add ("aim trim: " + signedDb (processor.aimTrimDb.load()) + (processor.aimPeakLimited.load() ? " (held by the peak)" : ""));
    else
        lines.add ("aim trim: none");
    return lines;
}

juce::String planJson (GainwrightProcessor& processor)
{
    const auto view = processor.loadView();
    const auto settings = processor.currentSettings();

    // The raw pointers become owned when a juce::var wraps them further down; DynamicObject is
    // reference counted, so no delete is needed.
    auto* settingsObject = new juce::DynamicObject();
    settingsObject->setProperty ("ride", round3 (settings.ride));
    settingsObject->setProperty ("preserve", round3 (settings.preserve));
    settingsObject->setProperty ("maxBoostDb", round3 (settings.maxBoostDb));
    settingsObject->setProperty ("maxCutDb", round3 (settings.maxCutDb));
    settingsObject->setProperty ("silenceDb", round3 (settings.silenceDb));
    settingsObject->setProperty ("source", (int) settings.source);
    settingsObject->setProperty ("character", settings.character);
    settingsObject->setProperty ("plannerVersion", settings.plannerVersion);

    juce::Array<juce::var> moves;
    // Without a plan, moves stays an empty array, so the document keeps the same top-level keys.
    if (view->plan != nullptr)
    {
        const auto& plan = *view->plan;
        for (const auto& s : plan.segments)
        {
            if (! gw::isMove (s))
                continue;
            auto* m = new juce::DynamicObject();
            m->setProperty ("startHop", (juce::int64) s.start);
            m->setProperty ("endHop", (juce::int64) s.end);
            m->setProperty ("start", timeText (gw::hopToSeconds (plan, s.start)));
            m->setProperty ("end", timeText (gw::hopToSeconds (plan, s.end)));
            m->setProperty ("startSeconds", round3 (gw::hopToSeconds (plan, s.start)));
            m->setProperty ("endSeconds", round3 (gw::hopToSeconds (plan, s.end)));
            m->setProperty ("role", s.role);
            m->setProperty ("roleName", gw::roleName (s.role));
            m->setProperty ("kind", s.kind);
            m->setProperty ("suggestedDb", round3 (s.suggestedDb));
            m->setProperty ("appliedDb", round3 (s.appliedDb));
            m->setProperty ("confidence", round3 (gw::shownConfidence (s)));
            m->setProperty ("decision", s.decision);
            m->setProperty ("levelSlip", (bool) s.levelSlip);
            m->setProperty ("describe", juce::String (gw::RidePlanner::describe (s, (gw::Source) view->source, false)));
            m->setProperty ("appliedText", juce::String (gw::RidePlanner::appliedText (s)));
            moves.add (juce::var (m));
        }
    }

    auto* takeObject = new juce::DynamicObject();
    takeObject->setProperty ("sampleRate", view->sampleRate);
    takeObject->setProperty ("hop", view->hop);
    takeObject->setProperty ("hops", (int) view->levels.size());
    takeObject->setProperty ("overallRideDb", round3 (view->overallRideDb));
    takeObject->setProperty ("largestRideDb", round3 (view->largestRideDb));
    takeObject->setProperty ("shareRidden", round3 (view->shareRidden));
    takeObject->setProperty ("levelDb", round3 (view->levelDb));
    takeObject->setProperty ("peakDb", round3 (view->peakDb));

    // DynamicObject keeps insertion order, so the keys are written in the order they are set here.
    auto* root = new juce::DynamicObject();
    root->setProperty ("settings", juce::var (settingsObject));
    root->setProperty ("moves", moves);
    root->setProperty ("take", juce::var (takeObject));
    root->setProperty ("status", processor.getStatusText());
    return juce::JSON::toString (juce::var (root));
}
} // namespace host
