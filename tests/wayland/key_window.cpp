// Another application's window: a grey 320 x 200 toplevel with the title
// given, which writes what its keyboard tells it to stdout, one line each:
// "enter", "leave", "key CODE 1" (pressed) or "key CODE 0" (released).
// The tests type into it to show that keys meant for another window reach
// that window and not the program.
// Usage: wayland_key_window TITLE (WAYLAND_DISPLAY and XDG_RUNTIME_DIR set)
#include "xdg-shell-client-protocol.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr int width = 320, height = 200;

struct Window {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    xdg_wm_base* shell = nullptr;
    wl_surface* surface = nullptr;
    wl_buffer* buffer = nullptr;
};

void say(const char* format, unsigned a = 0, unsigned b = 0) {
    std::printf(format, a, b);
    std::fflush(stdout);
}

void announce(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t /*version*/) {
    auto* window = static_cast<Window*>(data);
    const auto bind = [&](const wl_interface* wanted, std::uint32_t version) {
        return std::strcmp(interface, wanted->name) == 0 ? wl_registry_bind(registry, name, wanted, version) : nullptr;
    };
    if (void* bound = bind(&wl_compositor_interface, 4)) window->compositor = static_cast<wl_compositor*>(bound);
    if (void* bound = bind(&wl_shm_interface, 1)) window->shm = static_cast<wl_shm*>(bound);
    if (void* bound = bind(&wl_seat_interface, 5)) window->seat = static_cast<wl_seat*>(bound);
    if (void* bound = bind(&xdg_wm_base_interface, 1)) window->shell = static_cast<xdg_wm_base*>(bound);
}
void withdraw(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}
const wl_registry_listener registryListener{announce, withdraw};

void ping(void* /*data*/, xdg_wm_base* shell, std::uint32_t serial) { xdg_wm_base_pong(shell, serial); }
const xdg_wm_base_listener shellListener{ping};

void configure(void* data, xdg_surface* surface, std::uint32_t serial) {
    auto* window = static_cast<Window*>(data);
    xdg_surface_ack_configure(surface, serial);
    wl_surface_attach(window->surface, window->buffer, 0, 0);
    wl_surface_damage_buffer(window->surface, 0, 0, width, height);
    wl_surface_commit(window->surface);
}
const xdg_surface_listener surfaceListener{configure};

void toplevelConfigure(void* /*data*/, xdg_toplevel* /*toplevel*/, std::int32_t /*w*/, std::int32_t /*h*/,
                       wl_array* /*states*/) {}
void toplevelClose(void* /*data*/, xdg_toplevel* /*toplevel*/) {}
// Bound at version 1: the later events never come.
const xdg_toplevel_listener toplevelListener{toplevelConfigure, toplevelClose, nullptr, nullptr};

void keymap(void* /*data*/, wl_keyboard* /*keyboard*/, std::uint32_t /*format*/, int fd, std::uint32_t /*size*/) {
    close(fd);
}
void enter(void* /*data*/, wl_keyboard* /*keyboard*/, std::uint32_t /*serial*/, wl_surface* /*surface*/,
           wl_array* /*keys*/) {
    say("enter\n");
}
void leave(void* /*data*/, wl_keyboard* /*keyboard*/, std::uint32_t /*serial*/, wl_surface* /*surface*/) {
    say("leave\n");
}
void key(void* /*data*/, wl_keyboard* /*keyboard*/, std::uint32_t /*serial*/, std::uint32_t /*time*/,
         std::uint32_t code, std::uint32_t state) {
    say("key %u %u\n", code, state);
}
void modifiers(void* /*data*/, wl_keyboard* /*keyboard*/, std::uint32_t /*serial*/, std::uint32_t /*depressed*/,
               std::uint32_t /*latched*/, std::uint32_t /*locked*/, std::uint32_t /*group*/) {}
void repeatInfo(void* /*data*/, wl_keyboard* /*keyboard*/, std::int32_t /*rate*/, std::int32_t /*delay*/) {}
const wl_keyboard_listener keyboardListener{keymap, enter, leave, key, modifiers, repeatInfo};

// A compositor refuses a keyboard before its seat has had one.
void capabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
    auto** keyboard = static_cast<wl_keyboard**>(data);
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) == 0 || *keyboard != nullptr) return;
    *keyboard = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(*keyboard, &keyboardListener, nullptr);
}
void seatName(void* /*data*/, wl_seat* /*seat*/, const char* /*name*/) {}
const wl_seat_listener seatListener{capabilities, seatName};

// A grey buffer: nothing the program would ever show.
wl_buffer* greyBuffer(wl_shm* shm) {
    const int stride = width * 4, size = stride * height;
    const int fd = memfd_create("key-window", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0) return nullptr;
    void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) return nullptr;
    std::memset(pixels, 0x80, size);
    munmap(pixels, size);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: wayland_key_window TITLE\n");
        return 2;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "wayland_key_window: cannot connect to the compositor\n");
        return 1;
    }
    Window window;
    wl_registry_add_listener(wl_display_get_registry(display), &registryListener, &window);
    wl_display_roundtrip(display);
    if (window.compositor == nullptr || window.shm == nullptr || window.seat == nullptr || window.shell == nullptr) {
        std::fprintf(stderr, "wayland_key_window: the compositor lacks a global this window needs\n");
        return 1;
    }
    xdg_wm_base_add_listener(window.shell, &shellListener, nullptr);
    wl_keyboard* keyboard = nullptr;
    wl_seat_add_listener(window.seat, &seatListener, &keyboard);
    window.buffer = greyBuffer(window.shm);
    if (window.buffer == nullptr) {
        std::fprintf(stderr, "wayland_key_window: cannot make a buffer\n");
        return 1;
    }
    window.surface = wl_compositor_create_surface(window.compositor);
    xdg_surface* role = xdg_wm_base_get_xdg_surface(window.shell, window.surface);
    xdg_surface_add_listener(role, &surfaceListener, &window);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(role);
    xdg_toplevel_add_listener(toplevel, &toplevelListener, nullptr);
    xdg_toplevel_set_title(toplevel, argv[1]);
    // Fixed size, so that sway floats it beside the program instead of tiling.
    xdg_toplevel_set_min_size(toplevel, width, height);
    xdg_toplevel_set_max_size(toplevel, width, height);
    wl_surface_commit(window.surface);
    while (wl_display_dispatch(display) >= 0) {
    }
    return 0;
}
