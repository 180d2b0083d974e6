// Client connections that count the server's errors instead of ending the
// test on them.
#include "x_session_shared.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <stdexcept>
#include <utility>

namespace xsession {

namespace {

// Xlib's default handler would end the process. Returning lets the failed call come back to its
// caller, which finds the error by comparing counts.
int countXError(Display*, XErrorEvent*) {
    xErrorCount.fetch_add(1);
    return 0;
}

} // namespace

// Errors arrive later than the requests that caused them; XSync waits until the server has handled
// everything sent, so they are counted before the comparison. The count is shared by all
// connections.
bool noErrorsSince(Display* display, int before) {
    XSync(display, False);
    return xErrorCount.load() == before;
}

Connection::Connection(Connection&& other) noexcept : display(std::exchange(other.display, nullptr)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        if (display != nullptr) XCloseDisplay(display);
        // Leaves the source null, so its destructor does not close the display a second time.
        display = std::exchange(other.display, nullptr);
    }
    return *this;
}

Connection::~Connection() {
    if (display != nullptr) XCloseDisplay(display);
}

Connection connect(const std::string& display) {
    // The handler serves the whole process, not one connection.
    XSetErrorHandler(countXError);
    Connection connection;
    connection.display = XOpenDisplay(display.c_str());
    if (connection.display == nullptr) throw std::runtime_error("cannot connect to X display " + display);
    int event = 0, error = 0, major = 0, minor = 0;
    // If this throws, connection's destructor closes the display just opened.
    if (!XTestQueryExtension(connection.display, &event, &error, &major, &minor))
        throw std::runtime_error("X display " + display + " has no XTEST extension");
    return connection;
}

} // namespace xsession
