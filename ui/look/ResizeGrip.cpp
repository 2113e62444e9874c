/*
 * Turns a corner drag into window sizes, paced by how fast the window takes them. Mouse events
 * work out a target from the size and pointer position saved at the press, and pump() sends it
 * through apply. An 8 ms timer calls pump() as well, so a waiting target still goes out while the
 * pointer rests. The timer runs on after the release until nothing is waiting or in flight.
 */
#include "ui/look/ResizeGrip.h"

namespace gw::ui
{
ResizeGrip::ResizeGrip()
{
    // The grip lights while the pointer is over it, so it repaints on entering and leaving.
    setRepaintsOnMouseActivity (true);
}

ResizeGrip::~ResizeGrip()
{
    stopTimer();
}

ResizeGrip::Size ResizeGrip::sizeNow() const
{
    return currentSize ? currentSize() : Size();
}

double ResizeGrip::now() const
{
    return clock ? clock() : juce::Time::getMillisecondCounterHiRes();
}

void ResizeGrip::mouseDown (const juce::MouseEvent& e)
{
    dragStart = e.getScreenPosition();
    startSize = sizeNow();
    pending = false;
    inFlight = false;
    released = false;
    startTimer (8);
}

void ResizeGrip::proposeFrom (juce::Point<int> screenPosition)
{
    // Screen coordinates do not shift as the grip moves with the window. From 800 x 600, a pointer
    // moved by (30, -10) proposes 830 x 590.
    const Size proposed = startSize + (screenPosition - dragStart);
    target = constrain ? constrain (proposed) : proposed;
    pending = true;
    pump();
}

void ResizeGrip::mouseDrag (const juce::MouseEvent& e)
{
    proposeFrom (e.getScreenPosition());
}

void ResizeGrip::mouseUp (const juce::MouseEvent& e)
{
    proposeFrom (e.getScreenPosition());
    released = true;
}

void ResizeGrip::timerCallback()
{
    pump();
    if (released && ! pending && ! inFlight)
    {
        stopTimer();
        released = false;
    }
}

void ResizeGrip::pump()
{
    const Size current = sizeNow();

    if (inFlight)
    {
        // The host has not applied the last size yet: wait, but not for ever.
        if (current != sentSize && now() - sentTime <= inFlightTimeoutMs)
            return;
        inFlight = false;
    }

    if (! pending)
        return;

    pending = false;
    if (target == current)
        return;

    // Recorded before apply runs, so a pump() reached from within the resize finds this send
    // already noted.
    inFlight = true;
    sentSize = target;
    sentTime = now();
    if (apply)
        apply (target.x, target.y);
}

void ResizeGrip::paint (juce::Graphics& g)
{
    const bool hot = isMouseOverOrDragging();
    g.setColour (colour.withAlpha ((juce::uint8) (hot ? 0xF2 : 0x8C)));

    const float w = (float) getWidth();
    const float h = (float) getHeight();
    for (int k = 1; k <= 3; ++k)
        g.drawLine (w - (float) k * w / 4.0f, h - 1.5f, w - 1.5f, h - (float) k * w / 4.0f, 1.4f);
}
} // namespace gw::ui
