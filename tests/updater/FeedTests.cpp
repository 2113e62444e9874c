// Reading the update feed into update information, the package address rule and the event form.
#include "UpdaterTestSupport.h"

#include <cmath>
#include <limits>

using updatertest::feedWith;
using updatertest::gainwright;

namespace
{
// 32 times two digits makes 64 hex digits, the length of a SHA-256 checksum.
const juce::String goodHash = juce::String::repeatedString ("ab", 32);

/** Points the domain (and the product page's root) at the maker's domain of these tests. */
struct MakerSite
{
    // Tests keep this as a named local, so that both settings last until the end of the test.
    gwtest::ScopedEnvironment root { fernwick::siteRootVariable, "https://maker.example" };
    gwtest::ScopedEnvironment domain { fernwick::makerDomainVariable, "maker.example" };
};

// Starts with a comma because feedWith adds it behind the entry's other members. The size goes in
// without quotes, so a caller can pass any JSON value, such as null or a quoted number.
juce::String packageJson (const juce::String& url, const juce::String& hash, const juce::String& bytes = "1234")
{
    return ", \"pkg\": {\"url\": \"" + url + "\", \"sha256\": \"" + hash + "\", \"bytes\": " + bytes + "}";
}
} // namespace

TEST (Feed, UnusableTextGivesNoAnswerButCurrentAndPage)
{
    const MakerSite site;
    // Each text fails one step later than a plain empty one: not JSON, not an object, no entry for
    // this product, an entry that is no object, and an entry without a version. A checkedAt of 0
    // marks that there was no answer.
    for (const juce::String text : { "", "not json", "[1, 2]", "{\"other\": {\"version\": \"2.0\"}}", "{\"gainwright\": 5}",
                                     "{\"gainwright\": {}}" })
    {
        const auto info = fernwick::parseUpdates (text, gainwright);
        EXPECT_FALSE (info.ok) << text;
        EXPECT_FALSE (info.newer) << text;
        EXPECT_EQ (info.checkedAt, 0) << text;
        EXPECT_EQ (info.current, "1.8.0");
        EXPECT_EQ (info.page, "https://maker.example/plugins/gainwright.html");
    }
}

TEST (Feed, VersionRules)
{
    const MakerSite site;
    const struct
    {
        // Raw JSON, quotes included, so the table can also hold a bare number or true. Lengths 32
        // and 33 sit on either side of the limit.
        juce::String versionJson;
        bool ok;
    } cases[] = {
        { "\"1.9.0\"", true },
        { "\" 1.9.0 \"", true },  // trimmed
        { "\"1.9.0-beta2\"", true },
        { "\"" + juce::String::repeatedString ("1", 32) + "\"", true },
        { "\"" + juce::String::repeatedString ("1", 33) + "\"", false },
        { "\"1.9.0-Beta\"", false },
        { "\"1.9.0+5\"", false },
        { "\"1.9 0\"", false },
        { "\"\"", false },
        { "2", true },            // a JSON number is read through its text
        { "true", true },         // the framework's text of true is "1"
    };
    for (const auto& c : cases)
    {
        const auto info = fernwick::parseUpdates ("{\"gainwright\": {\"version\": " + c.versionJson + "}}", gainwright);
        EXPECT_EQ (info.ok, c.ok) << c.versionJson;
        if (c.ok)
        {
            // The value is wrapped in an array so that the JSON parser can read it bare: 2 becomes
            // [2], whose first element has the text "2". Trimming then matches what the feed
            // reader keeps.
            EXPECT_EQ (info.latest, juce::JSON::parse ("[" + c.versionJson + "]")[0].toString().trim());
            EXPECT_GT (info.checkedAt, 0);
        }
    }
}

