// A window that comes back, from minimised or from under another window,
// shows the whole picture again. Once a held Enter has painted the field,
// the brush's stamps change no cell, so only a repaint of the whole window
// can bring back what the window system dropped while it was hidden.
#include "picture_compare.h"
#include "program_session.h"

#include <X11/Xlib.h>

#include <ostream>
#include <thread>

using namespace xsession;

namespace {

struct HiddenCase {
    const char* name;
    bool minimised; // otherwise covered by another window, which then goes
};

void PrintTo(const HiddenCase& c, std::ostream* out) { *out << c.name; }

class HiddenWindow : public testing::TestWithParam<HiddenCase> {};

bool waitUntilHidden(Display* display, Window window) {
    const Deadline deadline = deadlineIn(patience);
    while (isViewable(display, window))
        if (expired(deadline))
            return false;
        else
            std::this_thread::sleep_for(Milliseconds(10));
    return true;
}

// An override-redirect window, which the window manager leaves where it
// is put: over the whole screen, for long enough to be drawn.
void coverAndUncover(Display* display) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(display, DefaultScreen(display));
    const Window cover = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 1024, 768, 0, CopyFromParent,
                                       InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, cover);
    XSync(display, False);
    std::this_thread::sleep_for(Milliseconds(200));
    XDestroyWindow(display, cover);
    XSync(display, False);
}

TEST_P(HiddenWindow, ComesBackWithTheWholeField) {
    ProgramSession session;
    ASSERT_NO_FATAL_FAILURE(startProgramSession(session, {.windowManager = true}));
    Display* display = session.x.display;
    ASSERT_TRUE(activate(display, session.window)) << "the window never became active";
    const auto offsets = revealField(session);
    ASSERT_TRUE(offsets);
    const Picture field = fieldPicture(*offsets);

    if (GetParam().minimised) {
        minimise(display, session.window);
        ASSERT_TRUE(waitUntilHidden(display, session.window)) << "the window was not minimised";
        std::this_thread::sleep_for(Milliseconds(200));
        ASSERT_TRUE(activate(display, session.window)) << "the window was not restored";
    } else {
        coverAndUncover(display);
    }

    const Deadline deadline = deadlineIn(patience);
    Picture shown = currentPicture(session);
    while (firstMismatch(shown, field) && !expired(deadline)) {
        std::this_thread::sleep_for(Milliseconds(10));
        shown = currentPicture(session);
    }
    EXPECT_TRUE(picturesMatch(shown, field, "after-" + std::string(GetParam().name)));
    EXPECT_EQ(endWithEscape(session), 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, HiddenWindow,
                         testing::Values(HiddenCase{"Minimised", true}, HiddenCase{"Covered", false}),
                         [](const testing::TestParamInfo<HiddenCase>& info) { return std::string(info.param.name); });

} // namespace
