#pragma once

#include <juce_core/juce_core.h>

/** The installer check: the platform's package checker is run on the downloaded package and its
    verdict read. Split in two so each half can be tested alone: a pure reader of the checker's
    output, and a runner of a child process. The checker the plug-in runs is fixed when it is
    built; nothing at run time can point it at another program. */
namespace fernwick
{
/** The three lines of the checker's output the verdict depends on. */
struct CheckerOutput
{
    juce::String status;
    juce::String notarization;
    juce::String firstCertificate;
};

/** Reads the "Status:" and "Notarization:" lines before the certificate chain and the first
    certificate ("1. ...") of the chain. Never fails. */
CheckerOutput parseCheckerOutput (const juce::String& text);

/** True when the package is signed by an Apple-issued developer certificate, its first
    certificate is a "Developer ID Installer:" one of the team teamId (ten letters and digits)
    and it is notarized. Otherwise false, with the reason written for the user. */
bool judgeCheckerOutput (const CheckerOutput& output, const juce::String& teamId, juce::String& reason);

/** How one run of a checker ended. */
struct CheckerRun
{
    enum class End
    {
        notStarted, ///< no pipe, or the program could not be started
        timedOut,   ///< killed after the time-out
        exited,     ///< ended by itself with exitCode
        signalled   ///< ended by a signal (signalNumber)
    };
    End end = End::notStarted;
    int exitCode = 0;
    int signalNumber = 0;
    juce::String output; ///< standard output and standard error, as one text
};

/** Runs program with the arguments, standard output and error in one pipe that is read while the
    child runs (so a talkative child never stalls on a full pipe). After timeoutMs the child is
    killed. At most maxCheckerOutputBytes of output are kept; the rest is read and dropped. */
CheckerRun runChecker (const juce::String& program, const juce::StringArray& arguments, int timeoutMs);

inline constexpr int checkerTimeoutMs = 30000;
inline constexpr size_t maxCheckerOutputBytes = 1 << 20;

/** Runs the checker at checkerPath with "--check-signature" and the package and judges its
    answer for the team. False with the reason when the package must not be opened. */
bool checkPackageWith (const juce::String& checkerPath, const juce::File& package, const juce::String& teamId,
                       int timeoutMs, juce::String& reason);

/** The checker this build runs: "/usr/sbin/pkgutil". Absent on systems other than macOS, where
    every package therefore fails the check. */
juce::String packageCheckerPath();

/** The default installer check of an engine: the build's checker, the maker's team and the
    30-second time-out. */
bool verifyInstallerPackage (const juce::File& package, juce::String& reason);
} // namespace fernwick
