// The program under the two desktops most Linux users run, headless: GNOME's
// shell, where libdecor draws the caption bar, and KWin, which draws its
// own frame. The same checks run on each; each test starts one desktop.
#include "caption_bar.h"
#include "program_on_desktop.h"

#include "x_session_shared.h"

#include <signal.h>

#include <cmath>
#include <ostream>
#include <thread>

namespace wsession {

void PrintTo(DesktopKind kind, std::ostream* out) { *out << desktopName(kind); }

} // namespace wsession

using namespace wsession;

namespace {

class OnDesktop : public testing::TestWithParam<DesktopKind> {};

// The bar above the canvas, less a margin of two pixels at its edges, where
// a frame may draw its outline or a separating line.
constexpr int barMargin = 2;

Picture captionBar(DesktopProgram& session) {
    const int height = captionBarHeight(session.desktop.options.kind);
    const auto bar =
        desktopPicture(session.desktop, session.canvas.x + barMargin, session.canvas.y - height + barMargin,
                       session.canvas.width - 2 * barMargin, height - 2 * barMargin);
    return bar ? *bar : Picture{};
}

// The caption and app_id as the desktop lists them, the caption bar drawn
// above the canvas, and Esc: status 0 with nothing printed in the whole run.
TEST_P(OnDesktop, HasTheCaptionTheAppIdAndACaptionBarAndEscEndsItSilently) {
    DesktopProgram session;
    ASSERT_NO_FATAL_FAILURE(startDesktopProgram(session, {.kind = GetParam()}));
    EXPECT_EQ(session.window.title, xsession::programCaption);
    EXPECT_EQ(session.window.appId, programAppId);
    EXPECT_EQ(session.canvas.width, 640);
    EXPECT_EQ(session.canvas.height, 480);
    ASSERT_GE(session.canvas.y, captionBarHeight(GetParam())) << "no room for a caption bar above the canvas";
    EXPECT_TRUE(hasCaptionAndCloseBox(captionBar(session), desktopName(GetParam()) + "-bar-actual"));
    EXPECT_EQ(endWithEscape(underTest(session)), 0);
    EXPECT_EQ(xsession::capturedStderr(session.program), "");
}

// Enter and keypad Enter each show the exact field over a canvas the brush
// has been sent away from, and Space clears it and brings new colours.
TEST_P(OnDesktop, HeldEnterAndKeypadEnterShowTheExactFieldAndSpaceStartsANewPattern) {
    DesktopProgram session;
    ASSERT_NO_FATAL_FAILURE(startDesktopProgram(session, {.kind = GetParam()}));
    const ProgramUnderTest program = underTest(session);
    for (const unsigned key : {keyEnter, keyKeypadEnter}) {
        ASSERT_NO_FATAL_FAILURE(sendBrushAway(program));
        EXPECT_NO_FATAL_FAILURE(checkHeldKeyShowsTheWholeFieldWhichStays(program, key)) << "key " << key << " held";
    }
    EXPECT_NO_FATAL_FAILURE(checkSpaceClearsAndStartsANewPattern(program));
    EXPECT_EQ(endWithEscape(program), 0);
}

TEST_P(OnDesktop, EndsWithOneLineAndStatusOneWhenTheCompositorGoes) {
    DesktopProgram session;
    ASSERT_NO_FATAL_FAILURE(startDesktopProgram(session, {.kind = GetParam()}));
    kill(session.desktop.compositor.pid, SIGKILL);
    const auto status = xsession::waitForExit(session.program, xsession::patience);
    ASSERT_TRUE(status) << "the program still runs " << xsession::patience.count()
                        << " ms after the compositor was killed";
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(xsession::capturedStderr(session.program), "ombrelquazit: lost the connection to the display\n");
}

INSTANTIATE_TEST_SUITE_P(Desktops, OnDesktop, testing::Values(DesktopKind::gnome, DesktopKind::kwin),
                         [](const testing::TestParamInfo<DesktopKind>& info) { return desktopName(info.param); });

// libdecor's close box, clicked with the pointer, is ignored like every
// close request: the program goes on painting and reading its keys.
TEST(GnomeWindow, IgnoresAClickOnLibdecorsCloseBox) {
    DesktopProgram session;
    ASSERT_NO_FATAL_FAILURE(startDesktopProgram(session, {.kind = DesktopKind::gnome}));
    const Picture bar = captionBar(session);
    const auto glyphs = glyphsOf(bar);
    ASSERT_FALSE(glyphs.empty()) << "no close box to click";
    const Glyph& close = glyphs.back();
    clickAt(session.desktop, session.canvas.x + barMargin + (close.firstColumn + close.lastColumn) / 2,
            session.canvas.y - captionBarHeight(DesktopKind::gnome) + barMargin + (close.topRow + close.bottomRow) / 2);
    ASSERT_FALSE(xsession::waitForExit(session.program, Milliseconds(1000)))
        << "the program ended on a click of its close box; its stderr: " << xsession::capturedStderr(session.program);
    const ProgramUnderTest program = underTest(session);
    EXPECT_TRUE(revealField(program, keyEnter)) << "after the click";
    EXPECT_EQ(endWithEscape(program), 0);
    EXPECT_EQ(xsession::capturedStderr(session.program), "");
}

} // namespace

namespace {

class KwinScale : public testing::TestWithParam<double> {};

// At a fractional scale the canvas keeps its 640 x 480 in KWin's units and
// fills round(640 s) x round(480 s) screen pixels, each one a canvas
// pixel's colour: a buffer KWin resamples would blend neighbours into
// colours the field does not have.
TEST_P(KwinScale, ShowsTheExactFieldInNearestNeighbourBlocks) {
    const double scale = GetParam();
    DesktopProgram session;
    ASSERT_NO_FATAL_FAILURE(startDesktopProgram(session, {.kind = DesktopKind::kwin, .scale = scale}));
    EXPECT_EQ(session.canvas.width, 640);
    EXPECT_EQ(session.canvas.height, 480);
    const auto shown = desktopPicture(session.desktop, session.canvas.x, session.canvas.y, 640, 480);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->width, std::lround(640 * scale));
    EXPECT_EQ(shown->height, std::lround(480 * scale));
    const ProgramUnderTest program = underTest(session);
    ASSERT_NO_FATAL_FAILURE(sendBrushAway(program));
    // canvasPicture fails on the first block that is not one colour.
    EXPECT_TRUE(revealField(program, keyEnter)) << "at scale " << scale;
    EXPECT_EQ(endWithEscape(program), 0);
}

INSTANTIATE_TEST_SUITE_P(Fractional, KwinScale, testing::Values(1.25, 1.5),
                         [](const testing::TestParamInfo<double>& info) {
                             return "Scale" + std::to_string(std::lround(info.param * 100));
                         });

} // namespace