TEST (Feed, NewerNotesAndMinimumMacOS)
{
    const MakerSite site;
    auto info = fernwick::parseUpdates (feedWith ("1.8.0"), gainwright);
    EXPECT_TRUE (info.ok);
    EXPECT_FALSE (info.newer);
    EXPECT_EQ (info.notes, "Fixes");

    // Compared as plain text, 1.10.0 would sort before 1.8.0. It counts as newer because 10 is
    // greater than 8.
    info = fernwick::parseUpdates (feedWith ("1.10.0"), gainwright);
    EXPECT_TRUE (info.newer);

    // The letter takes two bytes in UTF-8, so 401 of them are 802 bytes. A cut by bytes would keep
    // only 200 letters.
    const auto notes = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 401);
    info = fernwick::parseUpdates ("{\"gainwright\": {\"version\": \"2.0\", \"notes\": " + juce::JSON::toString (notes) + "}}", gainwright);
    EXPECT_EQ (info.notes.length(), 400); // characters, not bytes
    EXPECT_EQ (info.notes, notes.substring (0, 400));

    // A usable minimum is kept trimmed. One that is too long, here 13 digits, or holds a letter
    // becomes empty, which means no minimum.
    const struct
    {
        juce::String minMacOS;
        juce::String kept;
    } minimums[] = { { "13.0", "13.0" }, { " 14.10 ", "14.10" }, { "1234567890123", "" }, { "13a", "" }, { "", "" } };
    for (const auto& m : minimums)
    {
        info = fernwick::parseUpdates (feedWith ("2.0", ", \"minMacOS\": \"" + m.minMacOS + "\""), gainwright);
        EXPECT_EQ (info.minMacOS, m.kept) << m.minMacOS;
        EXPECT_FALSE (info.osTooOld) << "no macOS version is known here";
    }
}

TEST (Feed, TooOldMacOSStopsTheInstallOnlyForANewerVersion)
{
    const MakerSite site;
    // Has to be set before parsing, which compares the minimum with it.
    fernwick::setNonMacOSVersion ("14.5");
    const auto package = packageJson ("https://maker.example/g.pkg", goodHash);

    // Compared part by part, 14.10 is later than 14.5 because 10 is greater than 5; read as
    // decimals it would be the other way round.
    auto info = fernwick::parseUpdates (feedWith ("2.0", ", \"minMacOS\": \"14.10\"" + package), gainwright);
    EXPECT_TRUE (info.osTooOld);
    EXPECT_FALSE (info.canInstall);

    // An equal version is enough: the minimum itself is included.
    info = fernwick::parseUpdates (feedWith ("2.0", ", \"minMacOS\": \"14.5\"" + package), gainwright);
    EXPECT_FALSE (info.osTooOld);
    EXPECT_TRUE (info.canInstall);

    info = fernwick::parseUpdates (feedWith ("1.8.0", ", \"minMacOS\": \"15\"" + package), gainwright);
    EXPECT_FALSE (info.osTooOld) << "not newer";
    EXPECT_TRUE (info.canInstall) << "still computed from the package";
    // The setting outlives the test, and other tests expect that no macOS version is known, so it
    // is cleared again.
    fernwick::setNonMacOSVersion ({});
}

TEST (Feed, PackageAddressRule)
{
    const MakerSite site;
    // The host must be the maker's domain or end in a dot and that domain: dl.maker.example
    // passes, evilmaker.example has no dot there and fails. Case is ignored in the host but not in
    // the scheme. A port is optional, but an empty one or one above 65535, such as 99999, is
    // refused.
    const struct
    {
        const char* url;
        bool allowed;
    } addresses[] = {
        { "https://maker.example/g.pkg", true },
        { "https://dl.maker.example/g.pkg", true },
        { "https://DL.Maker.Example/g.pkg", true },
        { "https://maker.example:443/g.pkg", true },
        { "https://maker.example", true },
        { "http://maker.example/g.pkg", false },
        { "HTTPS://maker.example/g.pkg", false },
        { "ftp://maker.example/g.pkg", false },
        { "https://evilmaker.example/g.pkg", false },
        { "https://maker.example.evil.example/g.pkg", false },
        { "https://other.example/g.pkg", false },
        // The authority is read strictly: a user part, a query or fragment before the path,
        // a back-slash or white space would let a look-alike address reach another host.
        { "https://maker.example:x@evil.example/p.pkg", false },
        { "https://maker.example@evil.example/p.pkg", false },
        { "https://evil.example?.maker.example", false },
        { "https://evil.example#.maker.example", false },
        { "https://evil.example\\\\.maker.example/p.pkg", false },
        { "https://evil.example .maker.example/p.pkg", false },
        { "https://maker.example:/g.pkg", false },
        { "https://maker.example:99999/g.pkg", false },
        { "https:///maker.example/g.pkg", false },
        { "https://.maker.example/g.pkg", false },
        { "https://maker..example/g.pkg", false },
        { "https://maker.example%2f@evil.example/g.pkg", false },
        { "", false },
    };
    for (const auto& a : addresses)
    {
        const auto info = fernwick::parseUpdates (feedWith ("2.0", packageJson (a.url, goodHash)), gainwright);
        EXPECT_EQ (info.canInstall, a.allowed) << a.url;
        // The address is kept even when it is refused; only canInstall changes. The expected text
        // goes through the JSON parser because the back-slash row holds an escaped pair, which is
        // read as a single back-slash.
        EXPECT_EQ (info.url, juce::JSON::parse ("[\"" + juce::String (a.url) + "\"]")[0].toString());
    }
}

