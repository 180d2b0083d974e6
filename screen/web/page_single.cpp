// The painter's loop in the single-thread build runs on the page's own
// thread, so it must give that thread back to the page at every pass for
// the page to handle its events and show the canvas. The loop reads the
// keys in every frame; there, once a pass is due, it takes its turn
// (pageTakeTurn, screen_page_single.js): the changed rows go onto the page,
// the loop's stack is unwound to the page (Asyncify), and when the page has
// handled what came meanwhile the keys are sampled and the loop goes on
// where it stopped.
#include "page_screen.h"
#include "platform.h"

#include <emscripten/emscripten.h>

#include <algorithm>

extern "C" {
// Returns after the page has had its turn.
void pageTakeTurn();
}

namespace {

// From the start of one pass to the start of the next, as the threaded
// page's timer spaces them.
constexpr double passMilliseconds = 10;

// The clock is a call out to the page, dear beside a frame of a few dozen
// nanoseconds, so it is read only every so many key reads: as many as make
// about this many reads between two passes at the loop's speed of the last
// stretch, whatever its brush size. A pass then comes at most a fiftieth of
// the gap late, or a fifth of it if the frames become ten times slower.
constexpr long readsPerPass = 50;

long readsUntilClock = 1;
long readsBetweenClocks = 1; // what readsUntilClock was last set to
long readsPerClock = 1;
long readsSincePass = 0;
double passDue = 0;

[[gnu::noinline]] void takeTurnIfDue() {
    readsSincePass += readsBetweenClocks;
    const double now = emscripten_get_now();
    if (now >= passDue) {
        pageTakeTurn();
        passDue = now + passMilliseconds;
        readsPerClock = std::max(1L, readsSincePass / readsPerPass);
        readsSincePass = 0;
    }
    readsUntilClock = readsBetweenClocks = readsPerClock;
}

// A held key can make the frames far slower at once: a held Space restarts
// the pattern in every frame, and with Enter held too every frame paints the
// whole field, 50 000 times a free frame's time. At the free frames' count
// of reads the loop would then keep the page for seconds, so while a key is
// held the clock is read at the next key read.
void readClockSoon() {
    readsSincePass += readsBetweenClocks - readsUntilClock;
    readsUntilClock = readsBetweenClocks = 1;
}

} // namespace

bool isKeyHeld(int scancode) {
    if (--readsUntilClock == 0) takeTurnIfDue();
    const bool held = readHeldKey(pageScreen.keyHeld, scancode);
    if (held) readClockSoon();
    return held;
}
