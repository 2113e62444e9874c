// The guide's content: eighteen sections that explain what Gainwright does and every control,
// handed to the guide card once the controls exist, and the operations that open, theme and
// close the card. Section titles are also the keys the help buttons, the Keys item and the
// Choruses row open the card at, so they are matched exactly.

#include "ui/editor/PluginEditor.h"

#include "processor/PlatformWords.h"

#include <algorithm>
#include <cmath>

namespace
{
// Stands as the title of the last section in guideSections. As a title is also an opening key, a
// change of spelling or letter case here has to be made in whatever text a caller passes to
// openGuide for this section.
const char* const updatesTitle = "UPDATES";
} // namespace

// Builds the whole list afresh on each call and keeps nothing. An entry is filled by position:
// title, introduction, then rows of a name and its text. An empty pair of braces in second place
// means no introduction, as in TOP BAR, and empty braces in third place mean no rows, as in the
// first section. Swapping two places can still compile where both are text, so check the order
// when adding an entry. The numbers in the comments between entries are counted by hand and have
// no effect on the result.
std::vector<gw::ui::GuideView::Section> GainwrightEditor::guideSections()
{
    // Wording that depends on the platform comes from here: the protect gestures, the undo and
    // redo keys, the introduction to KEYS, the phrases for this computer and for where a session
    // is saved, and the whole text of the update bar row. Rows built from these fields have no
    // fixed wording in this function, so a change to such a phrase belongs in the platform words,
    // where it reaches each row that uses it.
    const auto& words = gw::platformWords();
    // A reference into words, so it must not be kept beyond this function. It is spliced into the
    // middle of sentences in sections 2, 4 and 15, which means the name has to read well after
    // "in" and "while" and before "plays". The joins work because a + always has a string object
    // on one side; neighbouring literals are merged by the compiler before any + is applied, so a
    // long sentence needs no + between its lines.
    const auto& host = words.host;
    // The figures in these texts are typed by hand and are not read from the parameters or the
    // analysis. Ride's default of 55%, Range's 4 dB, the chorus lift of +0.5 to +3 dB, the 0.5 dB
    // limit for small moves and the five agreeing choices for a style all stay as written when the
    // code behind them changes, so such a change needs an edit here too. Some facts also appear in
    // more than one section: Aim is described under both the VU row and the meters row, and the
    // Amount percentages under both MOVE PANEL and THIS TAKE.
    return {
        // 1
        { "WHAT GAINWRIGHT DOES",
          "Gainwright evens out the level of a vocal or instrument part, the way an engineer rides a fader, but "
          "it listens to the whole part first. It lifts words and notes that drop away and tames the ones that "
          "jump out, while keeping the performance's own dynamics: a louder chorus, accents, whispers and "
          "softly sung lines stay as they were performed. It adds no latency, and it never lifts silence, "
          "breaths, consonants or the fade at the end of a note.",
          {
          } },
        // 2
        { "HOW TO USE IT",
          {},
          {
              { "1. Source",
                "Pick what is on the track in step 1 at the top (Vocal, Bass, Guitar, Keys, Synth or General)." },
              { "2. Analyze",
                "Press the blue Analyze button, then play the part (or a section) in " + host
                    + ". Press stop when done." },
              { "3. Look",
                "The Performance map shows every move. Click a block to see why it was made." },
              { "4. Decide",
                "Keep, Reduce or Reject any move, drag across the map to lock a region, " + words.protectDrag
                    + " to protect expression." },
              { "5. Compare",
                "In the footer, switch Hearing between Matched A/B, Original and Ridden, or press Blind for an "
                "eyes-off test." },
              { "Tour",
                "Gainwright opens with a five-step tour that lights up each part of the window. Next or the right "
                "arrow goes on, Back or the left arrow goes back, Esc closes it. Not now closes it until you next "
                "open Gainwright; Don't show again turns it off in every project. ... > Tour shows it again any time." },
          } },
        // 3
        { "TOP BAR",
          {},
          {
              { "1 Source",
                "Opens the Source list: what is on the track. See SOURCE below." },
              { "2 Analyze",
                "Says what Gainwright is doing: Armed, Listening with the time, Building plan, Analyzed with the "
                "length, or Analyze again (amber) when the audio has changed. Turns green with a tick once the take "
                "is analyzed." },
              { "3 Review",
                "Says how many moves there are to look at, or that a note below needs you." },
              { "Preset",
                "Starting points for the knobs: Default, Gentle (small, safe moves), Natural take (only clear slips), "
                "Even and forward (more even, up front), and your own. Type a name and press Save to keep the current "
                "knobs; x deletes one of yours. A dot after the name means a knob changed since you loaded it. "
                "Presets set knobs only: analysis, decisions and locks stay." },
              { "... (More)",
                "Look (Light or Dark), Window size, Tour, Guide, Keys, Clear analysis (Undo brings it back), Reset "
                "knobs (the knobs and Character back to their defaults) and Check for updates. The panel opens "
                "inside the window." },
          } },
        // 4
        { "PERFORMANCE MAP",
          {},
          {
              { "Overview",
                "The strip at the top is the whole take; the box is the part shown below. Click or drag it to move." },
              { "Level lines",
                "The grey line is the level as recorded, the blue line is the level after riding." },
              { "Moves",
                "Lifts sit above the zero line, cuts below, with their size in dB where there is room. A dashed block "
                "is a rejected move." },
              { "Edited dot",
                "A small dot over a move you changed (Reduce, Reject or your own amount)." },
              { "Silence line",
                "The dashed line is the Silence level: nothing under it is lifted." },
              { "Hover",
                "Shows the time, level before and after, and the reason for the move under the mouse." },
              { "Click",
                "Selects a move and shows it in the side panel." },
              { "Drag",
                "Locks a region so it is never touched." },
              { "Phrase strip",
                "Drag along it to mark a chorus; click a chorus band to open it. See CHORUS MARKS." },
              { words.protectDrag,
                "Protect expression: the notes in the region are kept as performed (no evening out between them), but "
                "the phrase is still balanced against the rest of the take. " + words.protectClick
                    + " the green mark to open it and Unprotect. After you move or edit the audio and analyze again, "
                      "each mark finds its own note; if it can't be sure (the same sound in two places, or not found "
                      "clearly), the mark turns amber, says NEEDS REVIEW and is switched off until you check it." },
              { "Zoom",
                "Mouse wheel zooms, Shift + wheel scrolls, double-click shows the whole part. Zoomed in, the map "
                "follows the playhead while " + host + " plays." },
          } },
        // 5
        { "THIS TAKE",
          "Beside the map: numbers for the analyzed take, measured from the final ride curve.",
          {
              { "Analyzed",
                "How much was analyzed, and in how many phrases (or how many gaps were not played)." },
              { "Lifts / cuts",
                "Lifts and cuts you actually hear, of how many were suggested. Rejected moves and moves a lock fully "
                "covers don't count." },
              { "Protected",
                "Protected notes kept fully as performed, or only partly." },
              { "Largest move",
                "The largest gain you hear, and where it is. Point at the row and that move glows on the map." },
              { "Average ride",
                "How far Gainwright moves the level on average while notes sound." },
              { "Overall / rides",
                "The overall loudness change, and how much of the time it rides." },
              { "Choruses",
                "How many choruses are marked and their lift. Click to open the Chorus page (with none marked, it "
                "opens this Guide at CHORUS MARKS)." },
              { "Your style",
                "Gainwright learns from every Keep, Reduce, Reject and Amount you set, sorted by kind of move: cuts "
                "or lifts on line ends, a line's first word, lifts on soft words, cuts on loud words, level slips. "
                "Once 5 of your choices of a kind agree, new suggestions of that kind follow your average, and the "
                "move says 'Your style' and why. Keep (100 %), Reduce, Reject or the Amount slider overrule it for "
                "one move, and teach it. Click the row for its page: Use my style switches it off without forgetting, "
                "Reset what it learned forgets (Undo takes it back). A project keeps what it had learned when it was "
                "analyzed, so it always opens with the same ride. Learned on " + words.thisComputer
                    + " only, never sent anywhere." },
          } },
        // 6
        { "CHORUS MARKS",
          "Drag along the phrase strip of the map (the Phrase 1, 2, ... line under the level lines) to mark a "
          "chorus. The mark snaps to whole phrases, so a sloppy drag still lands on the first and last word.",
          {
              { "What it does",
                "Every marked chorus comes up together by one Lift (+0.5 to +3 dB, default +1.5 dB), on top of the "
                "word moves. It starts rising a beat (1/4 s) before the first word and eases back over 1 s after the "
                "last, like a person on the fader who knows the chorus is coming." },
              { "Chorus page",
                "Click a chorus band or the Choruses row in This take: Lift slider (one lift for every chorus, so "
                "they match), Chorus lift on/off (the marks stay), Remove mark, Remove all. Undo covers all of it." },
              { "Safe",
                "A locked region is never lifted. A chorus whose peaks are already near the top gets less lift (the "
                "page says so), so the lift never clips. With Aim on, the take's average stays on target." },
              { "Old projects",
                "Projects from before 1.7.0 have no marks and play exactly as before. Clear analysis forgets the "
                "marks too (Undo brings them back)." },
          } },
        // 7
        { "MOVE PANEL",
          "Click a move and the side panel shows it in place of This take, so the map is never covered.",
          {
              { "This take",
                "The arrow link at the top goes back to the numbers for the whole take (Esc does the same)." },
              { "Title",
                "Which word, note or phrase, and whether it is lifted or cut." },
              { "< n / N >",
                "Which move this is, and step to the previous or next one (left / right arrow keys)." },
              { "Big number",
                "The gain applied now, with your decision (Kept, Reduced, Rejected, your own amount in %, or Your "
                "style)." },
              { "Your style line",
                "On a move that follows your style: how much of the move it uses and why (what you usually do with "
                "this kind of move, and how often). Keep uses 100 % here." },
              { "Suggested",
                "Suggested is Gainwright's own move, Applied is what you hear after Keep, Reduce or Reject." },
              { "Sure",
                "How sure Gainwright is that this move is right (its own estimate)." },
              { "Amount",
                "How much of the suggested move you hear, 0-100 %. 100 % is Keep, 50 % Reduce, 0 % Reject; anything "
                "in between is your own amount." },
              { "Keep / Reduce / Reject",
                "Apply the move as suggested, apply half of it, or don't apply it." },
              { "Lock / Unlock",
                "Never touch this place / let Gainwright ride it again." },
              { "Hear without",
                "Plays the take with this move left out, so you can hear what it does. Click Hear it back to undo "
                "that. It changes only what you hear, never your decisions, and ends when you pick another move." },
              { "Same for N more",
                "After you change this move, gives the untouched moves that look like it (same direction, kind, "
                "reason, similar size and confidence) the same decision. Hover first to see them outlined on the map. "
                "It never moves ones you already edited or locked. One Undo takes it back." },
              { "Unprotect",
                "Removes a Protect expression mark, so Gainwright evens out the notes there again." },
              { "Keep here",
                "On an amber NEEDS REVIEW mark: it is on the right notes, so switch it on again. Undo takes it back." },
          } },
        // 8
        { "KEYS",
          words.keysIntro,
          {
              { "Left / right arrow",
                "Previous / next move in the review list." },
              { "K  R  X",
                "Keep, Reduce or Reject the move in the side panel." },
              { "L",
                "Lock the move's place, or unlock it." },
              { "H",
                "Hear without this move; press again to hear it back." },
              { "Esc",
                "Back to This take; closes an open panel or the Guide first." },
              { words.undoKey + " / " + words.redoKey,
                "Undo / Redo." },
          } },
        // 9
        { "RIDE",
          {},
          {
              { "Ride",
                "How strongly uneven words and notes are evened out. 0% leaves the part untouched. Default 55%." },
              { "Knobs",
                "Drag up or down, or scroll. Double-click a knob to reset it, double-click its value to type one." },
          } },
        // 10
        { "PRESERVE",
          {},
          {
              { "Preserve",
                "How much of the performance's own dynamics are kept: louder sections, accents, whispers, soft "
                "passages. Default 80%." },
          } },
        // 11
        { "RANGE AND SEPARATE LIFT / CUT",
          {},
          {
              { "Range",
                "The largest lift or cut Gainwright may make anywhere. Default 4 dB (from the blind tests)." },
              { "Separate lift / cut",
                "Turns Range into two knobs, Max lift and Max cut, so the largest lift and the largest cut can "
                "differ." },
          } },
        // 12
        { "CHARACTER",
          "The musical intention.",
          {
              { "Natural",
                "Corrects clear slips only and keeps whispers, soft words, accents and the contrast between lines; "
                "the less sure it is about a move, the less it rides it, down to leaving it alone (the card says so)." },
              { "Polished",
                "The balanced default. On vocals every character keeps the held peak of a phrase and words sung with "
                "emphasis." },
              { "Forward",
                "Even and up front: soft words come up, accents are evened more; breaths and programmed patterns stay "
                "protected." },
          } },
        // 13
        { "SILENCE",
          {},
          {
              { "Silence",
                "Audio below this level counts as silence and is never lifted. The dashed line on the map shows it." },
          } },
        // 14
        { "OUTPUT AND METERS",
          {},
          {
              { "Output",
                "A level trim after the ride. With Aim on (new instances), it sets itself after Analyze and the knob "
                "shows the level Aim chose; turn the knob to take over (Aim switches off and the knob starts where "
                "Aim was)." },
              { "VU and Aim",
                "The tab under the meters says where the output sits (a tick = within 3 dB of the target). Click it: "
                "the side panel shows a VU meter of the output (VU timing, so the average, not the peaks; 0 VU = the "
                "target) and the Aim choices. Off: Output is your own trim. Line -18 (default): the part averages -18 "
                "dBFS while it sounds, which is 0 VU on +4 dBu gear: the level line inputs, analog gear and "
                "analog-style plug-ins expect, with about 18 dB left for peaks; peaks never go past -3 dBFS. Preamp "
                "pad -38: for sending out to a hardware preamp's mic input, about what its -20 dB pad would give. One "
                "fixed trim per take: the ride and the performance's dynamics are untouched; quiet takes go up, hot "
                "ones down. Original in Hearing plays the part as recorded, without it. Projects saved before 1.6 "
                "open with Aim off." },
              { "IN / RIDE / OUT",
                "Input level, the gain Gainwright applies right now (a fader cap that rides up for a lift, down for a "
                "cut), and output level. The green band on OUT is Aim's target, +-3 dB." },
          } },
        // 15
        { "ANALYZE ROW AND FOOTER",
          {},
          {
              { "Analyze",
                "Arms, waits for " + host
                    + " to play, listens (with the time), and builds the plan when you press stop. Click it again "
                      "while it waits or listens to stop. Afterwards it says Analyze again." },
              { "Undo / Redo",
                "Undo or redo your last change - a decision, an amount, a lock or Clear. " + words.undoKey + " and "
                    + words.redoKey + " work too." },
              { "Review",
                "All, Largest (the 10 biggest suggested moves, biggest first), Unsure (Gainwright's own confidence "
                "under 60 %), Slips (level slips: off-mic, too close or a level jump) or Edited (moves you changed). "
                "< > steps through that list only; other moves are dimmed. The number is how many there are. Point at "
                "a filter and its moves glow on the map." },
              { "Small moves",
                "Off (default): moves under 0.5 dB are left out of the review lists and drawn faint on the map, so "
                "you only step through moves worth hearing. They still play: this only tidies the list. On: every "
                "move is listed. A small move you changed always stays listed." },
              { "Hearing",
                "Matched A/B: the original at the same average loudness as the ridden part, so 'louder' can't fool "
                "you. Original: the part exactly as recorded, no ride and no Output trim. Ridden: with Gainwright's "
                "moves (normal)." },
              { "Blind",
                "An eyes-off test. X and Y are the ridden part and the level-matched original, in a random order. "
                "Switch while " + host
                    + " plays, press This one is better, and Gainwright says which one it was and keeps the score; "
                      "Next round picks a new order. While it runs, the map and the RIDE meter don't give the answer "
                      "away. Done goes back to Ridden." },
          } },
        // 16
        { "SOURCE",
          "Tells Gainwright what it is listening to, so it judges the part the right way.",
          {
              { "General",
                "Works on anything. Judges level and tone." },
              { "Vocal",
                "Judges each word by its vowel, not by the 's' or 't'. Whispers and soft sung words are kept." },
              { "Bass",
                "Judges the note body, not the pick or slap attack, and rides note to note more than phrase to "
                "phrase." },
              { "Guitar",
                "Judges the note after the pick, keeps strum accents and harder picking, evens out weak notes." },
              { "Keys",
                "Gentler note-to-note riding that keeps the player's touch; skips the hammer attack." },
              { "Synth",
                "Gentlest. Keeps repeating level patterns such as programmed accents or gated rhythms." },
          } },
        // 17
        { "GOOD TO KNOW",
          {},
          {
              { "Moved audio",
                "If the audio is moved, trimmed or replaced, Gainwright stops riding and asks you to re-analyze. Your "
                "Keep/Reduce/Reject decisions follow the words they belong to." },
              { "Sessions",
                "The analysis, decisions, locks, look and window size are saved with " + words.savedWith + "." },
              { "Resize",
                "Drag the grip in the bottom-right corner to resize the window. It keeps its layout and never snaps." },
          } },
        // 18
        { updatesTitle,
          {},
          {
              { "Fernwick logo",
                "Top left: opens Gainwright's page on the Fernwick web site. A small orange dot on it means a newer "
                "version is out. To look now, right-click it or use Check for updates in the ... panel. Gainwright "
                "looks by itself at most once a day and never sends anything about you or your music." },
              { "Update bar", words.updateBar },
          } },
    };
}

