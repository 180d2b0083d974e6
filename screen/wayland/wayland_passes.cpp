/*
 * Sends the window's picture and handles the compositor's answers. presentChangedRows draws into a
 * released buffer, marks the damage and commits. handleWaylandEventsUntil then dispatches events
 * until a deadline, and these free buffers again through bufferRelease or set configured and
 * commitDue for the next pass. A change of scale is noticed at the start of a pass, where the
 * buffers are remade.
 */
#include "wayland_passes.h"

#include "viewporter-client-protocol.h"
#include "wayland_faults.h"
#include "wayland_window.h"

#include <poll.h>
#include <wayland-client.h>

#include <cerrno>

namespace {

void bufferRelease(void* data, wl_buffer* buffer) {
    WaylandWindow& window = windowOf(data);
    for (int index = 0; index < windowBufferCount; ++index)
        if (window.buffers.buffers[index] == buffer) noteReleased(window.rows, index);
}
constexpr wl_buffer_listener bufferListener{bufferRelease};

void commitPending(WaylandWindow& window) {
    if (!window.commitDue) return;
    wl_surface_commit(window.surface);
    window.commitDue = false;
}

} // namespace

std::string makeWindowBuffers(WaylandWindow& window, int scale) {
    destroyShmBuffers(window.buffers);
    const BufferGeometry geometry = geometryAt(scale);
    if (std::string failure = makeShmBuffers(window.buffers, window.shm, geometry, &bufferListener, &window);
        !failure.empty())
        return failure;
    // What was noted about the old buffers does not apply to the new ones, which hold no rows yet.
    startBufferRows(window.rows);
    wl_surface_set_buffer_scale(window.surface, geometry.bufferScale);
    // A destination left from a fractional scale would go on stretching the buffer, so a whole
    // scale unsets it with -1, -1. Like the buffer scale, it takes effect with the next commit.
    if (window.viewport != nullptr) {
        if (geometry.viewport)
            wp_viewport_set_destination(window.viewport, canvasWidth, canvasHeight);
        else
            wp_viewport_set_destination(window.viewport, -1, -1);
    }
    return {};
}

// With every buffer held, only an acknowledged configure is committed, and
// the changed rows wait in the canvas.
int presentChangedRows(WaylandWindow& window, Canvas& canvas) {
    // xdg-shell forbids attaching a buffer before the first configure.
    if (!window.configured) return 0;
    if (const int scale = wantedScale(window); scale != window.buffers.geometry.scale) {
        if (std::string failure = makeWindowBuffers(window, scale); !failure.empty()) endWith(failure);
        // The new memory has none of the old picture, so unchanged rows have to be drawn again
        // too.
        markAllRowsChanged(canvas);
    }
    const ShmBuffers& buffers = window.buffers;
    const BufferGeometry& geometry = buffers.geometry;
    const PassPlan plan = drawPass(window.rows, canvas, geometry, buffers.memory);
    if (plan.buffer < 0) {
        commitPending(window);
        return 0;
    }
    wl_surface_attach(window.surface, buffers.buffers[plan.buffer], 0, 0);
    for (int band = 0; band < plan.taken.count; ++band) {
        const RowBand& taken = plan.taken.bands[band];
        const int first = geometry.rowStart[taken.firstRow];
        wl_surface_damage_buffer(window.surface, 0, first, geometry.width,
                                 geometry.rowStart[taken.firstRow + taken.rowCount] - first);
    }
    wl_surface_commit(window.surface);
    // The commit above also carries any configure acknowledged since the last one.
    window.commitDue = false;
    noteCommitted(window.rows, plan.buffer);
    return plan.taken.count;
}

void handleWaylandEventsUntil(WaylandWindow& window, std::chrono::steady_clock::time_point deadline) {
    wl_display* display = window.display;
    for (;;) {
        // wl_display_prepare_read fails while events are queued, so they are dispatched first.
        // Once it succeeds it has to be matched by a read or a cancel, which is why each path
        // below has one.
        while (wl_display_prepare_read(display) != 0)
            if (wl_display_dispatch_pending(display) < 0) endWithConnectionFault(display);
        if (wl_display_flush(display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display);
            endWithConnectionFault(display);
        }
        // Rounded up, so that 0.4 ms left waits 1 ms instead of returning before the deadline. A
        // deadline already past skips poll, after the requests have been flushed.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd connection{.fd = wl_display_get_fd(display), .events = POLLIN, .revents = 0};
        const int ready = left.count() > 0 ? poll(&connection, 1, static_cast<int>(left.count())) : 0;
        if (ready <= 0) {
            wl_display_cancel_read(display);
            if (ready < 0 && errno == EINTR) continue;
            return;
        }
        if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0)
            endWithConnectionFault(display);
    }
}
