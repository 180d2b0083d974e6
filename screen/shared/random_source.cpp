// The random source; the clock that seeds it is the backend's.
#include "platform.h"
#include "running_clock.h"

#include <cmath>
#include <cstdint>
#include <random>

namespace {

std::mt19937 generator;

// The top 15 bits of a 32-bit draw.
std::uint32_t draw15() { return generator() >> 17; }

} // namespace

double randomUnit() { return draw15() / 32768.0; }

void seedRandom() {
    // Truncation toward zero, then the low 32 bits, keeps the conversion
    // defined however long the machine has been up.
    const double seconds = runningSeconds();
    const auto whole = static_cast<std::int64_t>(std::trunc(seconds));
    const auto seed = static_cast<std::int32_t>(static_cast<std::uint32_t>(whole));
    generator.seed(static_cast<std::uint32_t>(seed));
    draw15();
}
