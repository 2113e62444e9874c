// Pictures of every side-panel page in both themes, written into the build folder for a person
// to look at: This take (empty and analysed), the move page (kept, following the learned style,
// rejected, no move), the Lock and Protect pages, the chorus page and the Your style page.

#include "ReviewTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

namespace
{
using reviewTest::ReviewRig;
// Samples per frame. Segments below are given in frames, while Locks, Protect marks and choruses
// are multiplied by this to become samples.
constexpr std::int64_t hop = 480;
constexpr float zoom = 2.0f;
constexpr int columns = 3;
constexpr int gap = 16;

// A hand-made take with one example for each page. The pages find their example by segment start
// (100, 200, 250, 300) or by the index of a mark or chorus, so changing a start or the order here
// means changing the page list too.
gwtest::ViewBuilder pictureTake()
{
    gwtest::ViewBuilder b;
    // The two played stretches leave frames 700 to 760 silent, which gives the take a gap.
    b.levels (0, 1200, -20.0f)
        .played (0, 700)
        .played (760, 1200)
        .phrase (0, 400)
        .phrase (400, 1200)
        .source (gw::Source::Vocal)
        .segment (100, 150, 3.2f, [] (gw::Segment& s) { s.confidence = 0.82f, s.cause = 2; })
        .segment (200, 230, -2.0f, [] (gw::Segment& s) {
            // Follows the learned style of kind 0: half of the suggested -2 dB is applied, hence
            // -1 dB.
            s.styleFollowed = 1, s.styleClass = 0, s.amount = 0.5f, s.appliedDb = -1.0f, s.role = 2, s.cause = 6;
        })
        .segment (250, 280, 0.0f, [] (gw::Segment& s) { s.appliedDb = 0.8f; })
        .segment (300, 330, 2.0f, [] (gw::Segment& s) {
            // A rejected phrase move: 2 dB suggested, nothing applied. Because its kind is 2, its
            // sureness comes from phraseConfidence and not from confidence.
            s.decision = 2, s.appliedDb = 0.0f, s.kind = 2, s.phrase = 1, s.phraseConfidence = 0.35f, s.cause = 1;
        })
        .lock (40 * hop, 60 * hop)
        .protect (500 * hop, 620 * hop, true)
        .protect (800 * hop, 850 * hop, false)
        .chorus (100 * hop, 160 * hop)
        .chorus (300 * hop, 360 * hop)
        .chorus (900 * hop, 1000 * hop);
    // Sum of shares, then number of choices: 6.0 over 12 is an average of 0.5, the amount used by
    // the segment at 200. Kind 3 below averages 5.4 / 6 = 0.9.
    b.plan.style[0] = { 6.0f, 12 };
    b.plan.style[3] = { 5.4f, 6 };
    b.plan.styledMoves = 1;
    // Copies the step curve into an object of its own so that the chorus lifts can be filled in.
    // The steps repeat the applied gains of the segments at 100 and 200.
    auto curve = std::make_shared<gw::GainCurve> (*reviewTest::stepCurve ({ { 100, 150, 3.2f }, { 200, 230, -1.0f } }));
    // Same ranges and order as the choruses above. The second gets 0.7 dB and the third 0.0, which
    // is what the two chorus pages show.
    curve->chorusLifts = { { 100 * hop, 160 * hop, 1.5f }, { 300 * hop, 360 * hop, 0.7f }, { 900 * hop, 1000 * hop, 0.0f } };
    b.curve (curve);
    b.view.overallRideDb = 0.4f;
    b.view.shareRidden = 0.37f;
    return b;
}

// `show` brings the editor to the page, starting from This take with nothing selected. The pages
// share one rig and run in list order: the second publishes the take that the following ones need.
struct Page
{
    const char* name;
    std::function<void (ReviewRig&, GainwrightEditor&)> show;
};

// Sets the fields without redrawing; the caller has to refresh the inspector, as selectMark does.
void clearSelection (GainwrightEditor& e)
{
    e.timeline.selectedStart = -1;
    e.timeline.selectedLock = e.timeline.selectedProtect = -1;
}

// Takes indexes into the take's Locks and Protect marks, with -1 for none. Clearing first drops a
// selected move, which would otherwise compete with the mark.
void selectMark (GainwrightEditor& e, int lock, int protect)
{
    clearSelection (e);
    e.timeline.selectedLock = lock;
    e.timeline.selectedProtect = protect;
    e.refreshInspector();
}

/** Shows `page`, lets the panel fade in and takes its picture. */
juce::Image pictureOf (ReviewRig& rig, GainwrightEditor& e, const Page& page)
{
    e.backToThisTake();
    page.show (rig, e);
    // Runs the poll by hand, since no message loop is turning the timer here.
    for (int i = 0; i < 4; ++i)
        e.timerCallback();
    // The casts give both branches one type, as the conditional needs to yield a reference to
    // either panel.
    auto& panel = e.movePanel.isVisible() ? (juce::Component&) e.movePanel : (juce::Component&) e.takePanel;
    return panel.createComponentSnapshot (panel.getLocalBounds(), true, zoom);
}

// Lays the pictures out in a grid with cells the size of the first one, so the list must not be
// empty and the pictures should be equally large.
void writeSheet (const std::vector<juce::Image>& pictures, const juce::Colour background, const juce::File& file)
{
    const int w = pictures.front().getWidth(), h = pictures.front().getHeight();
    // Rounds up: 6 pictures give (6 + 2) / 3 = 2 rows, 7 give 3.
    const int rows = ((int) pictures.size() + columns - 1) / columns;
    juce::Image sheet (juce::Image::ARGB, gap + columns * (w + gap), gap + rows * (h + gap), true);
    {
        // The inner scope ends the drawing before the sheet is encoded.
        juce::Graphics g (sheet);
        g.fillAll (background);
        for (size_t i = 0; i < pictures.size(); ++i)
            g.drawImageAt (pictures[i], gap + (int) (i % columns) * (w + gap), gap + (int) (i / columns) * (h + gap));
    }
    // A FileOutputStream on an existing file continues at its end, so without this a second run
    // would append to the old picture.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
    juce::PNGImageFormat png;
    ASSERT_TRUE (png.writeImageToStream (sheet, out));
    std::cout << "side panel pages written to " << file.getFullPathName() << std::endl;
}
} // namespace

