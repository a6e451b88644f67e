/*
 * Draws all values from one shared engine, so the seed and the order of calls together fix every
 * result.
 */
#include "engine/core/random.h"

namespace eng {

namespace {
uint64_t g_seed = 1;
}

std::mt19937_64& Random::Engine() {
    static std::mt19937_64 e(1);
    return e;
}

void Random::Seed(uint64_t seed) {
    g_seed = seed;
    Engine().seed(seed);
}

uint64_t Random::CurrentSeed() { return g_seed; }

float Random::Value() {
    // 24 random bits give every float step in [0, 1] evenly.
    uint64_t bits = Engine()() >> 40;
    // Dividing by 2^24 - 1, the largest value of bits, makes exactly 1 reachable.
    return static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // The distribution includes both ends, hence max - 1.
    std::uniform_int_distribution<int> d(min, max - 1);
    return d(Engine());
}

}  // namespace eng
