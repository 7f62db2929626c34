#include "engine/generation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/benchmarks.h"
#include "engine/dot_plotter.h"
#include "engine/draw_block.h"
#include "engine/parallelism.h"
#include "engine/random_source.h"
#include "engine/swarm_state.h"
#include "engine/vector_clones.h"

// The movement phase is also built for AVX2 (engine/vector_clones.h); the
// engine is built without contraction, so both builds give every result
// the same. The choice is made once per generation, not per particle.

namespace corvane {

namespace {

void adoptAsPersonalBest(Swarm& swarm, int i) {
    swarm.pBestVal(i) = swarm.fitness(i);
    const float* pos = swarm.posRow(i);
    float* pBest = swarm.pBestRow(i);
    for (int d = 0; d < swarm.dimension(); ++d) {
        pBest[d] = pos[d];
    }
}

// One wrap each way is enough because nbrSize never exceeds the population.
int ringMember(int i, int offset, int popSize) {
    int j = i + offset;
    if (j < 1) {
        j += popSize;
    }
    if (j > popSize) {
        j -= popSize;
    }
    return j;
}

struct Dot {
    float x;
    float y;
};

// Coordinates 1 and 2 of particle i; a one-coordinate swarm (refused by the
// range check) draws on the x axis rather than reading past its row.
Dot dotOf(const Swarm& swarm, int i) {
    return {swarm.pos(i, 1), swarm.dimension() >= 2 ? swarm.pos(i, 2) : 0.0F};
}

// Coordinates are updated a block at a time, with the block's r2 and r3
// split out of the draws and widened to double on the stack first, so the
// update reads every array with unit stride and vectorises.
struct BlockDraws {
    double r2[kBlockCoordinates];
    double r3[kBlockCoordinates];
};

void splitDraws(const float* draws, std::size_t count, BlockDraws& out) {
    for (std::size_t d = 0; d < count; ++d) {
        out.r2[d] = draws[kMoveDrawsPerCoordinate * d + 1];
        out.r3[d] = draws[kMoveDrawsPerCoordinate * d + 2];
    }
}

// The leader of some particles: the lowest personal best among those that
// may lead, the earliest of equals; index 0 while there is none. A NaN
// never leads, but a NaN holder keeps the lead, as it would one by one.
struct Leader {
    double value = 0.0;
    int index = 0;
};

void offer(Leader& leader, const Leader& candidate) {
    if (candidate.index == 0) {
        return;
    }
    if (leader.index == 0 ? !std::isnan(candidate.value) : candidate.value < leader.value) {
        leader = candidate;
    }
}

// Scores the range and keeps its personal bests (see scoreAndTrackBests);
// returns the range's candidate for the lead.
Leader scoreRange(const SwarmParams& params, Swarm& swarm, int nIter, ParticleRange range) {
    evaluate(params, swarm, range);
    Leader best;
    for (int i = range.first; i <= range.last; ++i) {
        if (nIter == 1) {
            swarm.pBestVal(i) = swarm.fitness(i);
            if (i == 1) {
                best = {swarm.pBestVal(i), i};
            } else {
                offer(best, {swarm.pBestVal(i), i});
            }
        } else if (swarm.fitness(i) < swarm.pBestVal(i)) {
            adoptAsPersonalBest(swarm, i);
            offer(best, {swarm.pBestVal(i), i});
        }
    }
    return best;
}

// Scores a part a slice at a time; the part's candidate is the one
// scoreRange gives for the whole part. An empty lead takes a slice's
// candidate as it comes, so generation 1's first particle leads whatever
// its score.
Leader scorePart(const SwarmParams& params, Swarm& swarm, int nIter, ParticleRange range,
                 const Parallelism& parallelism) {
    Leader best;
    forEachSlice(parallelism, range, swarm.dimension(), [&](ParticleRange slice) {
        const Leader candidate = scoreRange(params, swarm, nIter, slice);
        if (best.index == 0) {
            best = candidate;
        } else {
            offer(best, candidate);
        }
    });
    return best;
}

// The lead after the candidates of consecutive ranges, in particle order.
// In generation 1 particle 1 leads first, whatever its score; afterwards
// the holder keeps the lead at its best before this generation unless a
// candidate beats it.
int leaderAfter(std::span<const Leader> candidates, int nIter, Leader holder) {
    Leader leader = nIter == 1 ? candidates.front() : holder;
    for (std::size_t k = nIter == 1 ? 1 : 0; k < candidates.size(); ++k) {
        offer(leader, candidates[k]);
    }
    return leader.index;
}

// What the plot needs of a particle once it has moved, kept by the thread
// that moved it: the thread that draws then reads one compact array instead
// of rows still in other cores' caches.
struct MovedParticle {
    Dot before;
    Dot after;
    int lBest;
};

// Copies a stretch of a row. A short one goes a float at a time: a call to
// the library's copy for each of a small swarm's rows would cost more than
// their update.
void copyStretch(const float* from, std::size_t count, float* to) {
    constexpr std::size_t kShortStretch = 16;
    if (count >= kShortStretch) {
        std::copy_n(from, count, to);
        return;
    }
    for (std::size_t k = 0; k < count; ++k) {
        to[k] = from[k];
    }
}

// The neighbourhood-best coordinates of cells first..first + count - 1 of a
// range, a cell being one coordinate of one particle in row order; moved
// holds the range's lBest. Within one particle they are a stretch of its
// best's row, read in place; across particles they are gathered into nbr.
std::span<const float> nbrBestCells(const Swarm& swarm, const MovedParticle* moved,
                                    std::size_t first, std::size_t count, float* nbr) {
    const auto dimension = static_cast<std::size_t>(swarm.dimension());
    std::size_t d = first % dimension;
    const MovedParticle* particle = moved + first / dimension;
    if (d + count <= dimension) {
        return {swarm.pBestRow(particle->lBest) + d, count};
    }
    for (std::size_t done = 0; done < count; ++particle, d = 0) {
        const std::size_t stretch = std::min(dimension - d, count - done);
        copyStretch(swarm.pBestRow(particle->lBest) + d, stretch, nbr + done);
        done += stretch;
    }
    return {nbr, count};
}

// Moves particles range.first..range.last with the draws of random, which
// stands at the first draw of range.first; moved[k] is particle
// range.first + k. The range's rows lie end to end and are updated a block
// of cells at a time, across particles: a small swarm's short rows then take
// their draws in one go and vectorise together. Nothing a particle's update
// reads is changed by another's move, so the order of the cells is the
// order of the draws and nothing else.
CORVANE_VECTOR_CLONES void moveRange(const SwarmParams& params, Swarm& swarm, RandomSource& random,
                                     float w, ParticleRange range, MovedParticle* moved) {
    // Where each particle stands and whose best it follows, before any moves.
    for (int i = range.first; i <= range.last; ++i) {
        moved[i - range.first] = {dotOf(swarm, i), {}, neighbourhoodBestOf(params, swarm, i)};
    }
    const std::size_t cells = static_cast<std::size_t>(range.last - range.first + 1) *
                              static_cast<std::size_t>(swarm.dimension());
    const std::span<float> vel{swarm.velRow(range.first), cells};
    const std::span<float> pos{swarm.posRow(range.first), cells};
    const std::span<const float> pBest{swarm.pBestRow(range.first), cells};
    float scratch[kMoveDrawsPerCoordinate * kBlockCoordinates];
    float nbr[kBlockCoordinates];
    for (std::size_t first = 0; first < cells; first += kBlockCoordinates) {
        const std::size_t count = std::min(kBlockCoordinates, cells - first);
        const std::span<const float> nbrBest = nbrBestCells(swarm, moved, first, count, nbr);
        const std::span<const float> draws =
            random.take({scratch, kMoveDrawsPerCoordinate * count});
        const std::span<float> blockVel = vel.subspan(first, count);
        updateVelocity(blockVel, pos.subspan(first, count), pBest.subspan(first, count), nbrBest,
                       draws, w, params.maxV);
        move(pos.subspan(first, count), blockVel);
    }
    for (int i = range.first; i <= range.last; ++i) {
        moved[i - range.first].after = dotOf(swarm, i);
    }
}

// The dots of the moved range, as moving one particle after another would
// have drawn them: the neighbourhood best where it stood when its
// neighbour moved, so not yet moved if it comes later. They go to the plot
// a batch at a time.
void plotRange(const SwarmParams& params, const Swarm& swarm, DotPlotter& plot, ParticleRange range,
               const MovedParticle* moved) {
    std::array<PlotDot, kBatchDots> batch;
    std::size_t count = 0;
    const auto add = [&](Dot dot, DotKind kind) { batch[count++] = {dot.x, dot.y, kind}; };
    for (int i = range.first; i <= range.last; ++i) {
        if (count + kDotsPerParticle > kBatchDots) {
            plot.draw({batch.data(), count});
            count = 0;
        }
        const MovedParticle& particle = moved[i - range.first];
        add(particle.before, DotKind::erase);
        add(particle.after, DotKind::particle);
        if (params.gloLoc > 0) {
            const int lBest = particle.lBest;
            const bool inRange = lBest >= range.first && lBest <= range.last;
            const MovedParticle* best = inRange ? &moved[lBest - range.first] : nullptr;
            // Outside the range a particle stands where it is now: moved if
            // it came before, not yet if after.
            add(best == nullptr ? dotOf(swarm, lBest) : (lBest > i ? best->before : best->after),
                DotKind::neighbourhoodBest);
        }
    }
    plot.draw({batch.data(), count});
}

// The draws of the moves of particles 1 to i - 1.
std::uint64_t drawsBefore(int i, int dimension) {
    return static_cast<std::uint64_t>(i - 1) * static_cast<std::uint64_t>(dimension) *
           kMoveDrawsPerCoordinate;
}

// Moves the swarm a batch of particles at a time on this thread, drawing as it
// goes.
void moveSerially(const SwarmParams& params, Swarm& swarm, RandomSource& random, DotPlotter& plot,
                  float w) {
    constexpr auto kParticlesAtOnce = static_cast<int>(kBatchParticles);
    MovedParticle moved[kParticlesAtOnce];
    const int popSize = swarm.popSize();
    for (int first = 1; first <= popSize; first += kParticlesAtOnce) {
        const ParticleRange range{first, std::min(popSize, first + kParticlesAtOnce - 1)};
        moveRange(params, swarm, random, w, range, moved);
        plotRange(params, swarm, plot, range, moved);
    }
}

// Part `part` of `parts` of the move, on draws of its own that start the
// shared sequence at its first particle's.
void movePart(const SwarmParams& params, Swarm& swarm, const RandomSource& random, float w,
              int parts, int part, MovedParticle* moved, const Parallelism& parallelism) {
    const ParticleRange range = partOf(swarm.popSize(), parts, part);
    const std::unique_ptr<RandomSource> source =
        random.ahead(drawsBefore(range.first, swarm.dimension()));
    forEachSlice(parallelism, range, swarm.dimension(), [&](ParticleRange slice) {
        moveRange(params, swarm, *source, w, slice, moved + (slice.first - 1));
    });
}

// The lead as it stands before this generation's scores: nobody in
// generation 1, where the first particle leads whatever its score.
Leader holderOf(const Swarm& swarm, int nIter) {
    if (nIter == 1 || swarm.gBest < 1 || swarm.gBest > swarm.popSize()) {
        return {};
    }
    return {swarm.pBestVal(swarm.gBest), swarm.gBest};
}

void settleLeader(Swarm& swarm, std::span<const Leader> candidates, int nIter, Leader holder) {
    swarm.gBest = static_cast<std::int16_t>(leaderAfter(candidates, nIter, holder));
}

// Scores, settles the lead and moves in parts on one team of threads,
// started once for all three, then draws what moved.
void runInParts(const SwarmParams& params, Swarm& swarm, RandomSource& random, DotPlotter& plot,
                int nIter, float w, const Parallelism& parallelism, int parts) {
    const int popSize = swarm.popSize();
    const Leader holder = holderOf(swarm, nIter);
    std::vector<Leader> candidates(static_cast<std::size_t>(parts));
    // Every entry is written by the move before it is read.
    const auto moved =
        std::make_unique_for_overwrite<MovedParticle[]>(static_cast<std::size_t>(popSize));
    forEachPartInTwoPhases(
        parallelism, parts,
        [&](int part) {
            candidates[static_cast<std::size_t>(part)] =
                scorePart(params, swarm, nIter, partOf(popSize, parts, part), parallelism);
        },
        [&] { settleLeader(swarm, candidates, nIter, holder); },
        [&](int part) {
            movePart(params, swarm, random, w, parts, part, moved.get(), parallelism);
        });
    random.discard(drawsBefore(popSize + 1, swarm.dimension()));
    // Given up, some particles never moved: nothing of it is drawn.
    if (!askedToGiveUp(parallelism)) {
        plotRange(params, swarm, plot, {1, popSize}, moved.get());
    }
}

}  // namespace

float scheduledWeight(const SwarmParams& params, int nIter) {
    const int remaining = params.maxIter - nIter;
    return static_cast<float>(static_cast<double>(remaining) *
                                  (static_cast<double>(params.inertiaW) - 0.4) / params.maxIter +
                              0.4);
}

void scoreAndTrackBests(const SwarmParams& params, Swarm& swarm, int nIter) {
    // The holder at its best before the scores change it.
    const Leader holder = holderOf(swarm, nIter);
    const Leader candidate = scoreRange(params, swarm, nIter, {1, swarm.popSize()});
    settleLeader(swarm, {&candidate, 1}, nIter, holder);
}

int neighbourhoodBestOf(const SwarmParams& params, const Swarm& swarm, int i) {
    // A negative gloLoc cannot pass the range check; treating it as global
    // keeps lBest a real particle all the same.
    if (params.gloLoc <= 0) {
        return swarm.gBest;
    }
    const int size = swarm.nbrSize;
    int best = ringMember(i, -size / 2, swarm.popSize());
    double bestValue = swarm.pBestVal(best);
    // Selects rather than branches: which member is lower is a coin toss.
    for (int k = 1; k <= size; ++k) {
        const int member = ringMember(i, k - size / 2, swarm.popSize());
        const double value = swarm.pBestVal(member);
        const bool lower = value < bestValue;
        best = lower ? member : best;
        bestValue = lower ? value : bestValue;
    }
    return best;
}

void recordRing(Swarm& swarm, int i) {
    const int size = swarm.nbrSize;
    for (int k = 0; k <= size; ++k) {
        swarm.nbrRing(k) = static_cast<std::int16_t>(ringMember(i, k - size / 2, swarm.popSize()));
    }
}

void updateVelocity(std::span<float> vel, std::span<const float> pos, std::span<const float> pBest,
                    std::span<const float> nbrBest, std::span<const float> draws, float w,
                    float maxV) {
    const double weight = w;
    BlockDraws split;
    for (std::size_t first = 0; first < vel.size(); first += kBlockCoordinates) {
        const std::size_t count = std::min(kBlockCoordinates, vel.size() - first);
        splitDraws(draws.data() + kMoveDrawsPerCoordinate * first, count, split);
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t d = first + k;
            const double x = pos[d];
            const double updated = 2.0 * split.r2[k] * (static_cast<double>(pBest[d]) - x) +
                                   weight * static_cast<double>(vel[d]) +
                                   2.0 * split.r3[k] * (static_cast<double>(nbrBest[d]) - x);
            const auto v = static_cast<float>(updated);
            vel[d] = v > maxV ? maxV : (v < -maxV ? -maxV : v);
        }
    }
}

