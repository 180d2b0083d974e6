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
    const auto background = swayPicture(session.sway, 0, 0, 1, 1);
    if (!background) return std::nullopt;
    const std::uint32_t backgroundColour = background->at(0, 0);
    const auto deadline = deadlineIn(patience);
    while (!expired(deadline)) {
        auto window = waitForWindowOf(session.sway, pid, Milliseconds(0));
        const auto canvas =
            window ? swayPicture(session.sway, window->x, window->y, window->width, window->height) : std::nullopt;
        if (canvas && canvas->at(0, 0) != 0 &&
            std::find(canvas->pixels.begin(), canvas->pixels.end(), backgroundColour) == canvas->pixels.end())
            return window;
        std::this_thread::sleep_for(xsession::pollInterval);
    }
    return std::nullopt;
}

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
        const auto ended = xsession::waitForExit(program, Milliseconds(0));
        ASSERT_FALSE(ended) << "the program ended with status " << *ended
                            << " before its window appeared; its stderr: " << xsession::capturedStderr(program);
        ASSERT_FALSE(!found && expired(deadline))
            << "no window of the program appeared in sway's tree within " << patience.count()
            << " ms; its stderr: " << xsession::capturedStderr(program);
    }
    const auto shown = waitUntilShown(session, program.pid);
    ASSERT_TRUE(shown) << "the program's window was never shown; its stderr: " << xsession::capturedStderr(program);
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

void startAnotherProgram(SwayProgram& session, Process& program, SwayWindow& window) {
    try {
        startShown(session, program, window);
    } catch (const std::exception& failure) {
        FAIL() << failure.what();
    }
}

std::optional<Picture> blocksToPixels(const Picture& picture, int scale) {
    if (scale == 1) return picture;
    Picture pixels{picture.width / scale, picture.height / scale, {}};
    pixels.pixels.resize(static_cast<std::size_t>(pixels.width) * pixels.height);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x) {
            const std::uint32_t colour = picture.at(x * scale, y * scale);
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx)
                    if (picture.at(x * scale + dx, y * scale + dy) != colour) {
                        ADD_FAILURE() << "the " << scale << " x " << scale << " block of canvas pixel (" << x << ", "
                                      << y << ") is not one colour: 0x" << std::hex << colour << " at its corner, 0x"
                                      << picture.at(x * scale + dx, y * scale + dy) << std::dec << " at (" << dx << ", "
                                      << dy << "); saved "
                                      << xsession::savePicture(picture, WAYLAND_ARTEFACT_DIR "/blocks-actual");
                        return std::nullopt;
                    }
            pixels.pixels[static_cast<std::size_t>(y) * pixels.width + x] = colour;
        }
    return pixels;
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

std::optional<ColourOffsets> revealField(SwayProgram& session, unsigned code) {
    return revealField(session, session.window, code);
}

std::optional<ColourOffsets> revealField(SwayProgram& session, const SwayWindow& window, unsigned code) {
    setKey(session.sway, code, true);
    const auto deadline = deadlineIn(patience);
    std::optional<Picture> last;
    std::optional<ColourOffsets> offsets;
    while (!offsets && !expired(deadline)) {
        last = canvasPicture(session, window);
        if (!last) break;
        offsets = xsession::offsetsFromPicture(*last);
    }
    setKey(session.sway, code, false);
    if (offsets || !last) return offsets;
    const auto guess = xsession::offsetsFittingSamples(*last);
    if (guess)
        EXPECT_TRUE(xsession::picturesMatch(*last, xsession::fieldPicture(*guess), "held-enter-field"))
            << "the field for offsets " << offsetsText(*guess) << " (the first that fit the sample pixels)";
    else
        ADD_FAILURE() << "with key " << code << " held for " << patience.count()
                      << " ms no field of any offsets showed; saved "
                      << xsession::savePicture(*last, WAYLAND_ARTEFACT_DIR "/held-enter-actual");
    return std::nullopt;
}

testing::AssertionResult noWholeFieldFor(const SwayProgram& session, Milliseconds time) {
    const auto deadline = deadlineIn(time);
    do {
        const auto picture = canvasPicture(session);
        if (!picture) return testing::AssertionFailure() << "the canvas could not be read";
        if (const auto offsets = xsession::offsetsFromPicture(*picture))
            return testing::AssertionFailure() << "the whole field of offsets " << offsetsText(*offsets) << " showed";
    } while (!expired(deadline));
    return testing::AssertionSuccess();
}

std::optional<int> endWithEscape(SwayProgram& session, Milliseconds timeout) {
    setKey(session.sway, keyEsc, true);
    const auto status = xsession::waitForExit(session.program, timeout);
    setKey(session.sway, keyEsc, false);
    return status;
}

bool focusWindow(const SwayProgram& session, long id) {
    const auto result = swaymsg(session.sway, {"[con_id=" + std::to_string(id) + "]", "focus"});
    return result.status == 0 && waitForFocus(session, id);
}

std::string offsetsText(ColourOffsets offsets) {
    return std::to_string(offsets.redOffset) + ", " + std::to_string(offsets.greenOffset) + ", " +
           std::to_string(offsets.blueValue);
}

} // namespace wsession
