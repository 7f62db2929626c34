#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>

namespace corvane {

// How a generation or an initialisation shares its particles among threads.
// Every setting gives the same bits; it changes only the speed.
struct Parallelism {
    // The threads to use; 0: as many as the hardware runs at once.
    int threads = 0;
    // Swarms of fewer particle-coordinates stay on the calling thread, where
    // starting threads would cost more than they save.
    std::int64_t serialBelow = 16384;
    // Once it reads true, a large generation or scatter gives up at its next
    // slice of particles and leaves the swarm half done; nullptr: never.
    const std::atomic<bool>* giveUp = nullptr;
};

// Particles first..last, 1-based and inclusive; empty when last < first.
struct ParticleRange {
    int first;
    int last;
};

// The threads the parallelism stands for: all the process may run on when
// it names none.
int threadCount(const Parallelism& parallelism);

// Whether a swarm of this many particle-coordinates stays on the calling
// thread.
inline bool staysSerial(const Parallelism& parallelism, std::int64_t cells) {
    return cells < parallelism.serialBelow;
}

// How many parts a swarm of popSize particles and cells particle-coordinates
// is split into; 0 means it stays on the calling thread.
int partsFor(const Parallelism& parallelism, int popSize, std::int64_t cells);

// Part `part` of `parts` consecutive, nearly equal parts of 1..popSize.
ParticleRange partOf(int popSize, int parts, int part);

// Whether the step has been asked to give up.
inline bool askedToGiveUp(const Parallelism& parallelism) {
    return parallelism.giveUp != nullptr && parallelism.giveUp->load(std::memory_order_relaxed);
}

// A slice holds about this many particle-coordinates: a few milliseconds of
// the dearest function on one thread, so a step asked to give up stops soon.
inline constexpr std::int64_t kSliceCells = std::int64_t{1} << 16;

// Runs body(slice) on consecutive slices of range, particles of dimension
// coordinates, in order, until the range is done or the step is asked to
// give up.
template <class Body>
void forEachSlice(const Parallelism& parallelism, ParticleRange range, int dimension, Body&& body) {
    const auto step =
        static_cast<int>(std::max<std::int64_t>(1, kSliceCells / std::max(dimension, 1)));
    for (int first = range.first; first <= range.last && !askedToGiveUp(parallelism);
         first += step) {
        body(ParticleRange{first, std::min(range.last, first + step - 1)});
    }
}

// The way onto the engine's threads for any computation split into parts
// (a generation, an initialisation, a picture): each part must give the same
// result on whichever thread runs it, for the threads take the parts as they
// come free. The threads are the process's own team (engine/thread_team.h),
// which sleeps between calls; the calling thread runs parts too. Calls from
// several threads at once each get a team of their own.

// Runs body(part) once for every part 0..parts-1 on at most
// threadCount(parallelism) threads, returning when all have run.
void forEachPart(const Parallelism& parallelism, int parts, const std::function<void(int)>& body);

// Runs first(part) for every part, then settle() once on the calling
// thread, then second(part) for every part, on one team. No part of the second phase begins
// before settle() has returned, and settle() sees every part of the first.
void forEachPartInTwoPhases(const Parallelism& parallelism, int parts,
                            const std::function<void(int)>& first,
                            const std::function<void()>& settle,
                            const std::function<void(int)>& second);

}  // namespace corvane
