#pragma once

// Shared pieces of the updater tests: a loopback web server, an event log and the settings that
// point the updater at the server.

#include "updater/FernwickUpdate.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace updatertest
{
inline const fernwick::PluginInfo gainwright { "gainwright", "Gainwright", "1.8.0" };

/** The feed server of tests/updater/feed_server.py on 127.0.0.1, run in a child process for
    as long as this object lives, serving the files of its own temporary folder. */
class FeedServer
{
public:
    explicit FeedServer (const juce::StringArray& extraArguments = {})
    {
        folder = juce::File::createTempFile ("gw-feed-server");
        folder.getChildFile ("files").createDirectory();
        juce::StringArray command { "/usr/bin/python3", GW_FEED_SERVER_SCRIPT, folder.getFullPathName() };
        command.addArray (extraArguments);
        started = process.start (command, 0);

        const auto portFile = folder.getChildFile ("port");
        for (int i = 0; started && i < 500 && ! portFile.existsAsFile(); ++i)
            juce::Thread::sleep (10);
        port = portFile.loadFileAsString().getIntValue();
    }

    ~FeedServer()
    {
        process.kill();
        process.waitForProcessToFinish (2000);
        folder.deleteRecursively();
    }

    bool isRunning() const { return started && port > 0; }

    /** "http://127.0.0.1:PORT" (or https with a certificate). */
    juce::String root (const juce::String& scheme = "http") const
    {
        return scheme + "://127.0.0.1:" + juce::String (port);
    }

    juce::String url (const juce::String& path) const { return root() + path; }

    void writeFile (const juce::String& name, const juce::String& text) const
    {
        folder.getChildFile ("files").getChildFile (name).replaceWithText (text, false, false, nullptr);
    }

    /** The requests so far, in order: path, User-Agent and Cache-Control separated by tabs. */
    juce::StringArray requestLines() const
    {
        juce::StringArray lines;
        lines.addLines (folder.getChildFile ("requests.log").loadFileAsString());
        lines.removeEmptyStrings();
        return lines;
    }

    /** The paths requested so far, in order. */
    juce::StringArray requests() const
    {
        auto lines = requestLines();
        for (auto& line : lines)
            line = line.upToFirstOccurrenceOf ("\t", false, false);
        return lines;
    }

    juce::File folder;
    int port = 0;

private:
    juce::ChildProcess process;
    bool started = false;
};

/** Points the updater's site root at the server and its domain at the loopback host. */
struct SiteOnServer
{
    explicit SiteOnServer (const FeedServer& server)
        : root (fernwick::siteRootVariable, server.root()),
          domain (fernwick::makerDomainVariable, "127.0.0.1")
    {
    }
    gwtest::ScopedEnvironment root, domain;
};

/** Collects the events an engine delivers. */
struct EventLog
{
    void attach (fernwick::Updater& updater)
    {
        updater.onEvent = [this] (const juce::var& event) { events.push_back (event); };
    }
    size_t size() const { return events.size(); }
    juce::String type (size_t i) const { return events.at (i)["type"].toString(); }
    std::vector<juce::var> events;
};

/** A feed text naming one entry for the slug, with the given version and package. */
inline juce::String feedWith (const juce::String& version, const juce::String& extraEntryJson = {},
                              const juce::String& otherProducts = {})
{
    return "{" + otherProducts + "\"gainwright\": {\"version\": \"" + version + "\", \"notes\": \"Fixes\""
           + extraEntryJson + "}}";
}

/** The validated answer for an entry written as "VERSION|MORE", MORE being further properties
    of the product's entry (for example , "minMacOS": "12.0"). */
inline fernwick::UpdateInfo answerFor (const juce::String& entry)
{
    return fernwick::parseUpdates (feedWith (entry.upToFirstOccurrenceOf ("|", false, false),
                                             entry.fromFirstOccurrenceOf ("|", false, false)),
                                   gainwright);
}

/** Removes the update state file and its folder (in the suite's temporary home), so a test
    starts from no stored answer. */
inline void clearStateFile()
{
    fernwick::UpdateState::file().getParentDirectory().deleteRecursively();
}

/** Stores an answer in the state file as the engine would. */
inline void storeAnswer (const juce::String& version, juce::int64 checkedAt, const juce::String& skip = {})
{
    auto* answer = new juce::DynamicObject();
    answer->setProperty ("gainwright", juce::JSON::parse (feedWith (version))["gainwright"]);
    auto* entry = new juce::DynamicObject();
    entry->setProperty ("answer", juce::JSON::toString (juce::var (answer), true));
    entry->setProperty ("checkedAt", (double) checkedAt);
    entry->setProperty ("skip", skip);
    fernwick::UpdateState::save ("gainwright", juce::var (entry));
}
} // namespace updatertest
