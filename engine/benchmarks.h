#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/function_slices.h"
#include "engine/parallelism.h"

namespace corvane {

class Swarm;
struct SwarmParams;

// The function-type codes as the list stores them and the results file
// reports them; they are not consecutive.
enum class FunctionCode : std::int16_t {
    none = -1,
    sphere = 0,
    rosenbrock = 1,
    rastrigin = 2,
    griewank = 3,
    schafferF6 = 6,
};

// Each evaluator sets fitness(i) from pos(i, .) for every particle i of the
// range, and touches nothing else; a particle's score is the same whatever
// range it is scored in.
void evalf0(Swarm& swarm, ParticleRange particles);  // Sphere
void evalf1(Swarm& swarm, ParticleRange particles);  // Rosenbrock
void evalf2(Swarm& swarm, ParticleRange particles);  // Rastrigin
void evalf3(Swarm& swarm, ParticleRange particles);  // Griewank
void evalf6(Swarm& swarm, ParticleRange particles);  // Schaffer F6, coordinates 1 and 2 only

struct BenchmarkFunction {
    FunctionCode code;
    std::string_view listEntry;  // the text in the function list
    std::string_view caption;    // the text of the function display label
    std::string_view name;       // how the command line and file names call it
    std::string_view listName;   // the list's spelling, which the command line takes too
    void (*evaluator)(Swarm&, ParticleRange);
    int fixedDimension;      // the dimension every run of it has; 0: the entered one
    const SliceForm* slice;  // its values over the plane of coordinates 1 and 2
};

// The one table of benchmark functions, in list order. The window's list,
// the dispatch and the tests all iterate it.
inline constexpr std::array<BenchmarkFunction, 5> kBenchmarkFunctions{{
    {FunctionCode::sphere, "Sphere", "Sphere", "sphere", "sphere", &evalf0, 0, &kSphereSlice},
    {FunctionCode::rosenbrock, "Rosenbrock", "Rosenbrock", "rosenbrock", "rosenbrock", &evalf1, 0,
     &kRosenbrockSlice},
    {FunctionCode::rastrigin, "Generalized Rastrigrin", "Generalized Rastrigrin", "rastrigin",
     "rastrigrin", &evalf2, 0, &kRastriginSlice},
    {FunctionCode::griewank, "Generalized Griewank", "Generalized Greiwank", "griewank", "griewank",
     &evalf3, 0, &kGriewankSlice},
    {FunctionCode::schafferF6, "Shaffer F6", "Shaffer F6", "schaffer-f6", "shaffer-f6", &evalf6, 2,
     &kSchafferF6Slice},
}};

// The table entry for a code, or nullptr for a code that is not in it.
const BenchmarkFunction* findFunction(std::int16_t funType);

// The dimension a run of params has: the function's own where it has one
// (Schaffer F6 is two-dimensional), otherwise the entered dimension.
int runDimension(const SwarmParams& params);

// Scores particles range.first..range.last with the function that
// params.funType names, looked up once; a code outside the table leaves
// their fitness as it is.
void evaluate(const SwarmParams& params, Swarm& swarm, ParticleRange range);

}  // namespace corvane
