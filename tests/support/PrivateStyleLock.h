#pragma once

// The style file's inter-process lock on a file of the test's choosing for as long as this lives,
// then back where it was. Tests in parallel processes each write a style file of their own; on the
// machine's one lock they would take turns, and a write never waits for another process.

#include "processor/StyleFile.h"

#include <juce_core/juce_core.h>

namespace gwtest
{
struct PrivateStyleLock
{
    explicit PrivateStyleLock (const juce::File& lockFile) : before (gw::stylefile::lockFileInUse())
    {
        lockFile.getParentDirectory().createDirectory();
        gw::stylefile::useLockFile (lockFile);
    }
    ~PrivateStyleLock() { gw::stylefile::useLockFile (before); }

    PrivateStyleLock (const PrivateStyleLock&) = delete;
    PrivateStyleLock& operator= (const PrivateStyleLock&) = delete;

    juce::File before;
};
} // namespace gwtest
