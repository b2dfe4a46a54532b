#include "engine/core/Random.h"

#include <cassert>
#include <limits>

#include "engine/core/Context.h"

namespace engine {

std::mt19937& randomEngine() {
    return Context::current().random();
}

void seedRandom(std::uint32_t seed) {
    randomEngine().seed(seed);
}

int random(int lo, int hi) {
    assert(lo <= hi && "random(lo, hi) needs lo <= hi");
    if (lo >= hi) {
        return lo;
    }
    const std::uint64_t range = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
    const std::uint64_t max = std::numeric_limits<std::uint32_t>::max();
    if (range > max) {
        // The full 32-bit range: every raw value is already uniform.
        return static_cast<int>(static_cast<std::int64_t>(lo) + randomEngine()());
    }
    // Reject raw values at or above range * floor(max / range) so that every result is
    // equally likely, then divide by that quotient.
    const std::uint64_t quotient = max / range;
    const std::uint64_t limit = range * quotient;
    std::uint64_t raw = 0;
    do {
        raw = randomEngine()();
    } while (raw >= limit);
    return static_cast<int>(static_cast<std::int64_t>(lo) +
                            static_cast<std::int64_t>(raw / quotient));
}

int randomCoin() {
    return random(0, 1);
}

}  // namespace engine
