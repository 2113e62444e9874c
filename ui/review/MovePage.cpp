// The move panel's painter: its frame, the choice of page, and the move page itself (what the
// move is, where, how much, what was decided, how sure the planner is and why it moves).

#include "ui/editor/PluginEditor.h"
#include "ui/look/TextPainters.h"
#include "ui/review/PageTexts.h"
#include "ui/review/ReviewRules.h"

namespace
{
const auto left = juce::Justification::centredLeft;
const auto topLeft = juce::Justification::topLeft;
} // namespace

void GainwrightEditor::paintInspector (juce::Graphics& g)
{
    gw::ui::PanelCanvas canvas (g, panelRecord);
    const auto& theme = look.theme;
    const float W = (float) movePanel.getWidth(), H = (float) movePanel.getHeight();

    // The frame: square on the map's side, rounded on the window's edge, with the header's rule.
    canvas.sidePanelFrame (W, H, theme.colour (2), theme.colour (3));
    canvas.horizontalRule (39.0f, 14.0f, W - 14.0f, theme.colour (3));

    // A selection on the map wins over an open page; a move over a Protect mark over a Lock.
    const auto view = processorRef.loadView();
    const auto* v = view.get();
    const auto* move = v != nullptr ? review::selectedSegment (v->plan.get(), timeline.selectedStart) : nullptr;
    const bool lockValid = v != nullptr && review::validIndex (timeline.selectedLock, v->locks);
    const bool protectValid = v != nullptr && review::validIndex (timeline.selectedProtect, v->protects);
    const bool selection = move != nullptr || lockValid || protectValid;

    if (! selection && chorusPageOpen)
    {
        if (v != nullptr)
            paintChorusPage (canvas, *v);
    }
    else if (! selection && stylePageOpen)
        paintStylePage (canvas);
    else if (! selection && vuPageOpen)
        paintVuPage (g, W - 28.0f);
    else if (move != nullptr)
        paintMovePage (canvas, *v, *move);
    else if (protectValid)
        paintMarkPage (canvas, v->protects[(size_t) timeline.selectedProtect], true, v->sampleRate);
    else if (lockValid)
        paintMarkPage (canvas, v->locks[(size_t) timeline.selectedLock], false, v->sampleRate);
}

void GainwrightEditor::paintMovePage (gw::ui::PanelCanvas& canvas, const GainwrightProcessor::View& v,
                                      const gw::Segment& s)
{
    const auto& theme = look.theme;
    const float W = (float) movePanel.getWidth();
    const float cw = W - 28.0f;
    const auto source = (gw::Source) v.source;
    const bool isMove = gw::isMove (s);

    // 1. Where the move stands in the review list, between the arrows.
    const auto position = pageText::reviewPosition (timeline.moveIndex());
    if (position.isNotEmpty())
    {
        const float xp = (float) movePrevious.getRight(), xn = (float) moveNext.getX();
        canvas.line (position, { xp, 9.0f, xn - xp, 24.0f }, 12.0f, theme.colour (5), juce::Justification::centred,
                     false);
    }

    // 2.-4. The heading: what it is, then the verb in its colour.
    const auto verb = pageText::moveVerb (s);
    const auto heading = pageText::moveLabel (s, source) + " " + juce::String::charToString ((juce::juce_wchar) 0x00B7)
                         + " ";
    const float tw = textWidth (heading, 15.0f, true);
    canvas.line (heading, { 14.0f, 46.0f, std::min (cw, tw + 4.0f), 22.0f }, 15.0f, theme.colour (5), left, true);
    if (cw > tw)
        canvas.line (verb.text, { tw + 16.0f, 46.0f, cw - tw - 2.0f, 22.0f }, 15.0f, theme.colour (verb.colour), left,
                     true);

    // 5. The times.
    canvas.line (pageText::moveTimes (s, v.hop, v.sampleRate), { 14.0f, 67.0f, cw, 16.0f }, 12.0f, theme.colour (12),
                 left, false);

    // 6. The gain that is heard.
    const auto gain = dbText (s.appliedDb);
    const float wg = textWidth (gain, 28.0f, true);
    canvas.line (gain, { 14.0f, 84.0f, wg + 6.0f, 36.0f }, 28.0f, theme.colour (pageText::gainColour (s)), left, true);

    if (isMove)
    {
        // 8. The decision chip.
        const auto chip = pageText::stateChip (s);
        const float ct = textWidth (chip.text, 12.0f, true);
        const juce::Rectangle<float> chipArea (wg + 26.0f, 92.0f, ct + 16.0f, 20.0f);
        canvas.fill (chipArea, 10.0f, theme.colour (chip.fill, (juce::uint8) chip.fillAlpha));
        canvas.line (chip.text, chipArea, 12.0f, theme.colour (chip.textColour), juce::Justification::centred, true);

        // 9. How sure the planner is.
        const auto sure = pageText::surenessText (gw::reviewConfidence (s));
        canvas.line ("Sure", { W - 84.0f, 84.0f, 70.0f, 14.0f }, 12.0f, theme.colour (12),
                     juce::Justification::centredRight, false);
        canvas.line (sure.text, { W - 84.0f, 98.0f, 70.0f, 20.0f }, 15.0f, theme.colour (sure.colour),
                     juce::Justification::centredRight, true);

        // 10. Suggested and applied.
        // A rejected or custom move's line runs past the panel: squeezed a little before it is cut.
        canvas.fitted (pageText::appliedLine (s), { 14.0f, 120.0f, cw, 16.0f }, 12.0f, false, theme.colour (12), left,
                       1, 0.85f);
    }

    // 11. Why, and for a move that follows the learned style, what it learned.
    const auto why = juce::String (juce::CharPointer_UTF8 (gw::RidePlanner::describe (s, source, false).c_str()));
    if (s.styleFollowed != 0)
    {
        canvas.fitted (why, { 14.0f, 137.0f, cw, 16.0f }, 12.5f, false, theme.colour (5), topLeft, 1, 0.85f);

        juce::String note;
        const auto fresh = processorRef.loadView();
        const auto* same = fresh->plan != nullptr ? review::firstSegmentAt (*fresh->plan, s.start) : nullptr;
        if (same != nullptr && same->styleFollowed != 0 && same->styleClass >= 0)
        {
            const auto pairs = styleSumNow (fresh.get());
            const int k = same->styleClass;
            const int count = k < (int) pairs.size() ? pairs[(size_t) k].count : 0;
            note = pageText::styleNote (same->amount, k, count);
        }
        canvas.fitted (note, { 14.0f, 154.0f, cw, 30.0f }, 12.0f, false, theme.colour (27), topLeft, 2, 0.9f);
    }
    else
        canvas.fitted (why, { 14.0f, 137.0f, cw, 32.0f }, 12.5f, false, theme.colour (5), topLeft, 2, 0.9f);

    // 12. The Amount slider's label.
    canvas.line ("Amount", { 14.0f, (float) amountSlider.getY(), 56.0f, 24.0f }, 12.0f,
                 theme.colour (isMove ? 12 : 13), left, true);
}

gw::StyleStats GainwrightEditor::styleSumNow (const GainwrightProcessor::View* v)
{
    gw::StyleStats base {};
    {
        const GainwrightProcessor::FairLock::Scoped hold (processorRef.editLock);
        base = processorRef.edits.styleBase;
    }
    return v != nullptr && v->plan != nullptr ? pageText::summedStyle (base, v->plan->style) : base;
}

juce::String GainwrightEditor::styleKindName (int k)
{
    return pageText::styleKindName (k);
}
