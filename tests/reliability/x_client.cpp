/*
 * Drives a program's window from outside through Xlib and XTest, over a connection that
 * connectClient opens and the caller owns. That call comes first, because it also installs the
 * error handler that lets a request on a vanished window fail without ending the process.
 * Functions that change something send their request and flush it, but do not wait for the window
 * manager or the program to act. The waiting functions therefore poll the server, with short
 * sleeps, until the state is reached or a deadline passes.
 */
#include "x_client.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace reliability {

namespace {

// Xlib keeps one error handler per process, so errors from all its connections add up here,
// whichever thread the handler runs on.
std::atomic<int> errorCount{0};

// Replaces Xlib's default handler, which would print the error and exit. Xlib ignores the returned
// value; callers notice a failure by the zero or null result of their own request.
int countError(Display*, XErrorEvent*) {
    ++errorCount;
    return 0;
}

// Returns an empty string both for a window without a name and for one that is gone. The name
// belongs to Xlib's allocator, so it is copied and then released with XFree.
std::string windowName(Display* display, Window window) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) == 0 || name == nullptr) return {};
    std::string result = name;
    XFree(name);
    return result;
}

// Searches depth first, testing a window before its children, and returns 0 if nothing matches.
// The title should not be empty, since an unnamed window would match it.
Window searchTree(Display* display, Window window, const std::string& title) {
    if (windowName(display, window) == title) return window;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // A window can vanish between being listed by its parent and being queried here; that branch
    // then counts as having no match.
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) found = searchTree(display, children[i], title);
    if (children != nullptr) XFree(children);
    return found;
}

// Sends a message about the window to the root, where the window manager listens; the two
// substructure masks select it as receiver. Format 32 means the data is read as longs, and those
// not set here stay zero.
void sendToRoot(XClient& client, Window window, const char* type, long first, long second) {
    Display* display = client.get();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, type, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = first;
    event.xclient.data.l[1] = second;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

KeyCode keyCode(XClient& client, const std::string& keysym) {
    const KeySym sym = XStringToKeysym(keysym.c_str());
    // Two failures end in code 0: a name Xlib does not know, and a keysym that no key of this
    // keyboard produces. Only the key is looked up, so no Shift is added for a symbol that needs
    // it.
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(client.get(), sym);
    if (code == 0) throw std::runtime_error("no key for keysym " + keysym);
    return code;
}

} // namespace

XClient connectClient(const std::string& display) {
    XSetErrorHandler(countError);
    // If opening fails the pointer is null, and unique_ptr does not call its closer for null, so
    // the throw below closes nothing.
    XClient client(XOpenDisplay(display.c_str()));
    if (!client) throw std::runtime_error("cannot open display " + display);
    return client;
}

bool waitForWindowManager(XClient& client, std::chrono::milliseconds timeout) {
    Display* display = client.get();
    // A window manager that follows the EWMH standard sets this property on the root window.
    // Passing False creates the atom if needed, so it is valid even before the manager starts.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                              &format, &items, &after, &data);
        if (data != nullptr) XFree(data);
        // Both tests are needed: reading a property that does not exist also succeeds, but with no
        // items.
        if (status == Success && items == 1) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

Window findWindow(XClient& client, const std::string& title, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const Window found = searchTree(client.get(), DefaultRootWindow(client.get()), title);
        // The deadline is tested after the search, so even a zero timeout looks once.
        if (found != 0 || std::chrono::steady_clock::now() >= deadline) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool isViewable(XClient& client, Window window) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(client.get(), window, &attributes) == 0) return false;
    // Viewable means that the window and all its ancestors are mapped, so a window inside an
    // unmapped frame does not count.
    return attributes.map_state == IsViewable;
}

std::optional<std::vector<std::uint32_t>> windowPixels(XClient& client, Window window) {
    constexpr int width = 640;
    constexpr int height = 480;
    // XGetImage raises an X error for a window that is not viewable, so this is asked first. The
    // window can still change in between, hence the null check after the read.
    if (!isViewable(client, window)) return std::nullopt;
    XImage* image = XGetImage(client.get(), window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (image == nullptr) return std::nullopt;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    // Pixels are stored row by row: column 3 of row 2 lands at 2 * 640 + 3 = 1283. The mask drops
    // whatever the server leaves in the top byte.
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            pixels[static_cast<std::size_t>(row) * width + column] =
                static_cast<std::uint32_t>(XGetPixel(image, column, row)) & 0x00FFFFFFu;
    // Frees the image's pixel data along with the structure, so it must follow the copy.
    XDestroyImage(image);
    return pixels;
}

void pressKey(XClient& client, const std::string& keysym) {
    XTestFakeKeyEvent(client.get(), keyCode(client, keysym), True, 0);
    XFlush(client.get());
}

void releaseKey(XClient& client, const std::string& keysym) {
    XTestFakeKeyEvent(client.get(), keyCode(client, keysym), False, 0);
    XFlush(client.get());
}

void holdKey(XClient& client, const std::string& keysym, std::chrono::milliseconds duration) {
    // An unknown key name throws here, before anything is pressed or slept through.
    pressKey(client, keysym);
    std::this_thread::sleep_for(duration);
    releaseKey(client, keysym);
}

void minimise(XClient& client, Window window) {
    // Only asks the window manager to iconify; the window may still be viewable on return.
    XIconifyWindow(client.get(), window, DefaultScreen(client.get()));
    XFlush(client.get());
}

void activate(XClient& client, Window window) {
    // Source 2: a pager acting for the user, which window managers obey
    // without focus-stealing checks.
    sendToRoot(client, window, "_NET_ACTIVE_WINDOW", 2, CurrentTime);
}

bool hasFocus(XClient& client, Window window) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(client.get(), &focus, &revert);
    // Needs an exact match, so focus on the window's frame or on a child counts as not focused.
    return focus == window;
}

bool waitForFocus(XClient& client, Window window, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Focus is tested before the deadline, so a window that already has it succeeds even with a
    // zero timeout.
    while (!hasFocus(client, window)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void sendCloseRequest(XClient& client, Window window) {
    Display* display = client.get();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With no event mask the message goes to the client that created the window, which decides
    // itself whether to close; the window is not destroyed from here.
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

Window createOtherWindow(XClient& client) {
    Display* display = client.get();
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 100, 100, 0, 0, 0);
    XStoreName(display, window, "reliability: another window");
    XMapRaised(display, window);
    // Waits until the server has processed the requests, so the window exists on return. The
    // caller does not destroy the connection first, as closing it removes the window too.
    XSync(display, False);
    return window;
}

} // namespace reliability
