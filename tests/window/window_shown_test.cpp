// A window manager that is still starting can lose a request to show a
// window (openbox does). The program must ask again, not wait for ever with
// no window on the screen.
#include "program_session.h"
#include "window_keyboard.h"

#include <X11/Xlib.h>

#include <atomic>
#include <thread>

using namespace xsession;

namespace {

// Takes over the display as a window manager does and grants every request
// to map a window but the first.
struct ForgetfulManager {
    Connection own;
    std::atomic<bool> stop{false};
    std::atomic<int> mapRequests{0};
    std::thread events;

    explicit ForgetfulManager(const std::string& display) : own(connect(display)) {
        XSelectInput(own.display, DefaultRootWindow(own.display), SubstructureRedirectMask);
        XSync(own.display, False);
        events = std::thread([this] { run(); });
    }

    ForgetfulManager(const ForgetfulManager&) = delete;
    ForgetfulManager& operator=(const ForgetfulManager&) = delete;
    ForgetfulManager(ForgetfulManager&&) = delete;
    ForgetfulManager& operator=(ForgetfulManager&&) = delete;

    ~ForgetfulManager() {
        stop = true;
        events.join();
    }

    void run() {
        while (!stop) {
            while (XPending(own.display) > 0) {
                XEvent event;
                XNextEvent(own.display, &event);
                if (event.type == MapRequest && mapRequests++ > 0) XMapWindow(own.display, event.xmaprequest.window);
                if (event.type == ConfigureRequest) {
                    const XConfigureRequestEvent& request = event.xconfigurerequest;
                    XWindowChanges changes{
                        request.x,     request.y,     request.width, request.height, request.border_width,
                        request.above, request.detail};
                    XConfigureWindow(own.display, request.window, static_cast<unsigned>(request.value_mask), &changes);
                }
            }
            XFlush(own.display);
            std::this_thread::sleep_for(Milliseconds(5));
        }
    }
};

TEST(WindowShown, AfterTheWindowManagerLostTheFirstRequest) {
    ProgramSession session;
    session.server = startXServer();
    ForgetfulManager manager(session.server.display);
    session.x = connect(session.server.display);
    session.program = startProgram(programPath(), session.server.display);
    const auto window = findWindow(session.x.display, programCaption, patience);
    ASSERT_TRUE(window) << "no window appeared; the program's stderr: " << capturedStderr(session.program);
    session.window = *window;
    EXPECT_TRUE(waitUntilViewable(session.x.display, session.window, patience))
        << "the window was not shown after " << manager.mapRequests << " requests to map it";
    EXPECT_GE(manager.mapRequests, 2);
    // An Esc that went down before the window received the keys would not count.
    ASSERT_TRUE(waitForKeyboard(session.x.display, session.window)) << "the window never got the keys";
    EXPECT_EQ(endWithEscape(session), 0);
}

} // namespace
