#pragma once

// An environment variable set for one scope: a test that fails half way (an ASSERT returns
// early) must not leave its setting behind for the tests, or child processes, that come after.

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace gwtest
{
/** Sets an environment variable for as long as it lives, then restores the old value (or
    removes the variable when it had none). The name is kept as given: a literal or a constant. */
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* variableName, const juce::String& value) : name (variableName)
    {
        if (const char* old = std::getenv (name))
        {
            hadValue = true;
            previous = juce::String::fromUTF8 (old);
        }
        setenv (name, value.toRawUTF8(), 1);
    }
    ~ScopedEnvironment()
    {
        if (hadValue)
            setenv (name, previous.toRawUTF8(), 1);
        else
            unsetenv (name);
    }

    ScopedEnvironment (const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator= (const ScopedEnvironment&) = delete;

private:
    const char* name;
    bool hadValue = false;
    juce::String previous;
};
} // namespace gwtest
