#include "wayland_window.h"

#include "captured_stderr.h"
#include "wayland_faults.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <libdecor.h>
#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr char appId[] = "org.ombrelquazit.Ombrelquazit";

WaylandWindow& windowOf(void* data) { return *static_cast<WaylandWindow*>(data); }

// --- the compositor's objects -------------------------------------------

void outputGeometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                    const char*, const char*, std::int32_t) {}
void outputMode(void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {}
void outputDone(void* data, wl_output*) {
    WaylandWindow& window = windowOf(data);
    window.wantedScale = chosenScale(window.outputs, window.wantedScale);
}
void outputScale(void* data, wl_output* output, std::int32_t scale) {
    for (OutputRecord& record : windowOf(data).outputs)
        if (record.output == output) record.scale = std::max(1, scale);
}
void outputText(void*, wl_output*, const char*) {}
constexpr wl_output_listener outputListener{outputGeometry, outputMode, outputDone, outputScale, outputText, outputText};

void keymap(void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) {
    // Keys are followed by input code, whatever the keymap says they type.
    close(fd);
}
void keyboardEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {
    noteKeyboardEnter(windowOf(data).keys);
}
void keyboardLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface*) { noteKeyboardLeave(windowOf(data).keys); }
void keyboardKey(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key, std::uint32_t state) {
    noteKey(windowOf(data).keys, key, state);
}
void keyboardModifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                       std::uint32_t) {}
void keyboardRepeat(void*, wl_keyboard*, std::int32_t, std::int32_t) {}
constexpr wl_keyboard_listener keyboardListener{keymap,        keyboardEnter,     keyboardLeave,
                                                keyboardKey,   keyboardModifiers, keyboardRepeat};

void seatCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
    WaylandWindow& window = windowOf(data);
    const bool hasKeyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    if (hasKeyboard && window.keyboard == nullptr) {
        window.keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(window.keyboard, &keyboardListener, data);
    } else if (!hasKeyboard && window.keyboard != nullptr) {
        wl_keyboard_release(window.keyboard);
        window.keyboard = nullptr;
        noteKeyboardLeave(window.keys);
    }
}
void seatName(void*, wl_seat*, const char*) {}
constexpr wl_seat_listener seatListener{seatCapabilities, seatName};

void ping(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }
constexpr xdg_wm_base_listener wmBaseListener{ping};

void addOutput(WaylandWindow& window, wl_registry* registry, std::uint32_t name) {
    const auto free = std::find_if(window.outputs.begin(), window.outputs.end(),
                                   [](const OutputRecord& record) { return record.name == 0; });
    if (free == window.outputs.end()) return;
    auto* output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 2));
    *free = {.name = name, .output = output, .scale = 1, .holdsWindow = false};
    wl_output_add_listener(output, &outputListener, &window);
}

void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
    WaylandWindow& window = windowOf(data);
    const std::string_view offered = interface;
    // damage_buffer and set_buffer_scale need version 4 of wl_compositor,
    // wl_keyboard.release version 3 of wl_seat.
    if (offered == wl_compositor_interface.name && version >= 4) {
        window.compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    } else if (offered == wl_shm_interface.name) {
        window.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (offered == xdg_wm_base_interface.name) {
        window.wmBase = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(window.wmBase, &wmBaseListener, data);
    } else if (offered == zxdg_decoration_manager_v1_interface.name) {
        window.decorations = static_cast<zxdg_decoration_manager_v1*>(
            wl_registry_bind(registry, name, &zxdg_decoration_manager_v1_interface, 1));
    } else if (offered == wl_seat_interface.name && version >= 3 && window.seat == nullptr) {
        window.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 3));
        wl_seat_add_listener(window.seat, &seatListener, data);
    } else if (offered == wl_output_interface.name && version >= 2) {
        addOutput(window, registry, name);
    }
}

void globalRemove(void* data, wl_registry*, std::uint32_t name) {
    WaylandWindow& window = windowOf(data);
    for (OutputRecord& record : window.outputs) {
        if (record.name != name) continue;
        wl_output_destroy(static_cast<wl_output*>(record.output));
        record = {};
        window.wantedScale = chosenScale(window.outputs, window.wantedScale);
    }
}
constexpr wl_registry_listener registryListener{global, globalRemove};

// --- the window ---------------------------------------------------------

