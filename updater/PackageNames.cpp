/*
 * Builds an install's file and lock names by string work alone, so equal inputs give equal names.
 */
#include "PackageNames.h"

namespace fernwick
{
namespace
{
juce::String withoutSeparators (const juce::String& text)
{
    return text.removeCharacters ("/\\:");
}
} // namespace

juce::String packageFileName (const juce::String& displayName, const juce::String& version)
{
    return withoutSeparators (displayName) + "-" + withoutSeparators (version) + ".pkg";
}

juce::String partFileName (const juce::String& packageName, const juce::String& uuidText)
{
    // Dashes go before the cut: 12 characters of "1B4E28BA-2FA1" would hold only 11 digits, now
    // they give 1b4e28ba2fa1.
    return packageName + "." + uuidText.removeCharacters ("-").toLowerCase().substring (0, 12) + ".part";
}

juce::String installLockName (const juce::String& packageName)
{
    return "FernwickUpdate-"
           + packageName.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-");
}
} // namespace fernwick
