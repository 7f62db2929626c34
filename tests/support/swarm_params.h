#pragma once

#include <cstdint>
#include <ostream>

#include "engine/benchmarks.h"
#include "engine/swarm_state.h"

namespace corvane {

// What Set Para. reads from the fields when the window opens, with a
// function chosen (Sphere unless told). The field-parsing test ties these
// numbers to the window's own default texts.
inline SwarmParams windowDefaults(FunctionCode function = FunctionCode::sphere) {
    SwarmParams p;
    p.popSize = 40;
    p.dimension = 2;
    p.inertiaW = 0.9F;
    p.maxV = 10.0F;
    p.maxIter = 2000;
    p.maxP = 100.0F;
    p.minError = 0.00001;
    p.gloLoc = 0;
    p.outFile = "psoutfil.txt";
    p.funType = static_cast<std::int16_t>(function);
    return p;
}

// Every field but the function set apart from its default text and from
// the values the tests type, so a field that Set Para. stores shows.
inline void setSentinelParams(SwarmParams& p) {
    p.popSize = 7;
    p.dimension = 3;
    p.inertiaW = 0.5F;
    p.maxV = 4.0F;
    p.maxIter = 9;
    p.maxP = 50.0F;
    p.minError = 0.25;
    p.gloLoc = 2;
    p.outFile = "sentinel.txt";
}

// For GoogleTest's messages: every field by name.
inline void PrintTo(const SwarmParams& p, std::ostream* out) {
    *out << "{popSize " << p.popSize << ", dimension " << p.dimension << ", inertiaW " << p.inertiaW
         << ", maxV " << p.maxV << ", maxIter " << p.maxIter << ", maxP " << p.maxP << ", minError "
         << p.minError << ", gloLoc " << p.gloLoc << ", outFile \"" << p.outFile << "\", funType "
         << p.funType << "}";
}

}  // namespace corvane
