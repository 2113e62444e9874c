// The hearing buttons and the blind X/Y test through their controls' onClick, and what each
// hearing mode does to the audio through processBlock.

#include "ReviewTestSupport.h"

#include "tests/support/FakePlayHead.h"
#include "tests/support/PlainParameter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using reviewTest::ReviewRig;

// Buttons are pressed through the editor `e`, and the result is read from the processor `p`, whose
// hearing value is 0 for Ridden, 1 for Matched A/B and 2 for Original. The blind test switches
// between 0 and 1, so its original side is heard at matched loudness.
struct ReviewHearing : ::testing::Test
{
    ReviewRig rig;
    GainwrightEditor* e = nullptr;
    GainwrightProcessor* p = nullptr;

    void SetUp() override
    {
        p = rig.processor.get();
        rig.analyse();
        // 4 is the status in which a blind test may start; tests below store 0 or 5 to leave it.
        ASSERT_EQ (p->status.load(), 4);
        e = &rig.open();
    }

    // Starts the test with its real button, then overwrites the random draw so the outcome is
    // known. The assertion returns from this helper alone, not from the calling test.
    void startTestWithXOriginal (bool xIsOriginal)
    {
        e->blindButton.onClick();
        ASSERT_TRUE (e->blindOn);
        e->blindXIsOriginal = xIsOriginal ? 1 : 0;
        // Starting has already put X on air according to the random draw; pressing X again makes
        // the mode follow the order just forced.
        e->blindX.onClick();
    }
};
} // namespace

TEST_F (ReviewHearing, HearingButtonsSetTheModeForTheEngine)
{
    struct Case
    {
        size_t button;
        int hearing;
        bool bypass;
    };
    // Button order and mode numbers differ: buttons 0, 1 and 2 set modes 1, 2 and 0. The engine's
    // bypass is on for the two modes without the ride.
    for (const auto& c : { Case { 0, 1, true }, Case { 1, 2, true }, Case { 2, 0, false } })
    {
        e->hearingButtons[c.button].onClick();
        EXPECT_EQ (p->hearing.load(), c.hearing) << e->hearingButtons[c.button].getName();
        EXPECT_EQ (p->engine.hearingBypass.load(), c.bypass);
        // The lit button is set by the editor's poll, so the callback is run by hand here and no
        // real timer is waited for.
        e->timerCallback();
        EXPECT_TRUE (e->hearingButtons[c.button].getToggleState()) << "the poll lights the mode heard";
    }
    EXPECT_EQ (e->blindButton.getName(), "Hearing Blind");
    EXPECT_TRUE (e->hearingButtons[0].getTooltip().startsWith ("Hearing, Matched A/B:"));
}

TEST_F (ReviewHearing, BlindPicksScoreTheRiddenPartWhicheverSideItIs)
{
    struct Case
    {
        bool xIsOriginal;
        int side;
        int hearing;
        bool ridden;
    };
    // The four combinations of order and side. With X as the original, picking Y (side 1) hears
    // mode 0, the ridden part, and scores; with X ridden, picking Y hears mode 1 and does not
    // score.
    for (const auto& c : { Case { true, 0, 1, false }, Case { true, 1, 0, true }, Case { false, 0, 0, true },
                           Case { false, 1, 1, false } })
    {
        startTestWithXOriginal (c.xIsOriginal);
        (c.side == 0 ? e->blindX : e->blindY).onClick();
        EXPECT_EQ (p->hearing.load(), c.hearing) << c.xIsOriginal << c.side;
        EXPECT_EQ (e->blindX.getToggleState(), c.side == 0);
        EXPECT_EQ (e->blindY.getToggleState(), c.side == 1);

        e->blindBetter.onClick();
        // One round in each of the four cases, although they share an editor: starting again after
        // Done has to reset the score.
        EXPECT_EQ (e->blindRounds, 1);
        EXPECT_EQ (e->blindRight, c.ridden ? 1 : 0) << c.xIsOriginal << c.side;
        EXPECT_EQ (e->blindPick, c.side);
        EXPECT_EQ (e->blindPickRidden, c.ridden);
        EXPECT_EQ (p->hearing.load(), c.hearing) << "answering does not change what is heard";
        EXPECT_EQ (e->blindBetter.getButtonText(), "Next round");

        e->blindDone.onClick();
        EXPECT_FALSE (e->blindOn);
        EXPECT_EQ (p->hearing.load(), 0) << "ending returns to Ridden";
    }
}

