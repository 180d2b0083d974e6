#include "running_clock.h"

#include <emscripten/emscripten.h>

// The page's high-resolution clock counts from the page's own start, so its
// whole seconds would be the same small number at every visit and every
// visit would draw the same first pattern. Added to the time origin, it
// counts from a fixed point long before, as the monotonic clock does from
// boot on Linux.
// clang-format off
EM_JS(double, pageClockMilliseconds, (), {
    return performance.timeOrigin + performance.now();
});
// clang-format on

double runningSeconds() { return pageClockMilliseconds() / 1000.0; }
