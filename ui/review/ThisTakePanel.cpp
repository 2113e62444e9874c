// The This take panel: eight rows of figures that sum up the analysed take, each with its icon.
// The figures were computed once when the View was published; the Overall, Choruses and Your
// style rows read the processor at paint time so they follow chorus and style edits at once.

#include "ui/editor/PluginEditor.h"
#include "ui/look/Icons.h"
#include "ui/look/TextPainters.h"
#include "ui/review/PageTexts.h"

#include <initializer_list>
#include <utility>

namespace
{
using GridPoint = std::pair<float, float>;

/** One icon on its 20 x 20 grid: sub-paths of straight steps, quadratic steps and circles. */
juce::Path rowIcon (int row, float top)
{
    // Grid units become pixels at 0.85 each, starting 14 from the panel's left and 11 below the
    // row's top. Grid corner (20, 20) thus lands on (31, top + 28), and the whole icon is 17
    // pixels square.
    const auto at = [top] (float gx, float gy) { return juce::Point<float> (14.0f + 0.85f * gx, top + 11.0f + 0.85f * gy); };
    juce::Path p;
    // The first point opens a new sub-path, so two calls give two separate strokes. A call with a
    // single point draws nothing by itself and just sets where a following via step begins.
    const auto lines = [&] (std::initializer_list<GridPoint> points) {
        bool first = true;
        for (const auto& [x, y] : points)
        {
            if (first)
                p.startNewSubPath (at (x, y));
            else
                p.lineTo (at (x, y));
            first = false;
        }
    };
    // Takes the control point first and the end point second. It continues from the path's current
    // point, so a lines call has to come before it.
    const auto via = [&] (GridPoint c, GridPoint to) { p.quadraticTo (at (c.first, c.second), at (to.first, to.second)); };

    switch (row)
    {
        case 0: // clock
            // addEllipse wants the top left corner, hence the centre minus the radius. The 7 is in
            // pixels and is not scaled by 0.85, unlike the clock's hands on the next line.
            p.addEllipse (at (10.0f, 10.0f).x - 7.0f, at (10.0f, 10.0f).y - 7.0f, 14.0f, 14.0f);
            lines ({ { 10.0f, 5.0f }, { 10.0f, 10.0f }, { 13.6f, 12.4f } });
            break;
        case 1: // liftcut
            lines ({ { 6.0f, 17.0f }, { 6.0f, 3.0f } });
            lines ({ { 2.4f, 6.6f }, { 6.0f, 3.0f }, { 9.6f, 6.6f } });
            lines ({ { 14.0f, 3.0f }, { 14.0f, 17.0f } });
            lines ({ { 10.4f, 13.4f }, { 14.0f, 17.0f }, { 17.6f, 13.4f } });
            break;
        case 2: // protect
            lines ({ { 10.0f, 1.6f }, { 17.2f, 4.4f } });
            via ({ 17.2f, 14.4f }, { 10.0f, 18.4f });
            via ({ 2.8f, 14.4f }, { 2.8f, 4.4f });
            // Draws the last edge, from (2.8, 4.4) back to the starting point at (10, 1.6).
            p.closeSubPath();
            break;
        case 3: // peak
            lines ({ { 0.0f, 16.0f }, { 6.0f, 4.0f }, { 10.0f, 12.4f }, { 13.6f, 8.0f }, { 20.0f, 16.0f } });
            break;
        case 4: // avg
            lines ({ { 0.0f, 12.0f } });
            via ({ 5.0f, 6.0f }, { 10.0f, 11.0f });
            via ({ 15.0f, 16.0f }, { 20.0f, 9.0f });
            break;
        case 5: // overall
            lines ({ { 0.0f, 8.0f }, { 20.0f, 8.0f } });
            lines ({ { 0.0f, 14.0f }, { 14.0f, 14.0f } });
            break;
        case 6: // chorus
            lines ({ { 0.0f, 15.0f }, { 5.0f, 15.0f }, { 5.0f, 7.0f }, { 15.0f, 7.0f }, { 15.0f, 15.0f }, { 20.0f, 15.0f } });
            lines ({ { 7.0f, 3.0f }, { 13.0f, 3.0f } });
            break;
        case 7: // style
        {
            const auto head = at (10.0f, 5.4f);
            p.addEllipse (head.x - 3.0f, head.y - 3.0f, 6.0f, 6.0f);
            lines ({ { 2.4f, 18.0f } });
            via ({ 10.0f, 7.6f }, { 17.6f, 18.0f });
            break;
        }
        default:
            break;
    }
    return p;
}
} // namespace

