// The installer check: the reader of the package checker's output driven with transcripts, the
// verdict as a table, and the runner with small fake checker scripts (good, unsigned, another
// team, no notarization, a failing exit, a sleep past the time-out, a kill by a signal, a flood
// of output, a missing program). The build's own checker is absent here and fails closed.
#include "UpdaterTestSupport.h"

#include <sys/stat.h>

namespace
{
// Must stay above ourCertificate, which is built from it: constants in one source file are
// initialised in the order they are written.
const juce::String team = "ABCDE12345";

// Builds the checker's output around the three values that matter. An empty status or notarization
// leaves its whole line out, as opposed to printing an empty value, while the certificate line is
// printed even when its name is empty.
juce::String transcript (const juce::String& status, const juce::String& notarization, const juce::String& first)
{
    juce::String t = "Package \"Gainwright-1.9.0.pkg\":\n";
    if (status.isNotEmpty())
        t << "   Status: " << status << "\n";
    if (notarization.isNotEmpty())
        t << "   Notarization: " << notarization << "\n";
    // The time stamp, expiry, fingerprint and lower certificates are lines the reader has to pass
    // over without taking them for one of its three values.
    t << "   Signed with a trusted timestamp on: 2026-05-01 10:00:00 +0000\n"
      << "   Certificate Chain:\n"
      << "    1. " << first << "\n"
      << "       Expires: 2031-02-01 22:12:15 +0000\n"
      << "       SHA256 Fingerprint:\n"
      << "           AB CD EF\n"
      << "       ------------------------------------------------------------------------\n"
      << "    2. Developer ID Certification Authority\n"
      << "    3. Apple Root CA\n";
    return t;
}

const juce::String signedStatus = "signed by a developer certificate issued by Apple for distribution";
const juce::String notarized = "trusted by the Apple notary service";
// Ends with the team identifier in parentheses, which is the part the verdict compares with the
// expected team.
const juce::String ourCertificate = "Developer ID Installer: Fernwick Audio Ltd (" + team + ")";

/** A temporary folder of fake checker scripts and one package file to check. */
struct FakeCheckers
{
    FakeCheckers()
    {
        // This call only picks an unused name in the temporary folder, so the directory has to be
        // created separately.
        folder = juce::File::createTempFile ("gw-fake-checkers");
        folder.createDirectory();
        package = folder.getChildFile ("Gainwright-1.9.0.pkg");
        package.replaceWithText ("package bytes");
    }
    ~FakeCheckers() { folder.deleteRecursively(); }

    /** A shell script that prints the text (from a file beside it) and then runs the tail. */
    juce::String script (const juce::String& name, const juce::String& printed, const juce::String& tail = "exit 0")
    {
        // The text goes through a file and cat, so quotes or dollar signs in a transcript need no
        // escaping for the shell.
        const auto textFile = folder.getChildFile (name + ".txt");
        textFile.replaceWithText (printed, false, false, "\n");
        const auto file = folder.getChildFile (name);
        // The script checks how it was called: without --check-signature first it exits with 64,
        // and without an existing file second with 65. A wrong call therefore shows up as a failed
        // check instead of a good transcript. The line end is given explicitly because the
        // library's default is a carriage return and line feed, which would spoil the #! line.
        file.replaceWithText ("#!/bin/sh\n[ \"$1\" = --check-signature ] || exit 64\n[ -f \"$2\" ] || exit 65\ncat '"
                                  + textFile.getFullPathName() + "'\n" + tail + "\n",
                              false, false, "\n");
        ::chmod (file.getFullPathName().toRawUTF8(), 0755);
        return file.getFullPathName();
    }

    juce::File folder, package;
};
} // namespace

TEST (CheckerOutput, TheThreeLinesAreReadByTheRules)
{
    // Status and notarization count only before the "Certificate Chain:" line, and the certificate
    // only after it. The first match wins, and values are trimmed. The certificate is found by its
    // number, not its place: with "2. Second" ahead of "1. Real", the answer is "Real".
    const struct
    {
        const char* name;
        juce::String text;
        juce::String status, notarization, first;
    } cases[] = {
        { "a full transcript", transcript (signedStatus, notarized, ourCertificate), signedStatus, notarized, ourCertificate },
        { "no notarization line", transcript (signedStatus, {}, ourCertificate), signedStatus, "", ourCertificate },
        { "empty", "", "", "", "" },
        { "only the first of two status lines", "Status: one\nStatus: two\n", "one", "", "" },
        { "lines after the chain are not looked at",
          "Certificate Chain:\nStatus: late\nNotarization: trusted\n 1. First (X)\n 1. Second\n", "", "", "First (X)" },
        { "white space and empty lines", "\r\n\t  Status:   signed by a developer certificate issued by Apple  \r\n\n",
          "signed by a developer certificate issued by Apple", "", "" },
        { "a certificate line before the chain is passed over", "1. Early\nCertificate Chain:\n2. Second\n1. Real\n", "",
          "", "Real" },
        { "windows line ends", "Status: a\r\nNotarization: b\r\nCertificate Chain:\r\n1. c\r\n", "a", "b", "c" },
    };
    for (const auto& c : cases)
    {
        const auto out = fernwick::parseCheckerOutput (c.text);
        EXPECT_EQ (out.status, c.status) << c.name;
        EXPECT_EQ (out.notarization, c.notarization) << c.name;
        EXPECT_EQ (out.firstCertificate, c.first) << c.name;
    }
}