void surfaceEnter(void* data, wl_surface*, wl_output* output) {
    WaylandWindow& window = windowOf(data);
    for (OutputRecord& record : window.outputs)
        if (record.output == output) record.holdsWindow = true;
    window.wantedScale = chosenScale(window.outputs, window.wantedScale);
}
void surfaceLeave(void* data, wl_surface*, wl_output* output) {
    WaylandWindow& window = windowOf(data);
    for (OutputRecord& record : window.outputs)
        if (record.output == output) record.holdsWindow = false;
    window.wantedScale = chosenScale(window.outputs, window.wantedScale);
}
constexpr wl_surface_listener surfaceListener{surfaceEnter, surfaceLeave};

void bufferRelease(void* data, wl_buffer* buffer) {
    WaylandWindow& window = windowOf(data);
    for (int index = 0; index < windowBufferCount; ++index)
        if (window.buffers.buffers[index] == buffer) noteReleased(window.rows, index);
}
constexpr wl_buffer_listener bufferListener{bufferRelease};

// Every configure is acknowledged at once and committed by the next pass;
// the size it proposes is not taken, as the window has only one.
void shellConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
    WaylandWindow& window = windowOf(data);
    xdg_surface_ack_configure(surface, serial);
    window.configured = true;
    window.commitDue = true;
}
constexpr xdg_surface_listener shellSurfaceListener{shellConfigure};

