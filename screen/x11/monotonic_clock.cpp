#include "running_clock.h"

#include <chrono>

// The monotonic clock counts from boot, so its reading is the same kind of
// number in every run and two runs in the same second seed alike.
double runningSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
