// The Preset button and the presets panel on a headless window: the rows of the built-in and
// the user's presets, applying one, the changed dot, saving with its messages, deleting, the
// scroll list and the panel's sizes, and pictures of the panel in both themes
// (presets-light.png, presets-dark.png beside the test binary).

#include "PopupTestSupport.h"

#include "ui/editor/PresetFile.h"
#include "ui/editor/PresetRules.h"
#include "ui/look/TextPainters.h"

namespace
{
using popupTest::Rig;
using lookTest::drewText;
using Preset = GainwrightEditor::Preset;

// Both marks are part of the exact text the tests compare, leading spaces included: one space
// here, two before the tick. They go through CharPointer_UTF8 because a plain char pointer given
// to juce::String is expected to hold ASCII only.
const juce::String dot (juce::CharPointer_UTF8 (" \xe2\x80\xa2"));
const juce::String tick (juce::CharPointer_UTF8 ("  \xe2\x9c\x93"));

// The tests call the controls' handlers directly, so most results can be checked on the very next
// line. Where the effect may come later, settleUntil waits for it.
struct PresetsPanel : Rig
{
    // Writes straight to disk, past the panel's name cleaning and refusals, and the panel lists
    // the file at its next opening. Everything but ride comes from the first built-in preset. A
    // failed ASSERT here leaves only this helper, not the test that called it.
    void writePreset (const juce::String& name, float ride = 55.0f)
    {
        auto values = GainwrightEditor::factoryPresets()[0];
        values.ride = ride;
        ASSERT_TRUE (presetFile::write (presets, name, values));
    }
    void open()
    {
        // The button toggles the panel, so a click while it is open would close it. The check
        // makes open() harmless to repeat, but then it reloads nothing either.
        if (! e->presetsPanel.isVisible())
            e->presetButton.onClick();
    }
    // Searches by component name because the text of the current preset's row also carries the
    // tick. Returns null when there is no such row. Look a row up again after a save or delete
    // rather than keeping the pointer, since those change the list.
    juce::TextButton* row (const juce::String& name)
    {
        for (auto* r : e->presetRows)
            if (r->getName() == "Preset " + name)
                return r;
        return nullptr;
    }
    // Counts the editor's own list, not the files on disk.
    int userRows() const { return (int) e->cachedUserPresets.size(); }
    void save (const juce::String& typed)
    {
        // The false keeps the field from sending a text change message, so only the button press
        // acts.
        e->presetName.setText (typed, false);
        e->savePresetButton.onClick();
    }
    juce::String presetSetting() { return e->readWindowSettings().preset; }
};

TEST_F (PresetsPanel, ListsTheBuiltInPresetsAndTheUsersFiles)
{
    // Written in the opposite order to the one expected below, so the rows cannot simply follow
    // the order of writing.
    writePreset ("b");
    writePreset ("A");
    open();
    EXPECT_TRUE (e->presetsPanel.isVisible());
    // The panel is 300 wide, so its right edge lines up with the button's.
    EXPECT_EQ (e->presetsPanel.getPosition(), juce::Point<int> (e->presetButton.getRight() - 300, 54));
    // Four built-in presets and two files. This must stop the test on a mismatch, because the
    // lines below index up to 5.
    ASSERT_EQ (e->presetRows.size(), 6);
    const char* names[] = { "Default", "Gentle", "Natural take", "Even and forward", "A", "b" };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (e->presetRows[i]->getName(), juce::String ("Preset ") + names[i]);

    // Built-in rows on the panel, without delete buttons; user rows in the scroll list with one each.
    EXPECT_EQ (e->presetRows[0]->getParentComponent(), &e->presetsPanel);
    // Rows are 32 high: the third starts at 30 + 2 x 32 = 94.
    EXPECT_EQ (e->presetRows[2]->getBounds(), juce::Rectangle<int> (5, 94, 290, 32));
    // The delete buttons share their index with the rows, with null for a built-in preset. Index 4
    // is therefore the first user preset in both arrays.
    EXPECT_EQ (e->presetDeleteButtons[0], nullptr);
    EXPECT_EQ (e->presetRows[4]->getParentComponent(), &e->presetsListContent);
    ASSERT_NE (e->presetDeleteButtons[4], nullptr);
    EXPECT_EQ (e->presetDeleteButtons[4]->getName(), "Delete preset A");
    EXPECT_EQ (e->presetDeleteButtons[4]->getTooltip(), "Delete your preset A (the file goes to the Trash)");
    // Measured inside the scrolled content, where the second row starts at 32. A 24 pixel button
    // centred in a 32 pixel row sits 4 lower, at 36.
    EXPECT_EQ (e->presetDeleteButtons[5]->getBounds(), juce::Rectangle<int> (263, 36, 24, 24));

    // The current preset (a new instance's "Default") is ticked.
    EXPECT_EQ (e->presetRows[0]->getButtonText(), "Default" + tick);
    EXPECT_TRUE (e->presetRows[0]->getToggleState());
    EXPECT_EQ (e->presetRows[1]->getTooltip(),
               "Gentle: Small, safe moves: Ride 40, Range 2.5 dB. Sets the knobs only; your analysis, decisions and locks stay.");
    EXPECT_EQ (e->presetRows[4]->getTooltip(),
               "A: Your preset. Sets the knobs only; your analysis, decisions and locks stay.");

    EXPECT_TRUE (e->presetsList.isVisible());
    EXPECT_EQ (e->presetsList.getBounds(), juce::Rectangle<int> (5, 190, 290, 64));
    // The list starts at 190 and takes 2 x 32 = 64, and the part below it takes 50: 190 + 64 + 50
    // = 304. The heights in the next test follow the same sum.
    EXPECT_EQ (e->presetsPanel.getHeight(), 304);

    e->presetButton.onClick();
    EXPECT_FALSE (e->presetsPanel.isVisible());
}

TEST_F (PresetsPanel, PanelSizeFollowsTheUserPresets)
{
    open();
    // With no user presets the hint takes 50 pixels in place of the rows: 190 + 50 + 50 = 290.
    EXPECT_EQ (e->presetsPanel.getHeight(), 290);
    EXPECT_EQ (e->presetName.getY(), 248);
    EXPECT_FALSE (e->presetsList.isVisible());
    EXPECT_TRUE (drewText (glyphsOf (e->presetsPanel), "None yet. Type a name below and press Save.", 12.0f, false));
    e->presetButton.onClick();

    for (int i = 0; i < 3; ++i)
        writePreset ("Mine " + juce::String (i));
    open();
    EXPECT_EQ (e->presetsPanel.getHeight(), 336);
    e->presetButton.onClick();

    for (int i = 3; i < 7; ++i)
        writePreset ("Mine " + juce::String (i));
    open();
    // Seven presets but room for six: 190 + 6 x 32 + 50 = 432. From here on the list scrolls and
    // the panel stops growing.
    EXPECT_EQ (e->presetsPanel.getHeight(), 432);
    EXPECT_EQ (e->presetRows[4]->getWidth(), 250);
    // A scrolling list gives up 10 pixels of width, so the delete button moves from 263 to 253.
    EXPECT_EQ (e->presetDeleteButtons[4]->getX(), 253);
    EXPECT_TRUE (drewText (glyphsOf (e->presetsPanel), "7, scroll for more", 12.0f, false));
}

TEST_F (PresetsPanel, OpeningScrollsToTheCurrentPreset)
{
    for (int i = 1; i <= 9; ++i)
        writePreset ("P" + juce::String (i));
    {
        // The preset name belongs to the processor and is written under its edit lock. The braces
        // release the lock before the panel opens.
        GainwrightProcessor::FairLock::Scoped hold (p.editLock);
        p.preset = "P9";
    }
    open();
    // P9 is the ninth row and ends at 9 x 32 = 288. The list shows 192 pixels, so it has to scroll
    // by 288 - 192 = 96 to bring the whole row into view.
    EXPECT_EQ (e->presetsList.getViewPositionY(), 96);
    EXPECT_EQ (row ("P9")->getButtonText(), "P9" + tick);
}

TEST_F (PresetsPanel, ApplyingSetsTheKnobsOnlyAndTheDotFollowsThem)
{
    // Both start away from their defaults for opposite reasons: output has to survive the preset,
    // while split has to be overwritten by it.
    set (ids::output, 3.0f);
    set (ids::split, 1.0f);
    open();
    row ("Natural take")->onClick();
    EXPECT_FALSE (e->presetsPanel.isVisible());
    EXPECT_NEAR (value (ids::character), 0.0f, 1.0e-3f);
    EXPECT_NEAR (value (ids::split), 0.0f, 1.0e-3f);
    EXPECT_NEAR (value (ids::ride), 45.0f, 1.0e-3f);
    EXPECT_NEAR (value (ids::preserve), 90.0f, 1.0e-3f);
    EXPECT_NEAR (value (ids::range), 3.0f, 1.0e-3f);
    EXPECT_NEAR (value (ids::output), 3.0f, 1.0e-3f) << "Output is no preset value";
    EXPECT_EQ (presetSetting(), "Natural take");

    // The button's text is refreshed by the timer, so the test runs the callback by hand before
    // reading it.
    e->timerCallback();
    EXPECT_EQ (e->presetButton.getButtonText(), "Preset  Natural take");
    set (ids::ride, 46.0f);
    e->timerCallback();
    EXPECT_EQ (e->presetButton.getButtonText(), "Preset  Natural take" + dot);

    // With split on, Range does not count, Max lift does.
    writePreset ("Split");
    {
        // Writing the same name again replaces the file, so the row applies these values, with
        // split on.
        auto v = GainwrightEditor::factoryPresets()[0];
        v.split = true;
        ASSERT_TRUE (presetFile::write (presets, "Split", v));
    }
    open();
    row ("Split")->onClick();
    e->timerCallback();
    EXPECT_FALSE (e->presetChanged());
    // Range stays at 9 for the next check too, so only the change of boost can turn the answer to
    // true.
    set (ids::range, 9.0f);
    EXPECT_FALSE (e->presetChanged());
    set (ids::boost, 4.1f);
    EXPECT_TRUE (e->presetChanged());
}

TEST_F (PresetsPanel, SavingCleansTheNameAndRefusesWhatCannotBeSaved)
{
    open();
    // Spaces at the ends go and a run of spaces inside becomes one.
    save ("  Lead   vocal  ");
    EXPECT_TRUE (presets.getChildFile ("Lead vocal.gwpreset").existsAsFile());
    EXPECT_EQ (presetSetting(), "Lead vocal");
    EXPECT_TRUE (e->presetName.isEmpty());
    EXPECT_TRUE (e->presetStatus.isEmpty());
    EXPECT_TRUE (e->presetsPanel.isVisible()) << "the panel stays open";
    ASSERT_NE (row ("Lead vocal"), nullptr);
    EXPECT_TRUE (row ("Lead vocal")->getToggleState());
    EXPECT_FALSE (row ("Default")->getToggleState());

    // The colon and slash are dropped, not turned into spaces, so "lead/1" becomes "lead1".
    save ("Vox: lead/1");
    EXPECT_TRUE (presets.getChildFile ("Vox lead1.gwpreset").existsAsFile());

    struct Refusal
    {
        const char* typed;
        const char* message;
    };
    for (const auto& r : { Refusal { "default", "That name is a Fernwick preset. Pick another." },
                           Refusal { "GENTLE", "That name is a Fernwick preset. Pick another." },
                           Refusal { "Gentle?", "That name is a Fernwick preset. Pick another." },
                           Refusal { "", "Type a name first." }, Refusal { "???", "Type a name first." } })
    {
        const int before = userRows();
        save (r.typed);
        EXPECT_EQ (e->presetStatus, r.message) << r.typed;
        EXPECT_EQ (userRows(), before) << r.typed;
        EXPECT_TRUE (drewText (glyphsOf (e->presetsPanel), r.message, 12.0f, false)) << r.typed;
    }
    // Taken while the last refusal is still showing, so it includes the message's 26 pixels.
    const int heightWithMessage = e->presetsPanel.getHeight();

    // Fifty digits are typed and the first forty are kept.
    save ("12345678901234567890123456789012345678901234567890");
    EXPECT_TRUE (presets.getChildFile ("1234567890123456789012345678901234567890.gwpreset").existsAsFile());
    EXPECT_TRUE (e->presetStatus.isEmpty());
    // This is the third user preset, still below the six rows where the height stops growing, so
    // it adds a full 32.
    EXPECT_EQ (e->presetsPanel.getHeight(), heightWithMessage - 26 + 32) << "message gone, one row more";

    // The same name again replaces its file without asking.
    set (ids::ride, 80.0f);
    save ("Lead vocal");
    const auto again = presetFile::read (presets.getChildFile ("Lead vocal.gwpreset"));
    ASSERT_TRUE (again.has_value());
    EXPECT_FLOAT_EQ (again->ride, 80.0f);
}

TEST_F (PresetsPanel, ReturnInTheNameFieldSaves)
{
    open();
    e->presetName.setText ("By return", false);
    e->presetName.onReturnKey();
    // The save may run after the handler has returned, so the test waits for the file.
    EXPECT_TRUE (settleUntil ([this] { return presets.getChildFile ("By return.gwpreset").existsAsFile(); }));
}

TEST_F (PresetsPanel, EscInTheNameFieldClosesThePanel)
{
    open();
    e->presetName.setText ("Half typed", false);
    // True means the field used the key itself, so it is not passed on to its parents.
    EXPECT_TRUE (e->presetName.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (settleUntil ([this] { return ! e->presetsPanel.isVisible(); }));
}

TEST_F (PresetsPanel, AFailedSaveSaysSo)
{
    open();
    presets.deleteRecursively();
    // A plain file in the folder's place makes the write fail whatever the user's permissions are.
    ASSERT_TRUE (presets.replaceWithText ("a file where the folder would be"));
    save ("Verse");
    EXPECT_EQ (e->presetStatus, "Could not save. Check the Presets folder can be written.");
    // A failed save must not make the typed name the current preset.
    EXPECT_EQ (presetSetting(), "Default");
    presets.deleteFile();
}

TEST_F (PresetsPanel, DeletingTheCurrentPresetKeepsItsNameWithoutADot)
{
    writePreset ("Chorus", 70.0f);
    open();
    row ("Chorus")->onClick();
    // Applying a preset closes the panel, so it has to be opened again to reach the delete button.
    open();
    ASSERT_EQ (presetSetting(), "Chorus");
    e->presetDeleteButtons[4]->onClick();
    EXPECT_FALSE (presets.getChildFile ("Chorus.gwpreset").exists());
    EXPECT_EQ (row ("Chorus"), nullptr);
    EXPECT_TRUE (e->presetsPanel.isVisible());
    EXPECT_TRUE (e->presetStatus.isEmpty());
    EXPECT_EQ (presetSetting(), "Chorus");
    e->timerCallback();
    // With its file gone there are no stored values to compare the knobs with, so no dot is shown.
    EXPECT_EQ (e->presetButton.getButtonText(), "Preset  Chorus");
}

TEST_F (PresetsPanel, TheCurrentPresetKeepsItsTickWhenItsNameIsShortened)
{
    // A long name in capitals runs past its row: the name is shortened, the tick that
    // tells which preset is current stays at the row's end.
    const juce::String name ("MAIN VOCAL - WIDE DOUBLES - WARM MOOD");
    // writePreset skips the cleaning, so this confirms that the panel could produce such a name.
    // At 37 characters it is within the limit of 40.
    ASSERT_EQ (presetRules::cleanName (name), name) << "a name the panel saves as typed";
    writePreset (name);
    open();
    row (name)->onClick();
    open();
    auto* current = row (name);
    ASSERT_NE (current, nullptr);
    ASSERT_TRUE (current->getToggleState());
    const auto font = e->look.getTextButtonFont (*current, current->getHeight());
    // Guards the test itself: if the full text fitted the row, nothing would be shortened and the
    // checks below would prove nothing.
    ASSERT_GT (textWidth (current->getButtonText(), font), (float) current->getWidth() - 12.0f) << "the row is too short";

    // The button's text still holds the full name, so the shortening can only be seen in the
    // glyphs drawn.
    const auto glyphs = glyphsOf (*current);
    ASSERT_FALSE (glyphs.empty());
    // Glyph numbers belong to a typeface, so the tick is looked up in the font the row is drawn
    // with.
    const int tick = lookTest::firstGlyphOf (juce::String (juce::CharPointer_UTF8 ("\xe2\x9c\x93")), font);
    EXPECT_EQ (glyphs.back().glyph, tick) << "the tick ends the row";
    EXPECT_LE (glyphs.back().x, (float) current->getWidth()) << "inside the row";
    EXPECT_TRUE (drewText (glyphs, name.substring (0, 12), font.getHeight(), false)) << "the name begins the row";

    // A name that fits keeps the tick where it always was, right after it.
    ASSERT_TRUE (drewText (glyphsOf (*row ("Default")), "Default", font.getHeight(), false));
}

TEST_F (PresetsPanel, AFileThatStaysSaysItCouldNotBeDeleted)
{
    writePreset ("Stuck");
    open();
    // moveToTrash is a replaceable function shared by the whole program. It is put back right
    // after the click, before any check, so that later tests get the real one.
    const auto saved = presetFile::moveToTrash;
    presetFile::moveToTrash = [] (const juce::File&) { return true; }; // claims it moved, leaves it
    e->presetDeleteButtons[4]->onClick();
    presetFile::moveToTrash = saved;
    EXPECT_EQ (e->presetStatus, "Could not delete Stuck. Check the Presets folder can be written.");
    EXPECT_NE (row ("Stuck"), nullptr);

    // Gone by the time its button is pressed: no message.
    presets.getChildFile ("Stuck.gwpreset").deleteFile();
    // The file was removed behind the panel's back, so the row and its button are still at index 4
    // until this press refreshes the list.
    e->presetDeleteButtons[4]->onClick();
    EXPECT_TRUE (e->presetStatus.isEmpty());
    EXPECT_EQ (row ("Stuck"), nullptr);
}

TEST_F (PresetsPanel, PhotographedOpenInBothThemes)
{
    writePreset ("Lead vocal");
    writePreset ("Verse, quiet");
    writePreset ("Chorus push", 70.0f);
    for (const char* theme : { "Light", "Dark" })
    {
        e->storeThemeName (theme);
        e->applyTheme();
        // Without this, open() would do nothing in the second round, because the panel is still
        // open from the first.
        e->closePanels();
        open();
        e->presetName.setText ("Bridge", false);
        save ("Default"); // shows the refusal message above the field
        e->timerCallback();
        const auto image = photograph (juce::String ("presets-") + juce::String (theme).toLowerCase() + ".png");
        // A point 150 across and 170 down inside the panel, between the last built-in row, which
        // ends at 158, and the list, which starts at 190. The panel's own background shows there.
        EXPECT_EQ (image.getPixelAt (756 + 150, 54 + 170), e->look.theme.colour (2)) << theme;
    }
}
} // namespace
