// The soak: the real program under openbox, through a random storm of keys
// held and tapped, focus moved away and back, the window minimised and
// restored and asked to close. It must stay alive and responsive: after
// the storm a held Enter paints the exact field within 100 ms, its resident
// memory has stayed flat after the warm-up, and Esc ends it with status 0.
//
// Usage: soak [seconds]  (default: SOAK_SECONDS, else 60)
#include "field_oracle.h"
#include "picture_compare.h"
#include "x_session.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

namespace {

using namespace xsession;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Also the lower limit of a run's length: the baseline is sampled once this time has passed, so
// main refuses 5 s and accepts 6.
constexpr long warmUpSeconds = 5;
// Reaching the limit counts as too much, since main compares with >=: growth of 1023 KiB passes
// and 1024 fails.
constexpr long allowedGrowthKiB = 1024;

// Since this never returns, code after a check may dereference the optional that was tested.
// std::exit does not unwind the stack, so the locals of main are not destroyed.
[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "soak: FAILED: %s\n", why.c_str());
    std::exit(1);
}

// Holds what the storm carries from step to step. The generator is seeded afresh for each run, so
// two runs take different paths; the counters only feed the summary that main prints.
struct Storm {
    Display* display;
    Window window;
    Window other;
    std::mt19937 random{std::random_device{}()};
    long keysSent = 0;
    long focusMoves = 0;
    long minimises = 0;
    long closeRequests = 0;

