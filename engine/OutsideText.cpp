#include "OutsideText.h"

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <initializer_list>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gw::outsidetext
{
namespace
{
bool isNameChar (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
        || c == ':' || c == '.';
}

bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

/** What the framework's JSON parser skips as white space (it looks at one byte). */
bool isJsonSpace (char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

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

/** Reads XML text once, front to back; every step moves forward. */
class XmlReader
{
public:
    XmlReader (const char* text, std::size_t length, const XmlBounds& limits) noexcept
        : s (text), end (text + length), bounds (limits)
    {
    }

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
            if (++depth > bounds.deepestNesting)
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
            if (++attributes > bounds.mostAttributes)
                return Verdict::tooMany;
            skipSpaces();
            if (s >= end || *s != '=')
                return Verdict::unsupported;
            ++s;
            skipSpaces();
            if (s >= end || (*s != '"' && *s != '\''))
                return Verdict::unsupported;
            if (const auto value = readQuoted(); value != Verdict::readable)
                return value;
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

    /** An attribute's quoted value. The parser appends each reference and each run of text
        between them to the value, and every append copies what the value holds so far: their
        number times the value's length is kept within a bound. */
    Verdict readQuoted() noexcept
    {
        const char* start = s;
        const char quote = *s++;
        unsigned long long references = 0;
        while (s < end)
        {
            if (*s == quote)
            {
                ++s;
                const auto length = (unsigned long long) (s - start);
                return references * length > mostCopiedByReferences ? Verdict::tooMany : Verdict::readable;
            }
            if (*s == '&')
            {
                if (! skipReference())
                    return Verdict::unsupported;
                ++references;
                continue;
            }
            ++s;
        }
        return Verdict::unsupported;
    }

    static constexpr unsigned long long mostCopiedByReferences = 1ull << 24;

    const char* s;
    const char* const end;
    const XmlBounds bounds;
};


/** Reads JSON text once, front to back; every step moves forward. Containers are counted on a
    stack of their opening characters, which the depth bound keeps short. */
class JsonReader
{
public:
    JsonReader (const char* text, std::size_t length, const JsonBounds& limits) noexcept
        : s (text), end (text + length), bounds (limits)
    {
    }

    Verdict run() noexcept
    {
        // The parser takes an object or an array at the top and nothing else.
        skipSpaces();
        if (s >= end || (*s != '{' && *s != '['))
            return Verdict::unsupported;

        bool valueDue = true;
        for (;;)
        {
            if (valueDue)
            {
                skipSpaces();
                if (s >= end)
                    return Verdict::unsupported;
                if (*s == '{' || *s == '[')
                {
                    if (depth >= bounds.deepestNesting || depth >= stackSize)
                        return Verdict::tooDeep;
                    opened[depth++] = *s++;
                    skipSpaces();
                    if (s < end && *s == closing())
                    {
                        ++s;
                        if (--depth == 0)
                            return Verdict::readable; // the parser reads no further than its top value
                        valueDue = false;
                        continue;
                    }
                    if (opened[depth - 1] == '{')
                        if (const auto name = readMemberName(); name != Verdict::readable)
                            return name;
                    continue;
                }
                if (! readScalar())
                    return Verdict::unsupported;
                valueDue = false;
                continue;
            }

            skipSpaces();
            if (s >= end)
                return Verdict::unsupported; // the text ends inside a container
            if (*s == ',')
            {
                ++s;
                skipSpaces();
                // The parser takes a comma before the closing bracket or brace.
                if (s < end && *s == closing())
                {
                    ++s;
                    if (--depth == 0)
                        return Verdict::readable;
                    continue;
                }
                if (opened[depth - 1] == '{')
                    if (const auto name = readMemberName(); name != Verdict::readable)
                        return name;
                valueDue = true;
                continue;
            }
            if (*s != closing())
                return Verdict::unsupported;
            ++s;
            if (--depth == 0)
                return Verdict::readable;
        }
    }

private:
    static constexpr int stackSize = 1024;

    char closing() const noexcept { return opened[depth - 1] == '{' ? '}' : ']'; }

    void skipSpaces() noexcept
    {
        while (s < end && isJsonSpace (*s))
            ++s;
    }

    bool skipWord (const char* word) noexcept
    {
        const auto n = std::strlen (word);
        if ((std::size_t) (end - s) < n || std::memcmp (s, word, n) != 0)
            return false;
        s += n;
        return true;
    }

    /** A member's name in double quotes, the colon after it and the space before its value. */
    Verdict readMemberName() noexcept
    {
        if (s >= end || *s != '"')
            return Verdict::unsupported;
        const char* start = s;
        if (! readString())
            return Verdict::unsupported;
        if (s - start <= 2) // the parser throws on an empty name, after interning nothing
            return Verdict::unsupported;
        if (++members > bounds.mostMembers)
            return Verdict::tooMany;
        skipSpaces();
        if (s >= end || *s != ':')
            return Verdict::unsupported;
        ++s;
        return Verdict::readable;
    }

    /** A string in the quotes at s (the parser takes single quotes for values too). */
    bool readString() noexcept
    {
        const char quote = *s++;
        while (s < end)
        {
            const char c = *s++;
            if (c == quote)
                return true;
            if (c == '\0')
                return false; // the parser's text ends here
            if (c != '\\')
                continue;
            if (s >= end || *s == '\0')
                return false;
            if (*s++ != 'u')
                continue; // the parser takes any other escaped character as it is
            for (int i = 0; i < 4; ++i, ++s)
                if (s >= end || hexValue (*s) < 0)
                    return false;
        }
        return false;
    }

    bool readScalar() noexcept
    {
        switch (*s)
        {
            case '"':
            case '\'':
                return readString();
            case 't': return skipWord ("true");
            case 'f': return skipWord ("false");
            case 'n': return skipWord ("null");
            default: return readNumber();
        }
    }

    /** -?digits(.digits*)?([eE][+-]?digits)? with at most 18 integer and 4 exponent digits: the
        parser sums the integer digits in 64 bits and the exponent's in an int, unchecked. */
    bool readNumber() noexcept
    {
        if (*s == '-')
            ++s;
        if (countDigits (18) <= 0)
            return false;
        if (s < end && *s == '.')
        {
            ++s;
            while (s < end && isDigit (*s))
                ++s;
        }
        if (s < end && (*s == 'e' || *s == 'E'))
        {
            ++s;
            if (s < end && (*s == '+' || *s == '-'))
                ++s;
            if (countDigits (4) <= 0)
                return false;
        }
        return true;
    }

    /** The digits at s, or -1 when there are more than `most`. */
    int countDigits (int most) noexcept
    {
        int n = 0;
        while (s < end && isDigit (*s))
        {
            if (++n > most)
                return -1;
            ++s;
        }
        return n;
    }

    const char* s;
    const char* const end;
    const JsonBounds bounds;
    char opened[stackSize] {};
    int depth = 0;
    int members = 0;
};
} // namespace

Verdict checkXml (const char* text, std::size_t length, const XmlBounds& bounds) noexcept
{
    if (text == nullptr)
        return Verdict::unsupported;
    if (length > bounds.mostBytes)
        return Verdict::tooLarge;
    return XmlReader (text, length, bounds).run();
}

Verdict checkJson (const char* text, std::size_t length, const JsonBounds& bounds) noexcept
{
    if (text == nullptr)
        return Verdict::unsupported;
    if (length > bounds.mostBytes)
        return Verdict::tooLarge;
    return JsonReader (text, length, bounds).run();
}

FileRead readFile (const char* path, std::size_t mostBytes, std::string& bytes)
{
    struct stat info {};
    if (::stat (path, &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? FileRead::missing : FileRead::failed;
    if (! S_ISREG (info.st_mode))
        return FileRead::notAFile;
    if ((unsigned long long) info.st_size > mostBytes)
        return FileRead::tooLarge;

    // Without blocking: what was a regular file a moment ago may be a FIFO by now.
    const int fd = ::open (path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? FileRead::missing : FileRead::failed;
    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        ::close (fd);
        return FileRead::notAFile;
    }

    // One byte more than the bound tells a file that grew past it since it was looked at.
    std::string text;
    text.resize (std::min<std::size_t> ((std::size_t) info.st_size, mostBytes) + 1);
    std::size_t got = 0;
    for (;;)
    {
        if (got == text.size())
        {
            if (text.size() > mostBytes)
                break;
            text.resize (std::min (mostBytes + 1, text.size() * 2 + 4096));
        }
        const auto n = ::read (fd, &text[got], text.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            ::close (fd);
            return FileRead::failed;
        }
        if (n == 0)
            break;
        got += (std::size_t) n;
    }
    ::close (fd);
    if (got > mostBytes)
        return FileRead::tooLarge;
    text.resize (got);
    bytes = std::move (text);
    return FileRead::read;
}
} // namespace gw::outsidetext