TEST (Feed, ChecksumAndSize)
{
    const MakerSite site;
    const juce::String url = "https://maker.example/g.pkg";
    // Trimmed and in either case, the checksum must be exactly 64 hex digits. The refused rows
    // have 63 digits, 65 digits, and a "g" in first place.
    const struct
    {
        juce::String hash;
        bool allowed;
    } hashes[] = {
        { goodHash, true },
        { goodHash.toUpperCase(), true },
        { " " + goodHash + " ", true },
        { goodHash.substring (1), false },
        { goodHash + "a", false },
        { goodHash.replaceSection (0, 1, "g"), false },
    };
    for (const auto& h : hashes)
    {
        const auto info = fernwick::parseUpdates (feedWith ("2.0", packageJson (url, h.hash)), gainwright);
        EXPECT_EQ (info.canInstall, h.allowed) << h.hash;
        if (h.allowed)
        {
            // All accepted spellings end up trimmed and in lower case, the form sha256Of returns,
            // so the two can be compared as text.
            EXPECT_EQ (info.sha256, goodHash);
        }
    }

    // Fractions are cut towards zero, so -7.5 gives -7 and not -8. Values outside the 64-bit range
    // stop at its ends, and null counts as 0.
    const struct
    {
        const char* bytesJson;
        juce::int64 bytes;
    } sizes[] = {
        { "1234.9", 1234 },
        { "-7.5", -7 },
        { "\"1234\"", 1234 },
        { "1e300", std::numeric_limits<juce::int64>::max() },
        { "-1e300", std::numeric_limits<juce::int64>::min() },
        { "null", 0 },
    };
    for (const auto& s : sizes)
        EXPECT_EQ (fernwick::parseUpdates (feedWith ("2.0", packageJson (url, goodHash, s.bytesJson)), gainwright).bytes, s.bytes)
            << s.bytesJson;
    EXPECT_EQ (fernwick::parseUpdates (feedWith ("2.0"), gainwright).bytes, 0) << "missing";
}

TEST (Feed, OutsideNumbersAreClampedToThe64BitRange)
{
    // In C++, converting NaN or an out-of-range double to an integer is undefined, so these values
    // must be caught before the cast.
    EXPECT_EQ (fernwick::toInt64Clamped (std::nan ("")), 0);
    EXPECT_EQ (fernwick::toInt64Clamped (std::numeric_limits<double>::infinity()), std::numeric_limits<juce::int64>::max());
    EXPECT_EQ (fernwick::toInt64Clamped (-std::numeric_limits<double>::infinity()), std::numeric_limits<juce::int64>::min());
    // This is 2^63, one more than the largest 64-bit value. That largest value has no exact double
    // and rounds up to 2^63, so the upper check has to include equality. The lower end, -2^63, is
    // exact and valid.
    EXPECT_EQ (fernwick::toInt64Clamped (9223372036854775808.0), std::numeric_limits<juce::int64>::max());
    EXPECT_EQ (fernwick::toInt64Clamped (-9223372036854775808.0), std::numeric_limits<juce::int64>::min());
    EXPECT_EQ (fernwick::toInt64Clamped (1700000000123.7), 1700000000123);
}

TEST (Feed, InfoEventHasItsPropertiesInOrderWithoutPackageAddressAndChecksum)
{
    const MakerSite site;
    const auto info = fernwick::parseUpdates (feedWith ("2.0", packageJson ("https://maker.example/g.pkg", goodHash)), gainwright);
    const auto event = info.toVar();
    const auto& properties = event.getDynamicObject()->getProperties();

    const char* names[] = { "type", "ok", "newer", "skipped", "canInstall", "osTooOld", "minMacOS", "current",
                            "latest", "notes", "page", "bytes", "checkedAt" };
    // Fatal on purpose: the loop below indexes names by the number of properties. An exact count
    // also shows that neither the package address nor the checksum has slipped into the event.
    ASSERT_EQ (properties.size(), (int) std::size (names));
    for (int i = 0; i < properties.size(); ++i)
        EXPECT_EQ (properties.getName (i).toString(), names[i]);

    EXPECT_EQ (event["type"].toString(), "info");
    EXPECT_TRUE ((bool) event["canInstall"]);
    EXPECT_EQ (event["latest"].toString(), "2.0");
    // The size is a 64-bit integer in the info but travels in the event as a double.
    EXPECT_TRUE (event["bytes"].isDouble());
    EXPECT_DOUBLE_EQ ((double) event["checkedAt"], (double) info.checkedAt);
}
