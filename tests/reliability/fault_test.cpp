// The real program when its display is missing, refuses it or dies under
// it, and when its window is minimised or loses the focus.
// Before Xlib, whose macros (None, Bool, True) clash with it.
#include <gtest/gtest.h>

#include "child_process.h"
#include "field_match.h"
#include "x_client.h"
#include "x_server.h"

#include <signal.h>

#include <chrono>
#include <fstream>
#include <random>
#include <thread>

namespace {

using namespace reliability;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string caption = "Morvek Sablethorn \"Ombrelquazit\"";

Child startProgram(std::map<std::string, std::optional<std::string>> environment) {
    return startChild({{OMBRELQUAZIT_PROGRAM}, std::move(environment), {}});
}

// A file in the format of ~/.Xauthority with one random cookie valid for
// any display.
struct CookieFile {
    std::string path = "/tmp/reliability-cookie-" + std::to_string(getpid()) + "-" + std::to_string(rand());
    explicit CookieFile() {
        std::ofstream file(path, std::ios::binary);
        auto field = [&file](const std::string& bytes) {
            file.put(static_cast<char>(bytes.size() >> 8)).put(static_cast<char>(bytes.size() & 0xFF)) << bytes;
        };
        file.put(static_cast<char>(0xFF)).put(static_cast<char>(0xFF)); // any address family
        field("");
        field("");
        field("MIT-MAGIC-COOKIE-1");
        std::random_device random;
        std::string cookie(16, '\0');
        for (char& c : cookie) c = static_cast<char>(random());
        field(cookie);
    }
    ~CookieFile() { std::remove(path.c_str()); }
};

struct RefusedCase {
    const char* name;
    enum { noDisplay, noServer, wrongCookie } kind;
};

class DisplayRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(DisplayRefused, OneLineOnStderrAndStatusOneAtOnce) {
    std::optional<XServer> server;
    std::optional<CookieFile> cookie;
    std::optional<CookieFile> otherCookie;
    std::map<std::string, std::optional<std::string>> environment{{"WAYLAND_DISPLAY", std::nullopt}};
    switch (GetParam().kind) {
    case RefusedCase::noDisplay:
        environment["DISPLAY"] = std::nullopt;
        break;
    case RefusedCase::noServer:
        environment["DISPLAY"] = unusedDisplay();
        break;
    case RefusedCase::wrongCookie:
        cookie.emplace();
        otherCookie.emplace();
        server = startXServer({cookie->path, false});
        environment["DISPLAY"] = server->display;
        environment["XAUTHORITY"] = otherCookie->path;
        break;
    }
    const auto start = Clock::now();
    Child program = startProgram(environment);
    const auto status = waitForExit(program, 5s);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    ASSERT_TRUE(status) << "still running after 5 s";
    EXPECT_EQ(*status, 1);
    const std::string text = stderrText(program);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << "stderr was:\n" << text;
    EXPECT_EQ(text.back(), '\n') << "stderr was:\n" << text;
    EXPECT_NE(text.find("ombrelquazit"), std::string::npos) << "stderr was:\n" << text;
    RecordProperty("elapsed_ms", static_cast<int>(elapsed.count()));
}

INSTANTIATE_TEST_SUITE_P(Faults, DisplayRefused,
                         testing::Values(RefusedCase{"DisplayUnset", RefusedCase::noDisplay},
                                         RefusedCase{"NoServerOnTheDisplay", RefusedCase::noServer},
                                         RefusedCase{"CookieTheServerDoesNotKnow", RefusedCase::wrongCookie}),
                         [](const auto& info) { return std::string(info.param.name); });

Window waitForProgramWindow(XClient& client, Child& program) {
    const Window window = findWindow(client, caption, 10s);
    EXPECT_NE(window, 0u) << "no window appeared; stderr: " << stderrText(program);
    return window;
}

TEST(DisplayLost, ServerKilledUnderTheProgramEndsItWithAMessage) {
    XServer server = startXServer();
    Child program = startProgram({{"DISPLAY", server.display}});
    {
        XClient client = connectClient(server.display);
        ASSERT_NE(waitForProgramWindow(client, program), 0u);
    } // our own connection must not be the one that dies of it
    killChild(server.server);
    const auto status = waitForExit(program, 5s);
    ASSERT_TRUE(status) << "still running 5 s after its display died";
    EXPECT_NE(*status, 0);
    EXPECT_LT(*status, 128) << "ended by a signal, not by itself";
    EXPECT_FALSE(stderrText(program).empty());
}

// How many pixels lit in before show another colour in after: none unless
// the canvas was cleared, as a restart does.
long changedLitPixels(const Picture& before, const Picture& after) {
    long count = 0;
    for (std::size_t i = 0; i < before.size(); ++i) count += before[i] != 0 && after[i] != before[i];
    return count;
}

// The window manager's two ways of making the window inactive, and of
// making it active again.
struct InactiveCase {
    const char* name;
    bool minimised; // otherwise the focus goes to another window
};

class InactiveWindow : public testing::TestWithParam<InactiveCase> {
protected:
    void SetUp() override {
        server = startXServer({"", true});
        program = startProgram({{"DISPLAY", server.display}});
        client = connectClient(server.display);
        window = waitForProgramWindow(client, program);
        ASSERT_NE(window, 0u);
        if (!waitForFocus(client, window, 2s)) activate(client, window);
        ASSERT_TRUE(waitForFocus(client, window, 5s)) << "the window never got the focus";
    }

