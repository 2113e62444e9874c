// The feed over TLS. The test makes a throwaway certificate authority and a certificate for
// 127.0.0.1, serves the feed with it, and trusts that authority only inside a private mount
// namespace, where the system's certificate bundle is replaced by the test's own: the machine's
// trust store never changes. Where namespaces are not allowed, the test is skipped.
#include "UpdaterTestSupport.h"

#include "updater/Streams.h"

#include <iostream>

using updatertest::FeedServer;
using updatertest::gainwright;

namespace
{
constexpr const char* probeVariable = "GW_UPDATER_HTTPS_PROBE";
constexpr const char* systemBundle = "/etc/ssl/certs/ca-certificates.crt";

/** Runs a command; its exit code, or -1 when it did not start or end within the time. */
int run (const juce::StringArray& command, juce::String* output = nullptr, int timeoutMs = 30000)
{
    juce::ChildProcess child;
    if (! child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return -1;
    const auto text = child.readAllProcessOutput();
    if (output != nullptr)
        *output = text;
    if (! child.waitForProcessToFinish (timeoutMs))
    {
        child.kill();
        return -1;
    }
    return (int) child.getExitCode();
}

/** A certificate authority and a server certificate for 127.0.0.1 signed by it. */
bool makeCertificates (const juce::File& folder)
{
    const auto path = [&] (const char* name) { return folder.getChildFile (name).getFullPathName(); };
    folder.getChildFile ("san.cnf").replaceWithText ("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
    const juce::StringArray steps[] = {
        { "openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=Gainwright test CA",
          "-keyout", path ("ca.key"), "-out", path ("ca.pem") },
        { "openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", path ("server.key"),
          "-out", path ("server.csr") },
        { "openssl", "x509", "-req", "-in", path ("server.csr"), "-CA", path ("ca.pem"), "-CAkey", path ("ca.key"),
          "-CAcreateserial", "-days", "1", "-extfile", path ("san.cnf"), "-out", path ("server.pem") },
    };
    for (const auto& step : steps)
        if (run (step) != 0)
            return false;
    return true;
}

/** This test binary again, in a private mount namespace that trusts only the test's authority,
    fetching url through the updater's own stream code. Its exit code (0: the feed arrived). */
int probeInPrivateNamespace (const juce::File& caFile, const juce::String& url, juce::String& output)
{
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    const auto script = juce::String ("mount --make-rprivate / && mount --bind \"$1\" ") + systemBundle
                        + " && " + probeVariable + "=\"$2\" exec \"$3\"";
    return run ({ "unshare", "--mount", "sh", "-c", script, "probe", caFile.getFullPathName(), url, self }, &output);
}

bool privateNamespacesWork()
{
    const auto script = juce::String ("mount --make-rprivate / && mount --bind /dev/null ") + systemBundle;
    return run ({ "unshare", "--mount", "sh", "-c", script }) == 0;
}
} // namespace

namespace updatertest
{
/** The probe mode of the test binary (see main): fetches the address in the environment with
    the engine's fetcher and prints the text. Returns -1 when not asked to probe. */
int runHttpsProbeIfAsked()
{
    const char* url = std::getenv (probeVariable);
    if (url == nullptr)
        return -1;
    const gwtest::ScopedEnvironment domain (fernwick::makerDomainVariable, "127.0.0.1");
    auto core = std::make_shared<fernwick::Updater::Core> (gainwright);
    const auto text = fernwick::fetchFeedText (core, gainwright.slug, gainwright.version, url);
    std::cout << text << std::flush;
    return text.isNotEmpty() ? 0 : 1;
}
} // namespace updatertest

TEST (Https, TheFeedArrivesOverTlsFromATrustedServerOnly)
{
    if (! privateNamespacesWork())
        GTEST_SKIP() << "this machine allows no private mount namespace, so a test certificate cannot be trusted safely";

    // Removed with the test authority's key however the test ends.
    const gwtest::TempFolder certificateFolder ("gw-tls");
    const auto& certificates = certificateFolder.folder;
    ASSERT_TRUE (certificateFolder.created);
    if (! makeCertificates (certificates))
        GTEST_SKIP() << "openssl could not make the test certificates";

    {
        FeedServer tls ({ "--cert", certificates.getChildFile ("server.pem").getFullPathName(), "--key",
                          certificates.getChildFile ("server.key").getFullPathName() });
        FeedServer plain;
        ASSERT_TRUE (tls.isRunning() && plain.isRunning());
        const auto feed = updatertest::feedWith ("1.9.0");
        tls.writeFile ("feed.json", feed);
        plain.writeFile ("feed.json", feed);
        const auto httpsUrl = tls.root ("https") + "/files/feed.json";

        // Trusted inside the namespace: the feed arrives, also through a redirect on https.
        juce::String output;
        EXPECT_EQ (probeInPrivateNamespace (certificates.getChildFile ("ca.pem"), httpsUrl, output), 0) << output;
        EXPECT_EQ (output, feed);
        EXPECT_EQ (probeInPrivateNamespace (certificates.getChildFile ("ca.pem"), tls.root ("https") + "/hop/1/files/feed.json", output), 0)
            << output;

        // A redirect from https to plain http is refused even to the loopback server.
        const auto downgrade = tls.root ("https") + "/to?302&" + juce::URL::addEscapeChars (plain.url ("/files/feed.json"), true);
        EXPECT_EQ (probeInPrivateNamespace (certificates.getChildFile ("ca.pem"), downgrade, output), 1) << output;
        EXPECT_TRUE (plain.requests().isEmpty());

        // Outside the namespace the test authority is unknown: the certificate is refused.
        const gwtest::ScopedEnvironment domain (fernwick::makerDomainVariable, "127.0.0.1");
        auto core = std::make_shared<fernwick::Updater::Core> (gainwright);
        EXPECT_EQ (fernwick::fetchFeedText (core, "gainwright", "1.8.0", httpsUrl), "");
    }
}
