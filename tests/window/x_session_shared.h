// What the x_session sources share with each other and callers do not see:
// the poll step of every wait, starting child processes, and counting the
// errors the server reports on a connection.
#pragma once

#include "x_session.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace xsession {

inline constexpr Milliseconds pollInterval{5};

// Starts arguments[0] with environment, stderr into a new file, stdout
// discarded; extraFd, if not -1, is handed on as descriptor extraFdNumber.
Process spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment, int extraFd = -1,
              int extraFdNumber = -1);

// Our own environment with DISPLAY set to display, or removed for nullopt,
// and the extra entries set over it.
std::vector<std::string> environmentWithDisplay(const std::optional<std::string>& display,
                                                const EnvironmentEntries& extra = {});

// Errors the server has reported on any connection made by connect().
inline std::atomic<int> xErrorCount{0};

// Whether the requests sent since `before` was taken all succeeded.
bool noErrorsSince(Display* display, int before);

// Sends a 32-bit ClientMessage of type messageType about window, with two
// data words, to target under eventMask, and flushes it.
void sendClientMessage(Display* display, Window target, long eventMask, Window window, const char* messageType,
                       long first, long second);

} // namespace xsession
