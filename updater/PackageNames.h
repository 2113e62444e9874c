#pragma once

#include <juce_core/juce_core.h>

/** The names one install works with, all derived from the product's display name and the version
    offered. Pure. */
namespace fernwick
{
/** name + "-" + version + ".pkg", with every "/", "\" and ":" taken out of both, so the result
    is a plain file name (Gainwright-1.9.0.pkg). */
juce::String packageFileName (const juce::String& displayName, const juce::String& version);

/** packageName + "." + the first 12 hexadecimal digits of the identifier + ".part": the file a
    download is written to before it is checked. The identifier is a fresh random UUID per job,
    so two jobs never share a part file. */
juce::String partFileName (const juce::String& packageName, const juce::String& uuidText);

/** "FernwickUpdate-" + packageName, keeping only letters, digits, "." and "-". */
juce::String installLockName (const juce::String& packageName);
} // namespace fernwick
