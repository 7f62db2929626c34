// The engine against pagmo2's pso on the same workloads, alternately in one
// run. Each side runs fresh swarms for the same number of generations; the
// cost is nanoseconds per particle-coordinate-generation.
//
//   pagmo_peer                   all workloads
//   pagmo_peer --quick           a tenth of the work, for a smoke test
//   pagmo_peer [--quick] TEXT    only the workloads whose name contains TEXT

#include <pagmo/algorithms/pso.hpp>
#include <pagmo/population.hpp>
#include <pagmo/problem.hpp>
#include <pagmo/types.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/bench_swarm.h"

namespace corvane::bench {
namespace {

// Our Sphere and Rastrigin, operation for operation, on pagmo's doubles, in
// the ±100 box the engine scatters into; the cosine is glibc's, as a
// user-defined problem would take it.
struct CorvaneProblem {
    FunctionCode function = FunctionCode::sphere;
    unsigned dimension = 2;

    pagmo::vector_double fitness(const pagmo::vector_double& x) const {
        double sum = 0.0;
        if (function == FunctionCode::sphere) {
            for (const double xd : x) {
                sum += std::pow(xd, 2.0);
            }
        } else {
            constexpr double kFactor = 6.28318530717958;
            for (const double xd : x) {
                const double c = std::cos(xd * kFactor);
                const double term = (std::pow(xd, 2.0) + 10.0) - 10.0 * c;
                sum += term;
            }
        }
        return {sum};
    }

    std::pair<pagmo::vector_double, pagmo::vector_double> get_bounds() const {
        return {pagmo::vector_double(dimension, -100.0), pagmo::vector_double(dimension, 100.0)};
    }

    static std::string get_name() { return "Corvane benchmark function"; }
};

// Velocity and acceleration as in our update. pagmo's inertia is constant;
// it takes the mean of our scheduled weight over the generations run, so the
// two swarms spread and settle alike (which matters: Rastrigin's cosine costs
// more the wider the particles are spread).
constexpr double kEta = 2.0;
constexpr double kMaxVelFraction = 10.0 / 200.0;
constexpr unsigned kVariant = 1;  // inertia weight, fresh draws per coordinate
constexpr unsigned kPagmoSeed = 12345;

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

double meanWeight(const SwarmParams& params, int generations) {
    double sum = 0.0;
    for (int nIter = 1; nIter <= generations; ++nIter) {
        sum += scheduledWeight(params, nIter);
    }
    return sum / generations;
}

class PagmoSide {
public:
    PagmoSide(const SwarmParams& params, unsigned generations, double omega)
        : problem_(CorvaneProblem{static_cast<FunctionCode>(params.funType),
                                  static_cast<unsigned>(params.dimension)}),
          popSize_(static_cast<unsigned>(params.popSize)),
          algorithm_(generations, omega, kEta, kEta, kMaxVelFraction, kVariant,
                     params.gloLoc > 0 ? 2U : 1U, 2U, true, kPagmoSeed) {
        // With memory on, the velocities are drawn once here, outside any
        // timed run, and kept from run to run.
        algorithm_.evolve(pagmo::population(problem_, popSize_, seed_++));
    }

    // Seconds for one run of the configured generations on a fresh swarm.
    double timedRun() {
        pagmo::population pop(problem_, popSize_, seed_++);
        const auto start = Clock::now();
        const pagmo::population evolved = algorithm_.evolve(std::move(pop));
        const auto stop = Clock::now();
        return seconds(start, stop);
    }

private:
    pagmo::problem problem_;
    unsigned popSize_;
    pagmo::pso algorithm_;
    unsigned seed_ = 1;
};

class CorvaneSide {
public:
    CorvaneSide(const SwarmParams& params, int generations, const Parallelism& parallelism)
        : run_(params, parallelism), generations_(generations) {}

