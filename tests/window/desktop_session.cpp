/*
 * Brings up an X server, prepares it with client programs, starts the program on it and leaves a
 * session whose window is shown and has the keyboard. The other functions work on that started
 * session: they hold keys by X keycode and read pictures of the window until it shows what they
 * wait for or a deadline passes. They share no state but the session handed to them, so
 * startDesktopSession must have succeeded first.
 */
#include "desktop_session.h"

#include "picture_compare.h"
#include "window_keyboard.h"

#include <X11/Xlib.h>

#include <thread>

namespace xsession {

namespace {

std::string joined(const ClientCommand& command) {
    std::string text;
    for (const auto& word : command) text += (text.empty() ? "" : " ") + word;
    return text;
}

// Returns void because the ASSERT macros leave by a plain return. Each step fills its part of the
// session, and a failure leaves the later parts unset.
void startOrFail(ProgramSession& session, const DesktopSetup& setup) {
    session.server = startXServer(setup.server);
    // The screen is a plain suffix: ":7" with ".1" gives ":7.1", and an empty one keeps the
    // server's default screen.
    const std::string display = session.server.display + setup.screen;
    session.x = connect(display);
    for (const ClientCommand& command : setup.before)
        ASSERT_EQ(runClient(display, command), 0) << joined(command) << " failed";
    session.program = startProgram(OMBRELQUAZIT_PROGRAM, display);
    const auto window = findWindow(session.x.display, programCaption, patience);
    ASSERT_TRUE(window) << "no window captioned " << programCaption << " appeared on " << display
                        << "; the program's stderr: " << capturedStderr(session.program);
    session.window = *window;
    ASSERT_TRUE(waitUntilViewable(session.x.display, session.window, patience))
        << "the program's window was never shown";
    // A key that went down before the window received the keys would not count.
    ASSERT_TRUE(waitForKeyboard(session.x.display, session.window)) << "the program's window never got the keys";
}

} // namespace

void startDesktopSession(ProgramSession& session, const DesktopSetup& setup) {
    // An exception that escaped would skip the caller's ASSERT_NO_FATAL_FAILURE, so it becomes a
    // fatal failure here.
    try {
        startOrFail(session, setup);
    } catch (const std::exception& failure) {
        FAIL() << failure.what();
    }
}

std::optional<ColourOffsets> fieldForKeycode(ProgramSession& session, unsigned keycode) {
    return fieldSoonForKeycode(session, keycode, patience);
}

bool sendTheBrushAway(ProgramSession& session, unsigned spaceKeycode) {
    setKeycode(session.x.display, spaceKeycode, true);
    std::this_thread::sleep_for(Milliseconds(1000));
    setKeycode(session.x.display, spaceKeycode, false);
    // One percent of the canvas, 3072 pixels, so a few lit pixels still count as dark.
    constexpr long mostLit = 640L * 480L / 100;
    std::optional<Picture> picture;
    for (const Deadline deadline = deadlineIn(patience); !expired(deadline);) {
        picture = readPicture(session.x.display, session.window);
        if (picture && litCount(*picture) <= mostLit) return true;
        std::this_thread::sleep_for(Milliseconds(5));
    }
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    // Without a last picture or a running test no failure is recorded, so callers must check the
    // result.
    if (picture && test != nullptr)
        ADD_FAILURE() << "the canvas never went dark after a long Space; the last picture had " << litCount(*picture)
                      << " pixels lit, saved "
                      << savePicture(*picture, std::string(WINDOW_ARTEFACT_DIR "/") + test->test_suite_name() + "." +
                                                   test->name() + "-brush-away");
    return false;
}

std::optional<ColourOffsets> fieldSoonForKeycode(ProgramSession& session, unsigned keycode, Milliseconds within) {
    setKeycode(session.x.display, keycode, true);
    std::optional<ColourOffsets> offsets;
    for (const Deadline deadline = deadlineIn(within); !offsets && !expired(deadline);) {
        if (const auto picture = readPicture(session.x.display, session.window)) offsets = offsetsFromPicture(*picture);
        if (!offsets) std::this_thread::sleep_for(Milliseconds(5));
    }
    // Released on success and on timeout alike, so the next key is not pressed while this one is
    // down.
    setKeycode(session.x.display, keycode, false);
    return offsets;
}

std::optional<std::uint32_t> shownColour(Display* display, Window window, unsigned long pixel) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0) return std::nullopt;
    XColor colour{};
    colour.pixel = pixel;
    XQueryColor(display, attributes.colormap, &colour);
    // X gives 16 bits a channel and the high byte is kept: red 0xFFFF, green 0x8080, blue 0 become
    // 0xFF8000.
    return static_cast<std::uint32_t>(colour.red >> 8) << 16 | static_cast<std::uint32_t>(colour.green >> 8) << 8 |
           static_cast<std::uint32_t>(colour.blue >> 8);
}

} // namespace xsession
