/*
 * Gives the window's surface its toplevel role in one of two ways: an xdg_toplevel that asks the
 * compositor for the caption bar, or a libdecor frame. Either way the configure events end in the
 * same two flags: configured, which lets presentChangedRows draw, and commitDue, which makes it
 * commit even without new rows. The surface has to exist before either is opened, and the first
 * way also needs the decoration manager.
 */
#include "wayland_toplevel.h"

#include "captured_stderr.h"
#include "wayland_faults.h"
#include "wayland_window.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <libdecor.h>
#include <wayland-client.h>

namespace {

constexpr char appId[] = "org.ombrelquazit.Ombrelquazit";

// Every configure is acknowledged at once and committed by the next pass;
// the size it proposes is not taken, as the window has only one.
void shellConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
    WaylandWindow& window = windowOf(data);
    // The acknowledgement takes effect with the next commit of the surface, which commitDue asks
    // for.
    xdg_surface_ack_configure(surface, serial);
    window.configured = true;
    window.commitDue = true;
}
constexpr xdg_surface_listener shellSurfaceListener{shellConfigure};

void toplevelConfigure(void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {}
// Only Esc ends the program.
void toplevelClose(void*, xdg_toplevel*) {}
// This event and the next belong to later versions of xdg_wm_base than version 1, which is bound.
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
// libdecor takes a pointer to non-const and goes on using it, so the listener is neither const nor
// local.
libdecor_interface decorListener = decorInterface();

void frameConfigure(libdecor_frame* frame, libdecor_configuration* configuration, void* data) {
    WaylandWindow& window = windowOf(data);
    // The state names the canvas size whatever the configuration proposes. Committing it with the
    // configuration acknowledges the configure, and the state is then the caller's to free.
    libdecor_state* state = libdecor_state_new(canvasWidth, canvasHeight);
    libdecor_frame_commit(frame, state, configuration);
    libdecor_state_free(state);
    window.configured = true;
    window.commitDue = true;
}
void frameClose(libdecor_frame*, void*) {}
// libdecor asks for this when its decorations need the surface committed; the next pass does it,
// with or without a new buffer.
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

} // namespace

void openOwnToplevel(WaylandWindow& window, const char* title) {
    window.shellSurface = xdg_wm_base_get_xdg_surface(window.wmBase, window.surface);
    xdg_surface_add_listener(window.shellSurface, &shellSurfaceListener, &window);
    window.toplevel = xdg_surface_get_toplevel(window.shellSurface);
    xdg_toplevel_add_listener(window.toplevel, &toplevelListener, &window);
    xdg_toplevel_set_title(window.toplevel, title);
    xdg_toplevel_set_app_id(window.toplevel, appId);
    // Equal minimum and maximum sizes tell the compositor that the window cannot be resized.
    xdg_toplevel_set_min_size(window.toplevel, canvasWidth, canvasHeight);
    xdg_toplevel_set_max_size(window.toplevel, canvasWidth, canvasHeight);
    window.decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(window.decorations, window.toplevel);
    zxdg_toplevel_decoration_v1_set_mode(window.decoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    // A commit without a buffer asks for the first configure; until that arrives no pass draws.
    wl_surface_commit(window.surface);
}

// libdecor loads its plugins here and says so on standard error when it
// finds none; a normal run prints nothing.
std::string openDecoratedToplevel(WaylandWindow& window, const char* title) {
    CapturedStderr captured = captureStderr();
    window.decor = libdecor_new(window.display, &decorListener);
    // If libdecor_new fails the frame is not set either, so the one check below covers both
    // failures.
    if (window.decor != nullptr)
        window.frame = libdecor_decorate(window.decor, window.surface, &frameListener, &window);
    // Standard error is given back before the first return, and what was printed ends up in the
    // failure text.
    const std::string printed = releaseStderr(captured);
    if (window.frame == nullptr) return "libdecor cannot decorate the window" + asParenthesis(printed);
    libdecor_frame_set_title(window.frame, title);
    libdecor_frame_set_app_id(window.frame, appId);
    libdecor_frame_set_min_content_size(window.frame, canvasWidth, canvasHeight);
    libdecor_frame_set_max_content_size(window.frame, canvasWidth, canvasHeight);
    libdecor_frame_unset_capabilities(window.frame, LIBDECOR_ACTION_RESIZE);
    libdecor_frame_unset_capabilities(window.frame, LIBDECOR_ACTION_FULLSCREEN);
    // Mapped last, so that the title and the size limits are in place when the window first
    // appears.
    libdecor_frame_map(window.frame);
    return {};
}
