#pragma once

#include <juce_core/juce_core.h>

/** The rules every address the updater connects to must pass. The authority of an address is
    read strictly (no user part, no query or fragment before the path, no back-slash or white
    space), so that the host that is checked is the host the network layer connects to. */
namespace fernwick
{
struct Address
{
    bool valid = false;
    juce::String scheme;   ///< as written, letter case kept
    juce::String host;     ///< lower-case; an IPv6 literal keeps its brackets
    int port = -1;         ///< -1 when the address names none
    juce::String rest;     ///< everything after the authority: empty or beginning with "/"
};

/** Splits "scheme://authority/rest". Invalid when the scheme or the authority is malformed. */
Address parseAddress (const juce::String& url);

/** A lower-case DNS name made of non-empty labels, or a bracketed IPv6 literal. */
bool isHostName (const juce::String& host);

/** 127.0.0.1, localhost or [::1]: traffic that never leaves this machine. */
bool isLoopbackHost (const juce::String& host);

/** https, or plain http to a loopback host (the tests' local server); nothing else. */
bool hasSecureScheme (const Address& address);

/** The host is the maker's domain or one of its subdomains. */
bool isMakerHost (const juce::String& host);

/** An address the updater may download from or be redirected to: a secure scheme on the
    maker's domain. */
bool isMakerAddress (const juce::String& url);

/** The absolute address a redirect's Location value names, resolved against the address that
    answered with it. Empty when it cannot be resolved. */
juce::String resolveRedirect (const juce::String& base, const juce::String& location);
} // namespace fernwick