void toplevelConfigure(void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {}
// Only Esc ends the program.
void toplevelClose(void*, xdg_toplevel*) {}
void toplevelBounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
void toplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
constexpr xdg_toplevel_listener toplevelListener{toplevelConfigure, toplevelClose, toplevelBounds,
                                                 toplevelCapabilities};

void decorError(libdecor*, libdecor_error, const char* message) {
    endWith(std::string("the caption bar failed: ") + message);
}
// Their reserved members stay null.
libdecor_interface decorInterface() {
    libdecor_interface listener{};
    listener.error = decorError;
    return listener;
}
libdecor_interface decorListener = decorInterface();

void frameConfigure(libdecor_frame* frame, libdecor_configuration* configuration, void* data) {
    WaylandWindow& window = windowOf(data);
    libdecor_state* state = libdecor_state_new(canvasWidth, canvasHeight);
    libdecor_frame_commit(frame, state, configuration);
    libdecor_state_free(state);
    window.configured = true;
    window.commitDue = true;
}
void frameClose(libdecor_frame*, void*) {}
void frameCommit(libdecor_frame*, void* data) { windowOf(data).commitDue = true; }
void frameDismissPopup(libdecor_frame*, const char*, void*) {}
libdecor_frame_interface frameInterface() {
    libdecor_frame_interface listener{};
    listener.configure = frameConfigure;
    listener.close = frameClose;
    listener.commit = frameCommit;
    listener.dismiss_popup = frameDismissPopup;
    return listener;
}
libdecor_frame_interface frameListener = frameInterface();

void openOwnToplevel(WaylandWindow& window, const char* title) {
    window.shellSurface = xdg_wm_base_get_xdg_surface(window.wmBase, window.surface);
    xdg_surface_add_listener(window.shellSurface, &shellSurfaceListener, &window);
    window.toplevel = xdg_surface_get_toplevel(window.shellSurface);
    xdg_toplevel_add_listener(window.toplevel, &toplevelListener, &window);
    xdg_toplevel_set_title(window.toplevel, title);
    xdg_toplevel_set_app_id(window.toplevel, appId);
    xdg_toplevel_set_min_size(window.toplevel, canvasWidth, canvasHeight);
    xdg_toplevel_set_max_size(window.toplevel, canvasWidth, canvasHeight);
    window.decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(window.decorations, window.toplevel);
    zxdg_toplevel_decoration_v1_set_mode(window.decoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    wl_surface_commit(window.surface);
}

// libdecor loads its plugins here and says so on standard error when it
// finds none; a normal run prints nothing.
std::string openDecoratedToplevel(WaylandWindow& window, const char* title) {
    CapturedStderr captured = captureStderr();
    window.decor = libdecor_new(window.display, &decorListener);
    if (window.decor != nullptr)
        window.frame = libdecor_decorate(window.decor, window.surface, &frameListener, &window);
    const std::string printed = releaseStderr(captured);
    if (window.frame == nullptr) return "libdecor cannot decorate the window" + asParenthesis(printed);
    libdecor_frame_set_title(window.frame, title);
    libdecor_frame_set_app_id(window.frame, appId);
    libdecor_frame_set_min_content_size(window.frame, canvasWidth, canvasHeight);
    libdecor_frame_set_max_content_size(window.frame, canvasWidth, canvasHeight);
    libdecor_frame_unset_capabilities(window.frame, LIBDECOR_ACTION_RESIZE);
    libdecor_frame_unset_capabilities(window.frame, LIBDECOR_ACTION_FULLSCREEN);
    libdecor_frame_map(window.frame);
    return {};
}

std::string missingGlobal(const WaylandWindow& window) {
    if (window.compositor == nullptr) return "wl_compositor 4";
    if (window.shm == nullptr) return "wl_shm";
    if (window.wmBase == nullptr) return "xdg_wm_base";
    return {};
}

std::string makeBuffers(WaylandWindow& window, int scale) {
    destroyShmBuffers(window.buffers);
    if (std::string failure = makeShmBuffers(window.buffers, window.shm, scale, &bufferListener, &window);
        !failure.empty())
        return failure;
    startBufferRows(window.rows);
    wl_surface_set_buffer_scale(window.surface, scale);
    return {};
}

void commitPending(WaylandWindow& window) {
    if (!window.commitDue) return;
    wl_surface_commit(window.surface);
    window.commitDue = false;
}

// Brings a released buffer up to date with the canvas copy and commits it,
// damaged where it differs from the buffer shown before. With every buffer
// held, only an acknowledged configure is committed.
int sendLackingRows(WaylandWindow& window) {
    if (!window.configured) return 0;
    if (window.wantedScale != window.buffers.scale) {
        if (std::string failure = makeBuffers(window, window.wantedScale); !failure.empty()) endWith(failure);
    }
    const int chosen = windowLacksRows(window.rows) ? releasedBuffer(window.rows) : -1;
    if (chosen < 0) {
        commitPending(window);
        return 0;
    }
    const ShmBuffers& buffers = window.buffers;
    const int scale = buffers.scale;
    const RowBands lacking = lackingBands(window.rows, chosen);
    for (int band = 0; band < lacking.count; ++band) {
        const RowBand& b = lacking.bands[band];
        for (int row = b.firstRow; row < b.firstRow + b.rowCount; ++row)
            copyScaledRow(window.canvasCopy.data() + static_cast<std::ptrdiff_t>(row) * canvasWidth,
                          buffers.pixels[chosen] + static_cast<std::ptrdiff_t>(row) * scale * buffers.pitchPixels,
                          buffers.pitchPixels, scale);
    }
    const RowBands damaged = rowsToDamage(window.rows);
    wl_surface_attach(window.surface, buffers.buffers[chosen], 0, 0);
    for (int band = 0; band < damaged.count; ++band)
        wl_surface_damage_buffer(window.surface, 0, damaged.bands[band].firstRow * scale, buffers.pitchPixels,
                                 damaged.bands[band].rowCount * scale);
    wl_surface_commit(window.surface);
    window.commitDue = false;
    noteCommitted(window.rows, chosen);
    return damaged.count;
}

} // namespace

std::string openWaylandWindow(WaylandWindow& window, const char* title) {
    keepWaylandMessages();
    const char* name = std::getenv("WAYLAND_DISPLAY");
    window.display = wl_display_connect(nullptr);
    if (window.display == nullptr)
        return std::string("cannot reach the compositor ") + name + " (" + std::strerror(errno) + ")";
    window.registry = wl_display_get_registry(window.display);
    wl_registry_add_listener(window.registry, &registryListener, &window);
    if (wl_display_roundtrip(window.display) < 0) return "the compositor " + std::string(name) + " does not answer";
    if (const std::string missing = missingGlobal(window); !missing.empty())
        return "the compositor " + std::string(name) + " offers no " + missing;
    window.surface = wl_compositor_create_surface(window.compositor);
    wl_surface_add_listener(window.surface, &surfaceListener, &window);
    if (std::string failure = makeBuffers(window, 1); !failure.empty()) return failure;
    if (window.decorations != nullptr) {
        openOwnToplevel(window, title);
    } else if (std::string failure = openDecoratedToplevel(window, title); !failure.empty()) {
        return failure;
    }
    // The first configure answers the first commit.
    while (!window.configured)
        if (wl_display_roundtrip(window.display) < 0) return connectionFault(window.display);
    sendLackingRows(window);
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

int presentChangedRows(WaylandWindow& window, Canvas& canvas) {
    noteChangedRows(window.rows, takeChangedRows(canvas, window.canvasCopy.data(), canvasWidth));
    return sendLackingRows(window);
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
