// The real program when its display is missing, refuses it or dies under
// it, and when its window is minimised or loses the focus.
#include "field_oracle.h"
#include "picture_compare.h"
#include "program_session.h"
#include "x_session.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <thread>

namespace {

using namespace xsession;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct RefusedCase {
    const char* name;
    enum { noDisplay, noServer, wrongCookie } kind;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class DisplayRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(DisplayRefused, OneLineOnStderrAndStatusOneAtOnce) {
    std::optional<XServer> server;
    std::optional<CookieFile> cookie;
    std::optional<CookieFile> otherCookie;
    std::optional<std::string> display;
    EnvironmentEntries extra;
    switch (GetParam().kind) {
    case RefusedCase::noDisplay:
        break;
    case RefusedCase::noServer:
        display = unusedDisplay();
        break;
    case RefusedCase::wrongCookie:
        cookie.emplace();
        otherCookie.emplace();
        server = startXServer({.windowManager = false, .authFile = cookie->path});
        display = server->display;
        extra.emplace_back("XAUTHORITY", otherCookie->path);
        break;
    }
    const auto start = Clock::now();
    Process program = startProgram(programPath(), display, extra);
    const auto status = waitForExit(program, 5s);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    ASSERT_TRUE(status) << "still running after 5 s";
    EXPECT_EQ(*status, 1);
    const std::string text = capturedStderr(program);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << "stderr was:\n" << text;
    EXPECT_EQ(text.back(), '\n') << "stderr was:\n" << text;
    EXPECT_NE(text.find("ombrelquazit"), std::string::npos) << "stderr was:\n" << text;
    EXPECT_TRUE(text.find("window") != std::string::npos || text.find("display") != std::string::npos)
        << "the message does not say what failed:\n"
        << text;
    RecordProperty("elapsed_ms", static_cast<int>(elapsed.count()));
}

INSTANTIATE_TEST_SUITE_P(Faults, DisplayRefused,
                         testing::Values(RefusedCase{"DisplayUnset", RefusedCase::noDisplay},
                                         RefusedCase{"NoServerOnTheDisplay", RefusedCase::noServer},
                                         RefusedCase{"CookieTheServerDoesNotKnow", RefusedCase::wrongCookie}),
                         [](const auto& info) { return std::string(info.param.name); });

Window waitForProgramWindow(const Connection& client, const Process& program) {
    const auto window = findWindow(client.display, programCaption, patience);
    EXPECT_TRUE(window) << "no window appeared; stderr: " << capturedStderr(program);
    return window.value_or(0);
}

TEST(DisplayLost, ServerKilledUnderTheProgramEndsItWithAMessage) {
    XServer server = startXServer();
    Process program = startProgram(programPath(), server.display);
    {
        const Connection client = connect(server.display);
        ASSERT_NE(waitForProgramWindow(client, program), 0u);
    } // our own connection must not be the one that dies of it
    // SIGKILL: the server gets no chance to close its clients' connections.
    kill(server.server.pid, SIGKILL);
    ASSERT_TRUE(waitForExit(server.server, 5s)) << "Xvfb outlived SIGKILL";
    const auto status = waitForExit(program, 5s);
    ASSERT_TRUE(status) << "still running 5 s after its display died";
    EXPECT_NE(*status, 0);
    EXPECT_LT(*status, 128) << "ended by a signal, not by itself";
    EXPECT_FALSE(capturedStderr(program).empty());
}

// How many pixels lit in before show another colour in after: none unless
// the canvas was cleared, as a restart does.
long changedLitPixels(const Picture& before, const Picture& after) {
    long count = 0;
    for (std::size_t i = 0; i < before.pixels.size(); ++i)
        count += before.pixels[i] != 0 && after.pixels[i] != before.pixels[i];
    return count;
}

// The window manager's two ways of making the window inactive, and of
// making it active again.
struct InactiveCase {
    const char* name;
    bool minimised; // otherwise the focus goes to another window
};

void PrintTo(const InactiveCase& c, std::ostream* out) { *out << c.name; }

class InactiveWindow : public testing::TestWithParam<InactiveCase> {
protected:
    void SetUp() override {
        server = startXServer({.windowManager = true});
        program = startProgram(programPath(), server.display);
        client = connect(server.display);
        window = waitForProgramWindow(client, program);
        ASSERT_NE(window, 0u);
        if (!waitForFocus(client.display, window, 2s)) requestActivation(client.display, window);
        ASSERT_TRUE(waitForFocus(client.display, window, 5s)) << "the window never got the focus";
    }

    std::optional<Picture> picture() const { return readPicture(client.display, window); }

    // Restarts go on until a pass samples the release of Space: a picture
    // of the canvas once nothing lit has gone from it over half a second.
    // After a long hold the brush may swing wholly off the canvas, which
    // then stays as it is.
    std::optional<Picture> settledPicture() const {
        std::optional<Picture> settled = picture();
        for (const auto deadline = Clock::now() + 15s; settled && Clock::now() < deadline;) {
            std::optional<Picture> last = settled;
            int steps = 0;
            for (; steps < 5; ++steps) {
                std::this_thread::sleep_for(100ms);
                const auto next = picture();
                if (!next) return std::nullopt;
                const bool grewOnly = changedLitPixels(*last, *next) == 0;
                last = next;
                if (!grewOnly) break;
            }
            settled = last;
            if (steps == 5) return settled;
        }
        return std::nullopt;
    }

    XServer server;
    Process program;
    Connection client;
    Window window = 0;
};

TEST_P(InactiveWindow, KeysReadAsNotHeldUntilTheWindowIsActiveAgain) {
    // A held Space speeds the brush up, so that afterwards it reveals the
    // canvas only slowly and a whole-field paint stands out. How fast it
    // gets depends on how many frames the machine runs while Space is held,
    // so Space is held again until the brush is slow enough to tell.
    std::optional<Picture> before;
    long allowedGrowth = 0;
    for (int hold = 0; hold < 8; ++hold) {
        tapKey(client.display, XK_space, 2000ms);
        const std::optional<Picture> settled = settledPicture();
        ASSERT_TRUE(settled) << "the canvas did not settle after Space was released";
        // The brush's own pace over as long as the inactive phase below takes.
        std::this_thread::sleep_for(1600ms);
        before = picture();
        ASSERT_TRUE(before);
        const long dark = canvasWidth * canvasHeight - litCount(*before);
        allowedGrowth = 2 * (litCount(*before) - litCount(*settled)) + 5000;
        if (dark > allowedGrowth) break;
        before.reset();
    }
    ASSERT_TRUE(before) << "the brush reveals the canvas too fast to tell a whole-field paint";

    Window other = 0;
    if (GetParam().minimised) {
        minimise(client.display, window);
        const auto deadline = Clock::now() + 5s;
        while (isViewable(client.display, window) && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
        ASSERT_FALSE(isViewable(client.display, window)) << "the window was not minimised";
    } else {
        other = createFocusWindow(client.display);
        requestActivation(client.display, other);
        ASSERT_TRUE(waitForFocus(client.display, other, 5s)) << "the other window did not get the focus";
    }
    std::this_thread::sleep_for(100ms);
    for (const unsigned long key : {XK_Return, XK_KP_Enter, XK_space, XK_Escape}) tapKey(client.display, key, 300ms);
    std::this_thread::sleep_for(200ms);
    ASSERT_FALSE(waitForExit(program, 0ms)) << "Esc ended the program while its window was inactive";

    requestActivation(client.display, window);
    ASSERT_TRUE(waitForFocus(client.display, window, 5s)) << "the window did not get the focus back";
    // The window comes back black and is repainted by the next passes; it
    // can be read only once the window manager has it whole on the screen.
    // The brush only adds pixels, so every pixel lit before must come back
    // unless a restart cleared the canvas.
    std::optional<Picture> after;
    long changed = -1;
    for (const auto deadline = Clock::now() + 3s; changed != 0 && Clock::now() < deadline;) {
        std::this_thread::sleep_for(20ms);
        after = picture();
        if (after) changed = changedLitPixels(*before, *after);
    }
    ASSERT_TRUE(after) << "the window cannot be read after it was activated";
    EXPECT_EQ(changed, 0) << "pixels lit before are gone: Space restarted the pattern while inactive, or the "
                             "window was not repainted";
    // A whole-field paint would add every dark pixel at once.
    EXPECT_LE(litCount(*after) - litCount(*before), allowedGrowth) << "Enter painted while inactive";
    EXPECT_FALSE(offsetsFromPicture(*after)) << "Enter painted the whole field while inactive";

    setKey(client.display, XK_Return, true);
    std::optional<ColourOffsets> offsets;
    const auto deadline = Clock::now() + 5s;
    while (!offsets && Clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
        if (const auto shown = picture()) offsets = offsetsFromPicture(*shown);
    }
    setKey(client.display, XK_Return, false);
    EXPECT_TRUE(offsets) << "a held Enter did not paint the field once the window was active again";

    tapKey(client.display, XK_Escape, 100ms);
    const auto status = waitForExit(program, 5s);
    ASSERT_TRUE(status) << "Esc did not end the program once the window was active again";
    EXPECT_EQ(*status, 0) << "stderr: " << capturedStderr(program);
}

INSTANTIATE_TEST_SUITE_P(Faults, InactiveWindow,
                         testing::Values(InactiveCase{"Minimised", true}, InactiveCase{"FocusElsewhere", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