    // Gives 0 to bound - 1, so bound must be at least 1.
    int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random); }

    void key(unsigned long keysym, bool down) {
        setKey(display, keysym, down);
        // A press adds 1 and a release 0, so a tap counts as one key.
        keysSent += down;
    }

    // Does one random action and returns with every key it pressed released again, whichever
    // branch ran. The branches that take the focus away also bring it back, so the next step can
    // type into the program's window at once.
    void step() {
        // The order matters: below(3) in the focus and minimise branches picks from the first
        // three entries, Space and the two Enter keys. Escape must stay out, because it ends the
        // program and main treats an exit during the storm as a failure.
        static constexpr unsigned long keys[] = {XK_space, XK_Return,  XK_KP_Enter,  XK_a, XK_z,   XK_Tab,
                                                 XK_F1,    XK_Shift_L, XK_Control_L, XK_1, XK_KP_5};
        // Out of ten equally likely draws, three tap, two hold several keys, one each moves the
        // focus, minimises or asks to close, and the last two (8 and 9) just pause.
        switch (below(10)) {
        case 0:
        case 1:
        case 2: { // a tap, shorter than one keyboard sample or a few of them
            const unsigned long k = keys[below(std::size(keys))];
            key(k, true);
            std::this_thread::sleep_for(std::chrono::milliseconds(below(60)));
            key(k, false);
            break;
        }
        case 3:
        case 4: { // several keys held together, let go in another order
            unsigned long held[3];
            for (auto& k : held) {
                // The same key can be drawn twice; it is then pressed twice and released twice,
                // and both presses are counted.
                k = keys[below(std::size(keys))];
                key(k, true);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20 + below(150)));
            std::shuffle(std::begin(held), std::end(held), random);
            for (const auto k : held) key(k, false);
            break;
        }
        case 5: { // focus away with a key held, then back
            const unsigned long k = keys[below(3)];
            key(k, true);
            // The release below must come after the focus has moved, so that the key goes down in
            // the program's window and up while the other one has the focus.
            if (!giveFocus(display, other, 2000ms)) fail("another window could not take the focus");
            std::this_thread::sleep_for(std::chrono::milliseconds(below(100)));
            key(k, false);
            if (!activate(display, window)) fail("the window did not take the focus back");
            ++focusMoves;
            break;
        }
        case 6: { // minimised, keys pressed meanwhile, restored
            minimise(display, window);
            std::this_thread::sleep_for(std::chrono::milliseconds(20 + below(100)));
            const unsigned long k = keys[below(3)];
            key(k, true);
            std::this_thread::sleep_for(30ms);
            key(k, false);
            if (!activate(display, window)) fail("the window was not restored");
            ++minimises;
            break;
        }
        case 7:
            // The program is expected to survive this: the storm goes on, and main fails the run
            // if the process has ended.
            sendCloseRequest(display, window);
            ++closeRequests;
            break;
        default:
            std::this_thread::sleep_for(std::chrono::milliseconds(below(30)));
            break;
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    const char* configured = std::getenv("SOAK_SECONDS");
    // The argument wins over the environment variable, and 60 applies if neither is given. Text
    // that is not a number becomes 0, which the next check rejects.
    const long seconds = argc > 1 ? std::atol(argv[1]) : configured != nullptr ? std::atol(configured) : 60;
    if (seconds <= warmUpSeconds) fail("the soak needs more than " + std::to_string(warmUpSeconds) + " s");

    XServer server = startXServer({true});
    Process program = startProgram(OMBRELQUAZIT_PROGRAM, server.display);
    Connection connection = connect(server.display);
    Display* display = connection.display;
    const auto found = findWindow(display, programCaption, patience);
    if (!found || !waitUntilViewable(display, *found, patience)) {
        // A zero timeout only polls, to tell a program that has already ended from one still
        // running without a visible window.
        const auto status = waitForExit(program, 0ms);
        fail(std::string("the program's window did not appear") + (found ? " (it was found but never shown)" : "") +
             (status ? "; the program ended with status " + std::to_string(*status) : "; the program still runs") +
             "; its stderr: " + capturedStderr(program));
    }
    const Window other = createFocusWindow(display);
    // The storm's first step may be a plain tap, which does not move the focus itself, so the
    // program's window must have it before the loop starts.
    if (!activate(display, *found)) fail("the window never got the focus");

    Storm storm{display, *found, other};
    const auto start = Clock::now();
    const auto warmedUp = start + std::chrono::seconds(warmUpSeconds);
    const auto end = start + std::chrono::seconds(seconds);
    // A negative value means that no sample has been taken yet.
    long baselineKiB = -1;
    long peakKiB = 0;
    auto nextSample = warmedUp;
    while (Clock::now() < end) {
        storm.step();
        // Asked after each step, so an exit is reported close to the action that led to it.
        if (const auto status = waitForExit(program, 0ms))
            fail("the program ended during the storm with status " + std::to_string(*status) +
                 "; its stderr: " + capturedStderr(program));
        if (Clock::now() >= nextSample) {
            const long rss = residentKiB(program.pid);
            // Only the first sample after the warm-up sets the baseline; later ones can only raise
            // the peak.
            if (baselineKiB < 0) baselineKiB = rss;
            peakKiB = std::max(peakKiB, rss);
            // Counted from the planned time, not from now, so a slow step does not shift the
            // schedule. After a step of 3 s the overdue samples are caught up, one per step.
            nextSample += 1s;
        }
    }
    // Read before the painting check below, so memory used by that check does not count as growth
    // in the storm.
    const long endKiB = residentKiB(program.pid);
    std::printf("soak: %ld s, %ld key presses, %ld focus moves, %ld minimises, %ld close requests\n", seconds,
                storm.keysSent, storm.focusMoves, storm.minimises, storm.closeRequests);
    std::printf("soak: resident memory after warm-up %ld KiB, peak %ld KiB, at the end %ld KiB\n", baselineKiB, peakKiB,
                endKiB);

    // Responsive: Enter, held once the window is active, paints the field.
    if (!activate(display, *found)) fail("the window did not take the focus after the storm");
    // A restart first, so that the canvas is not already the whole field
    // the brush may have revealed during the storm.
    tapKey(display, XK_space, 50ms);
    bool cleared = false;
    for (const Deadline deadline = deadlineIn(5000ms); !cleared && !expired(deadline);) {
        std::this_thread::sleep_for(20ms);
        const auto picture = readPicture(display, *found);
        // Cleared means fewer than 153600 of the 307200 pixels are lit. A picture that cannot be
        // read counts as not cleared, and the loop tries again.
        cleared = picture && litCount(*picture) < 640 * 480 / 2;
    }
    if (!cleared) fail("Space did not restart on a cleared canvas after the storm");
    std::this_thread::sleep_for(100ms); // restarts end once a pass samples the release
    // Taken before the key is sent, so the latency includes the key's way to the program.
    const auto pressed = Clock::now();
    setKey(display, XK_Return, true);
    std::optional<ColourOffsets> offsets;
    Clock::time_point shown;
    // The wait is far longer than the 100 ms allowed, so a slow paint is still measured and
    // reported with its real time.
    for (const Deadline deadline = deadlineIn(2000ms); !offsets && !expired(deadline);) {
        // The time is noted before the picture is read, so copying and matching are not charged to
        // the program. If the read that shows the field starts 40 ms after the press and takes 30
        // ms, the latency is 40 ms.
        const auto taken = Clock::now();
        if (const auto picture = readPicture(display, *found)) offsets = offsetsFromPicture(*picture);
        shown = taken;
    }
    // Let go before the result is checked, so that Enter is not left held when the check fails.
    setKey(display, XK_Return, false);
    if (!offsets) fail("a held Enter did not paint the exact field within 2 s");
    const auto latency = std::chrono::duration_cast<std::chrono::milliseconds>(shown - pressed).count();
    std::printf("soak: held Enter showed the exact field (offsets %d, %d, %d) after %lld ms\n", offsets->redOffset,
                offsets->greenOffset, offsets->blueValue, static_cast<long long>(latency));

    tapKey(display, XK_Escape, 100ms);
    const auto status = waitForExit(program, 5000ms);
    if (!status) fail("Esc did not end the program within 5 s");
    std::printf("soak: Esc ended the program with status %d\n", *status);

    // From here on failures are collected instead of ending the run, so one run reports latency,
    // memory and exit status together.
    bool ok = true;
    if (latency > 100) {
        std::fprintf(stderr, "soak: FAILED: the field took %lld ms to show, more than 100 ms\n",
                     static_cast<long long>(latency));
        ok = false;
    }
    // The peak is checked as well as the end, so a temporary rise fails too: with a baseline of
    // 20000 KiB, a peak of 21024 fails even if the end is back at 20500.
    if (endKiB - baselineKiB >= allowedGrowthKiB || peakKiB - baselineKiB >= allowedGrowthKiB) {
        std::fprintf(stderr, "soak: FAILED: resident memory grew by %ld KiB after the warm-up\n",
                     std::max(endKiB, peakKiB) - baselineKiB);
        ok = false;
    }
    if (*status != 0) {
        std::fprintf(stderr, "soak: FAILED: exit status %d, stderr: %s\n", *status, capturedStderr(program).c_str());
        ok = false;
    }
    return ok ? 0 : 1;
}
