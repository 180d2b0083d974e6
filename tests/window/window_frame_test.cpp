// The window as the window system sees it: caption, size, place, hints.
#include "program_session.h"

using namespace xsession;

namespace {

TEST(WindowFrame, CaptionSizePlaceAndFixedSize) {
    ProgramSession session;
    ASSERT_NO_FATAL_FAILURE(startProgramSession(session));
    Display* display = session.x.display;

    for (const char* property : {"WM_NAME", "_NET_WM_NAME"})
        EXPECT_EQ(textProperty(display, session.window, property), std::optional<std::string>(programCaption))
            << property;

    const auto geometry = clientGeometry(display, session.window);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->width, 640);
    EXPECT_EQ(geometry->height, 480);
    // Centred on the 1024 x 768 screen.
    EXPECT_EQ(geometry->x, (1024 - 640) / 2);
    EXPECT_EQ(geometry->y, (768 - 480) / 2);

    // Minimum equal to maximum is how a window says it cannot be resized.
    const auto hints = normalHints(display, session.window);
    ASSERT_TRUE(hints) << "no WM_NORMAL_HINTS";
    EXPECT_EQ(hints->minWidth, 640);
    EXPECT_EQ(hints->minHeight, 480);
    EXPECT_EQ(hints->maxWidth, 640);
    EXPECT_EQ(hints->maxHeight, 480);

    EXPECT_EQ(endWithEscape(session), 0);
}

} // namespace
