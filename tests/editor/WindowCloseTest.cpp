// Closing the window while the mouse holds a slider, as a host may do at any moment: the drag
// ends as a release would end it (the host's parameter gesture closed, the processor's edit
// ended) and nothing runs on controls already destroyed. Run under AddressSanitizer too, where
// a handler reaching a destroyed control is reported at once.

#include "PopupTestSupport.h"

#include <functional>

namespace
{
/** Counts the host gestures the processor reports. */
struct GestureWatch : juce::AudioProcessorListener
{
    int begun = 0, ended = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begun; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ended; }
};

struct ClosingTheWindow : popupTest::Rig
{
    GestureWatch gestures;

    void SetUp() override
    {
        Rig::SetUp();
        analyseAndPoll();
        p.addListener (&gestures);
    }
    void TearDown() override
    {
        p.removeListener (&gestures);
        Rig::TearDown();
    }

    /** Presses on the slider and drags it a little, as the mouse would. */
    static void startDrag (juce::Slider& s)
    {
        const auto centre = s.getLocalBounds().getCentre().toFloat();
        s.mouseDown (lookTest::mouseEvent (s, centre, centre));
        s.mouseDrag (lookTest::mouseEvent (s, centre.translated (12.0f, -12.0f), centre,
                                           juce::ModifierKeys::leftButtonModifier, true));
    }
};

struct SliderCase
{
    const char* name;
    bool hostParameter; // bound to a parameter: the drag is a host gesture
    std::function<juce::Slider& (popupTest::Rig&)> prepare;
};

juce::Slider& knob (popupTest::Rig& r, juce::Slider GainwrightEditor::* member)
{
    return (*r.e).*member;
}

/** Lift and cut take their own knobs once the split is on. */
juce::Slider& splitKnob (popupTest::Rig& r, juce::Slider GainwrightEditor::* member)
{
    r.set (ids::split, 1.0f);
    r.e->timerCallback();
    return knob (r, member);
}

const SliderCase sliderCases[] = {
    { "Ride", true, [] (popupTest::Rig& r) -> juce::Slider& { return knob (r, &GainwrightEditor::rideKnob); } },
    { "Preserve", true, [] (popupTest::Rig& r) -> juce::Slider& { return knob (r, &GainwrightEditor::preserveKnob); } },
    { "Range", true, [] (popupTest::Rig& r) -> juce::Slider& { return knob (r, &GainwrightEditor::rangeKnob); } },
    { "Boost", true, [] (popupTest::Rig& r) -> juce::Slider& { return splitKnob (r, &GainwrightEditor::boostKnob); } },
    { "Cut", true, [] (popupTest::Rig& r) -> juce::Slider& { return splitKnob (r, &GainwrightEditor::cutKnob); } },
    { "Silence", true, [] (popupTest::Rig& r) -> juce::Slider& { return knob (r, &GainwrightEditor::silenceKnob); } },
    { "Output", true, [] (popupTest::Rig& r) -> juce::Slider& { return r.e->outputKnob; } },
    { "Amount", false,
      [] (popupTest::Rig& r) -> juce::Slider& {
          r.selectMove (r.firstMove());
          r.e->timerCallback();
          return r.e->amountSlider;
      } },
    { "Chorus lift", false,
      [] (popupTest::Rig& r) -> juce::Slider& {
          {
              const GainwrightProcessor::FairLock::Scoped hold (r.p.editLock);
              auto edits = r.p.edits;
              edits.choruses = { { 0, 24000, false } };
              r.p.changeEdits (edits, true);
          }
          r.e->timerCallback();
          r.e->showChorus (0);
          return r.e->liftSlider;
      } },
};

TEST_F (ClosingTheWindow, DuringADragOfEverySliderEndsTheDragCleanly)
{
    // One window per slider: each is closed with its own drag under way.
    for (const auto& c : sliderCases)
    {
        SCOPED_TRACE (c.name);
        if (e == nullptr)
            e = editorTest::open (p);
        ASSERT_NE (e, nullptr);
        auto& slider = c.prepare (*this);
        ASSERT_TRUE (slider.isEnabled());

        gestures = {};
        startDrag (slider);
        ASSERT_GE (slider.getThumbBeingDragged(), 0) << "the drag is under way";
        if (c.hostParameter)
        {
            EXPECT_EQ (gestures.begun - gestures.ended, 1) << "one host gesture open";
        }
        else
        {
            EXPECT_TRUE (p.dragging);
        }

        e.reset();
        EXPECT_EQ (gestures.ended, gestures.begun) << "the host's gesture ended with the window";
        EXPECT_FALSE (p.dragging) << "the processor's edit ended with the window";
        if (! c.hostParameter)
        {
            EXPECT_FALSE (p.rebuildPending.load()) << "the drag's last rebuild ran";
        }
        gwtest::runMessages (20);
    }
}
} // namespace

namespace
{
/** The open value box of `s`, or nullptr. */
juce::TextEditor* valueBoxOf (juce::Slider& s)
{
    for (auto* child : s.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label->getCurrentTextEditor();
    return nullptr;
}

TEST_F (ClosingTheWindow, WithAValueTypedButNotYetEnteredKeepsTheValue)
{
    // A host closes the window while a value box still holds what the user typed: the value is
    // taken as a click anywhere else in the window would take it, not dropped with the window.
    struct Case
    {
        size_t slider; // into sliderCases
        const char* typed;
        std::function<float (popupTest::Rig&)> held;
        float expected;
    };
    const auto amountOfFirstMove = [] (popupTest::Rig& r) {
        GainwrightProcessor::FairLock::Scoped hold (r.p.editLock);
        const auto it = r.p.edits.amounts.find (r.firstMove());
        return it == r.p.edits.amounts.end() ? -1.0f : it->second;
    };
    const auto chorusLift = [] (popupTest::Rig& r) {
        GainwrightProcessor::FairLock::Scoped hold (r.p.editLock);
        return r.p.edits.chorusLiftDb;
    };
    const Case cases[] = {
        { 0, "30", [] (popupTest::Rig& r) { return r.value (ids::ride); }, 30.0f },
        { 6, "-3", [] (popupTest::Rig& r) { return r.value (ids::output); }, -3.0f },
        { 7, "40", amountOfFirstMove, 0.4f },
        { 8, "2.5", chorusLift, 2.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (sliderCases[c.slider].name);
        if (e == nullptr)
            e = editorTest::open (p);
        ASSERT_NE (e, nullptr);
        auto& slider = sliderCases[c.slider].prepare (*this);
        slider.showTextBox();
        auto* box = valueBoxOf (slider);
        ASSERT_NE (box, nullptr);
        box->setText (c.typed, true);

        e.reset();
        EXPECT_FLOAT_EQ (c.held (*this), c.expected);
        gwtest::runMessages (20);
    }
}
} // namespace
