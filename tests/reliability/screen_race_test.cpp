// The real SDL screen on a private Xvfb: the test's thread plays the painter
// and races plots, clears and key queries against the pass thread, then
// checks through its own X connection that the window shows exactly the
// canvas. A plot or clear that a pass could see only half of leaves a pixel
// or row on screen that no later pass repairs.
// Before Xlib, whose macros (None, Bool, True) clash with it.
#include <gtest/gtest.h>

#include "colour_field.h"
#include "picture_compare.h"
#include "platform.h"
#include "x_session.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <optional>
#include <random>
#include <thread>

namespace {

using namespace xsession;
using Clock = std::chrono::steady_clock;

const std::string title = "reliability screen race " + std::to_string(getpid());

// The display must outlive the window, which endProgram closes at the end
// of main, so both live for the whole process.
XServer& server() {
    static XServer instance = startXServer();
    return instance;
}

int below(std::mt19937& rng, int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(rng); }

// How many pixels differ, and where and how the first of them does.
struct Difference {
    long count = 0;
    std::string first;
};

Difference compare(const Picture& shown, const Picture& expected) {
    const auto first = firstMismatch(shown, expected);
    if (!first) return {};
    if (shown.width != expected.width || shown.height != expected.height)
        return {1, "the window is " + std::to_string(shown.width) + " x " + std::to_string(shown.height)};
    long count = 0;
    for (std::size_t i = 0; i < shown.pixels.size(); ++i) count += shown.pixels[i] != expected.pixels[i];
    return {count, describe(*first)};
}

// What the window must show once passes have caught up: the test's own
// record of every plot and clear it made.
struct Mirror {
    Picture cells{canvasWidth, canvasHeight, std::vector<std::uint32_t>(canvasWidth* canvasHeight, 0)};

    void plot(int column, int row, std::uint32_t packed) {
        plotPixel(column, row, packed);
        if (isOnCanvas(column, row))
            cells.pixels[static_cast<std::size_t>(row) * canvasWidth + column] = packed & 0xFFFFFF;
    }
    void clear() {
        clearScreen();
        std::fill(cells.pixels.begin(), cells.pixels.end(), 0);
    }
};

class ScreenRace : public testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("DISPLAY", server().display.c_str(), 1);
        setWindowTitle(title);
        openScreen(canvasWidth, canvasHeight, 32);
    }

    void SetUp() override {
        client = connect(server().display);
        const auto found = findWindow(client.display, title, std::chrono::seconds(10));
        ASSERT_TRUE(found) << "the window titled '" << title << "' did not appear";
        window = *found;
        mirror.clear();
    }

    // Passes are 10 ms apart; a correct screen catches up within a few of
    // them, a faulty one never does, so the deadline only bounds the wait.
    // Meanwhile the painter's thread asks for keys, as its frames do, which
    // is where it lets the passes have the canvas.
    void expectWindowShowsMirror(const std::string& what) const {
        const auto deadline = Clock::now() + std::chrono::seconds(2);
        Difference last{-1, "window not readable"};
        while (Clock::now() < deadline) {
            if (const auto shown = readPicture(client.display, window)) {
                last = compare(*shown, mirror.cells);
                if (last.count == 0) return;
            }
            const auto next = Clock::now() + std::chrono::milliseconds(10);
            while (Clock::now() < next) isKeyHeld(1);
        }
        FAIL() << what << ": " << last.count << " pixels differ from the canvas, first " << last.first;
    }

    Connection client;
    Window window = 0;
    Mirror mirror;
    std::mt19937 rng{static_cast<std::uint32_t>(getpid())};
};

// Plots anywhere, with extreme and off-canvas coordinates mixed in.
void plotBurst(Mirror& mirror, std::mt19937& rng, int count) {
    static constexpr int extremes[] = {INT_MIN, -1, 640, 480, INT_MAX};
    for (int i = 0; i < count; ++i) {
        if (i % 97 == 0) {
            mirror.plot(extremes[below(rng, 5)], extremes[below(rng, 5)], static_cast<std::uint32_t>(rng()));
            continue;
        }
        mirror.plot(below(rng, canvasWidth), below(rng, canvasHeight), static_cast<std::uint32_t>(rng()));
    }
}

bool anyKeyHeld() {
    static constexpr int outside[] = {INT_MIN, -1, 128, 255, INT_MAX};
    bool any = false;
    for (int code = 0; code < 128; ++code) any |= isKeyHeld(code);
    for (const int code : outside) any |= isKeyHeld(code);
    return any;
}

