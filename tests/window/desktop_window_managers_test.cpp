// Under a window manager the window's client area, not its frame, is centred:
// a manager that frames the window would otherwise take the requested place
// as the frame's and shift the client area by its border and title bar.
// One that places the frame there whatever the window asks is corrected
// right after the window is shown, so the place is awaited, not read once.
#include "desktop_session.h"

#include <ostream>
#include <thread>

using namespace xsession;

namespace {

struct Manager {
    const char* name; // the program in /usr/bin
};

void PrintTo(const Manager& m, std::ostream* out) { *out << m.name; }

class UnderWindowManager : public testing::TestWithParam<Manager> {};

TEST_P(UnderWindowManager, ClientAreaAtTheExactCentre) {
    ProgramSession session;
    DesktopSetup setup;
    setup.server.width = 1280;
    setup.server.height = 1024;
    setup.server.windowManager = true;
    setup.server.windowManagerName = GetParam().name;
    ASSERT_NO_FATAL_FAILURE(startDesktopSession(session, setup));
    const int x = (1280 - 640) / 2, y = (1024 - 480) / 2;
    auto geometry = clientGeometry(session.x.display, session.window);
    for (const Deadline deadline = deadlineIn(patience); geometry && !expired(deadline);) {
        if (geometry->x == x && geometry->y == y) break;
        std::this_thread::sleep_for(Milliseconds(10));
        geometry = clientGeometry(session.x.display, session.window);
    }
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->x, x);
    EXPECT_EQ(geometry->y, y);
    EXPECT_EQ(geometry->width, 640);
    EXPECT_EQ(geometry->height, 480);
}

INSTANTIATE_TEST_SUITE_P(Desktop, UnderWindowManager,
                         testing::Values(Manager{"openbox"}, Manager{"fluxbox"}, Manager{"i3"}),
                         [](const testing::TestParamInfo<Manager>& info) { return std::string(info.param.name); });

} // namespace
