#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace gw::ui
{
/** The window's corner grip. It turns a drag into window sizes but hands a new size to the host
    only once the host has taken the last one (or 120 ms have passed); sizes produced in between
    are not queued, only the newest is kept. */
class ResizeGrip : public juce::Component, public juce::Timer
{
public:
    using Size = juce::Point<int>; // x: width, y: height

    ResizeGrip();
    ~ResizeGrip() override;

    /** Turns a proposed size into an allowed one. */
    std::function<Size (Size)> constrain;
    /** Resizes the window. */
    std::function<void (int width, int height)> apply;
    /** The window's current size. */
    std::function<Size()> currentSize;
    /** The colour of the strokes (the editor gives it the theme's muted colour). */
    juce::Colour colour { juce::Colours::grey };

    /** Milliseconds of a monotonic clock; replaceable so the pacing can be tested. */
    std::function<double()> clock;

    /** How long a sent size may stay unapplied before the next one goes out anyway. */
    static constexpr double inFlightTimeoutMs = 120.0;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void timerCallback() override;

    /** Sends the waiting size when the host has taken the last one; shared by drag and timer. */
    void pump();

private:
    Size sizeNow() const;
    double now() const;
    void proposeFrom (juce::Point<int> screenPosition);

    juce::Point<int> dragStart;
    Size startSize;
    bool pending = false;
    Size target;
    bool inFlight = false;
    Size sentSize;
    double sentTime = 0.0;
    bool released = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResizeGrip)
};
} // namespace gw::ui
