// The macOS words, in a file of their own: a build for another platform links them only into the
// tests that pin them, so its plug-in carries no text that speaks of a Mac.

#include "processor/PlatformWords.h"

namespace gw
{
const PlatformWords& macWords()
{
    static const PlatformWords words {
        "Logic",
        "Option-drag",
        "Option-click",
        "Cmd-Z",
        "Shift-Cmd-Z",
        "this Mac",
        "Match macOS",
        "the Logic session",
        "Click the Gainwright window first: Logic sends keys to a plug-in only while its window has focus. "
        "Other keys still go to Logic.",
        "Appears at the bottom when an update is out. Update now downloads the signed installer, checks it, "
        "and opens it in macOS Installer: nothing is installed until you click through it. Later hides the "
        "bar; Skip this version stops offering it.",
    };
    return words;
}
} // namespace gw
