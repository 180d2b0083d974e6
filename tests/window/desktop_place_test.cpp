// The window opens on the screen DISPLAY names, centred on its primary
// monitor (the first without a primary, the whole screen without monitor
// information), and nothing is printed on the way: not even on a server
// without the RANDR extension, where Xlib warns when asked about it.
#include "desktop_session.h"

using namespace xsession;

namespace {

struct Place {
    const char* name;
    DesktopSetup setup;
    int x, y;
};

void PrintTo(const Place& p, std::ostream* out) { *out << p.name; }

class Places : public testing::TestWithParam<Place> {};

TEST_P(Places, CentredOnTheRightMonitorOfTheRightScreen) {
    ProgramSession session;
    ASSERT_NO_FATAL_FAILURE(startDesktopSession(session, GetParam().setup));
    const auto geometry = clientGeometry(session.x.display, session.window);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->x, GetParam().x);
    EXPECT_EQ(geometry->y, GetParam().y);
    EXPECT_EQ(geometry->width, 640);
    EXPECT_EQ(geometry->height, 480);
    EXPECT_EQ(endWithEscape(session), 0);
    EXPECT_EQ(capturedStderr(session.program), "");
}

// One 2560 x 1024 screen split into two monitors: LEFT 1024 x 768 at the
// origin, RIGHT 1536 x 1024 beside it; a star marks the primary one.
DesktopSetup twoMonitors(const char* left, const char* right) {
    DesktopSetup setup;
    setup.server.width = 2560;
    setup.server.height = 1024;
    const std::string xrandr = "/usr/bin/xrandr";
    setup.before = {{xrandr, "--setmonitor", left, "1024/270x768/203+0+0", "screen"},
                    {xrandr, "--setmonitor", right, "1536/406x1024/270+1024+0", "none"}};
    return setup;
}

DesktopSetup withoutRandr() {
    DesktopSetup setup;
    setup.server.randr = false;
    return setup;
}

DesktopSetup onSecondScreen() {
    DesktopSetup setup;
    setup.server.secondScreen = true;
    setup.screen = ".1";
    return setup;
}

INSTANTIATE_TEST_SUITE_P(Desktop, Places,
                         testing::Values(Place{"LeftMonitorPrimary", twoMonitors("*LEFT", "RIGHT"), 192, 144},
                                         Place{"RightMonitorPrimary", twoMonitors("LEFT", "*RIGHT"), 1472, 272},
                                         Place{"NoPrimaryMonitor", twoMonitors("LEFT", "RIGHT"), 192, 144},
                                         Place{"ServerWithoutRandr", withoutRandr(), 192, 144},
                                         Place{"SecondScreen", onSecondScreen(), 80, 60}),
                         [](const testing::TestParamInfo<Place>& info) { return std::string(info.param.name); });

} // namespace
