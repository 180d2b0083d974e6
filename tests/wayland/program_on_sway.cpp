/*
 * Starts the program on a headless sway, waits until it is really on the screen with the keyboard,
 * and reads its canvas back for the shared checks. startShown does the waiting in three stages:
 * the window is in sway's tree, its canvas is drawn, it has the focus. Each stage has its own
 * deadline. startSwayProgram must come first, as it starts sway and stores the scale that later
 * pictures are divided by; startAnotherProgram then adds further programs to the same sway. The
 * overloads that take a session wrap it with underTest and pass it to the shared checks.
 */
#include "program_on_sway.h"

#include "picture_compare.h"
#include "x_session_shared.h"

#include <algorithm>
#include <cstdio>
#include <thread>

namespace wsession {

using xsession::deadlineIn;
using xsession::expired;
using xsession::patience;

namespace {

// Shown: the window's first stamp, at the canvas's corner, is lit, and no
// pixel of the canvas shows sway's background any more (its colour is taken
// at the output's corner, which a centred window leaves free).
// The tree is read each time: sway places the window on its first frame.
std::optional<SwayWindow> waitUntilShown(const SwayProgram& session, int pid) {
    // Taken once, before the polling; without this colour the wait cannot tell a drawn canvas from
    // an empty place.
    const auto background = swayPicture(session.sway, 0, 0, 1, 1);
    if (!background) return std::nullopt;
    const std::uint32_t backgroundColour = background->at(0, 0);
    const auto deadline = deadlineIn(patience);
    while (!expired(deadline)) {
        auto window = waitForWindowOf(session.sway, pid, Milliseconds(0));
        const auto canvas =
            window ? swayPicture(session.sway, window->x, window->y, window->width, window->height) : std::nullopt;
        // One lit corner is not enough: a single pixel of background left anywhere in the canvas
        // means another try.
        if (canvas && canvas->at(0, 0) != 0 &&
            std::find(canvas->pixels.begin(), canvas->pixels.end(), backgroundColour) == canvas->pixels.end())
            return window;
        std::this_thread::sleep_for(xsession::pollInterval);
    }
    return std::nullopt;
}

// Reads the tree anew on each turn; an id that is not listed counts as not focused and ends in
// false at the deadline.
bool waitForFocus(const SwayProgram& session, long id) {
    const auto deadline = deadlineIn(patience);
    while (!expired(deadline)) {
        for (const auto& window : swayWindows(session.sway))
            if (window.id == id && window.focused) return true;
        std::this_thread::sleep_for(xsession::pollInterval);
    }
    return false;
}

void startShown(SwayProgram& session, Process& program, SwayWindow& window) {
    program = xsession::spawn({xsession::programPath()}, clientEnvironment(session.sway));
    const auto deadline = deadlineIn(patience);
    for (std::optional<SwayWindow> found; !found;) {
        found = waitForWindowOf(session.sway, program.pid, Milliseconds(0));
        // Asked even when a window was found, so a program that showed one and ended at once fails
        // here with its status.
        const auto ended = xsession::waitForExit(program, Milliseconds(0));
        ASSERT_FALSE(ended) << "the program ended with status " << *ended
                            << " before its window appeared; its stderr: " << xsession::capturedStderr(program);
        // A window found on the last look still counts, even if the deadline has passed by then.
        ASSERT_FALSE(!found && expired(deadline))
            << "no window of the program appeared in sway's tree within " << patience.count()
            << " ms; its stderr: " << xsession::capturedStderr(program);
    }
    const auto shown = waitUntilShown(session, program.pid);
    ASSERT_TRUE(shown) << "the program's window was never shown; its stderr: " << xsession::capturedStderr(program);
    // The window from waitUntilShown is kept, not the one found first, whose place may be from
    // before the first frame.
    window = *shown;
    ASSERT_TRUE(waitForFocus(session, window.id)) << "the program's window never got the keyboard";
}

} // namespace

void startSwayProgram(SwayProgram& session, SwayOptions options) {
    try {
        session.scale = options.scale;
        startSway(session.sway, options);
        startShown(session, session.program, session.window);
    } catch (const std::exception& failure) {
        FAIL() << failure.what();
    }
}

// The caller keeps the process and window; session.window and session.program still mean the first
// program.
void startAnotherProgram(SwayProgram& session, Process& program, SwayWindow& window) {
    try {
        startShown(session, program, window);
    } catch (const std::exception& failure) {
        FAIL() << failure.what();
    }
}

std::optional<Picture> blocksToPixels(const Picture& picture, int scale) {
    // At scale 2 a picture of 1280 x 960 gives a canvas of 640 x 480, each pixel from a 2 x 2
    // block.
    return canvasFromBlocks(picture, picture.width / scale, picture.height / scale);
}

std::optional<Picture> canvasPicture(const SwayProgram& session, const SwayWindow& window) {
    const auto picture = swayPicture(session.sway, window.x, window.y, window.width, window.height);
    if (!picture) {
        ADD_FAILURE() << "grim could not read the program's window";
        return std::nullopt;
    }
    return blocksToPixels(*picture, session.scale);
}

std::optional<Picture> canvasPicture(const SwayProgram& session) { return canvasPicture(session, session.window); }

ProgramUnderTest underTest(SwayProgram& session, const SwayWindow& window, Process& program) {
    // The window is copied, so its place stays that of this call, while session and program are
    // held by reference and must outlive the result.
    return {[&session, window] { return canvasPicture(session, window); },
            [&session](unsigned code, bool down) { setKey(session.sway, code, down); }, program};
}

ProgramUnderTest underTest(SwayProgram& session) { return underTest(session, session.window, session.program); }

std::optional<ColourOffsets> revealField(SwayProgram& session, unsigned code) {
    // Resolves to the shared revealField, which takes a ProgramUnderTest, and not to this
    // overload; the two functions below work the same way.
    return revealField(underTest(session), code);
}

testing::AssertionResult noWholeFieldFor(SwayProgram& session, Milliseconds time) {
    return noWholeFieldFor(underTest(session), time);
}

std::optional<int> endWithEscape(SwayProgram& session, Milliseconds timeout) {
    return endWithEscape(underTest(session), timeout);
}

bool focusWindow(const SwayProgram& session, long id) {
    const auto result = swaymsg(session.sway, {"[con_id=" + std::to_string(id) + "]", "focus"});
    // A status of 0 says only that sway took the command, so the tree is watched until it shows
    // the focus; keys sent after true go to this window.
    return result.status == 0 && waitForFocus(session, id);
}

} // namespace wsession
