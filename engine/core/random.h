#pragma once
// The run's one random generator. Seeded once per run (--seed), so a run can be replayed.
#include <cstdint>
#include <random>

namespace eng {

class Random {
public:
    static void Seed(uint64_t seed);
    static uint64_t CurrentSeed();
    // Uniform in [min, max] for floats.
    static float Range(float min, float max);
    // Uniform in [min, max) for integers, as the content's "choose one of 0, 1, 2" expects; min when max <= min.
    static int Range(int min, int max);
    static float Value();  // [0, 1]

private:
    static std::mt19937_64& Engine();
};

}  // namespace eng
