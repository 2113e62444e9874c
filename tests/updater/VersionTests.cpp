// Version ordering, the macOS version where there is none, and the product page address.
#include "UpdaterTestSupport.h"

using fernwick::compareVersions;

namespace
{
// One row of the ordering table. The tests compare for equality and negate the value for the
// swapped pair, so expected has to be exactly -1, 0 or 1; -1 means that a sorts before b.
struct Order
{
    const char* a;
    const char* b;
    int expected; // compareVersions (a, b)
};

// Missing fields count as 0, so 1.8 equals 1.8.0. A suffix after a hyphen, a plus sign or a space
// ranks below the plain version, while letters glued to a number are ignored. Digit runs inside a
// suffix are compared as numbers, which puts beta2 before beta10.
const Order orders[] = {
    { "1.8", "1.8.0", 0 },
    { "1.8.0", "v1.8.0", 0 },
    { "v1.8.0", "V1.8.0 ", 0 },
    { "1.10.0", "1.9.9", 1 },
    { "2", "1.99.99", 1 },
    { "1.8.0-beta", "1.8.0", -1 },
    { "1.8.0+5", "1.8.0", -1 },
    { "1.8.0 beta", "1.8.0", -1 },
    { "2.0-beta2", "2.0-beta10", -1 },
    { "2.0-rc", "2.0-rc1", -1 },
    { "2.0-rc-2", "2.0-rc-10", -1 },
    { "2.0-beta02", "2.0-beta2", 0 },
    { "2.0-alpha", "2.0-beta", -1 },
    { "2.0-ALPHA", "2.0-beta", -1 },   // natural order ignores letter case
    { "2.0-beta.3", "2.0-beta.10", -1 },
    { "1.2.x", "1.2.0", 0 },
    { "1.2.8a", "1.2.8", 0 },           // digits first, the rest ignored
    { "", "0", 0 },
    { "", "0.0.1", -1 },
    { "1..2", "1.0.2", 0 },             // empty tokens count as 0
    { "vv1", "0", 0 },                  // only one leading v is dropped
    { "14.5", "14.10", -1 },            // numbers, not text order
    { "99999999999", "2147483647", 0 }, // saturates at the 32-bit limit
    { "-1", "0", -1 },
};
} // namespace

TEST (Versions, OrderTable)
{
    for (const auto& order : orders)
    {
        EXPECT_EQ (compareVersions (order.a, order.b), order.expected) << order.a << " vs " << order.b;
        EXPECT_EQ (compareVersions (order.b, order.a), -order.expected) << order.b << " vs " << order.a;
    }
}

TEST (Versions, EveryVersionEqualsItselfAndTheOrderIsTransitive)
{
    // Entries stand in strictly rising order and all 13 x 13 pairs are compared, so position alone
    // gives the expected sign. A new entry must go in its exact place and must not equal another:
    // 1.0.0 beside 1.0 would be expected to differ.
    const char* sorted[] = { "", "0.9", "1.0-alpha", "1.0-beta", "1.0-beta2", "1.0-beta10",
                             "1.0-rc", "1.0-rc1", "1.0", "1.0.1", "1.2", "1.10", "2" };
    const int count = (int) std::size (sorted);
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < count; ++j)
            EXPECT_EQ (compareVersions (sorted[i], sorted[j]), i < j ? -1 : (i > j ? 1 : 0))
                << sorted[i] << " vs " << sorted[j];
}

TEST (Versions, NoMacOSVersionHereUnlessOneIsSet)
{
    EXPECT_EQ (fernwick::currentMacOSVersion(), "");
    fernwick::setNonMacOSVersion ("14.5");
    EXPECT_EQ (fernwick::currentMacOSVersion(), "14.5");
    // The value set above outlives this test, so it is cleared for whichever test runs next.
    // EXPECT_EQ carries on after a failure and still reaches this line; ASSERT_EQ would return
    // early and skip it.
    fernwick::setNonMacOSVersion ({});
}

