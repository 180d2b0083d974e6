// The Wayland backend's pass thread: a pass sends the changed rows, the
// compositor's events are handled as they come during the 10 ms pause after
// it, and then the keyboard is sampled for the painter.
#include "backend_passes.h"
#include "linux_screen.h"
#include "wayland_window.h"

#include <chrono>

namespace {

constinit WaylandWindow window;

constexpr std::chrono::milliseconds passPause{10};

} // namespace

void runWaylandPasses(std::promise<std::string>& opened) {
    std::string failure = openWaylandWindow(window, linuxScreen.title.data(), linuxScreen.canvas);
    const bool ok = failure.empty();
    if (!ok) closeWaylandWindow(window);
    opened.set_value(std::move(failure));
    if (!ok) return;
    while (!linuxScreen.stopping.load(std::memory_order_relaxed)) {
        presentChangedRows(window, linuxScreen.canvas);
        // The pause after each pass is spent handling the compositor's
        // events as they arrive: released buffers, configures and keys.
        handleWaylandEventsUntil(window, std::chrono::steady_clock::now() + passPause);
        sampleKeys(window.keys.presses, window.keys.active, linuxScreen.keyHeld);
    }
    closeWaylandWindow(window);
}
