// Screens whose default visual cannot show the canvas: at depth 30 the
// program takes a TrueColor visual with 8-bit channels and shows the field
// exactly; at depth 8 there is none, and it says so and ends with status 1.
#include "desktop_session.h"

#include <algorithm>

using namespace xsession;

namespace {

TEST(DesktopDepths, ThirtyBitScreenShowsTheExactField) {
    ProgramSession session;
    XServerOptions options;
    options.depth = 30;
    ASSERT_NO_FATAL_FAILURE(startProgramSession(session, options));
    EXPECT_EQ(shownColour(session.x.display, session.window, 0), 0u) << "black does not show as black";
    EXPECT_TRUE(revealField(session));
    EXPECT_EQ(endWithEscape(session), 0);
    EXPECT_EQ(capturedStderr(session.program), "");
}

TEST(DesktopDepths, EightBitScreenIsRefusedWithOneLineNamingTheDepth) {
    XServerOptions options;
    options.depth = 8;
    const XServer server = startXServer(options);
    const Connection keepsTheServerUp = connect(server.display);
    Process program = startProgram(OMBRELQUAZIT_PROGRAM, server.display);
    const auto status = waitForExit(program, patience);
    ASSERT_TRUE(status) << "still running on a screen of depth 8";
    EXPECT_EQ(*status, 1);
    const std::string message = capturedStderr(program);
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_NE(message.find("depth 8"), std::string::npos) << message;
    EXPECT_EQ(message.find("Unknown window pixel format"), std::string::npos) << message;
}

} // namespace
