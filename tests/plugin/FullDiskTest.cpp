// A full disk, a cut-short write and the temporary files of killed writers, for every file the
// plug-in replaces: the style file, a preset, the settings file and the update state file. A write
// that does not all land leaves the file byte for byte as it was and no temporary file; a write
// the system cuts short but goes on with lands whole. Two ways to fill the disk: a write that
// fails through the writer's seam, and (as root) a small memory file system mounted in a private
// mount namespace, where the test binary runs again as the helper below.

#include "StyleFileTestSupport.h"
#include "processor/ReplaceFile.h"
#include "processor/UserFiles.h"
#include "tests/support/ScopedEnvironment.h"
#include "ui/editor/PresetFile.h"
#include "ui/editor/SettingsFile.h"
#include "updater/UpdateState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <unistd.h>

using namespace gwstyle;

namespace
{
// ---- the disk as the writer sees it ----------------------------------------------------------

/** The bytes the disk takes before it is full, and at most how many one write takes. */
size_t roomLeft = 0;
size_t mostPerWrite = 0;

ssize_t smallDisk (int fd, const void* data, size_t size)
{
    const auto n = std::min ({ size, roomLeft, mostPerWrite });
    if (n == 0)
    {
        errno = ENOSPC;
        return -1;
    }
    const auto written = gw::files::writeToDisk (fd, data, n);
    if (written > 0)
        roomLeft -= (size_t) written;
    return written;
}

/** The writer's disk takes `room` more bytes, `perWrite` at a time, while this lives. */
struct DiskOf
{
    DiskOf (size_t room, size_t perWrite = SIZE_MAX)
    {
        roomLeft = room;
        mostPerWrite = perWrite;
        gw::files::useWriteFunction (&smallDisk);
    }
    ~DiskOf() { gw::files::useWriteFunction (nullptr); }
};

juce::MemoryBlock bytesOf (const juce::File& f)
{
    juce::MemoryBlock bytes;
    f.loadFileAsData (bytes);
    return bytes;
}

int temporariesBeside (const juce::File& target)
{
    int n = 0;
    for (const auto& f : target.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*"))
        n += gw::files::isTemporaryOf (target, f.getFileName()) ? 1 : 0;
    return n;
}

/** A style file as a long-used machine has it: `songs` songs of six pairs. */
juce::String styleOfSongs (int songs)
{
    juce::StringArray entries;
    for (int i = 0; i < songs; ++i)
        entries.add ("\"" + juce::String::toHexString (0x10000000 + i) + "\":[[1.5,3],[0.25,1],[2,4],[0,0],[7.125,9],[1,1]]");
    return "{\"v\":1,\"songs\":{" + entries.joinIntoString (",") + "}}";
}

GainwrightEditor::Preset verse (float ride)
{
    GainwrightEditor::Preset p;
    p.name = "Verse";
    p.ride = ride;
    return p;
}

/** One file the plug-in replaces: where it is, its content before, and one write of it by the
    plug-in's own writer (true when the writer reports success, where it reports at all). */
struct Writer
{
    const char* name;
    std::function<juce::File (const juce::File& folder)> target;
    std::function<juce::String()> before;
    std::function<void (const juce::File& folder)> write;
};

const juce::String longSetting = juce::String::repeatedString ("kept ", 60);

const Writer writers[] = {
    { "style",
      [] (const juce::File& folder) { return folder.getChildFile ("style.json"); },
      [] { return styleOfSongs (1500); },
      [] (const juce::File&) {
          GainwrightProcessor p;
          p.styleId = "0123456789abcdef0123456789abcdef"; // the same song at every write
          publishPlanStyle (p, stats ({ { 0.5f, 1 } }));
          tickWrite (p);
      } },
    { "preset",
      [] (const juce::File& folder) { return presetFile::fileFor (folder.getChildFile ("Presets"), "Verse"); },
      [] { return presetFile::documentText (verse (20.0f)); },
      [] (const juce::File& folder) { presetFile::write (folder.getChildFile ("Presets"), "Verse", verse (70.0f)); } },
    { "settings",
      [] (const juce::File& folder) { return folder.getChildFile ("settings.json"); },
      [] { return "{\"tourOff\": false, \"note\": \"" + longSetting + "\"}"; },
      [] (const juce::File& folder) { settingsFile::switchTourOff (folder.getChildFile ("settings.json")); } },
    { "update state",
      [] (const juce::File&) { return fernwick::UpdateState::file(); },
      [] { return "{\"gainwright\": {\"answer\": \"" + longSetting + "\", \"checkedAt\": 1}}"; },
      [] (const juce::File&) {
          auto* entry = new juce::DynamicObject();
          entry->setProperty ("answer", longSetting + longSetting);
          entry->setProperty ("checkedAt", 2);
          fernwick::UpdateState::save ("gainwright", juce::var (entry));
      } },
};

/** The writer's file in a fresh user folder, holding its content from before. */
juce::File prepared (const Writer& w, const StyleFolder& f)
{
    const auto target = w.target (f.folder);
    EXPECT_TRUE (target.getParentDirectory().createDirectory().wasOk());
    EXPECT_TRUE (target.replaceWithText (w.before(), false, false, nullptr));
    return target;
}
} // namespace

// The reproducer: a 1,500-song style file became 0, 8,192 or 65,536 bytes on a full disk.
TEST (FullDisk, AWriteThatDoesNotAllLandLeavesEveryFileByteForByte)
{
    for (const auto& w : writers)
        for (const size_t room : { (size_t) 0, (size_t) 1, (size_t) 100, (size_t) 8192, (size_t) 65536 })
        {
            if (room > 100 && juce::String (w.name) != "style")
                continue; // the small files would fit
            SCOPED_TRACE (juce::String (w.name) + ", room for " + juce::String ((int) room) + " bytes");
            StyleFolder f;
            const auto target = prepared (w, f);
            const auto before = bytesOf (target);
            {
                const DiskOf disk (room);
                w.write (f.folder);
            }
            EXPECT_TRUE (bytesOf (target) == before) << "the file as it was";
            EXPECT_EQ (temporariesBeside (target), 0) << "no temporary file left";
        }
}

TEST (FullDisk, AWriteTheSystemCutsShortGoesOnUntilItAllLands)
{
    for (const auto& w : writers)
    {
        SCOPED_TRACE (w.name);
        StyleFolder f;
        const auto target = prepared (w, f);
        const auto before = bytesOf (target);
        w.write (f.folder);
        const auto whole = bytesOf (target);
        ASSERT_FALSE (whole == before) << "the write changes the file";

        // The same write again, seven bytes a call.
        ASSERT_TRUE (target.replaceWithText (w.before(), false, false, nullptr));
        {
            const DiskOf disk (SIZE_MAX, 7);
            w.write (f.folder);
        }
        EXPECT_TRUE (bytesOf (target) == whole);
        EXPECT_EQ (temporariesBeside (target), 0);
    }
}

TEST (FullDisk, TheStyleFileSaysSoAndTheSongLandsWhenThereIsRoomAgain)
{
    StyleFolder f;
    f.writeStyle (styleOfSongs (1500));
    const auto before = bytesOf (f.style());
    GainwrightProcessor p;
    publishPlanStyle (p, stats ({ { 0.5f, 1 } }));
    {
        const DiskOf disk (8192);
        for (int attempt = 0; attempt < gw::stylefile::failuresBeforeSaying; ++attempt)
            tickWrite (p);
    }
    EXPECT_TRUE (bytesOf (f.style()) == before);
    p.status.store (4);
    EXPECT_EQ (p.getStatusText(), "Riding - learned style not saved yet: the style file can't be written, still trying");

    tickWrite (p);
    EXPECT_TRUE (p.styleSnapshotValid);
    EXPECT_EQ (GainwrightProcessor::readStyleJson (f.style())["songs"].getDynamicObject()->getProperties().size(), 1501);
    EXPECT_EQ (p.getStatusText(), "Riding");
}

// The reproducer: hidden temporary files of killed writers stayed for ever.
TEST (FullDisk, TemporaryFilesOfKilledWritersAreSweptAtTheNextWrite)
{
    const auto longAgo = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (2);
    for (const auto& w : writers)
    {
        SCOPED_TRACE (w.name);
        StyleFolder f;
        const auto target = prepared (w, f);
        const auto stem = target.getFileNameWithoutExtension(), ext = target.getFileExtension(),
                   name = target.getFileName();
        struct Left { juce::String name; bool old; bool swept; };
        const Left left[] = {
            { stem + "_temp1a2b3c4d" + ext, true, true },                 // the framework's file writer
            { "." + stem + "_temp5e6f7a8b" + ext, true, true },           // the framework's text replace
            { "." + stem + "_temp1a2b_temp3c4d" + ext, true, true },      // a text replace of a temporary file
            { name + ".0123456789abcdef0123456789abcdef.tmp", true, true }, // the update state's before
            { "." + name + ".0123456789abcdef.tmp", true, true },         // this writer's
            { "." + name + ".fedcba9876543210.tmp", false, false },       // a writer at work now
            { stem + "_template" + ext, true, false },                    // not a temporary file
        };
        for (const auto& l : left)
        {
            const auto file = target.getSiblingFile (l.name);
            ASSERT_TRUE (file.replaceWithText ("{"));
            if (l.old)
            {
                ASSERT_TRUE (file.setLastModificationTime (longAgo));
            }
        }
        w.write (f.folder);
        for (const auto& l : left)
            EXPECT_EQ (target.getSiblingFile (l.name).exists(), ! l.swept) << l.name;
    }
}

// ---- a real full disk ------------------------------------------------------------------------

namespace
{
constexpr const char* fullDiskRole = "GW_FULL_DISK_HELPER";

/** Fills the file system of `folder` to the last byte; the filler file is returned. */
juce::File fill (const juce::File& folder)
{
    const auto filler = folder.getChildFile ("filler");
    juce::FileOutputStream out (filler);
    const juce::MemoryBlock block (4096, true);
    while (out.write (block.getData(), block.getSize()) && out.getStatus().wasOk())
        out.flush();
    // The last partial block.
    for (bool more = true; more;)
        more = out.write ("x", 1) && (out.flush(), out.getStatus().wasOk());
    return filler;
}

/** The helper: runs inside the private mount namespace, in a folder that is a small memory file
    system, so it exists only in the child process the test below starts. */
struct HelperOnAFullDisk : ::testing::Test
{
    void TestBody() override
    {
        const juce::File folder (juce::String::fromUTF8 (std::getenv (fullDiskRole)));
        const gwtest::ScopedEnvironment style (gw::userfiles::styleFileVariable,
                                               folder.getChildFile ("style.json").getFullPathName());
        ASSERT_TRUE (folder.getChildFile ("style.json").replaceWithText (styleOfSongs (1500), false, false, nullptr));
        const auto presets = folder.getChildFile ("Presets");
        ASSERT_TRUE (presetFile::write (presets, "Verse", verse (20.0f)));
        const auto styleBefore = bytesOf (folder.getChildFile ("style.json"));
        const auto presetBefore = bytesOf (presetFile::fileFor (presets, "Verse"));
        ASSERT_GT (styleBefore.getSize(), 65536u);

        const auto filler = fill (folder);
        const gwtest::PrivateStyleLock lock (folder.getChildFile ("style.lock"));
        GainwrightProcessor p;
        publishPlanStyle (p, stats ({ { 0.5f, 1 } }));
        for (int attempt = 0; attempt < gw::stylefile::failuresBeforeSaying; ++attempt)
            tickWrite (p);
        EXPECT_FALSE (presetFile::write (presets, "Verse", verse (70.0f)));

        EXPECT_TRUE (bytesOf (folder.getChildFile ("style.json")) == styleBefore);
        EXPECT_TRUE (bytesOf (presetFile::fileFor (presets, "Verse")) == presetBefore);
        EXPECT_EQ (temporariesBeside (folder.getChildFile ("style.json")), 0);
        EXPECT_EQ (temporariesBeside (presetFile::fileFor (presets, "Verse")), 0);
        p.status.store (4);
        EXPECT_EQ (p.getStatusText(), "Riding - learned style not saved yet: the style file can't be written, still trying");

        // Room again: both land.
        ASSERT_TRUE (filler.deleteFile());
        tickWrite (p);
        EXPECT_TRUE (p.styleSnapshotValid);
        EXPECT_TRUE (presetFile::write (presets, "Verse", verse (70.0f)));
    }
};

const bool fullDiskHelperRegistered = []
{
    if (std::getenv (fullDiskRole) == nullptr)
        return false;
    ::testing::RegisterTest ("FullDisk", "HelperOnAFullDisk", nullptr, nullptr, __FILE__, __LINE__,
                             []() -> ::testing::Test* { return new HelperOnAFullDisk; });
    return true;
}();
} // namespace

TEST (FullDisk, OnASmallMemoryFileSystemTheStyleFileAndAPresetStayByteForByte)
{
    if (std::getenv (fullDiskRole) != nullptr)
        GTEST_SKIP() << "this is the helper process";
    if (::geteuid() != 0 || ! juce::File ("/usr/bin/unshare").existsAsFile())
        GTEST_SKIP() << "needs root and unshare for a private mount namespace";

    StyleFolder f;
    const auto disk = f.folder.getChildFile ("small-disk");
    ASSERT_TRUE (disk.createDirectory().wasOk());
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();

    // The mount exists only in the child's namespace: nothing to unmount afterwards. unshare is
    // told to leave propagation alone (it fails where / is no mount point, as in a chroot); the
    // child makes its mounts private itself and skips the test when it cannot.
    juce::ChildProcess helper;
    bool started = false;
    {
        const gwtest::ScopedEnvironment role (fullDiskRole, disk.getFullPathName());
        started = helper.start (juce::StringArray { "/usr/bin/unshare", "-m", "--propagation", "unchanged", "sh", "-c",
                                                    "mount --make-rprivate / && mount -t tmpfs -o size=256k gwfull \"$1\" "
                                                    "|| exit 77; exec \"$2\" --gtest_filter=FullDisk.HelperOnAFullDisk",
                                                    "sh", disk.getFullPathName(), self });
    }
    ASSERT_TRUE (started);
    const auto output = helper.readAllProcessOutput();
    ASSERT_TRUE (helper.waitForProcessToFinish (120000)) << output;
    if (helper.getExitCode() == 77)
        GTEST_SKIP() << "no private mount namespace here: " << output;
    EXPECT_EQ (helper.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
}
