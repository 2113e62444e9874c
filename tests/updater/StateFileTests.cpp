// The per-user update state file: per-product entries merged under the locks, written through a
// temporary file with CR LF line ends.
#include "UpdaterTestSupport.h"

using fernwick::UpdateState;

namespace
{
constexpr const char* writerVariable = "GW_UPDATER_STATE_WRITER";
constexpr int savesPerWriter = 40;

juce::var entry (const juce::String& answer, double checkedAt, const juce::String& skip)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("answer", answer);
    object->setProperty ("checkedAt", checkedAt);
    object->setProperty ("skip", skip);
    return juce::var (object);
}

void saveRepeatedly (const juce::String& slug)
{
    for (int i = 0; i < savesPerWriter; ++i)
        UpdateState::save (slug, entry ("{}", i, ""));
}
} // namespace

namespace updatertest
{
int runStateWriterIfAsked()
{
    const char* slug = std::getenv (writerVariable);
    if (slug == nullptr)
        return -1;
    // Only ever into a test's temporary folder, never the user's own.
    const char* config = std::getenv ("XDG_CONFIG_HOME");
    if (config == nullptr || ! juce::String (config).contains ("gw-updater-tests"))
        return 2;
    saveRepeatedly (slug);
    return 0;
}
} // namespace updatertest

namespace
{
class StateFile : public ::testing::Test
{
protected:
    void SetUp() override { updatertest::clearStateFile(); }
    void TearDown() override { updatertest::clearStateFile(); }
    const juce::File file = UpdateState::file();
};
} // namespace

TEST_F (StateFile, LivesInTheApplicationDataFolder)
{
    const auto expected = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("Application Support/Fernwick/Updates/state.json");
    EXPECT_EQ (file, expected);
    // The suite's folders are temporary ones, never the user's own.
    EXPECT_TRUE (file.getFullPathName().contains ("gw-updater-tests")) << file.getFullPathName();
}

TEST_F (StateFile, LoadOfAMissingFileOrKeyIsVoidAndCreatesNothing)
{
    EXPECT_TRUE (UpdateState::load ("gainwright").isVoid());
    EXPECT_FALSE (file.exists());
    EXPECT_FALSE (file.getParentDirectory().exists());

    UpdateState::save ("other", entry ("{}", 1, ""));
    EXPECT_TRUE (UpdateState::load ("gainwright").isVoid());
}

TEST_F (StateFile, SavingOneProductKeepsTheOthers)
{
    UpdateState::save ("a", entry ("{\"a\":1}", 10, ""));
    UpdateState::save ("b", entry ("{\"b\":2}", 20, "1.9.0"));
    UpdateState::save ("a", entry ("{\"a\":3}", 30, "2.0"));

    const auto a = UpdateState::load ("a");
    EXPECT_EQ (a["answer"].toString(), "{\"a\":3}");
    EXPECT_DOUBLE_EQ ((double) a["checkedAt"], 30.0);
    EXPECT_EQ (a["skip"].toString(), "2.0");

    const auto b = UpdateState::load ("b");
    EXPECT_EQ (b["answer"].toString(), "{\"b\":2}");
    EXPECT_DOUBLE_EQ ((double) b["checkedAt"], 20.0);
    EXPECT_EQ (b["skip"].toString(), "1.9.0");
}

TEST_F (StateFile, DamagedContentIsReplacedByAnObjectWithTheSavedEntry)
{
    for (const char* damaged : { "[1, 2, 3]", "42", "{ not json", "" })
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText (damaged);
        EXPECT_TRUE (UpdateState::load ("gainwright").isVoid()) << damaged;

        UpdateState::save ("gainwright", entry ("x", 1, ""));
        const auto state = juce::JSON::parse (file.loadFileAsString());
        ASSERT_TRUE (state.isObject()) << damaged;
        EXPECT_EQ (state.getDynamicObject()->getProperties().size(), 1) << damaged;
        EXPECT_EQ (state["gainwright"]["answer"].toString(), "x") << damaged;
    }
}

TEST_F (StateFile, WrittenWithCrLfAndNoTemporaryFileLeft)
{
    UpdateState::save ("a", entry ("{\"a\":1}", 10, ""));
    UpdateState::save ("b", entry ("{\"b\":1}", 10, ""));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto text = bytes.toString();
    EXPECT_TRUE (text.contains ("\r\n"));
    for (int i = 0; i < text.length(); ++i)
    {
        if (text[i] == '\n')
        {
            ASSERT_EQ (text[i - 1], '\r') << "a bare LF at " << i;
        }
    }

    const auto leftovers = file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.tmp");
    EXPECT_TRUE (leftovers.isEmpty());
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST_F (StateFile, ConcurrentSavesOfDifferentProductsAllSurvive)
{
    // Inside one process the state lock serialises the read-merge-write of every save.
    constexpr int threads = 4, savesEach = 20;
    std::vector<std::unique_ptr<std::thread>> workers;
    for (int t = 0; t < threads; ++t)
        workers.push_back (std::make_unique<std::thread> ([t] {
            for (int i = 0; i < savesEach; ++i)
                UpdateState::save ("p" + juce::String (t), entry ("n", i, ""));
        }));
    for (auto& worker : workers)
        worker->join();

    for (int t = 0; t < threads; ++t)
        EXPECT_DOUBLE_EQ ((double) UpdateState::load ("p" + juce::String (t))["checkedAt"], savesEach - 1.0) << t;
}

TEST_F (StateFile, ProcessesSavingAtTheSameTimeKeepEachOthersEntries)
{
    // Two more processes (this binary in its writer mode) save their own products while this
    // one saves its own; the re-read under the inter-process lock keeps every product.
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    juce::ChildProcess writers[2];
    for (int i = 0; i < 2; ++i)
    {
        // Set for the start only: a failed start must not turn later children into writers.
        const gwtest::ScopedEnvironment writer (writerVariable, "writer" + juce::String (i));
        ASSERT_TRUE (writers[i].start (juce::StringArray { self }, 0));
    }
    saveRepeatedly ("parent");

    for (auto& writer : writers)
    {
        ASSERT_TRUE (writer.waitForProcessToFinish (30000));
        EXPECT_EQ (writer.getExitCode(), 0u);
    }
    for (const char* slug : { "parent", "writer0", "writer1" })
        EXPECT_DOUBLE_EQ ((double) UpdateState::load (slug)["checkedAt"], savesPerWriter - 1.0) << slug;
    EXPECT_TRUE (file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.tmp").isEmpty());
}
