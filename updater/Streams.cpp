#include "Streams.h"

#include "AddressRules.h"
#include "Canceller.h"

#include "../processor/OutsideFiles.h"

namespace fernwick
{
namespace
{
constexpr int maxRedirects = 3;
constexpr int watchdogGraceMs = 2000;
constexpr int feedConnectTimeoutMs = 6000;
constexpr int maxFeedCharacters = 1048576;
// A UTF-8 character takes at most four bytes, so this many bytes always hold the characters
// that are kept; reading stops there instead of holding an endless body in memory.
constexpr size_t maxFeedBytes = (size_t) maxFeedCharacters * 4;

bool isRedirectStatus (int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

juce::uint32 deadlineAfter (juce::int64 ms)
{
    const auto deadline = (juce::uint32) (juce::Time::getMillisecondCounter() + (juce::uint32) ms);
    return deadline == 0 ? 1u : deadline;
}

/** A hop stays secure and on the maker's domain, and never goes from https to plain http (which
    the loopback exception of the tests' server would otherwise allow). */
bool isAllowedRedirect (const juce::String& from, const juce::String& to)
{
    return isMakerAddress (to) && (parseAddress (from).scheme != "https" || parseAddress (to).scheme == "https");
}

void forgetStream (Updater::Core& core, std::unique_ptr<juce::WebInputStream>& stream)
{
    releaseStream (core);
    stream.reset();
}

/** One request without following redirects: created, registered as the Core's stream with a
    deadline, connected. None when the Core died first or the connection failed; a connected
    stream with any status otherwise (the caller judges the status). */
std::unique_ptr<juce::WebInputStream> connectOnce (const std::shared_ptr<Updater::Core>& core,
                                                   const juce::String& url,
                                                   int timeoutMs,
                                                   const juce::String& extraHeaders,
                                                   int& statusCode)
{
    auto stream = std::make_unique<juce::WebInputStream> (juce::URL (url), false);
    stream->withConnectionTimeout (timeoutMs).withNumRedirectsToFollow (0).withExtraHeaders (extraHeaders);

    {
        const juce::ScopedLock sl (core->lock);
        if (! core->alive.load())
            return nullptr;
        core->activeStream = stream.get();
    }

    core->watchdogDeadline.exchange (deadlineAfter ((juce::int64) timeoutMs + watchdogGraceMs));
    if (auto* watchdog = Canceller::getInstance())
        watchdog->watch (core);

    const bool connected = stream->connect (nullptr);
    statusCode = stream->getStatusCode();
    if (! connected || stream->isError())
    {
        forgetStream (*core, stream);
        return nullptr;
    }
    return stream;
}
} // namespace

void releaseStream (Updater::Core& core)
{
    core.watchdogDeadline.exchange (0);
    const juce::ScopedLock sl (core.lock);
    core.activeStream = nullptr;
}

void armWatchdog (Updater::Core& core, int ms)
{
    core.watchdogDeadline.exchange (deadlineAfter (juce::jmax (1, ms)));
}

std::unique_ptr<juce::WebInputStream> openStream (const std::shared_ptr<Updater::Core>& core,
                                                  const juce::String& url,
                                                  int timeoutMs,
                                                  const juce::String& extraHeaders,
                                                  int& statusCode)
{
    statusCode = 0;
    core->timedOut.exchange (false);
    if (! hasSecureScheme (parseAddress (url)))
        return nullptr;

    // The framework's own redirect handling would follow any address (https to http included),
    // so each hop is taken here and must stay secure and on the maker's domain.
    auto address = url;
    for (int redirects = 0;; ++redirects)
    {
        auto stream = connectOnce (core, address, timeoutMs, extraHeaders, statusCode);
        if (stream == nullptr)
            return nullptr;

        if (isRedirectStatus (statusCode))
        {
            const auto next = resolveRedirect (address, stream->getResponseHeaders()["Location"]);
            forgetStream (*core, stream);
            if (redirects >= maxRedirects || ! isAllowedRedirect (address, next))
                return nullptr;
            address = next;
            continue;
        }

        if (statusCode == 0 || statusCode == 200)
            return stream;

        forgetStream (*core, stream);
        return nullptr;
    }
}

juce::String fetchFeedText (const std::weak_ptr<Updater::Core>& weakCore, const juce::String& slug,
                            const juce::String& version, const juce::String& url)
{
    const auto core = weakCore.lock();
    if (core == nullptr)
        return {};

    const auto headers = "Cache-Control: no-cache\r\nUser-Agent: Fernwick-" + slug + "/" + version;
    int status = 0;
    auto stream = openStream (core, url, feedConnectTimeoutMs, headers, status);
    if (stream == nullptr)
        return {};

    armWatchdog (*core, core->feedReadTimeoutMs);

    juce::MemoryBlock body;
    char buffer[16384];
    while (body.getSize() < maxFeedBytes)
    {
        const int wanted = (int) juce::jmin (sizeof (buffer), maxFeedBytes - body.getSize());
        const int got = stream->read (buffer, wanted);
        if (got <= 0)
            break;
        body.append (buffer, (size_t) got);
    }

    releaseStream (*core);
    juce::String text;
    if (! core->timedOut.load())
        text = gw::outsidefiles::textOfBytes (body.getData(), body.getSize()).substring (0, maxFeedCharacters);
    stream.reset();
    return text;
}
} // namespace fernwick
