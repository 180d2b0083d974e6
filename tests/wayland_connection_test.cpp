// Which window system the program tries, and the sentence it ends with when
// its Wayland connection fails, against a compositor played on a socket.
#include "wayland_faults.h"
#include "window_system_choice.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstring>
#include <vector>

namespace {

TEST(WindowSystemChoice, OnlyANamedCompositorIsTried) {
    EXPECT_FALSE(namesCompositor(nullptr));
    EXPECT_FALSE(namesCompositor("")) << "libwayland would try the runtime folder itself as a socket";
    EXPECT_TRUE(namesCompositor("wayland-1"));
}

TEST(WindowSystemChoice, TheLineNamesBothCausesWaylandFirst) {
    EXPECT_EQ(bothFailures("WAYLAND_DISPLAY is not set", "DISPLAY is not set"),
              "WAYLAND_DISPLAY is not set; DISPLAY is not set");
}

// The compositor's end of a connection: it reads nothing and writes
// events as libwayland's wire format has them.
class PlayedCompositor : public testing::Test {
protected:
    int compositorEnd = -1;
    wl_display* display = nullptr;

    void SetUp() override {
        int ends[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        compositorEnd = ends[0];
        keepWaylandMessages();
        display = wl_display_connect_to_fd(ends[1]);
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override {
        if (display != nullptr) wl_display_disconnect(display);
        if (compositorEnd >= 0) close(compositorEnd);
    }

    // wl_display.error (object 1, event 0) about object, with code and text.
    void sendError(std::uint32_t object, std::uint32_t code, const char* text) const {
        const auto length = static_cast<std::uint32_t>(std::strlen(text) + 1);
        std::vector<std::uint32_t> words{1, 0, object, code, length};
        std::vector<std::uint32_t> textWords((length + 3) / 4, 0);
        std::memcpy(textWords.data(), text, length);
        words.insert(words.end(), textWords.begin(), textWords.end());
        words[1] = static_cast<std::uint32_t>(words.size() * 4) << 16;
        ASSERT_EQ(write(compositorEnd, words.data(), words.size() * 4), static_cast<ssize_t>(words.size() * 4));
    }
};

TEST_F(PlayedCompositor, ACompositorThatGoesAwayIsALostConnection) {
    close(compositorEnd);
    compositorEnd = -1;
    ASSERT_LT(wl_display_roundtrip(display), 0);
    EXPECT_EQ(connectionFault(display), "lost the connection to the display");
}

// libwayland reports the core protocol's no_memory as ENOMEM and its
// implementation error as EPROTO: both are refused requests.
struct RefusalCase {
    std::uint32_t code;
    const char* expected;
};

class RefusedRequest : public PlayedCompositor, public testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedRequest, IsNamedWithTheCompositorsReason) {
    sendError(1, GetParam().code, "no room for the window");
    ASSERT_LT(wl_display_dispatch(display), 0);
    EXPECT_EQ(connectionFault(display), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, RefusedRequest,
    testing::Values(RefusalCase{2, "the compositor refused a request: wl_display@1: error 2: no room for the window"},
                    RefusalCase{3, "the compositor refused a request: wl_display@1: error 3: no room for the window"}));

} // namespace
