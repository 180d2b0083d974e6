/*
 * Starts the program on a headless GNOME or KWin desktop, finds where its canvas lies and reads it
 * back for the shared checks. startDesktopProgram must succeed first: it fills in the session's
 * window, canvas and, at a fractional scale, cornerInPicture, which the later pictures rely on.
 * KWin's window list gives the canvas's place, while on GNOME it is searched for in a picture of
 * the screen. canvasPicture then takes one of two paths, a direct picture at whole scales or one
 * with a margin, cut to size, at fractional scales. Both end in canvasFromBlocks.
 */
#include "program_on_desktop.h"

#include "picture_compare.h"
#include "program_session.h"
#include "x_session_shared.h"

#include <cmath>
#include <thread>

namespace wsession {

using xsession::deadlineIn;
using xsession::expired;
using xsession::patience;

namespace {

// The area that pictures of the whole screen cover; canvasUnderBar finds no canvas outside it.
constexpr int outputWidth = 1024, outputHeight = 768;

std::optional<DesktopWindow> programWindow(Desktop& desktop) {
    for (auto& window : desktopWindows(desktop))
        if (window.appId == programAppId) return window;
    return std::nullopt;
}

// GNOME tells no window's place: the canvas lies under the bar libdecor
// draws, whose top row is the first on the screen that holds a run of
// exactly the canvas's width in one colour (the panel's runs are wider,
// the shadow's rows are gradients).
std::optional<Placement> canvasUnderBar(const Picture& screen) {
    // Rows are searched from the top and each is split into its longest runs of one colour, so 640
    // pixels inside a wider run do not count. A run at (192, 132) puts the canvas at (192, 156),
    // 24 rows lower. A run too low for 480 more rows under the bar is passed over.
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width;) {
            int end = x + 1;
            while (end < screen.width && screen.at(end, y) == screen.at(x, y)) ++end;
            if (end - x == canvasWidth && y + captionBarHeight(DesktopKind::gnome) + canvasHeight <= screen.height)
                return Placement{x, y + captionBarHeight(DesktopKind::gnome), canvasWidth, canvasHeight};
            x = end;
        }
    return std::nullopt;
}

std::optional<Placement> canvasPlace(DesktopProgram& session, const DesktopWindow& window) {
    // KWin's listed place is taken as the canvas itself, without the frame.
    if (session.desktop.options.kind == DesktopKind::kwin)
        return Placement{window.x, window.y, window.width, window.height};
    const auto screen = desktopPicture(session.desktop, 0, 0, outputWidth, outputHeight);
    // nullopt here means not found yet, and startDesktopProgram tries again until its deadline.
    return screen ? canvasUnderBar(*screen) : std::nullopt;
}

// At a fractional scale the canvas's place in the desktop's units need not
// fall on a whole screen pixel, and the desktop rounds it to one. Pictures
// take a margin around the canvas, and the canvas's corner in them is found
// once, under the frame's bar (KWin's frame has no side borders): its first
// row is the first below the bar's colour, its first column the first of
// the bar's last row in that row's colour.
constexpr int fractionalMargin = 2;

std::optional<Picture> pictureWithMargin(DesktopProgram& session) {
    const Placement& canvas = session.canvas;
    return desktopPicture(session.desktop, canvas.x - fractionalMargin, canvas.y - fractionalMargin,
                          canvas.width + 2 * fractionalMargin, canvas.height + 2 * fractionalMargin);
}

std::optional<std::pair<int, int>> canvasCornerUnderBar(const Picture& picture) {
    const int middle = picture.width / 2;
    // The margin reaches up into the bar, so the top row in the middle of the picture has the
    // bar's colour.
    const std::uint32_t bar = picture.at(middle, 0);
    int top = 1;
    while (top < picture.height / 4 && picture.at(middle, top) == bar) ++top;
    const std::uint32_t lastBarRow = picture.at(middle, top - 1);
    int left = 0;
    while (left < picture.width / 4 && picture.at(left, top - 1) != lastBarRow) ++left;
    // The corner should lie only a few pixels in, so a search that runs through a quarter of the
    // picture has met no edge of a bar.
    if (top >= picture.height / 4 || left >= picture.width / 4) return std::nullopt;
    return std::pair{left, top};
}

std::optional<Picture> fractionalCanvasPicture(DesktopProgram& session) {
    const auto picture = pictureWithMargin(session);
    if (!picture) {
        ADD_FAILURE() << "the desktop took no picture of the program's window";
        return std::nullopt;
    }
    const double scale = session.desktop.options.scale;
    // At scale 1.5 the canvas is 960 x 720 screen pixels, at 1.25 it is 800 x 600.
    const int width = static_cast<int>(std::lround(canvasWidth * scale));
    const int height = static_cast<int>(std::lround(canvasHeight * scale));
    const auto [left, top] = session.cornerInPicture;
    // Checked before the copy, which would otherwise read beyond the picture.
    if (left + width > picture->width || top + height > picture->height) {
        ADD_FAILURE() << "a canvas of " << width << " x " << height << " at (" << left << ", " << top
                      << ") does not fit the picture of " << picture->width << " x " << picture->height;
        return std::nullopt;
    }
    // The margin has to go before canvasFromBlocks, which spreads the canvas over the full width
    // and height it is given; extra columns or rows would shift the blocks.
    Picture shown{width, height, {}};
    shown.pixels.reserve(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) shown.pixels.push_back(picture->at(left + x, top + y));
    return canvasFromBlocks(shown, canvasWidth, canvasHeight);
}

// 1 and 2 are whole; 1.25 and 1.5 are fractional.
bool isFractional(double scale) { return scale != std::floor(scale); }

} // namespace