TEST (CheckerOutput, TheVerdictNeedsAppleSigningOurTeamsInstallerCertificateAndNotarization)
{
    // Each refused row but the last changes one input of the passing first row, so its reason can
    // come from that input alone. "not trusted" shows that finding the word "trusted" somewhere
    // isn't enough, and the row with " extra" that the team must stand at the very end of the
    // name. A capital T in the notarization text makes no difference.
    const struct
    {
        juce::String status, notarization, first, teamId;
        bool passes;
        juce::String reason;
    } cases[] = {
        { signedStatus, notarized, ourCertificate, team, true, "" },
        { signedStatus, "Trusted by the Apple notary service", ourCertificate, team, true, "" },
        { "no signature", notarized, ourCertificate, team, false, "the installer isn't signed (no signature)" },
        { "", notarized, ourCertificate, team, false, "the installer isn't signed ()" },
        { signedStatus, "", ourCertificate, team, false, "the installer isn't notarized" },
        { signedStatus, "not trusted", ourCertificate, team, false, "the installer isn't notarized" },
        { signedStatus, notarized, "Developer ID Installer: Someone (ZZZZZ99999)", team, false,
          "the installer is signed by someone else (Developer ID Installer: Someone (ZZZZZ99999))" },
        { signedStatus, notarized, "Developer ID Application: Fernwick Audio Ltd (" + team + ")", team, false,
          "the installer is signed by someone else (Developer ID Application: Fernwick Audio Ltd (" + team + "))" },
        { signedStatus, notarized, ourCertificate + " extra", team, false,
          "the installer is signed by someone else (" + ourCertificate + " extra)" },
        // A team identifier that is not ten letters and digits matches nothing, not even "()".
        { signedStatus, notarized, "Developer ID Installer: Anyone ()", "", false,
          "the installer is signed by someone else (Developer ID Installer: Anyone ())" },
    };
    for (const auto& c : cases)
    {
        // New for each row, so a passing row's empty reason can't be confused with text left by
        // the row before.
        juce::String reason;
        // The braces fill the output's fields by position: status, notarization, first
        // certificate. All three are strings, so a swapped pair would still compile.
        const bool passes = fernwick::judgeCheckerOutput ({ c.status, c.notarization, c.first }, c.teamId, reason);
        EXPECT_EQ (passes, c.passes) << c.first << " / " << c.notarization;
        EXPECT_EQ (reason, c.reason) << c.first;
    }
}

