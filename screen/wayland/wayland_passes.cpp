#include "wayland_passes.h"

#include "wayland_faults.h"
#include "wayland_window.h"

#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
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
    if (std::string failure = makeShmBuffers(window.buffers, window.shm, scale, &bufferListener, &window);
        !failure.empty())
        return failure;
    startBufferRows(window.rows);
    wl_surface_set_buffer_scale(window.surface, scale);
    return {};
}

// With every buffer held, only an acknowledged configure is committed, and
// the changed rows wait in the canvas.
int presentChangedRows(WaylandWindow& window, Canvas& canvas) {
    if (!window.configured) return 0;
    if (window.wantedScale != window.buffers.scale) {
        if (std::string failure = makeWindowBuffers(window, window.wantedScale); !failure.empty()) endWith(failure);
        markAllRowsChanged(canvas);
    }
    const int chosen = releasedBuffer(window.rows);
    if (chosen < 0) {
        commitPending(window);
        return 0;
    }
    const ShmBuffers& buffers = window.buffers;
    const int scale = buffers.scale;
    const std::ptrdiff_t rowPixels = static_cast<std::ptrdiff_t>(buffers.pitchPixels) * scale;
    std::uint32_t* pixels = buffers.pixels[chosen];
    // Each canvas row lands at the start of its block of scale rows.
    const RowBands taken = takeChangedRows(canvas, pixels, static_cast<int>(rowPixels));
    if (taken.count == 0) {
        commitPending(window);
        return 0;
    }
    for (int band = 0; band < taken.count; ++band)
        for (int row = taken.bands[band].firstRow; row < taken.bands[band].firstRow + taken.bands[band].rowCount; ++row)
            scaleRowInPlace(pixels + row * rowPixels, buffers.pitchPixels, scale);
    noteRowsTaken(window.rows, chosen, taken);
    const RowBands behind = rowsToCatchUp(window.rows, chosen);
    for (int band = 0; band < behind.count; ++band) {
        const std::ptrdiff_t first = behind.bands[band].firstRow * rowPixels;
        std::copy_n(buffers.pixels[window.rows.shown] + first, behind.bands[band].rowCount * rowPixels, pixels + first);
    }
    wl_surface_attach(window.surface, buffers.buffers[chosen], 0, 0);
    for (int band = 0; band < taken.count; ++band)
        wl_surface_damage_buffer(window.surface, 0, taken.bands[band].firstRow * scale, buffers.pitchPixels,
                                 taken.bands[band].rowCount * scale);
    wl_surface_commit(window.surface);
    window.commitDue = false;
    noteCommitted(window.rows, chosen);
    return taken.count;
}

void handleWaylandEventsUntil(WaylandWindow& window, std::chrono::steady_clock::time_point deadline) {
    wl_display* display = window.display;
    for (;;) {
        while (wl_display_prepare_read(display) != 0)
            if (wl_display_dispatch_pending(display) < 0) endWithConnectionFault(display);
        if (wl_display_flush(display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display);
            endWithConnectionFault(display);
        }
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
