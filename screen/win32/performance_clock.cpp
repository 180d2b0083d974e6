#include "running_clock.h"

#include <windows.h>

// The performance counter counts from boot at a fixed frequency. Whole
// seconds and the remainder are converted apart, so that a count that has
// run for days keeps its fraction exact.
double runningSeconds() {
    LARGE_INTEGER frequency{};
    LARGE_INTEGER count{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&count);
    const long long whole = count.QuadPart / frequency.QuadPart;
    const long long rest = count.QuadPart % frequency.QuadPart;
    return static_cast<double>(whole) + static_cast<double>(rest) / static_cast<double>(frequency.QuadPart);
}
