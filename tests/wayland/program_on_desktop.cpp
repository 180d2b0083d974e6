#include "program_on_desktop.h"

#include "program_session.h"
#include "picture_compare.h"
#include "x_session_shared.h"

#include <thread>

namespace wsession {

using xsession::deadlineIn;
using xsession::expired;
using xsession::patience;

namespace {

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
    if (session.desktop.options.kind == DesktopKind::kwin)
        return Placement{window.x, window.y, window.width, window.height};
    const auto screen = desktopPicture(session.desktop, 0, 0, outputWidth, outputHeight);
    return screen ? canvasUnderBar(*screen) : std::nullopt;
}

} // namespace

int captionBarHeight(DesktopKind kind) { return kind == DesktopKind::gnome ? 24 : 37; }

void startDesktopProgram(DesktopProgram& session, DesktopOptions options) {
    try {
        startDesktop(session.desktop, options);
        session.program = xsession::spawn({xsession::programPath()}, clientEnvironment(session.desktop));
        const auto deadline = deadlineIn(patience);
        std::optional<DesktopWindow> window;
        std::optional<Placement> canvas;
        while (true) {
            const auto ended = xsession::waitForExit(session.program, Milliseconds(0));
            ASSERT_FALSE(ended) << "the program ended with status " << *ended
                                << "; its stderr: " << xsession::capturedStderr(session.program);
            window = programWindow(session.desktop);
            canvas = window && window->focused ? canvasPlace(session, *window) : std::nullopt;
            if (canvas) {
                session.window = *window;
                session.canvas = *canvas;
                // Its first stamp, at the canvas's corner: the blocks are
                // the checks' to judge.
                const auto corner = desktopPicture(session.desktop, canvas->x, canvas->y, 1, 1);
                if (corner && corner->at(0, 0) != 0) return;
            }
            if (expired(deadline)) {
                const auto screen = desktopPicture(session.desktop, 0, 0, outputWidth, outputHeight);
                FAIL() << "within " << patience.count() << " ms the program's window was "
                << (!window             ? "not listed"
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
    const Placement& canvas = session.canvas;
    const auto picture = desktopPicture(session.desktop, canvas.x, canvas.y, canvas.width, canvas.height);
    if (!picture) {
        ADD_FAILURE() << "the desktop took no picture of the program's window";
        return std::nullopt;
    }
    return canvasFromBlocks(*picture, canvasWidth, canvasHeight);
}

ProgramUnderTest underTest(DesktopProgram& session) {
    return {[&session] { return canvasPicture(session); },
            [&session](unsigned code, bool down) { setKey(session.desktop, code, down); }, session.program};
}

} // namespace wsession
