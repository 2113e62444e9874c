#pragma once

#include "Updater.h"

#include <juce_core/juce_core.h>

#include <memory>

/** Every network access of the updater: an HTTPS GET opened for a Core and registered with the
    watchdog, which cancels it when its deadline passes or its window closes. */
namespace fernwick
{
/** Opens a GET of url with a connection time-out of timeoutMs. Redirects (at most 3) are
    followed one at a time, each only to a secure address on the maker's domain. While it
    returns a stream, that stream is the Core's activeStream with a deadline of now + timeoutMs
    + 2000 ms; the caller reads it, calls releaseStream and then destroys it. Writes the last
    HTTP status code seen (0 until one is known). None on any failure or a status other than
    0 or 200, or when the Core is no longer alive. */
std::unique_ptr<juce::WebInputStream> openStream (const std::shared_ptr<Updater::Core>& core,
                                                  const juce::String& url,
                                                  int timeoutMs,
                                                  const juce::String& extraHeaders,
                                                  int& statusCode);

/** Ends the registration of the Core's stream: no deadline, no active stream. */
void releaseStream (Updater::Core& core);

/** Sets the Core's watchdog deadline to now + ms (at least 1 ms ahead; never 0, which means
    none). */
void armWatchdog (Updater::Core& core, int ms);

/** The default feed fetcher of an engine: the feed text, or empty text when there is no
    complete answer (no connection, an error status, the watchdog cut the read short, the
    engine is gone). At most 1,048,576 characters are kept. */
juce::String fetchFeedText (const std::weak_ptr<Updater::Core>& core, const juce::String& slug,
                            const juce::String& version, const juce::String& url);
} // namespace fernwick