    double timedRun() {
        run_.restart();
        const auto start = Clock::now();
        for (int g = 0; g < generations_; ++g) {
            run_.step();
        }
        const auto stop = Clock::now();
        return seconds(start, stop);
    }

private:
    BenchRun run_;
    int generations_;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

struct Goal {
    std::string_view name;
    double ratio;
};

// The ratios the engine must reach: for one workload, or, for a name ending
// in '/', for every workload of that function. Every other workload must be
// at least 1.
constexpr Goal kGoals[] = {
    {"sphere/global/1000/30", 8.0},
    {"rastrigin/", 4.0},
};

double goalFor(std::string_view name) {
    double goal = 1.0;
    for (const Goal& candidate : kGoals) {
        const bool matches = candidate.name.ends_with('/') ? name.starts_with(candidate.name)
                                                           : name == candidate.name;
        if (matches) {
            goal = std::max(goal, candidate.ratio);
        }
    }
    return goal;
}

struct Comparison {
    int generations;
    int runs;
    double omega;
    double oursNs;
    double peerNs;
    double allThreadsNs;  // ours again, on all threads
};

// Fresh swarms on both sides for the same generations, alternately, with
// which side goes first alternating too, so neither always runs on a warmer
// cache or clock.
Comparison compare(const SwarmParams& params, double itemsPerRun, double itemsPerSide) {
    const double cells = static_cast<double>(params.popSize) * params.dimension;
    const int generations = std::clamp(static_cast<int>(itemsPerRun / cells), 10, 2000);
    const int runs = std::max(9, static_cast<int>(itemsPerSide / (cells * generations)));
    // One thread against pagmo's one; all threads alongside, for scale.
    CorvaneSide ours(params, generations, Parallelism{1});
    CorvaneSide allThreads(params, generations, Parallelism{});
    const double omega = meanWeight(params, generations);
    PagmoSide peer(params, static_cast<unsigned>(generations), omega);
    std::vector<double> oursCost;
    std::vector<double> peerCost;
    std::vector<double> allThreadsCost;
    const double items = cells * generations;
    for (int r = 0; r < runs; ++r) {
        if (r % 2 == 0) {
            oursCost.push_back(ours.timedRun() * 1e9 / items);
            peerCost.push_back(peer.timedRun() * 1e9 / items);
        } else {
            peerCost.push_back(peer.timedRun() * 1e9 / items);
            oursCost.push_back(ours.timedRun() * 1e9 / items);
        }
        allThreadsCost.push_back(allThreads.timedRun() * 1e9 / items);
    }
    return {generations, runs, omega, median(oursCost), median(peerCost), median(allThreadsCost)};
}

void printSetting() {
    std::printf(
        "pagmo2 pso: variant %u (inertia weight, fresh r1 r2 per coordinate), eta1 = eta2 = %.1f,\n"
        "  omega the mean of our scheduled weight over the same generations, max_vel %.2f of\n"
        "  the 200-wide box (velocity limit 10), bounds +-100,\n"
        "  memory true, gbest for global, lbest with neighb_param 2 for ring,\n"
        "  single-threaded evaluation of a user-defined problem with our Sphere and Rastrigin\n"
        "  formulas, glibc's cos in place of our SLEEF cosine. Population construction is\n"
        "  outside the timing.\n"
        "Corvane oneg: Xoshiro128Plus, a plot that draws nothing, maxIter 2000, inertiaW 0.9,\n"
        "  on one thread against pagmo; 'all thr.' is the same on all threads, not compared.\n"
        "Both sides run the same generations from fresh swarms, alternately; cost is the\n"
        "median over runs in ns per particle-coordinate-generation.\n\n",
        kVariant, kEta, kMaxVelFraction);
    std::printf("%-28s %6s %5s %6s %11s %11s %8s %6s %11s\n", "workload", "gens", "runs", "omega",
                "corvane ns", "pagmo ns", "ratio", "goal", "all thr. ns");
}

}  // namespace
}  // namespace corvane::bench

int main(int argc, char** argv) {
    using namespace corvane;
    using namespace corvane::bench;
    bool quick = false;
    std::string_view only;
    for (int a = 1; a < argc; ++a) {
        const std::string_view arg = argv[a];
        if (arg == "--quick") {
            quick = true;
        } else {
            only = arg;
        }
    }
    const double itemsPerRun = quick ? 2e6 : 2e7;
    const double itemsPerSide = quick ? 1e7 : 2e8;

    printSetting();
    int missed = 0;
    for (const Function& function : kTimedFunctions) {
        for (const Topology& topology : kTopologies) {
            for (const Workload& workload : kWorkloads) {
                const std::string name =
                    std::string(function.name) + "/" + std::string(topology.name) + "/" +
                    std::to_string(workload.popSize) + "/" + std::to_string(workload.dimension);
                if (name.find(only) == std::string::npos) {
                    continue;
                }
                const Comparison c =
                    compare(workloadParams(workload, topology.gloLoc, function.code), itemsPerRun,
                            itemsPerSide);
                const double ratio = c.peerNs / c.oursNs;
                const double goal = goalFor(name);
                const bool met = ratio >= goal;
                missed += met ? 0 : 1;
                std::printf("%-28s %6d %5d %6.3f %11.3f %11.3f %7.2fx %5.1fx %11.3f%s\n",
                            name.c_str(), c.generations, c.runs, c.omega, c.oursNs, c.peerNs, ratio,
                            goal, c.allThreadsNs, met ? "" : " MISSED");
                std::fflush(stdout);
            }
        }
    }
    std::printf(
        "\nratio = pagmo ns / corvane ns; %d goal(s) missed\n"
        "pagmo's Rastrigin takes glibc's cos, whose cost depends on the argument (about 15\n"
        "to 35 ns here), ours SLEEF's vector cosine, so that ratio also moves with where each\n"
        "swarm's particles are.\n",
        missed);
    return missed == 0 ? 0 : 1;
}
