// On a 16-bit screen the window's surface is not in the canvas's format and
// every presented band is converted first: a held Enter must still show the
// whole field, each pixel the field's colour cut to 5, 6 and 5 bits, and
// black must show as black.
#include "desktop_session.h"

#include <gtest/gtest.h>

namespace {

using namespace xsession;

TEST(WindowDepth, HeldEnterShowsTheFieldConvertedOnASixteenBitScreen) {
    ProgramSession session;
    XServerOptions options;
    options.depth = 16;
    ASSERT_NO_FATAL_FAILURE(startProgramSession(session, options));
    // A DirectColor colormap filled one step too high shows black as #080008.
    EXPECT_EQ(shownColour(session.x.display, session.window, 0), 0u) << "black does not show as black";
    EXPECT_TRUE(revealField(session)) << "a held Enter never showed the whole field, cut to 16 bits";
    EXPECT_EQ(endWithEscape(session), 0);
}

} // namespace
