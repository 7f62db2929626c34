#pragma once

#include <span>
#include <vector>

namespace corvane {

// A function over the plane of coordinates 1 and 2, coordinates 3..D held:
// what the held coordinates add is found once per slice and what
// coordinate 1 adds once per column, so a point of a row costs a few
// operations. The values are the evaluator's within rounding: the held
// part is summed on its own before it joins the first two coordinates'.
// With nothing held (a two-dimensional run) they are its very bits.
struct HeldPart {
    double sum = 0.0;
    double product = 1.0;
    // Coordinate 3, whose link to coordinate 2 a chained function adds per row.
    double third = 0.0;
    bool hasThird = false;
};

// Coordinate 1's share of each column, as a function's form needs it.
struct ColumnTerms {
    std::vector<double> first;
    std::vector<double> second;
};

struct SliceForm {
    // held: coordinates 3..D, in order.
    HeldPart (*hold)(std::span<const float> held);
    void (*columns)(std::span<const float> x1, ColumnTerms& terms);
    // The values at (x1[c], x2) for every column c into out (as long as x1).
    void (*row)(const ColumnTerms& terms, float x2, const HeldPart& held, std::span<double> out);
};

extern const SliceForm kSphereSlice;
extern const SliceForm kRosenbrockSlice;
extern const SliceForm kRastriginSlice;
extern const SliceForm kGriewankSlice;
extern const SliceForm kSchafferF6Slice;

}  // namespace corvane