TEST (CheckerRunner, FakeCheckersGiveTheirVerdictsAndEveryFailureFailsClosed)
{
    FakeCheckers fake;
    const juce::String good = transcript (signedStatus, notarized, ourCertificate);
    juce::String flood;
    // Padding the number to six digits keeps the filler lines equally long. None of them looks
    // like a status, notarization or certificate line, so the transcript at the end decides the
    // verdict.
    for (int i = 0; i < 2500; ++i)
        flood << "   filler line " << juce::String (i).paddedLeft ('0', 6) << " of the checker's long talk.....\n";
    ASSERT_GT (flood.length(), 200 * 1024 - 100000); // about 200 KB with the transcript below

    // The exit 3, sleep and kill rows all print a good transcript first, so their refusal must
    // come from how the process ended and not from what it said. "exec sleep 20" replaces the
    // shell, so stopping the child stops the sleep itself and no grandchild keeps the pipe open.
    // "$$" is the script's own process number. All scripts are written while this table is built,
    // before the first one runs.
    const struct
    {
        const char* name;
        juce::String program;
        int timeoutMs;
        bool passes;
        juce::String reason;
    } cases[] = {
        { "good", fake.script ("good", good), 5000, true, "" },
        { "unsigned", fake.script ("unsigned", transcript ("no signature", {}, {})), 5000, false,
          "the installer isn't signed (no signature)" },
        { "other team", fake.script ("other", transcript (signedStatus, notarized, "Developer ID Installer: X (QQQQQ11111)")),
          5000, false, "the installer is signed by someone else (Developer ID Installer: X (QQQQQ11111))" },
        { "no notarization", fake.script ("nonotary", transcript (signedStatus, {}, ourCertificate)), 5000, false,
          "the installer isn't notarized" },
        { "non-zero exit", fake.script ("exit3", good, "exit 3"), 5000, false,
          "pkgutil couldn't check the installer (code 3)" },
        { "sleep past the time-out", fake.script ("sleeper", good, "exec sleep 20"), 300, false,
          "pkgutil didn't finish checking the installer" },
        { "killed by a signal after a good transcript", fake.script ("killed", good, "kill -9 $$"), 5000, false,
          "pkgutil couldn't check the installer (signal 9)" },
        { "200 KB of output before a good transcript", fake.script ("flood", flood + good), 5000, true, "" },
        { "missing", fake.folder.getChildFile ("no-such-checker").getFullPathName(), 5000, false, "pkgutil didn't run" },
        { "not executable", fake.package.getFullPathName(), 5000, false, "pkgutil didn't run" },
    };
    for (const auto& c : cases)
    {
        juce::String reason;
        const auto started = juce::Time::getMillisecondCounterHiRes();
        const bool passes = fernwick::checkPackageWith (c.program, fake.package, team, c.timeoutMs, reason);
        const auto took = juce::Time::getMillisecondCounterHiRes() - started;
        EXPECT_EQ (passes, c.passes) << c.name;
        EXPECT_EQ (reason, c.reason) << c.name;
        // For the sleeper the bound is 300 + 1500 = 1800 ms, far below the 20 seconds it would
        // take if left to finish.
        EXPECT_LT (took, c.timeoutMs + 1500.0) << c.name << ": it never waits much past its time-out";
    }
}

TEST (CheckerRunner, OutputIsReadWhileTheCheckerRunsAndKeptUpToItsLimit)
{
    FakeCheckers fake;
    // Far more than a pipe holds: a runner that read only after the exit would wait for the kill.
    const auto file = fake.folder.getChildFile ("talker");
    // Writes 3,000,000 letters, a line end and then "done" on standard error. That last write
    // comes after the flood, so the script can end normally only if its output is still being
    // taken.
    file.replaceWithText ("#!/bin/sh\nhead -c 3000000 /dev/zero | tr '\\0' 'x'\necho\necho done >&2\n", false, false, "\n");
    ::chmod (file.getFullPathName().toRawUTF8(), 0755);

    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto run = fernwick::runChecker (file.getFullPathName(), {}, 20000);
    // Half of the 20 second time-out, so a run that got stuck and was ended by the time-out can't
    // pass.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 10000.0);
    // A normal exit with code 0 shows that output beyond the limit was still read and dropped. Had
    // reading stopped there, the script would have blocked on a full pipe or failed to write.
    EXPECT_EQ (run.end, fernwick::CheckerRun::End::exited);
    EXPECT_EQ (run.exitCode, 0);
    // The kept output is plain ASCII, so its length in characters equals its size in bytes and can
    // be compared with the byte limit.
    EXPECT_EQ ((size_t) run.output.length(), fernwick::maxCheckerOutputBytes);
}

TEST (CheckerRunner, StandardErrorArrivesInTheSamePipe)
{
    FakeCheckers fake;
    const auto file = fake.folder.getChildFile ("both");
    file.replaceWithText ("#!/bin/sh\necho out\necho err >&2\n", false, false, "\n");
    ::chmod (file.getFullPathName().toRawUTF8(), 0755);
    const auto run = fernwick::runChecker (file.getFullPathName(), {}, 5000);
    // The shell writes each echo as it runs it, so with one shared pipe the two lines keep their
    // order. Two separate pipes would give no such order.
    EXPECT_EQ (run.output, "out\nerr\n");
}

TEST (CheckerRunner, TheBuildsCheckerIsFixedAndAbsentHereSoEveryPackageFailsTheCheck)
{
    // The real check takes no program from its caller. On a machine without this path it can't
    // start, and a check that can't start refuses the package.
    EXPECT_EQ (fernwick::packageCheckerPath(), "/usr/sbin/pkgutil");
    FakeCheckers fake;
    juce::String reason;
    EXPECT_FALSE (fernwick::verifyInstallerPackage (fake.package, reason));
    EXPECT_EQ (reason, "pkgutil didn't run");

    // The engine's default check is this one.
    fernwick::Updater updater (updatertest::gainwright);
    // Cleared so that the text compared below must come from the second check and isn't left over
    // from the first.
    reason = {};
    // Asserted before the call because calling an empty function would throw.
    ASSERT_TRUE ((bool) updater.verifyInstaller);
    EXPECT_FALSE (updater.verifyInstaller (fake.package, reason));
    EXPECT_EQ (reason, "pkgutil didn't run");
}
