#include "BlockPlayer.h"

#include "MessagePump.h"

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
    options.blockSize = juce::jlimit (1, 1 << 16, options.blockSize);
    if (! trySetWidth (processor, fileChannels))
        trySetWidth (processor, 2);
    processorChannels = juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    duplicateMono = fileChannels == 1 && processorChannels > 1;

    processor.setPlayHead (&playHead);
    processor.setRateAndBufferSizeDetails (sampleRate, options.blockSize);
    processor.prepareToPlay (sampleRate, options.blockSize);
    block.setSize (juce::jmax (1, processorChannels), options.blockSize);
}

BlockPlayer::~BlockPlayer()
{
    processor.releaseResources();
    processor.setPlayHead (nullptr);
}

void BlockPlayer::play (const juce::AudioBuffer<float>& in, juce::AudioBuffer<float>* out, std::int64_t start)
{
    runBlocks (&in, out, start, in.getNumSamples(), true, {}, 0.0);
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

void BlockPlayer::runBlocks (const juce::AudioBuffer<float>* in, juce::AudioBuffer<float>* out, std::int64_t start,
                             std::int64_t length, bool playing, const std::function<bool()>& done, double maxSeconds)
{
    std::atomic<bool> audioDone { false };
    std::atomic<bool> quit { false };
    const double rate = playHead.getRate();
    // While stopped there is nothing to hurry: blocks come in real time, as a host sends them.
    const double speed = playing ? options.speed : 1.0;
    position = start;

    std::thread audio ([&] {
        const double startMs = nowMs();
        std::int64_t processed = 0;
        while (! quit.load() && (length < 0 || processed < length))
        {
            const int count = length < 0 ? options.blockSize
                                         : (int) std::min<std::int64_t> (options.blockSize, length - processed);
            processOne (in, out, (int) processed, count, playing, playing ? start + processed : start);
            processed += count;
            if (speed > 0.0)
            {
                const double due = startMs + 1000.0 * (double) processed / rate / speed;
                while (! quit.load() && nowMs() < due)
                    std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
            if (length < 0 && nowMs() - startMs > 1000.0 * maxSeconds)
                break;
        }
        if (playing)
            position = start + processed;
        audioDone = true;
    });

    while (! audioDone.load())
    {
        pumpMessages (1.0);
        if (onIdle)
            onIdle();
        if (done && done())
            quit = true;
    }
    audio.join();
    pumpMessages (0.0);
    if (onIdle)
        onIdle();
}

void BlockPlayer::processOne (const juce::AudioBuffer<float>* in, juce::AudioBuffer<float>* out, int offset,
                              int count, bool playing, std::int64_t at)
{
    playHead.set (playing, at);
    block.setSize (block.getNumChannels(), count, false, false, true);
    block.clear();
    if (in != nullptr)
    {
        for (int c = 0; c < block.getNumChannels(); ++c)
        {
            const int source = duplicateMono ? 0 : juce::jmin (c, in->getNumChannels() - 1);
            if (c < in->getNumChannels() || duplicateMono)
                block.copyFrom (c, 0, *in, source, offset, count);
        }
    }

    {
        const juce::ScopedLock sl (processor.getCallbackLock());
        if (processor.isSuspended())
            block.clear();
        else
            processor.processBlock (block, midi);
    }
    midi.clear();

    if (out != nullptr)
        for (int c = 0; c < out->getNumChannels() && c < block.getNumChannels(); ++c)
            out->copyFrom (c, offset, block, c, 0, count);
}
} // namespace host
