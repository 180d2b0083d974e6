// The random source; the clock that seeds it is the backend's.
#include "platform.h"
#include "running_clock.h"

#include <cmath>
#include <cstdint>

namespace {

// A 64-bit linear congruential generator (Knuth's MMIX constants). Its top
// bits are well mixed, and a draw is one multiply and one add: a held Space
// draws four values in every frame, which the Mersenne twister's table
// refills made cost about 6 ns each.
std::uint64_t generatorState = 0;

// The top 15 bits of the next state.
std::uint32_t draw15() {
    generatorState = generatorState * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::uint32_t>(generatorState >> 49);
}

} // namespace

double randomUnit() { return draw15() / 32768.0; }

void seedRandom() {
    // Truncation toward zero, then the low 32 bits, keeps the conversion
    // defined however long the machine has been up.
    const double seconds = runningSeconds();
    const auto whole = static_cast<std::int64_t>(std::trunc(seconds));
    const auto seed = static_cast<std::int32_t>(static_cast<std::uint32_t>(whole));
    generatorState = static_cast<std::uint32_t>(seed);
    draw15();
}
