// Without a display to open its window on, the program says so and fails.
#include "program_session.h"

#include <algorithm>
#include <ostream>

using namespace xsession;

namespace {

// One way of leaving the program without a display; name also becomes the test's suffix through
// the generator at the end.
struct MissingDisplay {
    const char* name;
    bool setDisplay; // to a number where no server listens; unset otherwise
};

void PrintTo(const MissingDisplay& c, std::ostream* out) { *out << c.name; }

class NoDisplay : public testing::TestWithParam<MissingDisplay> {};

TEST_P(NoDisplay, OneLineOnStderrAndStatusOne) {
    // Unset passes nullopt, so no DISPLAY entry is added. environmentWithDisplay drops the
    // inherited DISPLAY and WAYLAND_DISPLAY in both cases, which keeps the tester's own desktop
    // out of the child's environment.
    const std::optional<std::string> display =
        GetParam().setDisplay ? std::optional<std::string>(unusedDisplay()) : std::nullopt;
    Process program = startProgram(programPath(), display);
    const auto status = waitForExit(program, Milliseconds(5000));
    ASSERT_TRUE(status) << "still running 5 s after start with DISPLAY " << display.value_or("unset");
    // waitForExit reports death by a signal as 128 plus its number, so an abort would show as 134
    // here.
    EXPECT_EQ(*status, 1);

    const std::string message = capturedStderr(program);
    // One newline, together with the check that it comes last, means one complete line: "a\nb"
    // passes the count but not ends_with.
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << "stderr: " << message;
    ASSERT_TRUE(message.ends_with('\n')) << "stderr: " << message;
    std::string lower = message;
    // The unsigned char parameter matters: tolower is undefined for negative values other than
    // EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_TRUE(lower.find("window") != std::string::npos || lower.find("display") != std::string::npos)
        << "the message does not say what failed: " << message;
}

INSTANTIATE_TEST_SUITE_P(Display, NoDisplay,
                         testing::Values(MissingDisplay{"Unset", false}, MissingDisplay{"NoServerListening", true}),
                         [](const testing::TestParamInfo<MissingDisplay>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
