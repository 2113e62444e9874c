/*
 * Runs a checker program on a package, collects what it prints and turns that text into a yes, or
 * a no with a reason. Control goes from verifyInstallerPackage() to checkPackageWith(), which has
 * runChecker() spawn, read and reap the child and then passes the text through
 * parseCheckerOutput() to judgeCheckerOutput(). The text is judged only when the child exited by
 * itself with code 0; each other ending is refused with its own reason. The pipe, the child and
 * the buffer belong to a single runChecker() call, so calls share no state here.
 */
#include "PackageCheck.h"

#include "UpdateSettings.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace fernwick
{
namespace
{
constexpr int pollStepMs = 2;

juce::String restAfter (const juce::String& line, const char* prefix)
{
    return line.fromFirstOccurrenceOf (prefix, false, false).trim();
}

bool isTeamIdentifier (const juce::String& teamId)
{
    return teamId.length() == 10
           && teamId.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
}

/** Both ends of the checker's output pipe, closed when they go. */
struct PipeEnds
{
    int readEnd = -1, writeEnd = -1;

    // On failure both ends stay -1, so the destructor has nothing to close.
    bool open()
    {
        int ends[2];
        if (::pipe (ends) != 0)
            return false;
        readEnd = ends[0];
        writeEnd = ends[1];
        // Neither end may leak into the child or any other program this process starts; the
        // child gets the write end as its output through the spawn actions only.
        ::fcntl (readEnd, F_SETFD, FD_CLOEXEC);
        ::fcntl (writeEnd, F_SETFD, FD_CLOEXEC);
        ::fcntl (readEnd, F_SETFL, ::fcntl (readEnd, F_GETFL) | O_NONBLOCK);
        return true;
    }
    void closeWriteEnd()
    {
        if (writeEnd >= 0)
            ::close (writeEnd);
        writeEnd = -1;
    }
    ~PipeEnds()
    {
        closeWriteEnd();
        if (readEnd >= 0)
            ::close (readEnd);
    }
};

/** Moves whatever the pipe holds now into the output, keeping at most the limit. False once the
    pipe has reached its end. */
bool drainPipe (int fd, juce::MemoryBlock& output)
{
    char buffer[16384];
    for (;;)
    {
        // Relies on the read end being non-blocking: otherwise the read after the last byte would
        // wait for more, and the time-out in runChecker() could not fire.
        const auto got = ::read (fd, buffer, sizeof (buffer));
        if (got > 0)
        {
            // The inner jmin keeps the unsigned subtraction from wrapping. With 1,048,000 bytes
            // kept the room is 576, so a read of 16384 adds 576; later reads add nothing but still
            // empty the pipe, which lets the child go on writing.
            const auto room = maxCheckerOutputBytes - juce::jmin (maxCheckerOutputBytes, output.getSize());
            output.append (buffer, juce::jmin ((size_t) got, room));
            continue;
        }
        if (got == 0)
            return false;
        if (errno == EINTR)
            continue;
        return true; // EAGAIN: nothing more for now
    }
}

pid_t spawnChild (const juce::String& program, const juce::StringArray& arguments, int outputFd)
{
    std::vector<juce::String> texts { program };
    for (const auto& a : arguments)
        texts.push_back (a);
    // argv borrows the characters owned by texts, so texts must stay alive and unchanged until
    // posix_spawn() has returned. The program path itself becomes argv[0].
    std::vector<char*> argv;
    for (auto& t : texts)
        argv.push_back (const_cast<char*> (t.toRawUTF8()));
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init (&actions) != 0)
        return -1;
    // A child that reads its input gets end of file at once instead of sharing the host's standard
    // input.
    posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
    // The copies made by dup2 don't inherit close-on-exec, so outputs 1 and 2 survive the start of
    // the program while the original write end closes.
    posix_spawn_file_actions_adddup2 (&actions, outputFd, 1);
    posix_spawn_file_actions_adddup2 (&actions, outputFd, 2);

    pid_t pid = -1;
    const int result = posix_spawn (&pid, program.toRawUTF8(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    return result == 0 ? pid : -1;
}
} // namespace

CheckerOutput parseCheckerOutput (const juce::String& text)
{
    CheckerOutput result;
    bool inChain = false, haveStatus = false, haveNotarization = false, haveFirst = false;

    juce::StringArray lines;
    lines.addLines (text);
    for (auto line : lines)
    {
        line = line.trim();
        if (line.isEmpty())
            continue;

        // The first match counts, and nothing after the chain heading can replace it, so text
        // inside a certificate entry can't pose as the status.
        if (! inChain && ! haveStatus && line.startsWith ("Status:"))
        {
            result.status = restAfter (line, "Status:");
            haveStatus = true;
        }
        else if (! inChain && ! haveNotarization && line.startsWith ("Notarization:"))
        {
            result.notarization = restAfter (line, "Notarization:");
            haveNotarization = true;
        }
        else if (line == "Certificate Chain:")
            inChain = true;
        else if (inChain && ! haveFirst && line.startsWith ("1. "))
        {
            // Drops the "1. ": "1. Developer ID Installer: Example (ABCDE12345)" becomes
            // "Developer ID Installer: Example (ABCDE12345)".
            result.firstCertificate = line.substring (3).trim();
            haveFirst = true;
        }
    }
    return result;
}

// Tests the signature, then the certificate's team, then the notarization, and reports the first
// that fails. On success reason is left untouched.
bool judgeCheckerOutput (const CheckerOutput& output, const juce::String& teamId, juce::String& reason)
{
    if (! output.status.startsWith ("signed by a developer certificate issued by Apple"))
    {
        reason = "the installer isn't signed (" + output.status + ")";
        return false;
    }

    // A team identifier that is not ten letters and digits (an empty one would accept "()")
    // matches no certificate.
    const auto& first = output.firstCertificate;
    // The parentheses are part of the comparison: for team "ABCDE12345" a certificate ending in
    // "(XABCDE12345)" doesn't match.
    if (isTeamIdentifier (teamId) && first.startsWith ("Developer ID Installer:") && first.endsWith ("(" + teamId + ")"))
    {
        // Output without a "Notarization:" line leaves this field empty and is refused here.
        if (output.notarization.startsWithIgnoreCase ("trusted"))
            return true;
        reason = "the installer isn't notarized";
        return false;
    }

    reason = "the installer is signed by someone else (" + first + ")";
    return false;
}

CheckerRun runChecker (const juce::String& program, const juce::StringArray& arguments, int timeoutMs)
{
    CheckerRun run;
    PipeEnds pipe;
    if (! pipe.open())
        return run;

    const pid_t pid = spawnChild (program, arguments, pipe.writeEnd);
    // The pipe reports its end only when all write ends are closed. If this process kept its own,
    // drainPipe() would never return false.
    pipe.closeWriteEnd();
    if (pid <= 0)
        return run;

    juce::MemoryBlock output;
    // A negative time-out counts as 0; the child still gets one round of the loop before it is
    // killed.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + juce::jmax (0, timeoutMs);
    int status = 0;
    bool pipeOpen = true;
    for (;;)
    {
        // Read while waiting: a child whose output fills the pipe would otherwise block until it
        // is killed.
        if (pipeOpen)
        {
            // The wait of up to 2 ms also paces the loop. Once the pipe has ended, poll() would
            // return immediately and spin, so the sleep below takes over.
            pollfd p { pipe.readEnd, POLLIN, 0 };
            ::poll (&p, 1, pollStepMs);
            pipeOpen = drainPipe (pipe.readEnd, output);
        }
        else
            juce::Thread::sleep (pollStepMs);

        // Gives 0 while the child runs and pid once it has been reaped; after that the pid must
        // not be used again.
        const pid_t waited = ::waitpid (pid, &status, WNOHANG);
        if (waited == pid)
            break;
        if (waited < 0 && errno != EINTR)
        {
            // The exit code can't be learned here, for instance when other code in the process has
            // already reaped the child, so the run counts as giving no verdict.
            run.end = CheckerRun::End::notStarted;
            return run;
        }
        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
        {
            ::kill (pid, SIGKILL);
            // Waits for the killed child so that it doesn't remain as a zombie, and starts over
            // when a signal interrupts the wait.
            while (::waitpid (pid, &status, 0) < 0 && errno == EINTR)
            {
            }
            run.end = CheckerRun::End::timedOut;
            return run;
        }
    }

    // Everything the child wrote is in the pipe now; a grandchild that kept the write end open
    // is not waited for.
    if (pipeOpen)
        drainPipe (pipe.readEnd, output);
    run.output = juce::String::fromUTF8 ((const char*) output.getData(), (int) output.getSize());

    if (WIFSIGNALED (status))
    {
        run.end = CheckerRun::End::signalled;
        run.signalNumber = WTERMSIG (status);
    }
    else
    {
        run.end = CheckerRun::End::exited;
        run.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }
    return run;
}

bool checkPackageWith (const juce::String& checkerPath, const juce::File& package, const juce::String& teamId,
                       int timeoutMs, juce::String& reason)
{
    const auto run = runChecker (checkerPath, { "--check-signature", package.getFullPathName() }, timeoutMs);
    switch (run.end)
    {
        case CheckerRun::End::notStarted:
            reason = "pkgutil didn't run";
            return false;
        case CheckerRun::End::timedOut:
            reason = "pkgutil didn't finish checking the installer";
            return false;
        case CheckerRun::End::signalled:
            // A checker that was killed gave no verdict, whatever it printed before.
            reason = "pkgutil couldn't check the installer (signal " + juce::String (run.signalNumber) + ")";
            return false;
        case CheckerRun::End::exited:
            break;
    }
    if (run.exitCode != 0)
    {
        reason = "pkgutil couldn't check the installer (code " + juce::String (run.exitCode) + ")";
        return false;
    }
    return judgeCheckerOutput (parseCheckerOutput (run.output), teamId, reason);
}

juce::String packageCheckerPath()
{
    return "/usr/sbin/pkgutil";
}

bool verifyInstallerPackage (const juce::File& package, juce::String& reason)
{
    return checkPackageWith (packageCheckerPath(), package, makerTeamId(), checkerTimeoutMs, reason);
}
} // namespace fernwick
