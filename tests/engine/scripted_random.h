#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "engine/random_source.h"

namespace corvane::testing {

// A script of exactly count draws: the pattern again and again, the last
// round cut short.
inline std::vector<float> repeated(std::initializer_list<float> pattern, std::size_t count) {
    std::vector<float> script;
    script.reserve(count);
    while (pattern.size() != 0 && script.size() < count) {
        for (float r : pattern) {
            if (script.size() == count) {
                break;
            }
            script.push_back(r);
        }
    }
    return script;
}

// Hands out exactly the given draws, in order, and counts what the engine
// asks of it. A draw past the end fails the test rather than inventing a
// value, so a script sized for the expected draws also catches extra ones.
// fill() is the base class's, so fill() and uniform() share one sequence.
class ScriptedRandom : public RandomSource {
public:
    explicit ScriptedRandom(std::vector<float> script) : script_(std::move(script)) {}

    void seed(std::uint64_t value) override {
        ++seeds;
        drawsAtLastSeed = draws;
        lastSeed = value;
    }

    float uniform() override {
        if (draws >= script_.size()) {
            ADD_FAILURE() << "the scripted sequence ran dry: draw " << draws + 1 << " of "
                          << script_.size();
            ++draws;
            return 0.0F;
        }
        return script_[draws++];
    }

    // A copy that goes on from offset draws further; its counts are its own.
    std::unique_ptr<RandomSource> ahead(std::uint64_t offset) const override {
        auto copy = std::make_unique<ScriptedRandom>(*this);
        copy->discard(offset);
        return copy;
    }

    std::size_t remaining() const { return draws < script_.size() ? script_.size() - draws : 0; }

    std::size_t draws = 0;
    int seeds = 0;
    std::size_t drawsAtLastSeed = 0;
    std::uint64_t lastSeed = 0;

private:
    std::vector<float> script_;
};

}  // namespace corvane::testing
