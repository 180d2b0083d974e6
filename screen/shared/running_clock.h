// The clock that seeds the random source, one definition per backend: each
// reads its system's high-resolution counter.
#pragma once

// Seconds, with a fraction, since a fixed point before the program started.
double runningSeconds();
