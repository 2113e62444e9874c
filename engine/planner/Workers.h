#pragma once

// A few threads for the planner's stages that work hop by hop or phrase by phrase. Private to the
// planner.

#include <algorithm>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

namespace gw::planner
{

/** Cuts a stage's items into contiguous pieces, one per thread, and runs them side by side; the
    calling thread takes the first piece and returns when every piece is done. Each piece writes
    only what belongs to its own items, and every item is worked out as on one thread, so the
    result never depends on how many threads there are. The threads live for one call: a build
    keeps nothing running between its stages, and nothing at all once it returns. */
class Workers
{
public:
    explicit Workers (int threads) : count (std::max (1, threads)) {}

    /** What one build of a long take uses on this machine: up to four threads, fewer on a small
        machine. */
    static Workers forThisMachine()
    {
        const unsigned cores = std::thread::hardware_concurrency();
        return Workers (cores == 0 ? 1 : (int) std::min (4u, cores));
    }

    int threads() const { return count; }

    /** How many pieces forPieces cuts `items` into, each of at least `smallest` items (one piece
        when there are fewer). */
    std::size_t piecesFor (std::size_t items, std::size_t smallest) const
    {
        if (items == 0)
            return 0;
        const std::size_t most = std::max<std::size_t> (1, items / std::max<std::size_t> (1, smallest));
        return std::min ((std::size_t) count, most);
    }

    /** Calls work (piece, from, to) for every piece [from, to) of [0, items). An exception thrown
        by a piece (memory running out) is thrown on from here once every piece has ended. */
    template <typename Work>
    void forPieces (std::size_t items, std::size_t smallest, Work&& work) const
    {
        const std::size_t pieces = piecesFor (items, smallest);
        if (pieces <= 1)
        {
            if (pieces == 1)
                work ((std::size_t) 0, (std::size_t) 0, items);
            return;
        }
        auto bound = [&] (std::size_t i) { return items / pieces * i + std::min (i, items % pieces); };
        std::vector<std::exception_ptr> failures (pieces);
        auto run = [&] (std::size_t i) {
            try
            {
                work (i, bound (i), bound (i + 1));
            }
            catch (...)
            {
                failures[i] = std::current_exception();
            }
        };
        std::vector<std::thread> started;
        started.reserve (pieces - 1);
        for (std::size_t i = 1; i < pieces; ++i)
        {
            try
            {
                started.emplace_back (run, i);
            }
            catch (...)
            {
                run (i); // no thread to be had: the piece runs here instead
            }
        }
        run (0);
        for (auto& t : started)
            t.join();
        for (const auto& f : failures)
            if (f)
                std::rethrow_exception (f);
    }

private:
    int count;
};

} // namespace gw::planner
