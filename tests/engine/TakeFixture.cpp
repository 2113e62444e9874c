/*
 * Turns a described sequence of sounds into per-hop frames, and picks segments out of a plan for
 * tests to inspect. Words, rests, breaths and slips go through sound(), which asks frameOf for one
 * frame per hop and stores it at a running hop index. That index is the builder's only cursor, so
 * the order of calls lays out the take, and skipping or moving it leaves gaps or overwrites.
 * syntheticTake drives the same builder from a seeded generator.
 */
#include "TakeFixture.h"

#include <cmath>

namespace gw::test
{

Frame frameOf (double levelDb, const Sound& c)
{
    Frame f;
    // Levels at or below -119.99 dB become exactly zero power, so a rest at its default -120 dB
    // gives zero power and a zero peak.
    const double weighted = levelDb <= -119.99 ? 0.0 : std::pow (10.0, levelDb / 10.0);
    f.weighted = (float) weighted;
    f.full = (float) weighted;
    f.above4k = (float) (weighted * c.toneShare);
    f.above1k2 = c.hasPresence ? (float) (weighted * std::pow (10.0, c.presenceDb / 10.0)) : -1.0f;
    // Peak is an amplitude, hence the division by 20 where powers use 10: -20 dB with a 6 dB crest
    // gives 10^(-14/20), about 0.2.
    f.peak = weighted > 0.0 ? (float) std::pow (10.0, (levelDb + c.crestDb) / 20.0) : 0.0f;
    return f;
}

TakeBuilder::TakeBuilder (double sampleRate, int hop)
{
    data.sampleRate = sampleRate;
    data.hop = hop;
}

std::int64_t TakeBuilder::hopsOf (double ms) const
{
    // Rounds to the nearest hop: 300 ms at 48000 Hz and hop 480 is 30 hops, while 4 ms rounds to 0
    // and adds no frame.
    return (std::int64_t) std::llround (ms * data.sampleRate / (1000.0 * data.hop));
}

TakeBuilder& TakeBuilder::sound (const Sound& s)
{
    const std::int64_t n = hopsOf (s.ms);
    const bool ramp = ! std::isnan (s.endLevelDb);
    for (std::int64_t i = 0; i < n; ++i)
    {
        // Dividing by n - 1 puts the last hop exactly on endLevelDb: three hops from -20 to -26
        // give -20, -23, -26. A single hop keeps the start level, which avoids dividing by zero.
        const double level = ramp && n > 1 ? s.levelDb + (s.endLevelDb - s.levelDb) * (double) i / (double) (n - 1)
                                           : s.levelDb;
        data.frames[next++] = frameOf (level, s);
    }
    return *this;
}

namespace
{
// A Sound of the default colour; words, rests and breaths change the colour from there.
Sound lasting (double ms, double levelDb)
{
    Sound s;
    s.ms = ms;
    s.levelDb = levelDb;
    return s;
}
} // namespace

TakeBuilder& TakeBuilder::word (double ms, double levelDb)
{
    return sound (lasting (ms, levelDb));
}

TakeBuilder& TakeBuilder::rest (double ms, double levelDb)
{
    auto s = lasting (ms, levelDb);
    s.crestDb = 3.0;
    return sound (s);
}

TakeBuilder& TakeBuilder::breath (double ms, double levelDb)
{
    auto s = lasting (ms, levelDb);
    s.toneShare = 0.7;
    s.presenceDb = -1.0;
    s.crestDb = 10.0;
    return sound (s);
}

TakeBuilder& TakeBuilder::missing (std::int64_t hops)
{
    next += hops;
    return *this;
}

TakeBuilder& TakeBuilder::frameAt (std::int64_t hopIndex, const Frame& f)
{
    data.frames[hopIndex] = f;
    // The cursor follows the placed frame even backwards, so later sounds may overwrite earlier
    // hops.
    next = hopIndex + 1;
    return *this;
}

TakeBuilder& TakeBuilder::startAt (std::int64_t hopIndex)
{
    next = hopIndex;
    return *this;
}

TakeBuilder& TakeBuilder::slippingWord (double before, double slip, double after, double levelDb, double slipDb)
{
    word (before, levelDb);
    word (slip, levelDb + slipDb);
    return word (after, levelDb);
}

Settings settingsFor (Source source, int version, int character)
{
    Settings s;
    s.ride = 0.55f;
    s.preserve = 0.8f;
    s.maxBoostDb = 3.0f;
    s.maxCutDb = 3.0f;
    s.silenceDb = -50.0f;
    s.source = source;
    s.character = character;
    s.plannerVersion = version;
    return s;
}

// Selects by start alone: a segment that begins before fromHop and reaches into the range is left
// out. The pointers refer into plan.segments, so the plan must outlive them unchanged.
std::vector<const Segment*> segmentsBetween (const Plan& plan, std::int64_t fromHop, std::int64_t toHop)
{
    std::vector<const Segment*> out;
    for (const auto& s : plan.segments)
        if (s.start >= fromHop && s.start < toHop)
            out.push_back (&s);
    return out;
}

std::vector<const Segment*> movesOf (const Plan& plan)
{
    std::vector<const Segment*> out;
    for (const auto& s : plan.segments)
        if (isMove (s))
            out.push_back (&s);
    return out;
}

namespace
{
    // Small, portable generator: the same seed gives the same take on every platform.
    struct Lcg
    {
        std::uint64_t state;
        double next()
        {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            // The top 53 bits over 2^53 fit a double exactly, giving a value from 0 up to but not
            // including 1.
            return (double) (state >> 11) / 9007199254740992.0;
        }
        double between (double a, double b) { return a + (b - a) * next(); }
    };
}

AnalysisData syntheticTake (double seconds, unsigned seed)
{
    TakeBuilder b;
    Lcg rng { 0x9E3779B97F4A7C15ULL ^ seed };
    const std::int64_t total = b.hopsOf (seconds * 1000.0);
    double sectionLevel = -20.0;
    // Length is checked only before a phrase or word, so the last sound and its rests can run past
    // the total.
    while (b.nextHop() < total)
    {
        if (rng.next() < 0.15)
            sectionLevel = rng.between (-26.0, -14.0);
        const int words = 3 + (int) (rng.next() * 9.0);
        for (int i = 0; i < words && b.nextHop() < total; ++i)
        {
            // One draw picks the kind: 10 % breath, 10 % consonant, 10 % held note, 6 % slip,
            // otherwise a plain word. Every draw advances the shared generator, so adding or
            // removing one changes all that follows.
            const double r = rng.next();
            Sound s;
            s.levelDb = sectionLevel + rng.between (-6.0, 6.0);
            s.toneShare = rng.between (0.02, 0.15);
            s.presenceDb = rng.between (-8.0, -4.0);
            s.crestDb = rng.between (4.0, 14.0);
            if (r < 0.1)
            {
                b.breath (rng.between (80.0, 250.0), sectionLevel - rng.between (10.0, 20.0));
                // Skips the short rest below, so a breath or consonant runs straight into what
                // follows.
                continue;
            }
            if (r < 0.2)
            {
                s.ms = rng.between (40.0, 90.0); // consonant
                s.levelDb -= 6.0;
                b.sound (s);
                continue;
            }
            if (r < 0.3)
            {
                s.ms = rng.between (800.0, 1800.0); // held note fading out
                s.endLevelDb = s.levelDb - rng.between (2.0, 14.0);
                b.sound (s);
            }
            else if (r < 0.36)
            {
                const double slipDb = rng.next() < 0.5 ? -5.0 : 4.5;
                // Copies keep the drawn colour across all three parts, so only the level slips;
                // slippingWord would use the default colour.
                Sound a = s, slip = s, c = s;
                a.ms = 300.0;
                slip.ms = rng.between (300.0, 900.0);
                slip.levelDb += slipDb;
                c.ms = 300.0;
                b.sound (a).sound (slip).sound (c);
            }
            else
            {
                s.ms = rng.between (120.0, 600.0);
                b.sound (s);
            }
            b.rest (rng.between (20.0, 120.0), -80.0 + rng.between (-20.0, 10.0));
        }
        b.rest (rng.between (300.0, 1500.0), -75.0 + rng.between (-25.0, 5.0));
        if (rng.next() < 0.03)
            b.missing ((std::int64_t) rng.between (1.0, 12.0)); // short dropouts the planner bridges or splits at
    }
    return b.take();
}

} // namespace gw::test
