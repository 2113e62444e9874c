// libFuzzer target over one reader of outside text (FileReaders.h): the update feed, the update
// state file, the window's settings file, the style file or a preset file, chosen by
// GW_FUZZ_READER at the build (one binary a reader). Whatever bytes the file or the server holds,
// reading must not crash, overflow, hang or grow without bound (the build adds AddressSanitizer
// and UndefinedBehaviorSanitizer), and what is read must keep the reader's promises.
#include "FileReaders.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace
{
juce::File& folder()
{
    static juce::File f;
    return f;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Every per-user file this reads or writes is in a folder of the run's own, never the user's.
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juce);
    folder() = juce::File::createTempFile ("gw-" GW_FUZZ_READER "-fuzz");
    folder().createDirectory();
    std::atexit ([] { folder().deleteRecursively(); });
    const auto home = folder().getFullPathName();
    setenv ("HOME", home.toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", (home + "/.config").toRawUTF8(), 1);
    setenv ("GW_SETTINGS_FILE", (home + "/settings.json").toRawUTF8(), 1);
    setenv ("GW_STYLE_FILE", (home + "/style.json").toRawUTF8(), 1);
    // The update state's inter-process lock too.
    fernwick::UpdateState::useLockFile (folder().getChildFile ("state.lock"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;
    gwfuzz::readAs (GW_FUZZ_READER, folder(), data, size);
    return 0;
}
