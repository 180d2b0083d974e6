/*
 * Starts the program on an X server of its own, sends it keys and reads its window back to check
 * what it shows. startOrFail fills a ProgramSession step by step, and the functions that take a
 * session rely on that having succeeded. Window contents change asynchronously, so pictures are
 * polled for until patience runs out. Problems are reported through GoogleTest, and a picture that
 * does not match is saved to disk for inspection.
 */
#include "program_session.h"

#include "picture_compare.h"
#include "window_keyboard.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <thread>

namespace xsession {

namespace {

// Parameterised tests have slashes in their names. "Display/NoDisplay.OneLineOnStderrAndStatusOne"
// with the suffix "/Unset" becomes the single directory
// "Display_NoDisplay.OneLineOnStderrAndStatusOne_Unset" rather than three nested ones.
std::string artefactPath(const std::string& what) {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test == nullptr ? "outside-a-test" : std::string(test->test_suite_name()) + "." + test->name();
    for (char& c : name)
        if (c == '/') c = '_';
    return (std::filesystem::path(WINDOW_ARTEFACT_DIR) / name / what).string();
}

// Returns void because the ASSERT macros need it. Members are stored as soon as they exist, so
// when a later step fails the session still owns, and will end, whatever was already started.
void startOrFail(ProgramSession& session, XServerOptions options) {
    const char* windowManager = std::getenv("OMBRELQUAZIT_WINDOW_MANAGER");
    // The variable can only switch the window manager on; any other value leaves the caller's
    // option as it was.
    if (windowManager != nullptr && std::string_view(windowManager) == "openbox") options.windowManager = true;
    session.server = startXServer(options);
    session.channels = channelsAtDepth(options.depth);
    session.x = connect(session.server.display);
    session.program = startProgram(programPath(), session.server.display);
    const auto window = findWindow(session.x.display, programCaption, patience);
    ASSERT_TRUE(window) << "no window captioned " << programCaption
                        << " appeared; the program's stderr: " << capturedStderr(session.program);
    session.window = *window;
    ASSERT_TRUE(waitUntilViewable(session.x.display, session.window, patience))
        << "the program's window was never shown";
    // A key that went down before the window received the keys would not count.
    ASSERT_TRUE(waitForKeyboard(session.x.display, session.window)) << "the program's window never got the keys";
}

} // namespace

std::string programPath() {
    // A variable set to the empty string counts as unset.
    const char* chosen = std::getenv("OMBRELQUAZIT_WINDOW_PROGRAM");
    return chosen != nullptr && *chosen != '\0' ? chosen : OMBRELQUAZIT_PROGRAM;
}

void startProgramSession(ProgramSession& session, XServerOptions options) {
    // The helpers report trouble by throwing. Turning that into a fatal failure lets the caller's
    // ASSERT_NO_FATAL_FAILURE stop the test.
    try {
        startOrFail(session, options);
    } catch (const std::exception& failure) {
        FAIL() << failure.what();
    }
}

testing::AssertionResult picturesMatch(const Picture& actual, const Picture& expected, const std::string& what) {
    const auto mismatch = firstMismatch(actual, expected);
    if (!mismatch) return testing::AssertionSuccess();
    // The name what ends up in the file names, so a second mismatch under the same name in one
    // test overwrites the first one's pictures.
    const std::string base = artefactPath(what);
    const std::string actualFiles = savePicture(actual, base + "-actual");
    const std::string expectedFiles = savePicture(expected, base + "-expected");
    return testing::AssertionFailure() << what << ": " << actual.width << "x" << actual.height << " picture, expected "
                                       << expected.width << "x" << expected.height << "; first bad pixel "
                                       << describe(*mismatch) << "\n  saved " << actualFiles << "\n  and "
                                       << expectedFiles;
}

Picture currentPicture(ProgramSession& session) {
    const Deadline deadline = deadlineIn(patience);
    while (true) {
        if (auto picture = readPicture(session.x.display, session.window)) return *picture;
        if (expired(deadline)) {
            ADD_FAILURE() << "the program's window could not be read within " << patience.count() << " ms";
            // The failure just recorded is not fatal: the test goes on with this default picture,
            // so callers must cope with it.
            return {};
        }
        std::this_thread::sleep_for(Milliseconds(5));
    }
}

std::optional<ColourOffsets> revealField(ProgramSession& session, unsigned long enterKey) {
    setKey(session.x.display, enterKey, true);
    const Deadline deadline = deadlineIn(patience);
    std::optional<Picture> last;
    std::optional<ColourOffsets> offsets;
    while (!offsets && !expired(deadline)) {
        // last is replaced on each round, even by a failed read, so after the loop it holds the
        // outcome of the latest attempt and not the latest picture that could be read.
        last = readPicture(session.x.display, session.window);
        if (last) offsets = offsetsFromPicture(*last, session.channels);
        if (!offsets) std::this_thread::sleep_for(Milliseconds(5));
    }
    // Released before any of the returns below, so that no later step of the test runs with the
    // key still down.
    setKey(session.x.display, enterKey, false);
    if (offsets) return offsets;
    if (!last) {
        ADD_FAILURE() << "the window could not be read while Enter was held";
        return std::nullopt;
    }
    // Report against the offsets that fit the most telling pixels, if any.
    const auto guess = offsetsFittingSamples(*last, session.channels);
    // No complete field was recognised, but offsets that fit the samples give a picture to compare
    // with, so the report can name the first wrong pixel. Without such offsets there is nothing to
    // compare, and only the actual picture is saved.
    if (guess)
        EXPECT_TRUE(picturesMatch(*last, fieldPicture(*guess, session.channels), "held-enter-field"))
            << "the field for offsets " << guess->redOffset << ", " << guess->greenOffset << ", " << guess->blueValue
            << " (the first that fit the sample pixels)";
    else
        ADD_FAILURE() << "with Enter held for " << patience.count() << " ms no field of any offsets showed; saved "
                      << savePicture(*last, artefactPath("held-enter-actual"));
    return std::nullopt;
}

bool giveProgramFocus(ProgramSession& session) {
    // A positive pid here means that the session was started with a window manager.
    if (session.server.windowManager.pid > 0) return activate(session.x.display, session.window);
    return giveFocus(session.x.display, session.window);
}

// The key stays down for the whole wait and is released even if the program has already ended,
// since the server would otherwise go on treating it as held. On timeout the result is nullopt.
std::optional<int> endWithEscape(ProgramSession& session, Milliseconds timeout) {
    setKey(session.x.display, XK_Escape, true);
    const auto status = waitForExit(session.program, timeout);
    setKey(session.x.display, XK_Escape, false);
    return status;
}

} // namespace xsession
