#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace corvane {

enum class DotKind : std::uint8_t { erase, particle, neighbourhoodBest, globalBest };

// One dot as the generation step asks for it: its kind at coordinates 1 and
// 2 of a position.
struct PlotDot {
    float x;
    float y;
    DotKind kind;
};

// The dots of one particle's move: erase, particle and (in local mode)
// neighbourhood best.
inline constexpr std::size_t kDotsPerParticle = 3;

// The generation hands its dots over kBatchParticles particles at a time,
// so no call carries more than kBatchDots. A plotter sizes its scratch by
// it and takes a longer batch that many dots at a time.
inline constexpr std::size_t kBatchParticles = 256;
inline constexpr std::size_t kBatchDots = kDotsPerParticle * kBatchParticles;

// What the generation step draws as it moves the swarm, at coordinates 1
// and 2 of particles' current positions.
class DotPlotter {
public:
    virtual ~DotPlotter() = default;
    // Dots in order, each drawn over the ones before it.
    virtual void draw(std::span<const PlotDot> dots) = 0;
};

}  // namespace corvane
