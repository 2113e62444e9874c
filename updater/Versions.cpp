#include "Versions.h"

#include "UpdateSettings.h"

#include <limits>

namespace fernwick
{
namespace
{
/** The C library's decimal reading of a token (white space, optional sign, longest run of
    digits, the rest ignored), saturating at the limits of a 32-bit integer. */
int readNumber (const juce::String& token)
{
    auto p = token.getCharPointer();
    while (! p.isEmpty() && juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    constexpr juce::int64 limit = (juce::int64) std::numeric_limits<int>::max() + 1;
    juce::int64 value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = juce::jmin (limit, value * 10 + (juce::int64) (*p - '0'));

    if (negative)
        return (int) -value;
    return (int) juce::jmin (value, (juce::int64) std::numeric_limits<int>::max());
}

void splitVersion (const juce::String& version, juce::Array<int>& numbers, juce::String& tag)
{
    auto text = version.trim();
    if (text.startsWithIgnoreCase ("v"))
        text = text.substring (1);

    const int tagStart = text.indexOfAnyOf ("-+ ");
    auto numeric = text;
    tag = {};
    if (tagStart >= 0)
    {
        tag = text.substring (tagStart + 1).trim();
        numeric = text.substring (0, tagStart);
    }

    if (numeric.isEmpty())
        return;

    // Every "." separates a token, so empty tokens count (1..2 has three).
    int start = 0;
    for (;;)
    {
        const int dot = numeric.indexOfChar (start, '.');
        numbers.add (readNumber (numeric.substring (start, dot < 0 ? numeric.length() : dot)));
        if (dot < 0)
            break;
        start = dot + 1;
    }
}

int sign (juce::int64 value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

int compareTags (const juce::String& a, const juce::String& b)
{
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() == b.isEmpty() ? 0 : (a.isEmpty() ? 1 : -1);
    if (a == b)
        return 0;

    const auto stemOf = [] (const juce::String& tag)
    { return tag.trimCharactersAtEnd ("0123456789"); };
    const auto stemA = stemOf (a);
    const auto stemB = stemOf (b);
    if (stemA == stemB)
        return sign ((juce::int64) readNumber (a.substring (stemA.length()))
                     - (juce::int64) readNumber (b.substring (stemB.length())));

    return a.compareNatural (b, false) < 0 ? -1 : 1;
}

juce::CriticalSection& nonMacOSVersionLock()
{
    static juce::CriticalSection lock;
    return lock;
}

juce::String& nonMacOSVersionValue()
{
    static juce::String value;
    return value;
}
} // namespace

int compareVersions (const juce::String& a, const juce::String& b)
{
    juce::Array<int> numbersA, numbersB;
    juce::String tagA, tagB;
    splitVersion (a, numbersA, tagA);
    splitVersion (b, numbersB, tagB);

    for (int i = 0; i < juce::jmax (numbersA.size(), numbersB.size()); ++i)
    {
        const int partA = numbersA[i]; // 0 past the end of the shorter list
        const int partB = numbersB[i];
        if (partA != partB)
            return partA > partB ? 1 : -1;
    }
    return compareTags (tagA, tagB);
}

juce::String currentMacOSVersion()
{
#if JUCE_MAC
    // The framework reports "Mac OSX " followed by the product version.
    return juce::SystemStats::getOperatingSystemName().fromLastOccurrenceOf (" ", false, false).trim();
#else
    const juce::ScopedLock sl (nonMacOSVersionLock());
    return nonMacOSVersionValue();
#endif
}

void setNonMacOSVersion (const juce::String& version)
{
    const juce::ScopedLock sl (nonMacOSVersionLock());
    nonMacOSVersionValue() = version;
}

juce::String pageUrl (const juce::String& slug)
{
    const bool plainKey = slug.isNotEmpty() && slug.length() <= 40
                          && slug.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789-");
    return siteRoot() + (plainKey ? "/plugins/" + slug + ".html" : juce::String ("/"));
}
} // namespace fernwick
