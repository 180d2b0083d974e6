// A window manager may force the window to another size, ignoring its
// fixed-size hints (fluxbox does for a plain resize request). The canvas
// then stays at the window's top-left corner, exact as far as it fits, and
// everything else is black: after the resize, and again after another
// window has covered part of it.
#include "desktop_session.h"

#include <X11/Xlib.h>

#include <thread>

using namespace xsession;

namespace {

struct ForcedSize {
    const char* name;
    int width, height;
};

void PrintTo(const ForcedSize& s, std::ostream* out) { *out << s.name; }

class ForcedSizes : public testing::TestWithParam<ForcedSize> {};

Picture fieldInWindow(ColourOffsets offsets, int width, int height) {
    const Picture field = fieldPicture(offsets);
    Picture picture{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    for (int y = 0; y < std::min(height, field.height); ++y)
        for (int x = 0; x < std::min(width, field.width); ++x)
            picture.pixels[static_cast<std::size_t>(y) * width + x] = field.at(x, y);
    return picture;
}

// Polls until the window shows expected, or fails with the last picture saved.
testing::AssertionResult showsInTime(ProgramSession& session, const Picture& expected, const std::string& what) {
    std::optional<Picture> last;
    for (const Deadline deadline = deadlineIn(patience); !expired(deadline);) {
        last = readPicture(session.x.display, session.window);
        if (last && last->width == expected.width && last->height == expected.height && last->pixels == expected.pixels)
            return testing::AssertionSuccess();
        std::this_thread::sleep_for(Milliseconds(10));
    }
    if (!last) return testing::AssertionFailure() << what << ": the window could not be read";
    return picturesMatch(*last, expected, what);
}

// A plain white window over part of ours and beyond its bottom-right
// corner, which the window manager leaves alone; shown, then taken away.
void coverAndUncover(Display* display, Window window) {
    const auto geometry = clientGeometry(display, window);
    if (!geometry) return;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(display, DefaultScreen(display));
    const Window cover = XCreateWindow(display, DefaultRootWindow(display), geometry->x + geometry->width / 2,
                                       geometry->y + geometry->height / 2, static_cast<unsigned>(geometry->width),
                                       static_cast<unsigned>(geometry->height), 0, CopyFromParent, InputOutput,
                                       CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, cover);
    XSync(display, False);
    std::this_thread::sleep_for(Milliseconds(100));
    XDestroyWindow(display, cover);
    XSync(display, False);
}

TEST_P(ForcedSizes, CanvasAtTheTopLeftAndBlackAround) {
    ProgramSession session;
    XServerOptions options;
    options.windowManager = true;
    options.windowManagerName = "fluxbox";
    options.width = 1600; // room for the larger sizes, which XGetImage needs on the screen
    options.height = 1200;
    ASSERT_NO_FATAL_FAILURE(startProgramSession(session, options));
    const auto offsets = revealField(session);
    ASSERT_TRUE(offsets);

    const auto [name, width, height] = GetParam();
    XResizeWindow(session.x.display, session.window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(session.x.display, False);
    const Picture expected = fieldInWindow(*offsets, width, height);
    EXPECT_TRUE(showsInTime(session, expected, "after-resize"));
    coverAndUncover(session.x.display, session.window);
    EXPECT_TRUE(showsInTime(session, expected, "after-expose"));
    EXPECT_EQ(endWithEscape(session), 0);
    EXPECT_EQ(capturedStderr(session.program), "");
}

INSTANTIATE_TEST_SUITE_P(Desktop, ForcedSizes,
                         testing::Values(ForcedSize{"Larger", 900, 700}, ForcedSize{"Smaller", 320, 200},
                                         ForcedSize{"WiderButShorter", 1000, 300}),
                         [](const testing::TestParamInfo<ForcedSize>& info) { return std::string(info.param.name); });

} // namespace
