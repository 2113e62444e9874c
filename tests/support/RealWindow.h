#pragma once

// Real windows under a virtual X display (scripts/with-xvfb.sh): the message loop stepped by
// hand, a pointer driven through the X server's test extension, and a lock that keeps window
// tests of parallel processes from sharing the one pointer.

#include "tests/support/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <dlfcn.h>
#include <memory>
#include <string>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace gwtest
{
/** The X server's test extension, loaded at run time: a pointer that moves, clicks and scrolls. */
class XPointer
{
public:
    XPointer()
    {
        x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        xtst = dlopen ("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (x11 == nullptr || xtst == nullptr)
            return;
        openDisplay = (OpenDisplay) dlsym (x11, "XOpenDisplay");
        closeDisplay = (CloseDisplay) dlsym (x11, "XCloseDisplay");
        flush = (Flush) dlsym (x11, "XFlush");
        sync = (Sync) dlsym (x11, "XSync");
        fakeMotion = (FakeMotion) dlsym (xtst, "XTestFakeMotionEvent");
        fakeButton = (FakeButton) dlsym (xtst, "XTestFakeButtonEvent");
        if (openDisplay && closeDisplay && flush && sync && fakeMotion && fakeButton)
            display = openDisplay (nullptr);
    }

    ~XPointer()
    {
        // The libraries stay loaded: unloading them would leave what they keep for the process
        // (the test extension's record of the display among it) reachable from nowhere, which the
        // leak checker of the sanitizer builds then reports as leaked.
        if (display != nullptr)
            closeDisplay (display);
    }

    bool available() const { return display != nullptr; }

    void moveTo (juce::Point<int> screen)
    {
        fakeMotion (display, -1, screen.x, screen.y, 0);
        flush (display);
        runMessages (30);
    }
    void button (unsigned int which, bool press)
    {
        fakeButton (display, which, press ? 1 : 0, 0);
        flush (display);
        runMessages (30);
    }
    /** A press and release of the first button that the server has sent on when this returns,
        with no message delivered meanwhile. */
    void clickWithoutDelivering()
    {
        fakeButton (display, 1, 1, 0);
        fakeButton (display, 1, 0, 0);
        sync (display, 0);
    }
    void press() { button (1, true); }
    void release() { button (1, false); }
    void scroll (bool up)
    {
        button (up ? 4 : 5, true);
        button (up ? 4 : 5, false);
    }

private:
    using OpenDisplay = void* (*) (const char*);
    using CloseDisplay = int (*) (void*);
    using Flush = int (*) (void*);
    using Sync = int (*) (void*, int);
    using FakeMotion = int (*) (void*, int, int, int, unsigned long);
    using FakeButton = int (*) (void*, unsigned int, int, unsigned long);

    void* x11 = nullptr;
    void* xtst = nullptr;
    void* display = nullptr;
    OpenDisplay openDisplay = nullptr;
    CloseDisplay closeDisplay = nullptr;
    Flush flush = nullptr;
    Sync sync = nullptr;
    FakeMotion fakeMotion = nullptr;
    FakeButton fakeButton = nullptr;
};

/** Test processes may run in parallel on one display, but there is only one pointer: each window
    test holds this lock (a file lock per display in the temporary folder) while it runs. */
class PointerLock
{
public:
    explicit PointerLock (const juce::String& display)
    {
        const auto name = "gw-pointer-tests-" + display.retainCharacters ("0123456789") + ".lock";
        const auto path = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
        fd = ::open (path.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT, 0600);
        if (fd >= 0)
            ::flock (fd, LOCK_EX);
    }
    ~PointerLock()
    {
        if (fd >= 0)
        {
            ::flock (fd, LOCK_UN);
            ::close (fd);
        }
    }

private:
    int fd = -1;
};

/** Takes the pointer's lock and opens the pointer for a real-window test. Returns why such a test
    cannot run here (no display, no X test extension), or nothing when it can. */
inline std::string openRealPointer (std::unique_ptr<PointerLock>& lock, std::unique_ptr<XPointer>& pointer)
{
    const char* display = std::getenv ("DISPLAY");
    if (display == nullptr || *display == 0)
        return "no display: run through scripts/with-xvfb.sh";
    lock = std::make_unique<PointerLock> (display);
    pointer = std::make_unique<XPointer>();
    if (! pointer->available())
        return "the X test extension (libXtst) is not available";
    return {};
}
} // namespace gwtest
