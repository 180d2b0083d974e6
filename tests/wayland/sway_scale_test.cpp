// On an output of scale 2 the window keeps its 640 x 480 size in sway's
// units, and every canvas pixel shows as an exact 2 x 2 block of the field.
#include "program_on_sway.h"

#include <thread>

using namespace wsession;

namespace {

TEST(SwayScale, TwoShowsTheWholeFieldAsExactTwoByTwoBlocks) {
    SwayProgram session;
    ASSERT_NO_FATAL_FAILURE(startSwayProgram(session, {.scale = 2}));
    EXPECT_EQ(session.window.width, 640);
    EXPECT_EQ(session.window.height, 480);
    const auto shown = swayPicture(session.sway, session.window.x, session.window.y, 640, 480);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->width, 1280);
    EXPECT_EQ(shown->height, 960);
    // A second of Space sends the brush away, so only Enter can show the field.
    setKey(session.sway, keySpace, true);
    std::this_thread::sleep_for(Milliseconds(1000));
    setKey(session.sway, keySpace, false);
    // canvasPicture fails on the first block that is not one colour.
    EXPECT_TRUE(revealField(session)) << "at scale 2";
    EXPECT_EQ(endWithEscape(session), 0);
}

} // namespace
