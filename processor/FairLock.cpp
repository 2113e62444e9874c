#include "PluginProcessor.h"

#include <thread>

GainwrightProcessor::FairLock::FairLock()
{
    // Recursive so that an operation may call another; priority inheritance so that a host thread
    // waiting for a state save is not held up by a lower-priority holder.
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init (&attributes);
    pthread_mutexattr_settype (&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutexattr_setprotocol (&attributes, PTHREAD_PRIO_INHERIT);
    pthread_mutex_init (&mutex, &attributes);
    pthread_mutexattr_destroy (&attributes);
}

GainwrightProcessor::FairLock::~FairLock()
{
    pthread_mutex_destroy (&mutex);
}

void GainwrightProcessor::FairLock::courtesyWait()
{
    // A thread that already holds the lock never waits, so nested acquisitions cannot delay themselves.
    if (depth > 0)
        return;
    for (int i = 0; i < courtesySleepsAtMost && waiting.load() > 0; ++i)
        std::this_thread::sleep_for (std::chrono::microseconds (courtesySleepMicroseconds));
}

void GainwrightProcessor::FairLock::enter()
{
    courtesyWait();
    pthread_mutex_lock (&mutex);
    ++depth;
}

void GainwrightProcessor::FairLock::enterPriority()
{
    waiting.fetch_add (1);
    pthread_mutex_lock (&mutex);
    waiting.fetch_sub (1);
    ++depth;
}

void GainwrightProcessor::FairLock::exit()
{
    --depth;
    pthread_mutex_unlock (&mutex);
}

void GainwrightProcessor::FairLock::enterWithoutDepth()
{
    courtesyWait();
    pthread_mutex_lock (&mutex);
}

void GainwrightProcessor::FairLock::exitWithoutDepth()
{
    pthread_mutex_unlock (&mutex);
}