// Draws the frame, heading and rule in either case, then the message for an empty take or the
// eight rows with their chevrons. The rows mix takeFigures, worked out earlier, with live values
// gathered here.
void GainwrightEditor::paintSide (juce::Graphics& g)
{
    gw::ui::PanelCanvas canvas (g, panelRecord);
    const auto& theme = look.theme;
    const float W = (float) takePanel.getWidth(), H = (float) takePanel.getHeight();

    canvas.sidePanelFrame (W, H, theme.colour (2), theme.colour (3));
    canvas.line ("This take", { 14.0f, 8.0f, W - 28.0f, 24.0f }, 15.0f, theme.colour (5),
                 juce::Justification::centredLeft, true);
    canvas.horizontalRule (37.0f, 14.0f, 14.0f + (W - 28.0f), theme.colour (3));

    // The length stays zero without a View, a plan or a sample rate, so this one test covers all
    // three. Returning here also leaves out the chevrons, which would otherwise mark rows that are
    // not drawn.
    if (takeFigures.analyzedSeconds <= 0.0)
    {
        canvas.fitted (pageText::nothingAnalyzed(), { 14.0f, 50.0f, W - 28.0f, 100.0f }, 13.0f, false,
                       theme.colour (12), juce::Justification::topLeft, 6, 0.0f);
        return;
    }

    pageText::TakeLive live;
    // Loaded once, so the ride figures and the plan's style counts below come from the same View.
    const auto view = processorRef.loadView();
    live.hasView = view != nullptr;
    if (view != nullptr)
    {
        live.overallRideDb = view->overallRideDb;
        live.shareRidden = view->shareRidden;
    }
    live.chorus = processorRef.getChorus();
    gw::StyleStats base {};
    {
        // The inner scope holds the edit lock just long enough to copy the two style fields as a
        // matching pair. Counting, text building and drawing happen after its release.
        const GainwrightProcessor::FairLock::Scoped hold (processorRef.editLock);
        live.styleOn = processorRef.edits.styleOn;
        base = processorRef.edits.styleBase;
    }
    live.styleCounts = pageText::countSum (base);
    if (view != nullptr && view->plan != nullptr)
    {
        // The plan's own counts are added to the base counts copied above. Without a View or a
        // plan the base counts stand alone.
        live.styleCounts += pageText::countSum (view->plan->style);
        live.styleFollowers = view->plan->styledMoves;
    }

    // A row's index picks its icon in rowIcon as well as its height on the panel, so the order of
    // takeRows and the cases of that switch must change together.
    const auto rows = pageText::takeRows (takeFigures, live);
    for (int r = 0; r < (int) rows.size(); ++r)
        paintTakeRow (canvas, r, rows[(size_t) r].label, rows[(size_t) r].value,
                      theme.colour (rows[(size_t) r].valueColour), rows[(size_t) r].note);

    // The Choruses and Your style rows open pages: their links cover them, these mark them.
    drawIcon (g, "chevronR", { W - 28.0f, 263.0f, 12.0f, 12.0f }, theme.colour (12), 1.6f);
    // Rows 6 and 7 begin at 40 + 35 * row, which is 250 and 285, and each chevron sits 13 below
    // that. These numbers are fixed, so a new row height in paintTakeRow needs them moved too.
    drawIcon (g, "chevronR", { W - 28.0f, 298.0f, 12.0f, 12.0f }, theme.colour (12), 1.6f);
}

void GainwrightEditor::paintTakeRow (gw::ui::PanelCanvas& canvas, int row, const juce::String& label,
                                     const juce::String& value, juce::Colour valueColour, const juce::String& note)
{
    const auto& theme = look.theme;
    auto& g = canvas.graphics;
    const float W = (float) takePanel.getWidth();
    const float top = 40.0f + 35.0f * (float) row;
    const auto left = juce::Justification::centredLeft;

    g.setColour (theme.colour (12));
    g.strokePath (rowIcon (row, top), juce::PathStrokeType (1.5f, juce::PathStrokeType::curved,
                                                            juce::PathStrokeType::rounded));

    canvas.line (label, { 42.0f, top + 2.0f, W - 56.0f, 16.0f }, 12.0f, theme.colour (12), left, false);
    // The value gets its measured width plus 2 pixels, but no more than what remains between the
    // left edge at 42 and the right margin of 14.
    const float vw = std::min (textWidth (value, 14.0f, true) + 2.0f, W - 56.0f);
    canvas.fitted (value, { 42.0f, top + 18.0f, vw, 19.0f }, 14.0f, true, valueColour, left, 1, 0.8f);
    // The note fills the rest of the value's line and is dropped when its box would be 1 pixel
    // wide or less. With W = 240 and vw = 62 it starts at 109, is 117 wide and ends at 226, which
    // keeps the margin of 14.
    if (note.isNotEmpty() && W - 56.0f > vw + 6.0f)
        canvas.fitted (note, { 47.0f + vw, top + 18.0f, W - 61.0f - vw, 19.0f }, 12.0f, false, theme.colour (12), left,
                       1, 0.8f);
    // The rule lies on the top edge of the next row, so the last row has none.
    if (row != 7)
        canvas.horizontalRule (top + 35.0f, 14.0f, 14.0f + (W - 28.0f), theme.colour (3));
}