TEST (ProductPage, SlugTable)
{
    const gwtest::ScopedEnvironment site (fernwick::siteRootVariable, "https://maker.example/");
    // A slug becomes a page only with 1 to 40 lower-case letters, digits or hyphens; the rows of
    // 40 and 41 letters pin that limit. Other input gives the site root, so ../x cannot lead to
    // another path.
    const struct
    {
        juce::String slug;
        juce::String page;
    } pages[] = {
        { "gainwright", "https://maker.example/plugins/gainwright.html" },
        { "a-b-9", "https://maker.example/plugins/a-b-9.html" },
        { juce::String::repeatedString ("a", 40), "https://maker.example/plugins/" + juce::String::repeatedString ("a", 40) + ".html" },
        { juce::String::repeatedString ("a", 41), "https://maker.example/" },
        { "Gainwright", "https://maker.example/" },
        { "gain.wright", "https://maker.example/" },
        { "../x", "https://maker.example/" },
        { "", "https://maker.example/" },
    };
    for (const auto& page : pages)
        EXPECT_EQ (fernwick::pageUrl (page.slug), page.page) << page.slug;
}

TEST (Settings, SiteRootIsTrimmedAndMustBeSecure)
{
    // The refused rows below expect this root, so it is read from the function itself instead of
    // being repeated here. The return value is made before the scoped variable is destroyed.
    const auto builtIn = [] {
        const gwtest::ScopedEnvironment none (fernwick::siteRootVariable, "");
        return fernwick::siteRoot();
    }();
    EXPECT_TRUE (builtIn.startsWith ("https://")) << builtIn;
    EXPECT_FALSE (builtIn.endsWith ("/"));

    // Trailing slashes go, both of them in the first row, while a port stays. The reserved label
    // has to come last: maker.example.com is an ordinary name under com, so the built-in root is
    // used.
    const struct
    {
        const char* configured;
        juce::String used;
    } roots[] = {
        { "https://maker.example//", "https://maker.example" },
        { "https://maker.example:8443", "https://maker.example:8443" },
        { "http://127.0.0.1:8080", "http://127.0.0.1:8080" },  // loopback: the tests' server
        { "http://maker.example", builtIn },                   // plain http elsewhere: refused
        { "https://maker.example/sub", builtIn },              // a root has no path
        { "https://user@maker.example", builtIn },
        { "ftp://maker.example", builtIn },
        { "https://updates.elsewhere.com", builtIn },          // a real outside host: refused
        { "https://maker.example.com", builtIn },
    };
    for (const auto& root : roots)
    {
        const gwtest::ScopedEnvironment site (fernwick::siteRootVariable, root.configured);
        EXPECT_EQ (fernwick::siteRoot(), root.used) << root.configured;
    }
}

// The environment may point the updater at this machine or at the names reserved for tests,
// never at another real server: a user's environment must not choose where updates come from.
TEST (Settings, RunTimeDomainOnlyNamesHostsThatStayOnThisMachine)
{
    const auto builtIn = [] {
        const gwtest::ScopedEnvironment none (fernwick::makerDomainVariable, "");
        return fernwick::makerDomain();
    }();
    // Letter case is folded, so Maker.Example comes back as maker.example. Again the last label
    // decides: maker.example.org is a name under org and falls back to the built-in domain.
    const struct
    {
        const char* configured;
        juce::String used;
    } domains[] = {
        { "127.0.0.1", "127.0.0.1" },
        { "localhost", "localhost" },
        { "Maker.Example", "maker.example" },
        { "pkg.test", "pkg.test" },
        { "elsewhere.com", builtIn },
        { "example.com", builtIn },
        { "maker.example.org", builtIn },
    };
    for (const auto& domain : domains)
    {
        const gwtest::ScopedEnvironment set (fernwick::makerDomainVariable, domain.configured);
        EXPECT_EQ (fernwick::makerDomain(), domain.used) << domain.configured;
    }
}
