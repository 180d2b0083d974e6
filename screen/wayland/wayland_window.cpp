#include "wayland_window.h"

#include "wayland_faults.h"
#include "wayland_globals.h"
#include "wayland_passes.h"
#include "wayland_toplevel.h"

#include <libdecor.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

std::string openWaylandWindow(WaylandWindow& window, const char* title, Canvas& canvas) {
    keepWaylandMessages();
    const char* named = std::getenv("WAYLAND_DISPLAY");
    const std::string name = named != nullptr ? named : "";
    window.display = wl_display_connect(nullptr);
    if (window.display == nullptr) return "cannot reach the compositor " + name + " (" + std::strerror(errno) + ")";
    listenToRegistry(window);
    if (wl_display_roundtrip(window.display) < 0) return "the compositor " + name + " does not answer";
    if (const std::string missing = missingGlobal(window); !missing.empty())
        return "the compositor " + name + " offers no " + missing;
    window.surface = wl_compositor_create_surface(window.compositor);
    followSurfaceScale(window);
    if (window.decorations != nullptr) {
        openOwnToplevel(window, title);
    } else if (std::string failure = openDecoratedToplevel(window, title); !failure.empty()) {
        return failure;
    }
    // The first configure answers the first commit.
    while (!window.configured)
        if (wl_display_roundtrip(window.display) < 0) return connectionFault(window.display);
    // The outputs have announced their scales by now: the first buffers are
    // made at the scale the window will most likely be shown at, rather
    // than made at 1 and replaced once it is shown.
    window.outputScale = firstScale(window.outputs, window.outputScale);
    if (std::string failure = makeWindowBuffers(window, wantedScale(window)); !failure.empty()) return failure;
    markAllRowsChanged(canvas);
    presentChangedRows(window, canvas);
    if (wl_display_flush(window.display) < 0 && errno != EAGAIN) return connectionFault(window.display);
    return {};
}

void closeWaylandWindow(WaylandWindow& window) {
    if (window.display == nullptr) return;
    // Destroyed with the connection, in the compositor; only our own
    // memory and libdecor's need freeing here.
    if (window.frame != nullptr) libdecor_frame_unref(window.frame);
    if (window.decor != nullptr) libdecor_unref(window.decor);
    window.frame = nullptr;
    window.decor = nullptr;
    destroyShmBuffers(window.buffers);
    wl_display_disconnect(window.display);
    window.display = nullptr;
}
