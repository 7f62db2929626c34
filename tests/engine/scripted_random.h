#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "engine/random_source.h"

namespace corvane::testing {

// Returns the given draws in order, starting again from the first when they
// run out, and counts what the engine asks of it. fill() is the base class's,
// so it also checks that fill() hands out the same sequence as uniform().
class ScriptedRandom : public RandomSource {
public:
    explicit ScriptedRandom(std::vector<float> script) : script_(std::move(script)) {}

    void seedFromClock() override {
        ++seeds;
        drawsAtLastSeed = draws;
    }

    float uniform() override {
        const float r = script_[draws % script_.size()];
        ++draws;
        return r;
    }

    std::size_t draws = 0;
    int seeds = 0;
    std::size_t drawsAtLastSeed = 0;

private:
    std::vector<float> script_;
};

}  // namespace corvane::testing