TEST_F (ReviewHearing, TheTestSwapsTheFooterButtonsAndEndsAnAudition)
{
    const auto m = rig.moves().front().start;
    rig.select (m);
    e->hearWithoutButton.onClick();
    ASSERT_EQ (p->audition.load(), m);

    e->blindButton.onClick();
    EXPECT_EQ (p->audition.load(), -1) << "starting the test ends the audition";
    EXPECT_TRUE (e->timeline.blind);
    // isVisible reads a component's own flag, so this checks what the editor set and does not need
    // a window on screen.
    for (auto* c : std::initializer_list<juce::Component*> { &e->blindX, &e->blindY, &e->blindBetter, &e->blindDone })
        EXPECT_TRUE (c->isVisible());
    for (auto* c : std::initializer_list<juce::Component*> { &e->hearingButtons[0], &e->hearingButtons[1],
                                                             &e->hearingButtons[2], &e->blindButton, &e->smallMovesToggle })
        EXPECT_FALSE (c->isVisible());
    // The draw is left random here, so the expected mode is worked out from it: 1 if X is the
    // original, 0 if X is ridden.
    EXPECT_EQ (p->hearing.load(), e->blindXIsOriginal ? 1 : 0) << "the test starts on X";

    e->blindDone.onClick();
    EXPECT_TRUE (e->blindButton.isVisible());
    EXPECT_FALSE (e->blindX.isVisible());
    EXPECT_FALSE (e->timeline.blind);
}

TEST_F (ReviewHearing, RoundsCountAnswersAndANewRoundStartsOnX)
{
    startTestWithXOriginal (false);
    // Listening to Y first makes the return to X in the next round observable.
    e->blindY.onClick();
    e->blindBetter.onClick(); // the answer
    e->blindBetter.onClick(); // the next round
    EXPECT_EQ (e->blindRounds, 1);
    EXPECT_FALSE (e->blindRevealed);
    EXPECT_EQ (e->blindBetter.getButtonText(), "This one is better");
    EXPECT_EQ (e->blindHeard, 0);
    EXPECT_TRUE (e->blindX.getToggleState());
    EXPECT_EQ (p->hearing.load(), e->blindXIsOriginal ? 1 : 0);

    // An answer can be given without pressing X or Y again, because a new round already has X
    // selected.
    e->blindBetter.onClick();
    EXPECT_EQ (e->blindRounds, 2);

    // Starting again while it runs keeps the score and goes back to X.
    e->blindY.onClick();
    e->setBlind (true);
    EXPECT_EQ (e->blindRounds, 2);
    EXPECT_EQ (e->blindHeard, 0);

    // The poll ends it once the take is no longer ridden.
    p->status.store (5);
    e->timerCallback();
    EXPECT_FALSE (e->blindOn);
    EXPECT_EQ (p->hearing.load(), 0);
}

TEST_F (ReviewHearing, WithoutARunningTestItsButtonsChangeNothing)
{
    // Original is mode 2, which the blind test does not use, so a press on X or Y that took effect
    // would show as 0 or 1.
    e->hearingButtons[1].onClick(); // Original
    for (auto* b : { &e->blindX, &e->blindY, &e->blindBetter })
        b->onClick();
    EXPECT_EQ (p->hearing.load(), 2);
    EXPECT_EQ (e->blindRounds, 0);
    EXPECT_FALSE (e->blindRevealed);

    p->status.store (0);
    e->blindButton.onClick();
    EXPECT_FALSE (e->blindOn) << "only a ridden take can be tested";
    // The refused start still has an effect: hearing goes from 2 back to 0.
    EXPECT_EQ (p->hearing.load(), 0);
    EXPECT_TRUE (e->blindButton.isVisible());
}

