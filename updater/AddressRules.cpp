/*
 * Splits an address into its parts and decides from them whether the updater may connect to it.
 * parseAddress sets the valid flag last, once scheme, authority, port and host have passed, and
 * hasSecureScheme tests that flag first, so a partly filled Address is refused. isMakerAddress
 * adds the domain test on the same parsed host. resolveRedirect merely builds text, so its result
 * still has to go through isMakerAddress before it is used.
 */
#include "AddressRules.h"

#include "UpdateSettings.h"

namespace fernwick
{
namespace
{
bool isSchemeText (const juce::String& scheme)
{
    return scheme.isNotEmpty() && juce::CharacterFunctions::isLetter (scheme[0])
           && scheme.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+.-");
}

// An '@' would make everything before it a user part and move the real host behind it. A '?' or
// '#' lands here when no slash precedes it, because the authority runs up to the first slash.
bool hasForbiddenAuthorityCharacter (const juce::String& authority)
{
    for (auto p = authority.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c == '@' || c == '?' || c == '#' || c == '\\' || juce::CharacterFunctions::isWhitespace (c)
            || c < 0x20 || c == 0x7f)
            return true;
    }
    return false;
}

/** "1".."65535" written with digits only; -1 otherwise. */
int readPort (const juce::String& text)
{
    // Five digits at most keep getIntValue clear of overflow. "65536" gets past this test and
    // fails the range check below.
    if (text.isEmpty() || text.length() > 5 || ! text.containsOnly ("0123456789"))
        return -1;
    const int port = text.getIntValue();
    return port >= 1 && port <= 65535 ? port : -1;
}

bool isDnsName (const juce::String& host)
{
    // Capitals fail here, so the caller has to lower the case first.
    if (host.isEmpty() || host.length() > 253 || ! host.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789.-"))
        return false;
    // Empty tokens are kept, so "a..b" yields an empty middle label and is refused.
    juce::StringArray labels;
    labels.addTokens (host, ".", "");
    for (const auto& label : labels)
        if (label.isEmpty() || label.length() > 63)
            return false;
    return true;
}
} // namespace

bool isHostName (const juce::String& host)
{
    if (host.startsWithChar ('['))
        return host.length() > 2 && host.endsWithChar (']')
               && host.substring (1, host.length() - 1).containsOnly ("0123456789abcdef:.");
    return isDnsName (host);
}

Address parseAddress (const juce::String& url)
{
    Address address;
    const int schemeEnd = url.indexOf ("://");
    // Covers both a missing separator (-1) and an empty scheme (0).
    if (schemeEnd <= 0)
        return address;

    address.scheme = url.substring (0, schemeEnd);
    const auto afterScheme = url.substring (schemeEnd + 3);
    const int slash = afterScheme.indexOfChar ('/');
    const auto authority = slash < 0 ? afterScheme : afterScheme.substring (0, slash);
    address.rest = slash < 0 ? juce::String() : afterScheme.substring (slash);

    if (! isSchemeText (address.scheme) || authority.isEmpty() || hasForbiddenAuthorityCharacter (authority))
        return address;

    // The port separator is the last ':' outside an IPv6 literal's brackets.
    const int closing = authority.lastIndexOfChar (']');
    const int colon = authority.lastIndexOfChar (':');
    auto hostText = authority;
    // In "[::1]:8080" the last colon is at 5 and the bracket at 4, so a port follows. In "[::1]"
    // the last colon is at 2, inside the brackets, and the whole text is the host.
    if (colon > closing)
    {
        address.port = readPort (authority.substring (colon + 1));
        if (address.port < 0)
            return address;
        hostText = authority.substring (0, colon);
    }

    address.host = hostText.toLowerCase();
    address.valid = isHostName (address.host);
    return address;
}

bool isLoopbackHost (const juce::String& host)
{
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

bool hasSecureScheme (const Address& address)
{
    // Letter case matters: only the exact scheme names are accepted.
    return address.valid
           && (address.scheme == "https" || (address.scheme == "http" && isLoopbackHost (address.host)));
}

bool isMakerHost (const juce::String& host)
{
    const auto domain = makerDomain();
    // The added dot demands a whole label: for the domain "a.b", "x.a.b" matches and "xa.b" does
    // not.
    return domain.isNotEmpty() && (host == domain || host.endsWith ("." + domain));
}

bool isMakerAddress (const juce::String& url)
{
    const auto address = parseAddress (url);
    return hasSecureScheme (address) && isMakerHost (address.host);
}

juce::String resolveRedirect (const juce::String& base, const juce::String& location)
{
    const auto target = location.trim();
    const auto from = parseAddress (base);
    if (target.isEmpty() || ! from.valid)
        return {};

    if (target.contains ("://"))
        return target;

    const auto origin = from.scheme + "://" + from.host + (from.port > 0 ? ":" + juce::String (from.port) : juce::String());
    // Must come before the single slash test, which would match this form too and put the host
    // into the path.
    if (target.startsWith ("//"))
        return from.scheme + ":" + target;
    if (target.startsWithChar ('/'))
        return origin + target;

    // A relative reference replaces the last segment of the base's path.
    auto path = from.rest.upToFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false);
    // With the base path "/a/b", this keeps "/a/", so "c" resolves to "/a/c". A path without a
    // slash becomes empty and is replaced by "/" below.
    path = path.substring (0, path.lastIndexOfChar ('/') + 1);
    return origin + (path.isEmpty() ? "/" : path) + target;
}
} // namespace fernwick