// Gives the card its text and its ways of closing, and leaves it hidden. It sets neither theme nor
// page size; those come from themeGuide, which has to run after this for the page height to fit
// the sections handed over here. Running it again replaces the text and the handlers rather than
// adding to them, but the page then keeps its old height until themeGuide measures it anew.
void GainwrightEditor::buildGuide()
{
    // The platform words are joined into the text at this moment. Neither themeGuide nor openGuide
    // builds the sections again, so a later change of wording reaches the card only through
    // another call of this method.
    guideCard.setSections (guideSections());
    // The card's own request to close and its close button both lead to closeGuide, so either way
    // the More button is switched off and the inspector is placed again. Hiding the card directly
    // from one of them would skip those steps. Both lambdas hold the editor as a bare pointer, so
    // they must not be called once the editor is gone.
    guideCard.onClose = [this] { closeGuide(); };
    guideCard.closeButton.onClick = [this] { closeGuide(); };
    // In JUCE a component's name is separate from the text a button shows, so this names the
    // control without labelling it.
    guideCard.closeButton.setName ("Close guide");
    // Sets the visibility directly instead of calling closeGuide, so building the guide does not
    // touch the More button or move the inspector.
    guideCard.setVisible (false);
}

// Gives the card the current theme and fits its page to the text. applyTheme calls it after
// look.theme has been replaced; called earlier, it would measure and colour with the previous
// theme. The page width is taken from the viewport at the time of the call, so a viewport that
// changes width afterwards needs another call before text and page agree again.
void GainwrightEditor::themeGuide()
{
    // Set before run below, because the measurement depends on the theme's fonts. The address is
    // that of look's own copy, the same object the timeline points at, and not of the theme chosen
    // in applyTheme.
    guideCard.theme = &look.theme;
    // Alpha 0x99 is 153 of 255, so the thumb is drawn in theme colour 4 at 60 %. The colour is
    // stored on this one scroll bar and the widget table in applyTheme has no entry for it, so it
    // must be set again at each theme change or the thumb keeps the old theme's colour.
    guideCard.viewport.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId,
                                                         look.theme.colour (4, (juce::uint8) 0x99));
    // The page's height follows the measured content, which the theme's fonts and colours decide.
    const float measured = guideCard.run (nullptr);
    // Rounding up keeps the last line whole: a measured height of 812.3 gives a page of 813, where
    // a plain cast would give 812 and cut off part of a pixel row. A measurement of 0 gives 10, so
    // the page keeps some height even without content. The width is what the viewport can show
    // beside its scroll bar, which leaves nothing to scroll sideways.
    guideCard.page.setSize (guideCard.viewport.getMaximumVisibleWidth(), std::max ((int) std::ceil (measured), 10));
    // Two themes can measure the same height, and then setSize changes nothing and causes no
    // redraw. This call makes the new colours appear in that case too.
    guideCard.repaint();
}