TEST_F (ReviewHearing, TheRandomOrderComesFromOneSeedableGenerator)
{
    // One yes/no draw would match by chance half the time; five seeds with two draws each make ten
    // comparisons.
    for (const juce::int64 seed : { 1, 2, 3, 42, 1234 })
    {
        GainwrightEditor::blindRandom().setSeed (seed);
        // Runs in step with the editor's generator, so the editor may draw once at the start and
        // once per new round. An extra draw, for example when answering, would shift the sequence.
        juce::Random same (seed);
        e->blindButton.onClick();
        EXPECT_EQ (e->blindXIsOriginal != 0, same.nextBool()) << seed;
        e->blindBetter.onClick();
        e->blindBetter.onClick();
        EXPECT_EQ (e->blindXIsOriginal != 0, same.nextBool()) << "each new round draws again";
        e->blindDone.onClick();
    }
}

TEST_F (ReviewHearing, EachModeReachesTheAudioAtTheNextBlock)
{
    gwtest::setPlain (*p, ids::aimMode, 0.0f); // Output is then a plain trim

    constexpr int blockSize = 512;
    gwtest::FakePlayHead head (true);
    p->setPlayHead (&head);
    p->setPlayConfigDetails (2, 2, 48000.0, blockSize);
    p->prepareToPlay (48000.0, blockSize);

    const auto view = p->loadView();
    ASSERT_NE (view->curve, nullptr);
    // Points into the plan's segment list, so `view` has to stay in scope for as long as this is
    // used.
    const gw::Segment* loudest = nullptr;
    for (const auto& s : view->plan->segments)
        if (gw::isMove (s) && (loudest == nullptr || std::abs (s.appliedDb) > std::abs (loudest->appliedDb)))
            loudest = &s;
    ASSERT_NE (loudest, nullptr);
    const std::int64_t from = loudest->start * view->hop + 2000;

    // Plays eight blocks of a steady signal from inside the loudest move; the gain of the last one.
    auto gainDbHeard = [&] {
        // Rewinding on each call measures the three modes at the same place in the take.
        head.position = from;
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        // processBlock overwrites the buffer, so it is refilled with 0.1 for each block. The play
        // head moves by hand, 512 samples at a time.
        for (int i = 0; i < 8; ++i)
        {
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (block.getWritePointer (ch), 0.1f, blockSize);
            p->processBlock (block, midi);
            head.position += blockSize;
        }
        // Output against the constant input of 0.1, in dB: a last sample of 0.2 would read about
        // +6.02. Measuring the very last sample leaves 4095 samples after the mode change.
        return 20.0 * std::log10 ((double) block.getSample (0, blockSize - 1) / 0.1);
    };

    e->hearingButtons[2].onClick(); // Ridden
    // The measured sample lies at from + 8 * 512 - 1, that is from + 4095, so the curve is read at
    // exactly that position.
    const double expected = view->curve->gainDbAt (from + 8 * blockSize - 1);
    // With a ride close to 0 dB, Ridden and Original would give the same result and the checks
    // below would prove nothing.
    ASSERT_GT (std::abs (expected), 0.5);
    EXPECT_NEAR (gainDbHeard(), expected, 0.05);

    e->hearingButtons[1].onClick(); // Original: no ride, no trim
    EXPECT_NEAR (gainDbHeard(), 0.0, 1.0e-4);

    e->hearingButtons[0].onClick(); // Matched A/B: no ride, at the ridden part's loudness
    EXPECT_NEAR (gainDbHeard(), p->abOffsetDb.load(), 0.01);

    // `head` is a local that ends with this test, while the processor lives on in the fixture, so
    // the pointer must be taken back first.
    p->setPlayHead (nullptr);
}
