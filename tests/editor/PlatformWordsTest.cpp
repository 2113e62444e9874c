// The platform's words: both tables word for word, every text of the window, the guide, the
// tour and the status that names one of them under each table, and no Mac word on Linux.

#include "PopupTestSupport.h"

#include "tests/support/PlatformWordsCases.h"


namespace
{
using gwtest::bothPlatforms;

// Puts the words of a table in one fixed order, so that two tables compare as plain vectors. The
// expected lists in BothTablesWordForWord follow this order by position: a word added or moved
// here has to be added or moved there too, or every later word is compared with the wrong one.
std::vector<juce::String> fields (const gw::PlatformWords& w)
{
    return { w.host,      w.protectDrag,      w.protectClick, w.undoKey,   w.redoKey,
             w.thisComputer, w.matchSystemTheme, w.savedWith, w.keysIntro, w.updateBar };
}

// Takes the first entry whose section title and term both match exactly, case included. The
// pointer leads into `sections`, so the caller keeps that vector alive while it uses the entry.
// Null means no match, which is why each caller asserts before it reads the explanation.
const gw::ui::GuideView::Entry* entryOf (const std::vector<gw::ui::GuideView::Section>& sections, const juce::String& title,
                                         const juce::String& term)
{
    for (const auto& s : sections)
        if (s.title == title)
            for (const auto& e : s.entries)
                if (e.term == term)
                    return &e;
    return nullptr;
}

/** A word that speaks of a Mac, its keys or Logic. A plain scan: std::regex trips GCC's
    uninitialised-use warning under the sanitizers, which the build treats as an error. */
bool namesAMac (const juce::String& text)
{
    // The underscore counts as part of a word and the hyphen does not, so "Cmd" stands alone in
    // "Cmd-Z" but not in "Cmd_Z".
    const auto isWordChar = [] (juce::juce_wchar c) { return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_'; };
    const auto containsWord = [&] (const juce::String& word)
    {
        // Goes on after a hit that fails, because the first one may lie inside a longer word. In
        // "Machine on a Mac" the hit at 0 is followed by an "h" and is passed over; the one at 13
        // reaches the end of the text and counts.
        for (int at = text.indexOf (word); at >= 0; at = text.indexOf (at + 1, word))
        {
            // The test for the start of the text comes first, so the character before index 0 is
            // never asked for; the next line guards the end in the same way.
            const bool startsWord = at == 0 || ! isWordChar (text[at - 1]);
            const bool endsWord = at + word.length() >= text.length() || ! isWordChar (text[at + word.length()]);
            if (startsWord && endsWord)
                return true;
        }
        return false;
    };
    // These are found anywhere, even inside longer words, and with their exact case: "Optional"
    // counts as naming a Mac, "option" does not. A Linux text that needs such a longer word would
    // fail the scan, so this list has to be looked at when one is written.
    for (const char* part : { "Logic", "Option", "Command", "macOS" })
        if (text.contains (part))
            return true;
    // Cmd and Mac are short enough to turn up inside ordinary words, so they must stand alone. The
    // two symbols need no such check and are looked for anywhere.
    return containsWord ("Cmd") || containsWord ("Mac") || text.containsChar (0x2318) || text.containsChar (0x2325);
}

// Depth first: the component's own tooltip, then those of its children, hidden ones included. A
// component that offers no tooltip adds nothing but is still searched, since a child of it may
// have one. Empty tooltips are kept and count towards the size of `out`.
void collectTooltips (juce::Component& c, std::vector<juce::String>& out)
{
    if (auto* client = dynamic_cast<juce::TooltipClient*> (&c))
        out.push_back (client->getTooltip());
    for (auto* child : c.getChildren())
        collectTooltips (*child, out);
}
} // namespace

TEST (PlatformWords, BothTablesWordForWord)
{
    // Written out in full and not put together from the table, so that a change of any word has to
    // be made here on purpose. The order is that of fields().
    const std::vector<juce::String> mac {
        "Logic",
        "Option-drag",
        "Option-click",
        "Cmd-Z",
        "Shift-Cmd-Z",
        "this Mac",
        "Match macOS",
        "the Logic session",
        "Click the Gainwright window first: Logic sends keys to a plug-in only while its window has focus. Other "
        "keys still go to Logic.",
        "Appears at the bottom when an update is out. Update now downloads the signed installer, checks it, and "
        "opens it in macOS Installer: nothing is installed until you click through it. Later hides the bar; Skip "
        "this version stops offering it.",
    };
    EXPECT_EQ (fields (gw::macWords()), mac);

    // The host's name goes into three of the words: the host itself, savedWith and keysIntro.
    // "Ardour" gives "the project in Ardour". The phrase for its window is passed separately and
    // used in keysIntro alone.
    const auto linuxTable = [] (const char* host, const char* hostWindow) {
        const juce::String h (host);
        return std::vector<juce::String> {
            h,
            "Shift-drag",
            "Shift-click",
            "Ctrl-Z",
            "Shift-Ctrl-Z",
            "this computer",
            "Match system",
            "the project in " + h,
            "Click the Gainwright window first: keys reach Gainwright only while its window has focus. Keys it does "
            "not use may not reach " + h + " from there; click " + hostWindow + " to use them.",
            "Appears at the bottom when an update is out. Its installer can't be opened on this computer, so "
            "nothing is installed here: get the new version from its page, which Get it and the Fernwick logo open "
            "in your browser. Later hides the bar; Skip this version stops offering it.",
        };
    };
    EXPECT_EQ (fields (gw::linuxWords ("Ardour")), linuxTable ("Ardour", "Ardour's window"));
    // Without a name the table falls back to "your host", so the sentences still read: "the
    // project in your host", "click your host's window to use them".
    EXPECT_EQ (fields (gw::linuxWords ({})), linuxTable ("your host", "your host's window"));
}

TEST (PlatformWords, TheRunningPlatformsTableAndATestsTableInPlace)
{
#if JUCE_MAC
    EXPECT_EQ (fields (gw::platformWords()), fields (gw::macWords()));
#else
    // Checked first because the next line relies on it: the running table equals linuxWords ({})
    // only while no host is recognised.
    EXPECT_EQ (gw::runningHostName(), "") << "the test binary is no host the framework knows";
    EXPECT_EQ (fields (gw::platformWords()), fields (gw::linuxWords ({})));
#endif
    {
        // Two scopes, one inside the other: the end of the inner one has to bring back the outer
        // table, not the platform's own. The last check, after both have ended, shows that the
        // outer one does not stay in force either.
        const gw::ScopedPlatformWords outer (gw::linuxWords ("Bitwig Studio"));
        {
            const gw::ScopedPlatformWords inner (gw::macWords());
            EXPECT_EQ (gw::platformWords().host, "Logic");
        }
        EXPECT_EQ (gw::platformWords().host, "Bitwig Studio");
    }
    EXPECT_NE (gw::platformWords().host, "Bitwig Studio");
}

TEST (PlatformWords, GuideAndTourTextsUnderEachTable)
{
    for (const auto& platform : bothPlatforms())
    {
        // In force before guideSections() is called, as the texts are expected in the words of
        // this table. It ends with the round, so the next platform starts from the running table.
        const gw::ScopedPlatformWords words (platform.words);
        const auto sections = GainwrightEditor::guideSections();
        struct Case
        {
            const char* title;
            // A juce::String because some terms change with the platform as well: the same entry
            // is called "Option-drag" under one table and "Shift-drag" under the other.
            juce::String term;
            juce::String text;
        };
        // Each explanation is compared whole, so a missing or doubled space where a word is put
        // into a sentence fails too. pick() takes the Mac text first and the Linux text second.
        const Case cases[] = {
            { "HOW TO USE IT", "2. Analyze",
              platform.pick ("Press the blue Analyze button, then play the part (or a section) in Logic. Press stop when done.",
                             "Press the blue Analyze button, then play the part (or a section) in Ardour. Press stop when done.") },
            { "HOW TO USE IT", "4. Decide",
              platform.pick ("Keep, Reduce or Reject any move, drag across the map to lock a region, Option-drag to protect "
                             "expression.",
                             "Keep, Reduce or Reject any move, drag across the map to lock a region, Shift-drag to protect "
                             "expression.") },
            { "PERFORMANCE MAP", platform.pick ("Option-drag", "Shift-drag"),
              juce::String ("Protect expression: the notes in the region are kept as performed (no evening out between "
                            "them), but the phrase is still balanced against the rest of the take. ")
                  + platform.pick ("Option-click", "Shift-click")
                  + " the green mark to open it and Unprotect. After you move or edit the audio and analyze again, each "
                    "mark finds its own note; if it can't be sure (the same sound in two places, or not found clearly), "
                    "the mark turns amber, says NEEDS REVIEW and is switched off until you check it." },
            { "PERFORMANCE MAP", "Zoom",
              juce::String ("Mouse wheel zooms, Shift + wheel scrolls, double-click shows the whole part. Zoomed in, the "
                            "map follows the playhead while ")
                  + platform.pick ("Logic", "Ardour") + " plays." },
            { "KEYS", platform.pick ("Cmd-Z / Shift-Cmd-Z", "Ctrl-Z / Shift-Ctrl-Z"), "Undo / Redo." },
            { "ANALYZE ROW AND FOOTER", "Analyze",
              juce::String ("Arms, waits for ") + platform.pick ("Logic", "Ardour")
                  + " to play, listens (with the time), and builds the plan when you press stop. Click it again while it "
                    "waits or listens to stop. Afterwards it says Analyze again." },
            { "ANALYZE ROW AND FOOTER", "Undo / Redo",
              platform.pick ("Undo or redo your last change - a decision, an amount, a lock or Clear. Cmd-Z and "
                             "Shift-Cmd-Z work too.",
                             "Undo or redo your last change - a decision, an amount, a lock or Clear. Ctrl-Z and "
                             "Shift-Ctrl-Z work too.") },
            { "GOOD TO KNOW", "Sessions",
              platform.pick ("The analysis, decisions, locks, look and window size are saved with the Logic session.",
                             "The analysis, decisions, locks, look and window size are saved with the project in Ardour.") },
            { "UPDATES", "Update bar", platform.words.updateBar },
        };
        for (const auto& c : cases)
        {
            const auto* entry = entryOf (sections, c.title, c.term);
            ASSERT_NE (entry, nullptr) << platform.name << ": " << c.title << " / " << c.term;
            EXPECT_EQ (entry->explanation, c.text) << platform.name << ": " << c.term;
        }
        // This entry and the next are checked only in the part that changes with the platform, so
        // the rest of their text can be reworded without touching this test.
        const auto* style = entryOf (sections, "THIS TAKE", "Your style");
        ASSERT_NE (style, nullptr);
        EXPECT_TRUE (style->explanation.endsWith (platform.pick ("Learned on this Mac only, never sent anywhere.",
                                                                 "Learned on this computer only, never sent anywhere.")));
        const auto* blind = entryOf (sections, "ANALYZE ROW AND FOOTER", "Blind");
        ASSERT_NE (blind, nullptr);
        EXPECT_TRUE (blind->explanation.contains (platform.pick ("Switch while Logic plays,", "Switch while Ardour plays,")));
        // Found by its place and not by its title: a section put in before it moves this index.
        EXPECT_EQ (sections[7].intro, platform.words.keysIntro);

        // Steps 1 and 2 are compared in full under both tables. The loop in OnLinuxNoTextNamesAMac
        // scans them again, along with steps 0, 3 and 4.
        EXPECT_EQ (GainwrightEditor::tourText (1),
                   platform.pick ("Press Analyze, then play the part in Logic and press stop. Gainwright listens to the "
                                  "whole part before it moves anything.",
                                  "Press Analyze, then play the part in Ardour and press stop. Gainwright listens to the "
                                  "whole part before it moves anything."));
        EXPECT_EQ (GainwrightEditor::tourText (2),
                   platform.pick ("Every move is a block: lifts above the line, cuts below. Click one to see why. Drag to "
                                  "lock, Option-drag to protect, drag the phrase strip to mark a chorus.",
                                  "Every move is a block: lifts above the line, cuts below. Click one to see why. Drag to "
                                  "lock, Shift-drag to protect, drag the phrase strip to mark a chorus."));
    }
}

// SetUp does nothing here, so that no window opens before a test has put its table in force; each
// round then calls Rig::SetUp itself. The framework still runs TearDown after the body, once more
// than the window was opened, so TearDown has to bear a second call with no window.
struct PlatformWindow : popupTest::Rig
{
    void SetUp() override {}
};

TEST_F (PlatformWindow, TooltipsUnderEachTable)
{
    for (const auto& platform : bothPlatforms())
    {
        const gw::ScopedPlatformWords words (platform.words);
        // Opened under the table, as the tooltips checked below have to carry its words. The
        // processor belongs to the fixture and is the same one in both rounds.
        popupTest::Rig::SetUp();
        EXPECT_EQ (e->analyzeButton.getTooltip(),
                   juce::String ("Analyze: press, then play the part in ") + platform.pick ("Logic", "Ardour")
                       + ". Gainwright waits for " + platform.pick ("Logic", "Ardour")
                       + " to play, listens, and builds its plan when you press stop. Click it again while it waits or "
                         "listens to stop. Press it any time to analyze again.");
        EXPECT_EQ (e->savePresetButton.getTooltip(),
                   juce::String ("Save the current knobs under this name. Your presets are shared by every Gainwright on ")
                       + platform.pick ("this Mac.", "this computer."));
        EXPECT_EQ (e->undoButton.getTooltip(),
                   juce::String ("Undo your last change: a decision, an amount, a lock, a protect mark, or Clear (")
                       + platform.pick ("Cmd-Z", "Ctrl-Z") + ")");
        EXPECT_EQ (e->redoButton.getTooltip(),
                   juce::String ("Redo the change you undid (") + platform.pick ("Shift-Cmd-Z", "Shift-Ctrl-Z") + ")");
        // Closes the window while its table is still in force and clears `e` for the next round's
        // SetUp.
        TearDown();
    }
}

TEST_F (PlatformWindow, OnLinuxNoTextNamesAMac)
{
    // One host with a name and one without, since the fallback "your host" makes sentences of its
    // own.
    for (const juce::String host : { "Ardour", "" })
    {
        const gw::ScopedPlatformWords words (gw::linuxWords (host));
        popupTest::Rig::SetUp();
        std::vector<juce::String> texts;
        collectTooltips (*e, texts);
        for (const auto& s : GainwrightEditor::guideSections())
        {
            texts.push_back (s.intro);
            for (const auto& entry : s.entries)
            {
                texts.push_back (entry.term);
                texts.push_back (entry.explanation);
            }
        }
        for (int step = 0; step < 5; ++step)
            texts.push_back (GainwrightEditor::tourText (step));
        // Sets the status number directly, so the text for each value from 0 to 6 is read without
        // analysing anything.
        for (int status = 0; status <= 6; ++status)
        {
            p.status.store (status);
            texts.push_back (p.getStatusText());
        }
        // The next round opens its window over this same processor, so the last number must not
        // stay behind.
        p.status.store (0);
        for (const auto& text : texts)
            EXPECT_FALSE (namesAMac (text)) << host << ": " << text;
        // Keeps the scan from passing with little to scan: if the tooltips or the guide were no
        // longer collected, the loop above would find no Mac word simply because it had no text.
        // The count includes empty texts.
        EXPECT_GT (texts.size(), 150u);
        TearDown();
    }
}
