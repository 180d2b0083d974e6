#include "wayland_faults.h"
#include "captured_stderr.h"

#include <unistd.h>
#include <wayland-client.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Written by libwayland on the pass thread, where every Wayland call is made.
char lastMessage[256] = "";

void keepMessage(const char* format, va_list arguments) {
    std::vsnprintf(lastMessage, sizeof lastMessage, format, arguments);
    const std::size_t length = std::strlen(lastMessage);
    if (length > 0 && lastMessage[length - 1] == '\n') lastMessage[length - 1] = '\0';
}

} // namespace

void keepWaylandMessages() { wl_log_set_handler_client(keepMessage); }

std::string lastWaylandMessage() { return lastMessage; }

std::string connectionFault(wl_display* display) {
    // A refused request leaves errno-like codes of its own (EPROTO, or
    // ENOMEM and EINVAL for the core protocol's errors); only the protocol
    // error's interface tells it from a lost connection.
    const wl_interface* interface = nullptr;
    std::uint32_t object = 0;
    const std::uint32_t code = wl_display_get_protocol_error(display, &interface, &object);
    if (interface == nullptr && object == 0) return "lost the connection to the display";
    std::string why = "the compositor refused a request: ";
    // libwayland's message names the object and the compositor's reason.
    if (!lastWaylandMessage().empty()) return why + lastWaylandMessage();
    why += interface != nullptr ? interface->name : "an object";
    return why + "@" + std::to_string(object) + ": error " + std::to_string(code);
}

void endWith(const std::string& why) {
    const std::string line = "ombrelquazit: " + why + "\n";
    [[maybe_unused]] const auto written = write(endingStderr(), line.data(), line.size());
    _exit(1);
}

void endWithConnectionFault(wl_display* display) { endWith(connectionFault(display)); }
