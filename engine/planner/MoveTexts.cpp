/*
 * Turns a planned segment into a sentence explaining its move, and into a separate line comparing
 * suggested and applied gain. describe gets its sentence from describeCase, which tests flags,
 * role, kind and cause in a fixed order and returns at the first match, so the order of the tests
 * sets which reason wins; describe then tidies the end and limits the length. appliedText works on
 * its own from the stored gains and the user's decision. The segment is only read.
 */
#include "../Plan.h"

#include <charconv>
#include <cmath>
#include <string>

namespace gw
{

namespace
{
    // One digit after the point whatever the process locale: the texts are the system's own words.
    std::string oneDecimal (double v)
    {
        // The sign is dropped, so callers must supply it in words or as a prefix: -2.34 gives
        // "2.3". A value too long for the buffer falls back to "0.0".
        char buffer[64];
        const auto r = std::to_chars (buffer, buffer + sizeof (buffer), std::fabs (v), std::chars_format::fixed, 1);
        return r.ec == std::errc() ? std::string (buffer, r.ptr) : std::string ("0.0");
    }

    std::string percent (double share) { return std::to_string (std::lround (share * 100.0)); }

    std::string liftOrCut (double v) { return v > 0.0 ? "lift" : "cut"; }

    std::string suggestionText (double s) { return "suggested " + liftOrCut (s) + " " + oneDecimal (s) + " dB"; }

    std::string suggestionTail (const Segment& seg, bool withSuggestion)
    {
        const double s = seg.suggestedDb;
        // Anything under 0.05 dB would print as 0.0, so it counts as no move.
        if (std::fabs (s) < 0.05)
            return "left as performed";
        // Without the suggestion the tail is empty and the caller's sentence ends in " - ", which
        // describe strips.
        return withSuggestion ? suggestionText (s) : std::string();
    }

    std::string expressionTail (const Segment& seg, bool withSuggestion)
    {
        const double s = seg.suggestedDb;
        // A share of 0.15 or less reads as fully kept, even if a small move remains.
        if (std::fabs (s) < 0.05 || (double) seg.expression <= 0.15)
            return "kept as performed";
        const std::string share = percent (seg.expression);
        if (withSuggestion)
            return "partly kept: " + suggestionText (s) + " (" + share + "% of a normal correction)";
        return "partly kept (" + share + "% of a normal correction)";
    }

