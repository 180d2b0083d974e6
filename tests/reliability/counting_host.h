// A host for long runs of the painter: it keeps no canvas and no call log,
// only counts, so millions of frames (and restarts) stay fast.
#pragma once

#include <set>

namespace counting {

struct Host {
    long plots = 0;
    long plotsOffCanvas = 0;
    long clears = 0;
    std::set<int> heldKeys;
    double draw = 0.0; // what every randomUnit returns
};

Host& host();

struct ProgramEnded {
    int status;
};

} // namespace counting