int captionBarHeight(DesktopKind kind) { return kind == DesktopKind::gnome ? 24 : 37; }

void startDesktopProgram(DesktopProgram& session, DesktopOptions options) {
    // An exception from starting the desktop or the program becomes a fatal failure of the test.
    try {
        startDesktop(session.desktop, options);
        session.program = xsession::spawn({xsession::programPath()}, clientEnvironment(session.desktop));
        const auto deadline = deadlineIn(patience);
        std::optional<DesktopWindow> window;
        std::optional<Placement> canvas;
        while (true) {
            // Asked first on each turn, so that a program that ended early is reported with its
            // status and stderr and not as a timeout.
            const auto ended = xsession::waitForExit(session.program, Milliseconds(0));
            ASSERT_FALSE(ended) << "the program ended with status " << *ended
                                << "; its stderr: " << xsession::capturedStderr(session.program);
            window = programWindow(session.desktop);
            // A window without the keyboard is not searched for its canvas, so keys sent after a
            // successful start have a window to go to.
            canvas = window && window->focused ? canvasPlace(session, *window) : std::nullopt;
            if (canvas) {
                // Stored before the stamp is looked for, because pictureWithMargin reads the
                // canvas's place from the session.
                session.window = *window;
                session.canvas = *canvas;
                // Its first stamp, at the canvas's corner: the blocks are
                // the checks' to judge.
                const auto corner = desktopPicture(session.desktop, canvas->x, canvas->y, 1, 1);
                if (corner && corner->at(0, 0) != 0) {
                    // At a whole scale cornerInPicture is not used and keeps its initial value.
                    if (!isFractional(options.scale)) return;
                    const auto margined = pictureWithMargin(session);
                    const auto found = margined ? canvasCornerUnderBar(*margined) : std::nullopt;
                    ASSERT_TRUE(found) << "no canvas under a frame's bar at scale " << options.scale << "; saved "
                                       << xsession::savePicture(*margined,
                                                                WAYLAND_ARTEFACT_DIR "/fractional-start-actual");
                    session.cornerInPicture = *found;
                    return;
                }
            }
            // Tested after a full try, so at least one is made. The message names the first stage
            // the last try did not reach: listed, focused, canvas found, stamp shown.
            if (expired(deadline)) {
                const auto screen = desktopPicture(session.desktop, 0, 0, outputWidth, outputHeight);
                FAIL() << "within " << patience.count() << " ms the program's window was "
                       << (!window            ? "not listed"
                           : !window->focused ? "listed but never had the keyboard"
                           : !canvas          ? "listed but its canvas was not found on the screen"
                                              : "never shown with its first stamp")
                       << "; its stderr: " << xsession::capturedStderr(session.program) << "; saved "
                       << (screen ? xsession::savePicture(*screen, WAYLAND_ARTEFACT_DIR "/desktop-start-actual")
                                  : std::string("no picture of the screen"));
            }
            std::this_thread::sleep_for(Milliseconds(20));
        }
    } catch (const std::exception& failure) {
        FAIL() << failure.what();
    }
}

std::optional<Picture> canvasPicture(DesktopProgram& session) {
    if (isFractional(session.desktop.options.scale)) return fractionalCanvasPicture(session);
    // The place is the one found at the start; a window moved since then would be read at its old
    // place.
    const Placement& canvas = session.canvas;
    const auto picture = desktopPicture(session.desktop, canvas.x, canvas.y, canvas.width, canvas.height);
    if (!picture) {
        ADD_FAILURE() << "the desktop took no picture of the program's window";
        return std::nullopt;
    }
    return canvasFromBlocks(*picture, canvasWidth, canvasHeight);
}

// The result refers to the session and its program, so the session must outlive it.
ProgramUnderTest underTest(DesktopProgram& session) {
    return {[&session] { return canvasPicture(session); },
            [&session](unsigned code, bool down) { setKey(session.desktop, code, down); }, session.program};
}

} // namespace wsession