    std::string describeCase (const Segment& seg, Source source, bool withSuggestion)
    {
        const double v = seg.vsNeighboursDb;
        const double s = seg.suggestedDb;
        const bool vocal = source == Source::Vocal;
        const std::string word = vocal ? "Word" : "Note";
        const std::string lowerWord = vocal ? "word" : "note";
        const std::string direction = v < 0.0 ? "below" : "above";
        const std::string dv = oneDecimal (v);

        // Tested first, so a level slip wins over withheld gain, protection and cause.
        if (seg.levelSlip)
            return "Level slip: " + dv + " dB " + (v > 0.0 ? "above" : "below")
                   + " the singing around it, same tone (off-mic, too close or a level jump) - "
                   + suggestionTail (seg, withSuggestion);

        // suggestMoves stores exactly 0 unless the segment has role 0 and at least 0.2 dB was held
        // back, so the exact comparison works as a flag. A segment matching neither case below,
        // such as a protected one with a phrase move left, falls through to the later tests.
        if (seg.withheldDb != 0.0f)
        {
            const double w = seg.withheldDb;
            if (std::fabs (s) < 0.05)
                return word + " " + dv + " dB " + direction
                       + " its neighbours - left alone: not a clear slip, and Natural only corrects clear ones (a sure "
                       + liftOrCut (w) + " would be " + oneDecimal (w) + " dB)";
            // The sure amount is the ridden part plus the withheld part: 0.8 dB suggested with 1.2
            // dB withheld reads "0.8 dB of a sure 2.0 dB".
            if (seg.role == 0 && ! seg.isProtected)
                return word + " " + dv + " dB " + direction + " its neighbours - not a clear slip, so Natural rides it only partly ("
                       + liftOrCut (s) + " " + oneDecimal (s) + " dB of a sure " + oneDecimal (std::fabs (w) + std::fabs (s))
                       + " dB)";
        }

        if (seg.role == 3 && seg.appliedDb <= 0.0f && seg.kind == 0)
            return "Short/quiet sound (consonant or breath) - not lifted";
        if (seg.role == 2)
            return "Fade-out - follows its note, never lifted";
        if (seg.role == 1 && seg.kind == 0)
            return "Held note - follows its start";
        // Protection cancels the note's own move but not the phrase's, so kind 2 goes on to the
        // phrase wording.
        if (seg.isProtected && seg.kind != 2)
            return word + " you marked Protect expression - kept as performed";

        const int cause = seg.cause;
        // Kind 2 enters whatever its cause, because a cause describes the note while this gain
        // comes mainly from the phrase. The other causes let in here have no expressive wording
        // below.
        if (seg.kind == 2 || cause == 0 || cause == 1 || cause == 5 || cause > 9)
        {
            if (seg.kind == 1 && cause == 1)
                return word + " " + dv + " dB below its neighbours, same tone (likely off-mic or a level slip) - "
                       + suggestionTail (seg, withSuggestion);
            if (seg.kind == 1 && cause == 5)
                return word + " " + dv + " dB above its neighbours, same tone (likely too close or too hard) - "
                       + suggestionTail (seg, withSuggestion);
            if (seg.kind == 2)
                return "Phrase " + oneDecimal (seg.contextDb) + " dB " + (seg.contextDb < 0.0f ? "below" : "above")
                       + " section - " + suggestionTail (seg, withSuggestion);
            if (seg.kind == 1)
                return word + " " + dv + " dB " + direction + " its neighbours - " + suggestionTail (seg, withSuggestion);
            return "No change needed";
        }

        const std::string around = dv + " dB " + direction + " its neighbours";
        const std::string tail = expressionTail (seg, withSuggestion);
        switch (cause)
        {
            case 2: return "Sung/played softly (darker tone), " + around + " - " + tail;
            case 3: return "Whispered/breathy " + lowerWord + ", " + around + " - " + tail;
            case 4:
                // The presence needed for "brighter tone" grows with the level difference: at v =
                // 4 dB it is 0.35 * 4 + 4 = 5.4 dB, and anything less reads as "harder attack".
                return std::string ("Accent (")
                       + ((double) seg.presenceVsNeighboursDb >= 0.35 * v + 4.0 ? "brighter tone" : "harder attack")
                       + "), " + around + " - " + tail;
            case 6: return "Part of a build-up or fade, " + around + " - " + tail;
            case 7: return "Repeating level pattern, " + around + " - " + tail;
            case 8: return "Held peak of the phrase (emotional high point), " + around + " - " + tail;
            case 9: return "Word sung with emphasis, " + around + ", no sign of a mic slip - " + tail;
            default: return "No change needed"; // negative causes never come from the planner
        }
    }

    std::string gainText (double g)
    {
        // Catches values that would round to zero, so "+0.0" and "-0.0" never appear.
        if (std::fabs (g) < 0.05)
            return "0.0 dB";
        return (g > 0.0 ? "+" : "-") + oneDecimal (g) + " dB";
    }
}

std::string RidePlanner::describe (const Segment& segment, Source source, bool withSuggestion)
{
    // An empty tail leaves the separator dangling; it is removed before the length is limited.
    std::string text = describeCase (segment, source, withSuggestion);
    if (text.size() >= 3 && text.compare (text.size() - 3, 3, " - ") == 0)
        text.resize (text.size() - 3);
    // The limit counts bytes. The wording is plain ASCII, so a cut cannot split a character.
    constexpr std::size_t longest = 223;
    if (text.size() > longest)
        text.resize (longest);
    return text;
}

std::string RidePlanner::appliedText (const Segment& segment)
{
    // Kind 0 segments get no line even when they carry gain, since they mostly repeat the move
    // before them.
    if (std::fabs ((double) segment.suggestedDb) < 0.05 || segment.kind == 0)
        return {};
    std::string suffix;
    switch (segment.decision)
    {
        case decisionReject: suffix = " (rejected)"; break;
        case decisionReduce: suffix = " (reduced to half)"; break;
        // An amount of 0.75 reads "(75% of the suggestion)"; a kept suggestion gets no suffix.
        case decisionCustom: suffix = " (" + percent (segment.amount) + "% of the suggestion)"; break;
        default: break;
    }
    return "Suggested " + gainText (segment.suggestedDb) + "  ->  Applied " + gainText (segment.appliedDb) + suffix;
}

} // namespace gw
