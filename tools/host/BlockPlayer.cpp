/*
 * Drives an audio processor the way a host does: blocks are processed on a thread of their own
 * while the calling thread dispatches messages and polls. Playing and stopping share one loop,
 * which either counts frames up to a length or, with a negative length, sends silence until a
 * callback or a time limit ends it. The timeline position is kept between calls, so a stop reports
 * the place where playing ended. The audio thread is joined before either call returns.
 */
#include "BlockPlayer.h"

#include "MessagePump.h"

#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

namespace host
{
namespace
{
bool trySetWidth (juce::AudioProcessor& p, int channels)
{
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    // The layout built above has exactly one bus each way, so a processor with a side chain or
    // without an input keeps its own.
    if (p.getBusCount (true) != 1 || p.getBusCount (false) != 1)
        return false;
    if (p.getBusesLayout() == layout)
        return true;
    return p.checkBusesLayoutSupported (layout) && p.setBusesLayout (layout);
}
} // namespace

BlockPlayer::BlockPlayer (juce::AudioProcessor& p, double sampleRate, int numChannels, PlayOptions o)
    : processor (p), playHead (sampleRate), options (o), fileChannels (numChannels)
{
    // A block size of 0 would leave the loop in runBlocks without progress, so it would never
    // reach its length.
    options.blockSize = juce::jlimit (1, 1 << 16, options.blockSize);
    if (! trySetWidth (processor, fileChannels))
        trySetWidth (processor, 2);
    // Read only now, because the calls above may have changed the layout, or left it alone if
    // stereo was refused too. processBlock gets one buffer for both input and output, so the
    // larger count sets its width.
    processorChannels = juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    duplicateMono = fileChannels == 1 && processorChannels > 1;

    processor.setPlayHead (&playHead);
    processor.setRateAndBufferSizeDetails (sampleRate, options.blockSize);
    processor.prepareToPlay (sampleRate, options.blockSize);
    block.setSize (juce::jmax (1, processorChannels), options.blockSize);
    fileBlock.setSize (juce::jmax (1, fileChannels), options.blockSize);
}

BlockPlayer::~BlockPlayer()
{
    processor.releaseResources();
    // The play head is a member of this object and the processor outlives it, so its pointer must
    // not stay behind.
    processor.setPlayHead (nullptr);
}

void BlockPlayer::play (BlockSource& in, std::int64_t length, BlockSink* out, std::int64_t start)
{
    runBlocks (&in, out, start, length, true, {}, 0.0);
}

bool BlockPlayer::stop (double maxSeconds, const std::function<bool()>& done)
{
    std::atomic<bool> finished { false };
    auto check = [&] {
        if (done && done())
            finished = true;
        return finished.load();
    };
    runBlocks (nullptr, nullptr, position, -1, false, check, maxSeconds);
    return finished.load();
}

void BlockPlayer::runBlocks (BlockSource* in, BlockSink* out, std::int64_t start, std::int64_t length, bool playing,
                             const std::function<bool()>& done, double maxSeconds)
{
    std::atomic<bool> audioDone { false };
    std::atomic<bool> quit { false };
    // The audio thread sleeps until its next block is due; quitting wakes it at once, and the end
    // of the blocks wakes the message thread.
    std::mutex pacing;
    std::condition_variable wake;
    const auto requestQuit = [&] {
        // Holding the mutex keeps the wake-up from falling between the audio thread's test of quit
        // and its sleep, where it would be missed until the block is due.
        const std::lock_guard<std::mutex> hold (pacing);
        quit = true;
        wake.notify_all();
    };
    const double rate = playHead.getRate();
    // While stopped there is nothing to hurry: blocks come in real time, as a host sends them.
    const double speed = playing ? options.speed : 1.0;
    position = start;
    played = 0;

    std::thread audio ([&] {
        const double startMs = nowMs();
        // Stopping ends at this time even inside a block: at a low rate or with a large block one
        // stopped block can last minutes of real time.
        const double stopBy = length < 0 ? startMs + 1000.0 * maxSeconds : std::numeric_limits<double>::infinity();
        std::int64_t processed = 0;
        while (! quit.load() && (length < 0 || processed < length))
        {
            const int count = length < 0 ? options.blockSize
                                         : (int) std::min<std::int64_t> (options.blockSize, length - processed);
            processOne (in, out, count, playing, playing ? start + processed : start);
            processed += count;
            played = processed;
            if (speed > 0.0)
            {
                // Due times count from the start, not from the previous block, so lateness does
                // not add up. With 512 frames at 48000 Hz and speed 2, the first block is due
                // after 5.33 ms and the second after 10.67 ms.
                const double due = std::min (stopBy, startMs + 1000.0 * (double) processed / rate / speed);
                const double left = due - nowMs();
                if (left > 0.0)
                {
                    std::unique_lock<std::mutex> hold (pacing);
                    wake.wait_until (hold, std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli> (left),
                                     [&] { return quit.load(); });
                }
            }
            if (nowMs() >= stopBy)
                break;
        }
        // Stopped blocks do not advance the timeline. The calling thread reads position only after
        // the join, so a plain integer is enough.
        if (playing)
            position = start + processed;
        const std::lock_guard<std::mutex> hold (pacing);
        audioDone = true;
        wake.notify_all();
    });

    // The message thread dispatches what is due about every millisecond and sleeps in between
    // (waking at once when the blocks are done), rather than spinning through the millisecond.
    while (! audioDone.load())
    {
        pumpMessages (0.0);
        if (onIdle)
            onIdle();
        if (done && done())
            requestQuit();
        std::unique_lock<std::mutex> hold (pacing);
        wake.wait_for (hold, std::chrono::milliseconds (1), [&] { return audioDone.load(); });
    }
    audio.join();
    pumpMessages (0.0);
    if (onIdle)
        onIdle();
}

void BlockPlayer::processOne (BlockSource* in, BlockSink* out, int count, bool playing, std::int64_t at)
{
    playHead.set (playing, at);
    // The processor takes the frame count from the buffer, so its length must be exact; the
    // allocation for a full block is kept. 1000 frames in blocks of 512 end with one of 488.
    block.setSize (block.getNumChannels(), count, false, false, true);
    block.clear();
    if (in != nullptr)
    {
        fileBlock.setSize (fileBlock.getNumChannels(), count, false, false, true);
        in->readNext (fileBlock, count);
        for (int c = 0; c < block.getNumChannels(); ++c)
            if (c < fileChannels || duplicateMono)
                block.copyFrom (c, 0, fileBlock, duplicateMono ? 0 : c, 0, count);
    }

    {
        const juce::ScopedLock sl (processor.getCallbackLock());
        // A suspended processor yields silence, but the sink still gets its count of frames, so
        // the output keeps its length.
        if (processor.isSuspended())
            block.clear();
        else
            processor.processBlock (block, midi);
    }
    // Events the processor left in the buffer would otherwise come back as input to the next
    // block.
    midi.clear();

    if (out != nullptr)
        out->writeNext (block, count);
}
} // namespace host
