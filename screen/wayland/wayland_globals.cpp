/*
 * Binds the compositor's globals as they are announced and keeps the window's scale up to date.
 * listenToRegistry starts it: global fills the window's pointers, and once the announcements have
 * been dispatched missingGlobal can tell whether a needed one is absent. followSurfaceScale comes
 * later, as it needs the surface and the scale managers. Output events and surface enter and leave
 * events meet in window.outputs, from which chosenScale renews outputScale; the compositor's
 * fractional preference goes to preferredScale instead.
 */
#include "wayland_globals.h"

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "wayland_seat.h"
#include "wayland_window.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <algorithm>
#include <string_view>

namespace {

void outputGeometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                    const char*, const char*, std::int32_t) {}
void outputMode(void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {}
// Done closes a batch of output events, so the scale recorded by outputScale is acted on here
// rather than half way through the batch.
void outputDone(void* data, wl_output*) {
    WaylandWindow& window = windowOf(data);
    window.outputScale = chosenScale(window.outputs, window.outputScale);
}
void outputScale(void* data, wl_output* output, std::int32_t scale) {
    // Scales below 1 are recorded as 1, since a buffer scale has to be positive.
    for (OutputRecord& record : windowOf(data).outputs)
        if (record.output == output) record.scale = std::max(1, scale);
}
// Name and description come with version 4 of wl_output; bound at version 2, the output does not
// send them.
void outputText(void*, wl_output*, const char*) {}
constexpr wl_output_listener outputListener{outputGeometry, outputMode, outputDone,
                                            outputScale,    outputText, outputText};

// A compositor may take a client that leaves pings unanswered for hung.
void ping(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }
constexpr xdg_wm_base_listener wmBaseListener{ping};

void addOutput(WaylandWindow& window, wl_registry* registry, std::uint32_t name) {
    const auto free = std::find_if(window.outputs.begin(), window.outputs.end(),
                                   [](const OutputRecord& record) { return record.name == 0; });
    // With the table full the output is not even bound, so its events do not arrive.
    if (free == window.outputs.end()) return;
    // Version 2 is the first with the scale and done events.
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
        // The null check above keeps the first seat that fits; listenToSeat follows at once so
        // that the capabilities event finds a listener.
        window.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 3));
        listenToSeat(window);
    } else if (offered == wp_fractional_scale_manager_v1_interface.name) {
        window.fractionalScales = static_cast<wp_fractional_scale_manager_v1*>(
            wl_registry_bind(registry, name, &wp_fractional_scale_manager_v1_interface, 1));
    } else if (offered == wp_viewporter_interface.name) {
        window.viewporter = static_cast<wp_viewporter*>(wl_registry_bind(registry, name, &wp_viewporter_interface, 1));
    } else if (offered == wl_output_interface.name && version >= 2) {
        addOutput(window, registry, name);
    }
}

void globalRemove(void* data, wl_registry*, std::uint32_t name) {
    WaylandWindow& window = windowOf(data);
    // The names of other kinds of global match no record and are passed over.
    for (OutputRecord& record : window.outputs) {
        if (record.name != name) continue;
        wl_output_destroy(static_cast<wl_output*>(record.output));
        record = {};
        // The record is emptied first, so the output that went no longer counts.
        window.outputScale = chosenScale(window.outputs, window.outputScale);
    }
}
constexpr wl_registry_listener registryListener{global, globalRemove};

void surfaceEnter(void* data, wl_surface*, wl_output* output) {
    WaylandWindow& window = windowOf(data);
    for (OutputRecord& record : window.outputs)
        if (record.output == output) record.holdsWindow = true;
    window.outputScale = chosenScale(window.outputs, window.outputScale);
}
// With the window on outputs of scale 1 and 2, leaving the second brings outputScale down to 1;
// leaving the last one keeps the scale it had.
void surfaceLeave(void* data, wl_surface*, wl_output* output) {
    WaylandWindow& window = windowOf(data);
    for (OutputRecord& record : window.outputs)
        if (record.output == output) record.holdsWindow = false;
    window.outputScale = chosenScale(window.outputs, window.outputScale);
}
constexpr wl_surface_listener surfaceListener{surfaceEnter, surfaceLeave};

void preferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
    // In 120ths, so 180 is one and a half. Anything below wholeScale is raised to it, compared
    // while still unsigned.
    windowOf(data).preferredScale = static_cast<int>(std::max<std::uint32_t>(scale, wholeScale));
}
constexpr wp_fractional_scale_v1_listener fractionalScaleListener{preferredScale};

} // namespace

void listenToRegistry(WaylandWindow& window) {
    window.registry = wl_display_get_registry(window.display);
    wl_registry_add_listener(window.registry, &registryListener, &window);
}

// A wl_compositor older than version 4 is not bound by global, so it is reported as missing too.
// The optional globals, such as the viewporter, are not checked.
std::string missingGlobal(const WaylandWindow& window) {
    if (window.compositor == nullptr) return "wl_compositor 4";
    if (window.shm == nullptr) return "wl_shm";
    if (window.wmBase == nullptr) return "xdg_wm_base";
    return {};
}

void followSurfaceScale(WaylandWindow& window) {
    wl_surface_add_listener(window.surface, &surfaceListener, &window);
    // A fractional scale takes both: the preferred scale to draw at and the viewport to fit the
    // buffer to the canvas size. With either missing, fractionalScale and viewport are not set.
    if (window.fractionalScales == nullptr || window.viewporter == nullptr) return;
    window.fractionalScale =
        wp_fractional_scale_manager_v1_get_fractional_scale(window.fractionalScales, window.surface);
    wp_fractional_scale_v1_add_listener(window.fractionalScale, &fractionalScaleListener, &window);
    window.viewport = wp_viewporter_get_viewport(window.viewporter, window.surface);
}
