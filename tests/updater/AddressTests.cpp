// Strict reading of addresses and the resolution of redirect targets.
#include "UpdaterTestSupport.h"

// The host comes back in lower case, while path and query keep their form. User names,
// backslashes, tabs, underscores, a trailing dot and a query or fragment directly after the host
// make the address invalid. Ports 0 and 65536 lie just outside the accepted range.
TEST (Address, StrictAuthority)
{
    const struct
    {
        const char* url;
        bool valid;
        const char* host;
        // -1 when the address names no port.
        int port;
        const char* rest;
    } cases[] = {
        { "https://Maker.Example/a/b?c", true, "maker.example", -1, "/a/b?c" },
        { "https://maker.example:8443", true, "maker.example", 8443, "" },
        { "http://127.0.0.1:5000/x", true, "127.0.0.1", 5000, "/x" },
        { "http://[::1]:5000/x", true, "[::1]", 5000, "/x" },
        { "https://a@b.example/", false, "", -1, "" },
        { "https://b.example?x", false, "", -1, "" },
        { "https://b.example#x", false, "", -1, "" },
        { "https://b.example\\x/", false, "", -1, "" },
        { "https://b.example\t/", false, "", -1, "" },
        { "https://b.example:0/", false, "", -1, "" },
        { "https://b.example:65536/", false, "", -1, "" },
        { "https://b_example/", false, "", -1, "" },
        { "https://b.example./", false, "", -1, "" },
        { "https://", false, "", -1, "" },
        { "maker.example/x", false, "", -1, "" },
        { "://maker.example/x", false, "", -1, "" },
    };
    for (const auto& c : cases)
    {
        const auto address = fernwick::parseAddress (c.url);
        EXPECT_EQ (address.valid, c.valid) << c.url;
        // The other fields are compared for valid addresses alone.
        if (c.valid)
        {
            EXPECT_EQ (address.host, c.host) << c.url;
            EXPECT_EQ (address.port, c.port) << c.url;
            EXPECT_EQ (address.rest, c.rest) << c.url;
        }
    }
}

TEST (Address, PlainHttpOnlyToLoopback)
{
    for (const char* url : { "https://maker.example", "http://127.0.0.1:1", "http://localhost", "http://[::1]" })
        EXPECT_TRUE (fernwick::hasSecureScheme (fernwick::parseAddress (url))) << url;
    for (const char* url : { "http://maker.example", "http://127.0.0.2", "Https://maker.example", "file://localhost/x", "ftp://127.0.0.1" })
        EXPECT_FALSE (fernwick::hasSecureScheme (fernwick::parseAddress (url))) << url;
}

// Resolving does not judge the target: a plain http address comes back as it is, merely trimmed.
// An empty location gives an empty result.
TEST (Address, RedirectTargets)
{
    // A relative name replaces everything after the last slash of the path, query included:
    // "feed.json?x=1" becomes "next.json". Scheme, host and port are kept.
    const juce::String base = "https://maker.example:8443/dir/feed.json?x=1";
    const struct
    {
        const char* location;
        const char* resolved;
    } cases[] = {
        { "https://cdn.maker.example/f", "https://cdn.maker.example/f" },
        { " http://evil.example/f ", "http://evil.example/f" },
        { "//cdn.maker.example/f", "https://cdn.maker.example/f" },
        { "/other.json", "https://maker.example:8443/other.json" },
        { "next.json", "https://maker.example:8443/dir/next.json" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (fernwick::resolveRedirect (base, c.location), c.resolved) << c.location;
    // With no path in the base, a slash is put in between.
    EXPECT_EQ (fernwick::resolveRedirect ("https://maker.example", "a.json"), "https://maker.example/a.json");
}