// Shows the card at the top, or at the section whose title is passed. It can be called while the
// card is already open: position and highlight are reset first, so the second call simply moves to
// the new place. For example, an empty string ends at position 0, while "UPDATES" first goes to 0
// and is then scrolled to the last section.
void GainwrightEditor::openGuide (const juce::String& section)
{
    // Comes before the card is shown, so nothing this call hides can take the card away again.
    closePanels();
    // With dontSendNotification the button only changes its look; its click handler does not run,
    // so switching it off here cannot open or close a panel in turn.
    moreButton.setToggleState (false, juce::dontSendNotification);
    // A viewport keeps its position while hidden. Without this reset, opening the guide with no
    // section would show the place where the reader last left it.
    guideCard.viewport.setViewPosition (0, 0);
    // Cleared on each opening, ahead of scrollToSection, so that a highlight left from an earlier
    // section does not stay on when the guide now opens at the top.
    guideCard.highlight = -1;
    // The assignment above draws nothing by itself, and a view already at 0 does not move. This
    // redraw is what removes an old highlight from a card that is already on screen.
    guideCard.page.repaint();
    // Raises the card above its sibling components, including ones brought forward since it was
    // last open. The false leaves the keyboard focus where it is.
    guideCard.toFront (false);
    guideCard.setVisible (true);
    // Follows setVisible both here and in closeGuide, so the inspector is placed with the card's
    // new state already in force. Moved above it, the placement would go by the old state.
    placeInspector();
    // An empty title means the top of the guide, which the reset above has already reached.
    // Scrolling comes after that reset, since the other order would throw the section's position
    // away.
    if (section.isNotEmpty())
        guideCard.scrollToSection (section);
    // Records what was asked for, not whether a section with that title was found. An empty
    // request is stored as well and replaces the one before it.
    guideSectionAsked = section;
}

// Hides the card and gives the inspector its place back. The scroll position, the highlight and
// guideSectionAsked are left as they were; openGuide resets the first two and overwrites the
// third, so nothing from this visit shows at the next one.
void GainwrightEditor::closeGuide()
{
    // Silent for the same reason as in openGuide: closing the guide must not count as a click on
    // the More button.
    moreButton.setToggleState (false, juce::dontSendNotification);
    guideCard.setVisible (false);
    // Has to stay last, after the card is hidden.
    placeInspector();
}
