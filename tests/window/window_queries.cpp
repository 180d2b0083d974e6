// Finding a window by its caption and reading what the server knows about
// it: geometry, mapping, text properties, size hints and the input focus.
#include "x_session_shared.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <thread>

namespace xsession {

namespace {

// Depth first: each child is compared before its own descendants are searched, so a window inside
// a manager's frame is found too. A window that vanishes during the search has no text and no
// children to list, and counts as no match.
std::optional<Window> findBelow(Display* display, Window parent, std::string_view caption) {
    Window root = 0, ignored = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, parent, &root, &ignored, &children, &count) == 0) return std::nullopt;
    std::optional<Window> found;
    for (unsigned int i = 0; i < count && !found; ++i) {
        if (textProperty(display, children[i], "WM_NAME") == caption)
            found = children[i];
        else
            found = findBelow(display, children[i], caption);
    }
    // The list is Xlib's allocation and is freed whether or not a match was found.
    if (children != nullptr) XFree(children);
    return found;
}

} // namespace

// Searches before looking at the deadline, so even a zero timeout makes one full pass.
std::optional<Window> findWindow(Display* display, std::string_view caption, Milliseconds timeout) {
    const Deadline deadline = deadlineIn(timeout);
    while (true) {
        if (auto found = findBelow(display, DefaultRootWindow(display), caption)) return found;
        if (expired(deadline)) return std::nullopt;
        std::this_thread::sleep_for(pollInterval);
    }
}

// Position in root coordinates and size without the border. The position in the attributes is
// relative to the parent, which may be a manager's frame, so the window's own origin is translated
// instead.
std::optional<Geometry> clientGeometry(Display* display, Window window) {
    const int before = xErrorCount.load();
    XWindowAttributes attributes{};
    Window child = 0;
    Geometry geometry;
    if (XGetWindowAttributes(display, window, &attributes) == 0) return std::nullopt;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &geometry.x, &geometry.y, &child);
    // The window can go between the two calls; a position that was never filled in must not be
    // returned.
    if (!noErrorsSince(display, before)) return std::nullopt;
    geometry.width = attributes.width;
    geometry.height = attributes.height;
    return geometry;
}

// IsViewable needs the window and all its ancestors to be mapped, so one inside an unmapped frame
// does not count. A destroyed window gives false, not a failure.
bool isViewable(Display* display, Window window) {
    const int before = xErrorCount.load();
    XWindowAttributes attributes{};
    const bool known = XGetWindowAttributes(display, window, &attributes) != 0;
    return noErrorsSince(display, before) && known && attributes.map_state == IsViewable;
}

bool waitUntilViewable(Display* display, Window window, Milliseconds timeout) {
    const Deadline deadline = deadlineIn(timeout);
    while (!isViewable(display, window)) {
        if (expired(deadline)) return false;
        std::this_thread::sleep_for(pollInterval);
    }
    return true;
}

// The length of 1024 is in 32-bit units, so at most 4096 bytes are read and longer text is cut
// there. A property that does not exist leaves type as None and yields nullopt.
std::optional<std::string> textProperty(Display* display, Window window, const char* name) {
    const int before = xErrorCount.load();
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, AnyPropertyType, &type,
                       &format, &count, &after, &data);
    std::optional<std::string> text;
    // count is in items of format bits, so it is a number of bytes only when format is 8.
    if (noErrorsSince(display, before) && data != nullptr && type != None && format == 8)
        text.emplace(reinterpret_cast<const char*>(data), count);
    if (data != nullptr) XFree(data);
    return text;
}

std::optional<SizeHints> normalHints(Display* display, Window window) {
    const int before = xErrorCount.load();
    XSizeHints hints{};
    long supplied = 0;
    const bool present = XGetWMNormalHints(display, window, &hints, &supplied) != 0;
    if (!noErrorsSince(display, before) || !present) return std::nullopt;
    SizeHints result;
    // A field means something only if its flag is set; otherwise the result keeps its initial
    // values.
    if (hints.flags & PMinSize) {
        result.minWidth = hints.min_width;
        result.minHeight = hints.min_height;
    }
    if (hints.flags & PMaxSize) {
        result.maxWidth = hints.max_width;
        result.maxHeight = hints.max_height;
    }
    return result;
}

// Exact match only: under PointerRoot this is false even while the keys reach the window, a case
// receivesKeys accepts.
bool hasFocus(Display* display, Window window) {
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(display, &focused, &revert);
    return focused == window;
}

bool waitForFocus(Display* display, Window window, Milliseconds timeout) {
    const Deadline deadline = deadlineIn(timeout);
    while (!hasFocus(display, window)) {
        if (expired(deadline)) return false;
        std::this_thread::sleep_for(pollInterval);
    }
    return true;
}

} // namespace xsession