void move(std::span<float> pos, std::span<const float> vel) {
    for (std::size_t d = 0; d < pos.size(); ++d) {
        pos[d] += vel[d];
    }
}

GenerationSummary oneg(const SwarmParams& params, Swarm& swarm, RandomSource& random,
                       DotPlotter& plot, int nIter, const Parallelism& parallelism) {
    const int popSize = swarm.popSize();
    if (popSize < 1) {
        return {true, swarm.gBest, 0.0};
    }
    const float w = scheduledWeight(params, nIter);
    // Large swarms in parts on every thread, small ones on this thread,
    // where starting threads would cost more than they save.
    const int parts = partsFor(parallelism, popSize, std::int64_t{popSize} * swarm.dimension());
    if (parts == 0) {
        scoreAndTrackBests(params, swarm, nIter);
        moveSerially(params, swarm, random, plot, w);
    } else {
        runInParts(params, swarm, random, plot, nIter, w, parallelism, parts);
        if (askedToGiveUp(parallelism)) {
            return {.givenUp = true};
        }
    }
    // What the last particle's move leaves behind.
    swarm.lBest = static_cast<std::int16_t>(neighbourhoodBestOf(params, swarm, popSize));
    if (params.gloLoc > 0) {
        recordRing(swarm, popSize);
    }

    const Dot best = dotOf(swarm, swarm.gBest);
    const PlotDot globalBest{best.x, best.y, DotKind::globalBest};
    plot.draw({&globalBest, 1});

    const double bestValue = swarm.pBestVal(swarm.gBest);
    return {nIter >= params.maxIter || bestValue < params.minError, swarm.gBest, bestValue};
}

}  // namespace corvane