TEST_F(ScreenRace, PlotsClearsAndKeyQueriesRaceThePassesForSeconds) {
    // Another window mapped over ours and taken away again makes the pass
    // thread repaint everything; keys pressed and released make it write
    // the held states the painter reads.
    Display* display = client.display;
    const Window cover = XCreateSimpleWindow(display, DefaultRootWindow(display), 192, 144, 640, 480, 0, 0, 0);
    const unsigned long keys[] = {XK_space, XK_Return, XK_KP_Enter, XK_a, XK_Escape};
    const auto end = Clock::now() + std::chrono::seconds(3);
    long calls = 0;
    for (int step = 0; Clock::now() < end; ++step) {
        const auto burstEnd = Clock::now() + std::chrono::milliseconds(5);
        while (Clock::now() < burstEnd) {
            plotBurst(mirror, rng, 2000);
            anyKeyHeld();
            if (below(rng, 50) == 0) mirror.clear();
            calls += 2134;
        }
        if (step % 2 == 0) {
            XMapRaised(display, cover);
            setKey(display, keys[step / 2 % 5], true);
        } else {
            XUnmapWindow(display, cover);
            setKey(display, keys[step / 2 % 5], false);
        }
        XFlush(display);
    }
    XUnmapWindow(display, cover);
    XDestroyWindow(display, cover);
    XSync(display, False);
    EXPECT_GT(calls, 100000);
    expectWindowShowsMirror("after the race");
}

// A held Space clears the canvas in every frame, back to back. The passes
// must still get their turn: a pass that cannot copy cannot sample the
// keyboard either, and the painter would go on restarting long after Space
// was let go. 500 ms is fifty passes. (Before a clear yielded to a waiting
// pass, releases were noticed 300 ms late, and once a press not in 5 s.)
TEST_F(ScreenRace, BackToBackClearsLeaveThePassesTheirTurn) {
    Clock::time_point pressed;
    Clock::time_point released;
    std::thread keys([&pressed, &released] {
        const Connection own = connect(server().display);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        pressed = Clock::now();
        setKey(own.display, XK_space, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        released = Clock::now();
        setKey(own.display, XK_space, false);
    });
    std::optional<Clock::time_point> seenHeld;
    std::optional<Clock::time_point> seenReleased;
    const auto end = Clock::now() + std::chrono::seconds(5);
    // Nothing but the platform calls of a restarting frame in the loop, so
    // that the passes ask for the canvas as the program's frames hold it.
    std::uint32_t frame = 1;
    for (; Clock::now() < end && !seenReleased; ++frame) {
        clearScreen();
        plotPixel(static_cast<int>(frame % 6), 0, frame);
        const bool held = isKeyHeld(57);
        if (held && !seenHeld) seenHeld = Clock::now();
        if (!held && seenHeld) seenReleased = Clock::now();
    }
    keys.join();
    mirror.clear();
    mirror.plot(static_cast<int>((frame - 1) % 6), 0, frame - 1);
    using std::chrono::milliseconds;
    ASSERT_TRUE(seenHeld) << "Space was never seen held while clearing back to back";
    ASSERT_TRUE(seenReleased) << "the release of Space was not seen within 5 s";
    EXPECT_LT(*seenHeld - pressed, milliseconds(500));
    EXPECT_LT(*seenReleased - released, milliseconds(500))
        << "seen released after " << std::chrono::duration_cast<milliseconds>(*seenReleased - released).count()
        << " ms";
    expectWindowShowsMirror("after back-to-back clears");
}

// Bursts that stop at a random moment relative to the passes, each checked
// once the passes have had time to catch up.
TEST_F(ScreenRace, WindowShowsExactlyTheCanvasAfterEveryBurst) {
    enum Kind { sweep, clearThenSparse, fillThenClear, squares, kindCount };
    const auto end = Clock::now() + std::chrono::seconds(4);
    for (int round = 0; Clock::now() < end || round < 4 * kindCount; ++round) {
        const Kind kind = static_cast<Kind>(round % kindCount);
        const auto stop = Clock::now() + std::chrono::microseconds(below(rng, 15000));
        const std::uint32_t base = static_cast<std::uint32_t>(rng());
        switch (kind) {
        case sweep:
            // Column by column over the whole canvas, as a whole-field paint
            // does, each round in new colours, stopping mid-canvas.
            for (int column = 0; Clock::now() < stop || column == 0; column = (column + 1) % canvasWidth)
                for (int row = 0; row < canvasHeight; ++row)
                    mirror.plot(column, row, base + static_cast<std::uint32_t>(column * 7919 + row * 104729));
            break;
        case clearThenSparse:
            plotBurst(mirror, rng, 20000);
            mirror.clear();
            plotBurst(mirror, rng, below(rng, 50));
            break;
        case fillThenClear:
            while (Clock::now() < stop) plotBurst(mirror, rng, 5000);
            mirror.clear();
            break;
        case squares:
            // Brush-sized stamps, partly off the canvas at the edges.
            do {
                const int left = below(rng, canvasWidth + 10) - 5;
                const int top = below(rng, canvasHeight + 10) - 5;
                const int size = below(rng, 6);
                for (int column = left; column <= left + size; ++column)
                    for (int row = top; row <= top + size; ++row)
                        mirror.plot(column, row, base ^ static_cast<std::uint32_t>(rng()));
            } while (Clock::now() < stop);
            break;
        default:
            break;
        }
        expectWindowShowsMirror("round " + std::to_string(round) + ", kind " + std::to_string(kind));
        if (HasFailure()) return;
    }
}

} // namespace

// endProgram joins the pass thread and closes the window, then ends the
// process with the tests' result.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    endProgram(result);
}
