#include "StateTextCheck.h"

#include <cstring>
#include <initializer_list>

namespace gw::statetext
{
namespace
{
bool isNameChar (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
        || c == ':' || c == '.';
}

bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

int hexValue (char c) noexcept
{
    if (isDigit (c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

char lower (char c) noexcept { return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c; }

/** Reads the text once, front to back; every step moves forward. */
class Reader
{
public:
    Reader (const char* text, std::size_t length) noexcept : s (text), end (text + length) {}

    Verdict run() noexcept
    {
        // Before the document element: spaces, the XML header and comments only.
        for (;;)
        {
            skipSpaces();
            if (at ("<?") || at ("<!--"))
            {
                if (! skipMarkup())
                    return Verdict::unsupported;
                continue;
            }
            break;
        }
        if (! (s + 1 < end && *s == '<' && isNameChar (s[1])))
            return Verdict::unsupported;

        int depth = 0;
        while (s < end)
        {
            if (*s == '&')
            {
                if (! skipReference())
                    return Verdict::unsupported;
                continue;
            }
            if (*s != '<')
            {
                ++s;
                continue;
            }
            // Inside an element the parser steps over a processing instruction, finds text after
            // it, steps back to read the text from where it was, and stops at the instruction's
            // "<" again: it never gets past. The plug-in writes none there.
            if (at ("<?"))
                return Verdict::unsupported;
            if (at ("<!--") || at ("<![CDATA["))
            {
                if (! skipMarkup())
                    return Verdict::unsupported;
                continue;
            }
            if (at ("</"))
            {
                // The parser closes the innermost element at any "</", whatever name follows.
                const void* close = std::memchr (s, '>', (std::size_t) (end - s));
                if (close == nullptr)
                    return Verdict::unsupported;
                s = static_cast<const char*> (close) + 1;
                if (--depth == 0)
                    return Verdict::readable; // the parser reads no further than its document element
                continue;
            }

            bool opens = false;
            const auto tag = readTag (opens);
            if (tag != Verdict::readable)
                return tag;
            if (! opens)
            {
                if (depth == 0)
                    return Verdict::readable; // an empty document element
                continue;
            }
            if (++depth > deepestNesting)
                return Verdict::tooDeep;
        }
        return Verdict::unsupported; // the text ends inside an element: the parser reads no whole document
    }

private:
    bool at (const char* token) const noexcept
    {
        const auto n = std::strlen (token);
        return (std::size_t) (end - s) >= n && std::memcmp (s, token, n) == 0;
    }

    void skipSpaces() noexcept
    {
        while (s < end && isSpace (*s))
            ++s;
    }

    /** Past the end of the text from `from`, or false when it is missing. */
    bool skipPast (const char* from, const char* token) noexcept
    {
        const auto n = std::strlen (token);
        for (const char* p = from; p + n <= end; ++p)
            if (std::memcmp (p, token, n) == 0)
            {
                s = p + n;
                return true;
            }
        return false;
    }

    /** A processing instruction, comment or CDATA section (s is at its "<"). */
    bool skipMarkup() noexcept
    {
        if (at ("<?"))
            return skipPast (s + 2, "?>");
        if (at ("<!--"))
            return skipPast (s + 4, "-->");
        return skipPast (s + 9, "]]>");
    }

    /** An entity or character reference that the parser replaces by exactly one character (s is
        at its "&"). Others would have the parser look for a declaration, or step past the ";" or
        the closing quote, or insert a character that is no Unicode scalar value. */
    bool skipReference() noexcept
    {
        ++s;
        for (const char* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            const auto n = std::strlen (name);
            if ((std::size_t) (end - s) < n)
                continue;
            bool same = true;
            for (std::size_t i = 0; i < n && same; ++i)
                same = lower (s[i]) == name[i];
            if (same)
            {
                s += n;
                return true;
            }
        }

        if (s >= end || *s != '#')
            return false;
        ++s;
        const bool hex = s < end && (*s == 'x' || *s == 'X');
        if (hex)
            ++s;
        long value = 0;
        int digits = 0;
        for (; s < end && *s != ';'; ++s, ++digits)
        {
            const int d = hex ? hexValue (*s) : (isDigit (*s) ? *s - '0' : -1);
            if (d < 0 || digits >= (hex ? 6 : 7))
                return false;
            value = value * (hex ? 16 : 10) + d;
        }
        if (s >= end || digits == 0)
            return false;
        ++s; // the ";"
        return value >= 1 && value <= 0x10ffff && ! (value >= 0xd800 && value <= 0xdfff);
    }

    /** A start tag with its attributes (s is at its "<"); `opens` tells whether content follows. */
    Verdict readTag (bool& opens) noexcept
    {
        ++s;
        if (! readName())
            return Verdict::unsupported;
        int attributes = 0;
        for (;;)
        {
            skipSpaces();
            if (s >= end)
                return Verdict::unsupported;
            if (at ("/>"))
            {
                s += 2;
                opens = false;
                return Verdict::readable;
            }
            if (*s == '>')
            {
                ++s;
                opens = true;
                return Verdict::readable;
            }
            if (! readName())
                return Verdict::unsupported;
            if (++attributes > mostAttributes)
                return Verdict::tooManyAttributes;
            skipSpaces();
            if (s >= end || *s != '=')
                return Verdict::unsupported;
            ++s;
            skipSpaces();
            if (s >= end || (*s != '"' && *s != '\''))
                return Verdict::unsupported;
            if (! readQuoted())
                return Verdict::unsupported;
        }
    }

    /** A name of ASCII name characters, ending where the parser's name ends. */
    bool readName() noexcept
    {
        const char* start = s;
        while (s < end && isNameChar (*s))
            ++s;
        // A byte above 0x7f might continue the name for the parser (a letter outside ASCII).
        return s > start && (s >= end || (unsigned char) *s < 0x80);
    }

    bool readQuoted() noexcept
    {
        const char quote = *s++;
        while (s < end)
        {
            if (*s == quote)
            {
                ++s;
                return true;
            }
            if (*s == '&')
            {
                if (! skipReference())
                    return false;
                continue;
            }
            ++s;
        }
        return false;
    }

    const char* s;
    const char* const end;
};
} // namespace

Verdict check (const char* text, std::size_t length) noexcept
{
    if (text == nullptr)
        return Verdict::unsupported;
    return Reader (text, length).run();
}
} // namespace gw::statetext