TEST (ReviewPagePictures, EveryPageInBothThemes)
{
    ReviewRig rig;
    auto& e = rig.open();

    const std::vector<Page> pages = {
        { "This take, empty", [] (ReviewRig&, GainwrightEditor&) {} },
        { "This take", [] (ReviewRig& r, GainwrightEditor& ed) {
             pictureTake().publishWithTake (*r.processor);
             ed.timerCallback();
         } },
        { "move kept", [] (ReviewRig& r, GainwrightEditor&) { r.select (100); } },
        { "move following the style", [] (ReviewRig& r, GainwrightEditor&) { r.select (200); } },
        { "phrase move rejected", [] (ReviewRig& r, GainwrightEditor&) { r.select (300); } },
        { "no move", [] (ReviewRig&, GainwrightEditor& ed) {
             // This segment has a suggestion of 0 dB but 0.8 dB applied, so it stands for a place
             // without a move of its own. The selection is set directly and the inspector then
             // refreshed.
             ed.timeline.selectedStart = 250;
             ed.refreshInspector();
         } },
        { "Lock", [] (ReviewRig&, GainwrightEditor& ed) { selectMark (ed, 0, -1); } },
        { "Protect needing review", [] (ReviewRig&, GainwrightEditor& ed) { selectMark (ed, -1, 0); } },
        { "Protect", [] (ReviewRig&, GainwrightEditor& ed) { selectMark (ed, -1, 1); } },
        { "chorus", [] (ReviewRig&, GainwrightEditor& ed) { ed.showChorus (1); } },
        { "chorus at the top", [] (ReviewRig&, GainwrightEditor& ed) { ed.showChorus (2); } },
        { "Your style", [] (ReviewRig& r, GainwrightEditor& ed) {
             // Averages of 6 / 12 = 0.5 and 1 / 5 = 0.2, so the page has a reduced kind and a
             // mostly rejected one.
             gw::StyleStats base {};
             base[0] = { 6.0f, 12 };
             base[5] = { 1.0f, 5 };
             {
                 // Held just for the two writes to the shared edits; the block ends before the
                 // click handler runs.
                 GainwrightProcessor::FairLock::Scoped hold (r.processor->editLock);
                 r.processor->edits.styleBase = base;
                 r.processor->edits.styleSongs = 3;
             }
             ed.yourStyleClicked();
         } },
        { "Your style, nothing learned", [] (ReviewRig& r, GainwrightEditor& ed) {
             {
                 GainwrightProcessor::FairLock::Scoped hold (r.processor->editLock);
                 r.processor->edits.styleBase = {};
                 r.processor->edits.styleSongs = 0;
             }
             // Emptying the base is not enough, because pictureTake puts style figures into the
             // plan as well. The take is published again without them.
             auto b = pictureTake();
             b.plan.style = {};
             b.plan.styledMoves = 0;
             b.publish (*r.processor);
             ed.timerCallback();
             ed.yourStyleClicked();
         } },
    };

    for (const char* theme : { "Light", "Dark" })
    {
        e.storeThemeName (theme);
        e.applyTheme();
        {
            GainwrightProcessor::FairLock::Scoped hold (rig.processor->editLock);
            // Swaps in an empty view, otherwise the Dark round would begin with the take left over
            // from Light and its first page would not be empty.
            rig.processor->storeView (std::make_shared<GainwrightProcessor::View>());
        }
        e.timerCallback();

        std::vector<juce::Image> pictures;
        for (const auto& page : pages)
        {
            pictures.push_back (pictureOf (rig, e, page));
            // Adds the page's name to a failure of the width check.
            SCOPED_TRACE (page.name);
            // 271 * 2 = 542 pixels. Equal widths are also what writeSheet's grid relies on.
            EXPECT_EQ (pictures.back().getWidth(), (int) (271 * zoom));
        }
        const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
        const auto name = juce::String ("review-pages-") + juce::String (theme).toLowerCase();
        // The first six pages fill two rows; the remaining seven go on a second sheet with three.
        writeSheet ({ pictures.begin(), pictures.begin() + 6 }, e.look.theme.colour (0), folder.getChildFile (name + "-1.png"));
        writeSheet ({ pictures.begin() + 6, pictures.end() }, e.look.theme.colour (0), folder.getChildFile (name + "-2.png"));
    }
}
