// The program under weston, which offers no server-side decorations: the
// caption bar is the program's own, and weston's scaling is not relied on.
// Headless weston has no seat, so the canvas is judged by its lit pixels.
#include "caption_bar.h"
#include "compositor.h"
#include "lit_field.h"
#include "picture_compare.h"
#include "program_on_sway.h"
#include "x_session_shared.h"

#include <algorithm>
#include <thread>

using namespace wsession;

namespace {

using xsession::deadlineIn;
using xsession::expired;
using xsession::patience;

constexpr int barHeight = 24;

struct WestonProgram {
    Weston weston;
    Process program;
    Placement canvas; // in output pixels
    Picture screen;   // the first screenshot whose canvas shows the field
    ColourOffsets offsets;
};

// Starts weston and the program, and waits for a screenshot in which the
// canvas's lit pixels are the field of one pattern, at scale x scale
// blocks. The window's being placed is fatal if it does not happen; the
// canvas not showing the field is a failure, with the last screenshot kept.
void startWestonProgram(WestonProgram& session, int scale) {
    try {
        startWeston(session.weston, scale);
        session.program = xsession::spawn({xsession::programPath()}, clientEnvironment(session.weston));
    } catch (const std::exception& failure) {
        FAIL() << failure.what();
    }
    const auto deadline = deadlineIn(patience);
    std::optional<Picture> canvas;
    while (true) {
        const auto ended = xsession::waitForExit(session.program, Milliseconds(0));
        ASSERT_FALSE(ended) << "the program ended with status " << *ended
                            << "; its stderr: " << xsession::capturedStderr(session.program);
        const auto placed = westonToplevel(session.weston, session.program.pid);
        const auto screen = placed ? westonPicture(session.weston) : std::nullopt;
        if (placed && screen) {
            ASSERT_EQ(placed->width, 640) << "in weston's units";
            ASSERT_EQ(placed->height, 480) << "in weston's units";
            session.canvas = {placed->x * scale, placed->y * scale, placed->width * scale, placed->height * scale};
            session.screen = *screen;
            Picture shown{session.canvas.width, session.canvas.height, {}};
            for (int y = 0; y < shown.height; ++y)
                for (int x = 0; x < shown.width; ++x)
                    shown.pixels.push_back(screen->at(session.canvas.x + x, session.canvas.y + y));
            canvas = blocksToPixels(shown, scale);
            ASSERT_TRUE(canvas) << "at scale " << scale;
            if (const auto offsets = offsetsOfLitPixels(*canvas)) {
                session.offsets = *offsets;
                return;
            }
        }
        if (expired(deadline)) break;
        std::this_thread::sleep_for(Milliseconds(20));
    }
    ASSERT_TRUE(canvas) << "the program's window was never placed; its stderr: "
                        << xsession::capturedStderr(session.program);
    // Weston's pixman renderer keeps a buffer's unused top byte in its own
    // picture, and the screenshooter's PNG drops the colour of every pixel
    // where that byte is 0: such a canvas reads back black.
    ADD_FAILURE() << "within " << patience.count() << " ms the canvas never showed the field along the brush's path ("
                  << xsession::litCount(*canvas) << " pixels lit; a buffer whose unused top byte is 0 reads back "
                  << "black here); saved "
                  << xsession::savePicture(*canvas, WAYLAND_ARTEFACT_DIR "/weston-canvas-actual");
}

// Above the canvas, the width of it, a bar of one colour with the caption
// in it and, at its right end, the boxes: the close box's cross, tall, is
// the last; the minimise box's stroke, flat and low, comes before it.
TEST(WestonWindow, HasACaptionBarWithCloseAndMinimiseBoxesAboveTheExactCanvas) {
    WestonProgram session;
    ASSERT_NO_FATAL_FAILURE(startWestonProgram(session, 1));
    ASSERT_GE(session.canvas.y, barHeight) << "no room for a caption bar above the canvas";
    Picture bar{session.canvas.width, barHeight, {}};
    for (int y = 0; y < barHeight; ++y)
        for (int x = 0; x < bar.width; ++x)
            bar.pixels.push_back(session.screen.at(session.canvas.x + x, session.canvas.y - barHeight + y));
    EXPECT_TRUE(hasCaptionAndCloseBox(bar, "weston-bar-actual"));
    const auto glyphs = glyphsOf(bar);
    const bool minimise = glyphs.size() >= 2 && std::any_of(glyphs.begin(), glyphs.end() - 1, [&](const Glyph& glyph) {
                              return glyph.firstColumn > bar.width - 6 * barHeight &&
                                     glyph.bottomRow - glyph.topRow <= 2 && glyph.topRow > barHeight / 2;
                          });
    EXPECT_TRUE(minimise) << "no minimise box's low stroke before the close box; saved "
                          << xsession::savePicture(bar, WAYLAND_ARTEFACT_DIR "/weston-bar-actual");
    xsession::killProcess(session.program);
}

// Weston would upscale a buffer of scale 1 smoothly, and blur the field.
TEST(WestonWindow, AtScaleTwoShowsTheCanvasAsExactTwoByTwoBlocks) {
    WestonProgram session;
    ASSERT_NO_FATAL_FAILURE(startWestonProgram(session, 2));
    EXPECT_EQ(session.canvas.width, 1280);
    EXPECT_EQ(session.canvas.height, 960);
}

} // namespace
