#pragma once

// A fresh temporary folder for one test, removed with everything in it when the test leaves its
// scope, also when an ASSERT returns early.

#include <juce_core/juce_core.h>

namespace gwtest
{
struct TempFolder
{
    explicit TempFolder (const char* prefix) : folder (juce::File::createTempFile (prefix))
    {
        created = folder.createDirectory().wasOk();
    }
    ~TempFolder() { folder.deleteRecursively(); }

    TempFolder (const TempFolder&) = delete;
    TempFolder& operator= (const TempFolder&) = delete;

    juce::File folder;
    bool created = false;
};
} // namespace gwtest
