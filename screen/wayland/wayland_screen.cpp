// The Wayland backend's pass thread: every 10 ms a pass sends the changed
// rows, the compositor's events are handled as they come, and the keyboard
// is sampled for the painter.
#include "backend_passes.h"
#include "linux_screen.h"
#include "wayland_window.h"

#include <chrono>

namespace {

// Constant-initialised and zero-filled, so its canvas copy costs no memory
// until the program runs on Wayland.
constinit WaylandWindow window;

constexpr std::chrono::milliseconds passInterval{10};

} // namespace

void runWaylandPasses(std::promise<std::string>& opened) {
    std::string failure = openWaylandWindow(window, linuxScreen.title.data());
    const bool ok = failure.empty();
    if (!ok) closeWaylandWindow(window);
    opened.set_value(std::move(failure));
    if (!ok) return;
    auto passStart = std::chrono::steady_clock::now();
    while (!linuxScreen.stopping.load(std::memory_order_relaxed)) {
        presentChangedRows(window, linuxScreen.canvas);
        passStart += passInterval;
        handleWaylandEventsUntil(window, passStart);
        sampleKeys(window.keys.presses, window.keys.active, linuxScreen.keyHeld);
        // A pass late by more than one interval starts the next at once,
        // and the count starts afresh from there.
        if (const auto now = std::chrono::steady_clock::now(); now > passStart) passStart = now;
    }
    closeWaylandWindow(window);
}
