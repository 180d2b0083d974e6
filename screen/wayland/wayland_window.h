// The program's window on a Wayland compositor: an xdg-shell toplevel of
// 640 x 480 that cannot be resized, with a caption bar the compositor draws
// where it offers to (xdg-decoration) and libdecor draws elsewhere, and the
// keyboard of the compositor's first seat.
//
// Every call is made on the pass thread. A pass never waits for the
// compositor: not for a frame callback, which stops while the window is
// hidden, nor for a buffer, which it leaves for a later pass.
#pragma once

#include "buffer_rows.h"
#include "canvas.h"
#include "output_scale.h"
#include "shm_buffers.h"
#include "wayland_keys.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

struct wl_compositor;
struct wl_display;
struct wl_keyboard;
struct wl_registry;
struct wl_seat;
struct wl_surface;
struct xdg_surface;
struct xdg_toplevel;
struct xdg_wm_base;
struct zxdg_decoration_manager_v1;
struct zxdg_toplevel_decoration_v1;
struct wp_fractional_scale_manager_v1;
struct wp_fractional_scale_v1;
struct wp_viewport;
struct wp_viewporter;
struct libdecor;
struct libdecor_frame;

struct WaylandWindow {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
    zxdg_decoration_manager_v1* decorations = nullptr;
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    OutputRecords outputs{};
    // Where the compositor offers both, the window follows the scale it
    // prefers, fractional ones included, through a viewport.
    wp_fractional_scale_manager_v1* fractionalScales = nullptr;
    wp_viewporter* viewporter = nullptr;

    wl_surface* surface = nullptr;
    // Our own toplevel where the compositor draws the caption bar...
    xdg_surface* shellSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    zxdg_toplevel_decoration_v1* decoration = nullptr;
    // ...or libdecor's, which draws it.
    libdecor* decor = nullptr;
    libdecor_frame* frame = nullptr;
    wp_fractional_scale_v1* fractionalScale = nullptr;
    wp_viewport* viewport = nullptr;

    bool configured = false; // a buffer may be attached
    bool commitDue = false;  // a configure was acknowledged and not yet committed

    ShmBuffers buffers;
    BufferRows rows;
    int outputScale = 1;    // chosenScale's, a whole number
    int preferredScale = 0; // the compositor's, in 120ths; 0 until it says

    WaylandKeyboard keys;
};

// The scale of the buffers the window wants now, in 120ths.
inline int wantedScale(const WaylandWindow& window) {
    return window.preferredScale > 0 ? window.preferredScale : window.outputScale * wholeScale;
}

// The window behind a listener's data.
inline WaylandWindow& windowOf(void* data) { return *static_cast<WaylandWindow*>(data); }

// Connects to the compositor WAYLAND_DISPLAY names, opens the window titled
// title and shows the canvas in it. Empty on success, else why not; the
// caller then closes the window.
std::string openWaylandWindow(WaylandWindow& window, const char* title, Canvas& canvas);

void closeWaylandWindow(WaylandWindow& window);

// Sends the compositor the canvas rows changed since the last pass that
// sent any, and commits a configure acknowledged meanwhile. Returns the
// number of bands sent.
int presentChangedRows(WaylandWindow& window, Canvas& canvas);

// Handles the compositor's events as they come until deadline. On a broken
// connection or a refused request, ends the program.
void handleWaylandEventsUntil(WaylandWindow& window, std::chrono::steady_clock::time_point deadline);
