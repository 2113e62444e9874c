#pragma once

// Shared by the panels, menu panel, presets panel, guide and keys tests: a window without the tour over
// a fresh processor, its own preset folder, the message loop run until posted clicks land, what
// a panel paints, and pictures beside the test binary.

#include "EditorSupport.h"

#include "tests/ui/LookTestSupport.h"
#include "tests/support/PlainParameter.h"
#include "tests/support/RealWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace popupTest
{
struct Rig : ::testing::Test
{
    GainwrightProcessor p;
    std::unique_ptr<GainwrightEditor> e;
    juce::File presets = juce::File::createTempFile ("gw-user-presets");

    void SetUp() override
    {
        GainwrightEditor::presetFolderOverride = presets;
        editorTest::tourOff();
        e = editorTest::open (p);
        ASSERT_NE (e, nullptr);
    }
    void TearDown() override
    {
        e.reset();
        editorTest::forgetSettings();
        GainwrightEditor::presetFolderOverride = juce::File();
        presets.deleteRecursively();
    }

    float value (const char* id) { return p.parameters.getRawParameterValue (id)->load(); }
    void set (const char* id, float plain) { gwtest::setPlain (p, id, plain); }

    void analyseAndPoll()
    {
        editorTest::analyse (p);
        e->timerCallback();
    }

    /** Runs the message loop until posted clicks and calls have done what `done` checks (at
        most five seconds); true when they did. */
    template <typename Condition>
    static bool settleUntil (Condition done)
    {
        return gwtest::runMessagesUntil (done, 5000);
    }

    int undoSteps()
    {
        GainwrightProcessor::FairLock::Scoped hold (p.editLock);
        return (int) p.undoStack.size();
    }

    /** The start hop of the first move of the plan. */
    std::int64_t firstMove()
    {
        const auto view = p.loadView();
        if (view->plan != nullptr)
            for (const auto& s : view->plan->segments)
                if (gw::isMove (s))
                    return s.start;
        return -1;
    }

    void selectMove (std::int64_t start)
    {
        e->timeline.selectedStart = start;
        e->timeline.selectedLock = e->timeline.selectedProtect = -1;
        e->timeline.onSelectionChanged();
    }

    /** The glyphs `c` paints on its own. */
    static std::vector<lookTest::DrawnGlyph> glyphsOf (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
        lookTest::RecordingContext context (image);
        juce::Graphics g (context);
        c.paintEntireComponent (g, false);
        return context.glyphs;
    }

    /** The whole canvas as it shows now, written beside the test binary as `name`. */
    juce::Image photograph (const juce::String& name)
    {
        const auto image = e->contentSurface.createComponentSnapshot ({ 0, 0, 1120, 700 }, true, 1.0f);
        const auto file = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile (name);
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        EXPECT_TRUE (out.openedOk() && png.writeImageToStream (image, out)) << name;
        return image;
    }
};

inline juce::KeyPress key (int code, juce::ModifierKeys mods = {}, juce::juce_wchar character = 0)
{
    return juce::KeyPress (code, mods, character);
}

inline juce::KeyPress letter (char c, juce::ModifierKeys mods = {})
{
    return juce::KeyPress ((int) juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) c), mods,
                           (juce::juce_wchar) juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) c));
}
} // namespace popupTest
