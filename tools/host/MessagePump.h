#pragma once

/** Runs the JUCE message loop of this process for a while, so that timers (the processor's
    33 ms tick among them) and asynchronous calls run between audio blocks as they would in a
    host. Plug-in builds of JUCE have no runDispatchLoopUntil, and runDispatchLoop can only be
    stopped once per process, so this drives the Linux run loop one message at a time. */
namespace host
{
/** Dispatches every message that is due now, then keeps dispatching until milliseconds have
    passed (0: only what is due). Message thread only. */
void pumpMessages (double milliseconds);

/** The real-time clock the pump and the pacing use, in milliseconds. */
double nowMs();
} // namespace host
