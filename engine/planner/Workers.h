#pragma once

// A few threads for the planner's stages that work hop by hop or phrase by phrase. Private to the
// planner.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <memory>
#include <new>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace gw::planner
{

/** Cuts a stage's items into contiguous pieces, a few for each thread, and runs them side by side;
    each thread takes the next piece not yet taken, the calling thread too, and the call returns
    when every piece is done, so a thread whose pieces were quick takes on more. Each piece writes
    only what belongs to its own items, and every item is worked out as on one thread, so the
    result never depends on how many threads there are or which of them ran a piece. The threads
    live for one call: a build keeps nothing running between its stages, and nothing at all once it
    returns. */
class Workers
{
public:
    /** smallestPiece, when given, stands for every stage's own smallest piece: a test cuts a short
        take into as many pieces as a long one. */
    explicit Workers (int threads, std::size_t smallestPiece = 0)
        : count (std::max (1, threads)), smallestOverride (smallestPiece)
    {
    }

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
        const std::size_t least = smallestOverride > 0 ? smallestOverride : std::max<std::size_t> (1, smallest);
        const std::size_t most = std::max<std::size_t> (1, items / least);
        return count == 1 ? 1 : std::min ((std::size_t) count * piecesPerThread, most);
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
        std::atomic<std::size_t> next { 0 };
        auto takePieces = [&] {
            for (std::size_t i = next++; i < pieces; i = next++)
            {
                try
                {
                    work (i, bound (i), bound (i + 1));
                }
                catch (...)
                {
                    failures[i] = std::current_exception();
                }
            }
        };
        const std::size_t helpers = std::min (pieces, (std::size_t) count) - 1;
        std::vector<std::thread> started;
        started.reserve (helpers);
        for (std::size_t i = 0; i < helpers; ++i)
        {
            try
            {
                started.emplace_back (takePieces);
            }
            catch (...)
            {
                break; // no more threads to be had: those running, this one among them, take every piece
            }
        }
        takePieces();
        for (auto& t : started)
            t.join();
        for (const auto& f : failures)
            if (f)
                std::rethrow_exception (f);
    }

    /** At most this many pieces for each thread. */
    static constexpr std::size_t piecesPerThread = 4;

private:
    int count;
    std::size_t smallestOverride;
};

/** An allocator whose vectors leave the items of a resize as they are, for the pieces to construct
    on their threads. A build's working arrays are many megabytes of memory that is often new to
    the process; the first write to each page of it costs the kernel far more than the planner's
    own work on it, and done by the pieces it is spread over the threads too. */
template <typename T>
struct LeftForPieces : std::allocator<T>
{
    using value_type = T;
    template <typename U>
    struct rebind
    {
        using other = LeftForPieces<U>;
    };
    LeftForPieces() = default;
    template <typename U>
    LeftForPieces (const LeftForPieces<U>&) noexcept
    {
    }
    template <typename U>
    void construct (U*) noexcept
    {
        static_assert (std::is_trivially_destructible<U>::value && std::is_trivially_copyable<U>::value,
                       "items left unconstructed must need no constructor of their own");
    }
    template <typename U, typename... Args>
    void construct (U* p, Args&&... args)
    {
        ::new ((void*) p) U (std::forward<Args> (args)...);
    }
};

template <typename T>
using PieceVector = std::vector<T, LeftForPieces<T>>;

/** Sizes v to n items, each a copy of value, written piece by piece on the workers' threads. */
template <typename T>
void assignInPieces (PieceVector<T>& v, std::size_t n, const T& value, const Workers& workers)
{
    v.clear();
    v.resize (n);
    T* items = v.data();
    workers.forPieces (n, 1u << 15, [&] (std::size_t, std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k)
            ::new ((void*) (items + k)) T (value);
    });
}

} // namespace gw::planner
