// The move texts: why a segment is moved, and what is suggested and applied.

#include "engine/Plan.h"

#include <gtest/gtest.h>

#include <clocale>

namespace gw
{
namespace
{

// Builds segments by hand and compares, character for character, the sentences that
// RidePlanner::describe and RidePlanner::appliedText make of them. wordMove gives a segment with a
// cause, a level against its neighbours and a suggestion; with sets further fields on it, so one
// table row holds both the input and the expected text. No plan is built, so the texts rest on the
// fields set here and on the defaults of Segment. The last test switches the C library's locale
// for the whole process and puts it back before it checks the result.
Segment wordMove (float vs, int cause, float suggested, int kind = 1)
{
    Segment s;
    s.vsNeighboursDb = vs;
    s.cause = cause;
    s.suggestedDb = suggested;
    // Applied equals suggested here, as for a move nobody has decided on; a test that needs
    // another result overwrites this field itself.
    s.appliedDb = suggested;
    s.kind = kind;
    return s;
}

struct TextCase
{
    Segment segment;
    Source source;
    bool withSuggestion;
    const char* text;
};

// The segment comes in by value, so a change touches this copy and not the caller's. The parameter
// is a plain function pointer, which a lambda converts to only if it captures nothing.
Segment with (Segment s, void (*change) (Segment&))
{
    change (s);
    return s;
}

TEST (PlannerTexts, DescribeSaysWhyInTheSystemsWords)
{
    // The sign of the level picks "below" or "above" and the number is printed without it: -4.26
    // reads "4.3 dB below". Several rows pin which reason wins when more than one applies: a
    // protected word with role 3 gets the protected text, roles 1 and 2 win over the cause, and a
    // phrase (kind 2) ignores both protection and the withheld amount. The "sure" amount is
    // suggested plus withheld, so -0.2 and -0.8 read as 1.0 dB. An unlisted cause, 12, falls back
    // to the bare level.
    const TextCase cases[] = {
        { wordMove (-4.26f, 1, 1.5f), Source::Vocal, true,
          "Word 4.3 dB below its neighbours, same tone (likely off-mic or a level slip) - suggested lift 1.5 dB" },
        { wordMove (-4.26f, 1, 1.5f), Source::Vocal, false,
          "Word 4.3 dB below its neighbours, same tone (likely off-mic or a level slip)" },
        { wordMove (-4.26f, 1, 1.5f), Source::Guitar, true,
          "Note 4.3 dB below its neighbours, same tone (likely off-mic or a level slip) - suggested lift 1.5 dB" },
        { wordMove (5.04f, 5, -2.0f), Source::Vocal, true,
          "Word 5.0 dB above its neighbours, same tone (likely too close or too hard) - suggested cut 2.0 dB" },
        { wordMove (3.0f, 0, -0.5f), Source::Keys, true, "Note 3.0 dB above its neighbours - suggested cut 0.5 dB" },
        { wordMove (3.0f, 0, 0.02f), Source::Keys, true, "Note 3.0 dB above its neighbours - left as performed" },
        { wordMove (0.0f, 0, 0.0f, 0), Source::Vocal, true, "No change needed" },
        { with (wordMove (1.0f, 0, 1.2f, 2), [] (Segment& s) { s.contextDb = -3.46f; }), Source::Vocal, true,
          "Phrase 3.5 dB below section - suggested lift 1.2 dB" },
        { with (wordMove (1.0f, 4, -1.2f, 2), [] (Segment& s) { s.contextDb = 2.0f; }), Source::Vocal, false,
          "Phrase 2.0 dB above section" },
        { with (wordMove (5.0f, 4, -1.2f), [] (Segment& s) { s.expression = 0.24f; }), Source::Vocal, true,
          "Accent (harder attack), 5.0 dB above its neighbours - partly kept: suggested cut 1.2 dB (24% of a normal correction)" },
        { with (wordMove (5.0f, 4, -1.2f), [] (Segment& s) { s.expression = 0.24f; s.presenceVsNeighboursDb = 6.0f; }),
          Source::Vocal, false, "Accent (brighter tone), 5.0 dB above its neighbours - partly kept (24% of a normal correction)" },
        { with (wordMove (-6.0f, 3, 0.8f), [] (Segment& s) { s.expression = 0.1f; }), Source::Vocal, true,
          "Whispered/breathy word, 6.0 dB below its neighbours - kept as performed" },
        // The share is kept in single precision: 0.15f lies just above 0.15, 0.1499999f just below.
        { with (wordMove (-6.0f, 2, 0.8f), [] (Segment& s) { s.expression = 0.15f; }), Source::Vocal, false,
          "Sung/played softly (darker tone), 6.0 dB below its neighbours - partly kept (15% of a normal correction)" },
        { with (wordMove (-6.0f, 2, 0.8f), [] (Segment& s) { s.expression = 0.1499999f; }), Source::Vocal, false,
          "Sung/played softly (darker tone), 6.0 dB below its neighbours - kept as performed" },
        { with (wordMove (-6.0f, 3, 0.8f), [] (Segment& s) { s.expression = 0.4f; }), Source::Bass, false,
          "Whispered/breathy note, 6.0 dB below its neighbours - partly kept (40% of a normal correction)" },
        { with (wordMove (-5.0f, 2, 0.6f), [] (Segment& s) { s.expression = 0.5f; }), Source::Vocal, true,
          "Sung/played softly (darker tone), 5.0 dB below its neighbours - partly kept: suggested lift 0.6 dB (50% of a normal correction)" },
        { with (wordMove (4.0f, 6, -0.3f), [] (Segment& s) { s.expression = 1.0f; }), Source::Vocal, false,
          "Part of a build-up or fade, 4.0 dB above its neighbours - partly kept (100% of a normal correction)" },
        { with (wordMove (4.0f, 7, 0.0f, 0), [] (Segment& s) { s.expression = 0.05f; }), Source::Synth, true,
          "Repeating level pattern, 4.0 dB above its neighbours - kept as performed" },
        { with (wordMove (4.0f, 8, -0.4f), [] (Segment& s) { s.expression = 0.39f; }), Source::Vocal, true,
          "Held peak of the phrase (emotional high point), 4.0 dB above its neighbours - partly kept: suggested cut 0.4 dB (39% of a normal correction)" },
        { with (wordMove (8.0f, 9, -1.6f), [] (Segment& s) { s.expression = 0.533f; }), Source::Vocal, false,
          "Word sung with emphasis, 8.0 dB above its neighbours, no sign of a mic slip - partly kept (53% of a normal correction)" },
        { with (wordMove (-4.0f, 1, 0.03f), [] (Segment& s) { s.levelSlip = 1; }), Source::Vocal, true,
          "Level slip: 4.0 dB below the singing around it, same tone (off-mic, too close or a level jump) - left as performed" },
        { with (wordMove (4.5f, 1, -2.8f), [] (Segment& s) { s.levelSlip = 1; }), Source::General, false,
          "Level slip: 4.5 dB above the singing around it, same tone (off-mic, too close or a level jump)" },
        { with (wordMove (-4.0f, 0, 0.0f, 0), [] (Segment& s) { s.withheldDb = 0.66f; }), Source::Vocal, true,
          "Word 4.0 dB below its neighbours - left alone: not a clear slip, and Natural only corrects clear ones (a sure lift would be 0.7 dB)" },
        { with (wordMove (4.0f, 0, -0.2f), [] (Segment& s) { s.withheldDb = -0.8f; }), Source::Guitar, true,
          "Note 4.0 dB above its neighbours - not a clear slip, so Natural rides it only partly (cut 0.2 dB of a sure 1.0 dB)" },
        { with (wordMove (4.0f, 0, -0.2f), [] (Segment& s) { s.withheldDb = -0.8f; s.isProtected = 1; s.kind = 2; }),
          Source::Vocal, true, "Phrase 0.0 dB above section - suggested cut 0.2 dB" },
        { with (wordMove (-2.0f, 0, 0.0f, 0), [] (Segment& s) { s.role = 3; }), Source::Vocal, true,
          "Short/quiet sound (consonant or breath) - not lifted" },
        { with (wordMove (-2.0f, 0, 0.4f, 1), [] (Segment& s) { s.role = 3; s.isProtected = 1; }), Source::Vocal, true,
          "Word you marked Protect expression - kept as performed" },
        { with (wordMove (-9.0f, 4, 1.0f, 1), [] (Segment& s) { s.role = 2; }), Source::Vocal, true,
          "Fade-out - follows its note, never lifted" },
        { with (wordMove (-9.0f, 1, 1.0f, 0), [] (Segment& s) { s.role = 1; }), Source::Vocal, true,
          "Held note - follows its start" },
        { with (wordMove (-9.0f, 1, 1.0f, 1), [] (Segment& s) { s.isProtected = 1; }), Source::Keys, false,
          "Note you marked Protect expression - kept as performed" },
        { wordMove (-9.0f, 12, 1.0f), Source::Vocal, false, "Word 9.0 dB below its neighbours" },
    };
    for (const TextCase& c : cases)
    {
        const std::string text = RidePlanner::describe (c.segment, c.source, c.withSuggestion);
        EXPECT_EQ (text, c.text);
        // size() counts bytes, and the limit is checked on each row, so a longer wording has to
        // stay within it as well as match its row.
        EXPECT_LE (text.size(), 223u);
    }
}

TEST (PlannerTexts, AppliedTextStatesSuggestionDecisionAndResult)
{
    Segment s = wordMove (5.0f, 5, -2.4f);
    struct Case
    {
        Decision decision;
        float amount;
        const char* text;
    };
    // The percentage is rounded for display: 0.375 of -2.4 dB is -0.9 dB and reads "38%". In the
    // rejected row -2.4 times 0 gives a negative zero in floating point, yet the text must read
    // "0.0" without a minus sign.
    const Case cases[] = {
        { decisionKeep, 1.0f, "Suggested -2.4 dB  ->  Applied -2.4 dB" },
        { decisionReduce, 0.5f, "Suggested -2.4 dB  ->  Applied -1.2 dB (reduced to half)" },
        { decisionCustom, 0.375f, "Suggested -2.4 dB  ->  Applied -0.9 dB (38% of the suggestion)" },
        { decisionReject, 0.0f, "Suggested -2.4 dB  ->  Applied 0.0 dB (rejected)" },
    };
    for (const Case& c : cases)
    {
        // One segment serves all the rows, so decision, amount and applied level are all set anew
        // on each pass. The text takes the applied level from its own field, which is why it is
        // recomputed along with the amount.
        s.decision = c.decision;
        s.amount = c.amount;
        s.appliedDb = s.suggestedDb * c.amount;
        EXPECT_EQ (RidePlanner::appliedText (s), c.text);
    }
    // A lift carries an explicit plus sign, unlike the zero of a rejected move.
    EXPECT_EQ (RidePlanner::appliedText (wordMove (1.0f, 1, 1.5f)), "Suggested +1.5 dB  ->  Applied +1.5 dB");
    // No text at all comes back for a suggestion as small as 0.04 dB, nor, on the next line, for
    // kind 0, even with 2 dB suggested.
    EXPECT_EQ (RidePlanner::appliedText (wordMove (1.0f, 1, 0.04f)), "");
    EXPECT_EQ (RidePlanner::appliedText (wordMove (1.0f, 1, 2.0f, 0)), "");
}

TEST (PlannerTexts, NumbersIgnoreTheProcessLocale)
{
    // A host may switch the C library to a locale with a decimal comma; the texts stay the same.
    const char* previous = std::setlocale (LC_NUMERIC, nullptr);
    // Copied into a string at once, because the next setlocale call may overwrite the buffer this
    // pointer refers to.
    const std::string saved = previous != nullptr ? previous : "C";
    // A null result means that the locale is not installed and that nothing was changed. The check
    // below then runs under the previous locale and proves nothing about decimal commas, which is
    // why its failure message names the case.
    const bool switched = std::setlocale (LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    const std::string text = RidePlanner::appliedText (wordMove (1.0f, 1, 1.5f));
    // The locale belongs to the whole process, so it goes back before the check; otherwise later
    // tests would run with a decimal comma.
    std::setlocale (LC_NUMERIC, saved.c_str());
    EXPECT_EQ (text, "Suggested +1.5 dB  ->  Applied +1.5 dB") << (switched ? "with de_DE" : "locale not installed");
}

} // namespace
} // namespace gw