    std::optional<Picture> picture() { return windowPixels(client, window); }

    // Restarts go on until a pass samples the release of Space: a picture
    // of the canvas once it has only grown, and grown at all, over half a
    // second.
    std::optional<Picture> settledPicture() {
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
            const bool grew = nonBlackPixels(*last) > nonBlackPixels(*settled);
            settled = last;
            if (steps == 5 && grew) return settled;
        }
        return std::nullopt;
    }

    XServer server;
    Child program;
    XClient client;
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
        holdKey(client, "space", 2000ms);
        const std::optional<Picture> settled = settledPicture();
        ASSERT_TRUE(settled) << "the canvas did not settle after Space was released";
        // The brush's own pace over as long as the inactive phase below takes.
        std::this_thread::sleep_for(1600ms);
        before = picture();
        ASSERT_TRUE(before);
        const long dark = canvasWidth * canvasHeight - nonBlackPixels(*before);
        allowedGrowth = 2 * (nonBlackPixels(*before) - nonBlackPixels(*settled)) + 5000;
        if (dark > allowedGrowth) break;
        before.reset();
    }
    ASSERT_TRUE(before) << "the brush reveals the canvas too fast to tell a whole-field paint";

    Window other = 0;
    if (GetParam().minimised) {
        minimise(client, window);
        const auto deadline = Clock::now() + 5s;
        while (isViewable(client, window) && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
        ASSERT_FALSE(isViewable(client, window)) << "the window was not minimised";
    } else {
        other = createOtherWindow(client);
        activate(client, other);
        ASSERT_TRUE(waitForFocus(client, other, 5s)) << "the other window did not get the focus";
    }
    std::this_thread::sleep_for(100ms);
    for (const char* key : {"Return", "KP_Enter", "space", "Escape"}) holdKey(client, key, 300ms);
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(isRunning(program)) << "Esc ended the program while its window was inactive";

    activate(client, window);
    ASSERT_TRUE(waitForFocus(client, window, 5s)) << "the window did not get the focus back";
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
    EXPECT_LE(nonBlackPixels(*after) - nonBlackPixels(*before), allowedGrowth) << "Enter painted while inactive";
    EXPECT_FALSE(matchingOffsets(*after)) << "Enter painted the whole field while inactive";

    pressKey(client, "Return");
    std::optional<ColourOffsets> offsets;
    const auto deadline = Clock::now() + 5s;
    while (!offsets && Clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
        if (const auto shown = picture()) offsets = matchingOffsets(*shown);
    }
    releaseKey(client, "Return");
    EXPECT_TRUE(offsets) << "a held Enter did not paint the field once the window was active again";

    holdKey(client, "Escape", 100ms);
    const auto status = waitForExit(program, 5s);
    ASSERT_TRUE(status) << "Esc did not end the program once the window was active again";
    EXPECT_EQ(*status, 0) << "stderr: " << stderrText(program);
}

INSTANTIATE_TEST_SUITE_P(Faults, InactiveWindow,
                         testing::Values(InactiveCase{"Minimised", true}, InactiveCase{"FocusElsewhere", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
