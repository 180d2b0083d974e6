/*
 * Runs the painter against a fake platform that logs host calls, supplies key states and random
 * draws, and keeps the plotted canvas for comparison. The fixture resets that shared fake before
 * each test, so a test sets keys and draws first, then runs frames and reads the log or canvas.
 * Together the tests fix the order within a frame: a pending restart, then Space, Enter and Esc.
 * They also pin the rounding of the draws, the paint order, and that grouping frames into calls
 * changes nothing.
 */
#include "painter.h"

#include "fake_platform.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

class Painter : public testing::Test {
protected:
    void SetUp() override { fake::reset(); }
    fake::Platform& host() { return fake::platform(); }
    void hold(std::initializer_list<int> keys) { host().heldKeys = keys; }

    // Runs start-up and returns with the call log cleared.
    PainterState started() {
        PainterState state;
        startPainter(state);
        // Drops the start-up calls, so that a test's log begins with its first frame. The restart
        // that start-up asks for is still pending.
        host().calls.clear();
        return state;
    }

    static bool showsWholeField(ColourOffsets offsets) {
        for (int column = 0; column < canvasWidth; ++column)
            for (int row = 0; row < canvasHeight; ++row)
                if (fake::cell(column, row) != fieldColour(column, row, offsets)) return false;
        return true;
    }
};

TEST_F(Painter, StartsUpInOrderWithItsCaption) {
    PainterState state;
    startPainter(state);
    EXPECT_EQ(host().calls, (Calls{"setWindowTitle", "openScreen 640x480x32", "seedRandom"}));
    EXPECT_EQ(host().title, "Morvek Sablethorn \"Ombrelquazit\"");
    EXPECT_EQ(host().title.size(), 32u);
    // Start-up only asks for the first restart; the log above holds no clear and no draw, which
    // come with the first frame.
    EXPECT_EQ(state.restartPending, 1);
}

TEST_F(Painter, FirstFrameRestartsThenChecksSpaceEnterEsc) {
    PainterState state = started();
    EXPECT_TRUE(runFrame(state));
    // The four draws are red, green, blue and brush size, in that order. The keys follow as Space
    // (57), Enter (28) and Esc (1).
    EXPECT_EQ(host().calls, (Calls{"clearScreen", "randomUnit", "randomUnit", "randomUnit", "randomUnit",
                                   "isKeyHeld 57", "isKeyHeld 28", "isKeyHeld 1"}));
    EXPECT_EQ(state.restartPending, 0);
}

TEST_F(Painter, SpaceRestartsAtTheTopOfTheNextFrame) {
    PainterState state = started();
    // Uses up the restart left pending by start-up, so that the next one can only come from Space.
    runFrame(state);
    hold({spaceScancode});
    host().calls.clear();
    runFrame(state);
    EXPECT_EQ(state.restartPending, 1);
    EXPECT_EQ(host().calls, (Calls{"isKeyHeld 57", "isKeyHeld 28", "isKeyHeld 1"})) << "no restart within the frame";
    hold({});
    host().calls.clear();
    runFrame(state);
    ASSERT_FALSE(host().calls.empty());
    EXPECT_EQ(host().calls.front(), "clearScreen");
    EXPECT_EQ(state.restartPending, 0);
}

// The first frame of a held Enter plots every cell; later ones leave out the
// paint of a field the canvas already holds, until a restart clears it.
TEST_F(Painter, HeldEnterShowsTheWholeFieldInEveryFrameAndPaintsItAgainAfterARestart) {
    PainterState state = started();
    runFrame(state);
    hold({enterScancode});
    for (int frame = 0; frame < 3; ++frame) {
        host().plotCount = 0;
        runFrame(state);
        if (frame == 0) {
            // At least, not exactly, 307200 plots: the frame may plot more than the field itself.
            // The later frames must stay below that number and still end with the whole field
            // showing.
            EXPECT_GE(host().plotCount, canvasWidth * canvasHeight);
        } else {
            EXPECT_LT(host().plotCount, canvasWidth * canvasHeight) << "frame " << frame;
        }
        EXPECT_TRUE(showsWholeField(state.offsets)) << "frame " << frame;
    }
    hold({enterScancode, spaceScancode});
    // This frame only marks the restart as pending. The draws set below are taken by the next
    // frame, which clears the canvas and so has to paint the full field again.
    runFrame(state);
    hold({enterScancode});
    host().draws = {0.25, 0.5, 0.75, 0.0};
    host().plotCount = 0;
    runFrame(state);
    EXPECT_GE(host().plotCount, canvasWidth * canvasHeight) << "the paint after the restart";
    EXPECT_TRUE(showsWholeField({64, 128, 191}));
}

TEST_F(Painter, PaintsTheFieldColumnByColumn) {
    host().recordPlots = true;
    paintWholeField({1, 2, 3});
    ASSERT_EQ(host().plotColumns.size(), static_cast<std::size_t>(canvasWidth * canvasHeight));
    for (std::size_t i = 0; i < host().plotColumns.size(); ++i) {
        // Plot 479 is the bottom of column 0 and plot 480 the top of column 1. The exact count
        // above also rules out a cell plotted twice.
        ASSERT_EQ(host().plotColumns[i], static_cast<int>(i / canvasHeight)) << "plot " << i;
        ASSERT_EQ(host().plotRows[i], static_cast<int>(i % canvasHeight)) << "plot " << i;
    }
}

TEST_F(Painter, EscWithEnterEndsWithStatusZeroAfterThePaint) {
    hold({escScancode, enterScancode});
    host().draws = {0.25, 0.5, 0.75, 0.0};
    int status = -1;
    // The fake ends the program by throwing, which is the way out of the frame loop here. A status
    // still at -1 would mean that nothing was thrown.
    try {
        runPainter();
    } catch (const fake::ProgramEnded& ended) {
        status = ended.status;
    }
    EXPECT_EQ(status, 0);
    const Calls& calls = host().calls;
    ASSERT_GE(calls.size(), 3u);
    // Enter is asked about before Esc, so a frame with both held paints the field before it ends
    // the program.
    EXPECT_EQ((Calls{calls.end() - 3, calls.end()}), (Calls{"isKeyHeld 28", "isKeyHeld 1", "endProgram 0"}));
    EXPECT_TRUE(showsWholeField({64, 128, 191}));
}

TEST_F(Painter, EscAloneEndsAfterOneFrame) {
    hold({escScancode});
    EXPECT_THROW(runPainter(), fake::ProgramEnded);
    EXPECT_EQ(host().calls.back(), "endProgram 0");
    EXPECT_EQ(std::count(host().calls.begin(), host().calls.end(), "isKeyHeld 1"), 1);
}

// The program runs its frames in calls of runFrames: across the end of a
// call the swing and its stamps go on as if the frames ran one by one.
TEST_F(Painter, FramesInCallsOfRunFramesGoOnAcrossEachCall) {
    const auto swing = [this](bool inCalls) {
        // Both runs happen within one test, so each needs its own reset to begin from the same
        // state.
        fake::reset();
        host().recordCalls = false;
        host().recordPlots = false;
        host().draws = {0.25, 0.5, 0.75, 0.6};
        PainterState state = started();
        if (inCalls) {
            EXPECT_TRUE(runFrames(state));
            EXPECT_TRUE(runFrames(state));
        } else {
            for (int frame = 0; frame < 2 * framesPerCall; ++frame) runFrame(state);
        }
        return std::vector<double>{state.positionX, state.positionY, state.velocityX, state.velocityY};
    };
    const std::vector<double> oneByOne = swing(false);
    // A copy, taken before the second run paints over the same host canvas.
    const std::vector<std::uint32_t> canvasOneByOne = host().canvas;
    EXPECT_EQ(swing(true), oneByOne);
    EXPECT_EQ(host().canvas, canvasOneByOne);
}

struct RestartCase {
    std::vector<double> draws;
    ColourOffsets offsets;
    int brushSize;
    const char* why;
};

// Test names show the case's reason rather than its bytes.
void PrintTo(const RestartCase& c, std::ostream* out) { *out << c.why; }

// Takes only the parameter interface, since Painter already brings the test base class and its
// reset.
class Restart : public Painter, public testing::WithParamInterface<RestartCase> {};

TEST_P(Restart, DrawsOffsetsThenSizeRoundedToEven) {
    const RestartCase c = GetParam();
    PainterState state;
    state.restartPending = 1;
    // Values other than zero, so that the checks can tell a position set back to 0 from one left
    // alone, and a velocity kept from one cleared.
    state.positionX = 12.5;
    state.positionY = -3;
    state.velocityX = 0.75;
    state.velocityY = -0.25;
    host().draws = c.draws;
    restartPattern(state);
    EXPECT_EQ(host().calls.front(), "clearScreen");
    EXPECT_EQ(host().randomCalls, 4);
    EXPECT_EQ(state.offsets.redOffset, c.offsets.redOffset) << c.why;
    EXPECT_EQ(state.offsets.greenOffset, c.offsets.greenOffset) << c.why;
    EXPECT_EQ(state.offsets.blueValue, c.offsets.blueValue) << c.why;
    EXPECT_EQ(state.brushSize, c.brushSize) << c.why;
    EXPECT_EQ(state.restartPending, 0);
    EXPECT_EQ(state.positionX, 0.0);
    EXPECT_EQ(state.positionY, 0.0);
    EXPECT_EQ(state.velocityX, 0.75) << "velocity is kept";
    EXPECT_EQ(state.velocityY, -0.25);
}

// Colours are the draw times 255 and the size is the draw times 5, each rounded to the nearest:
// 0.25 gives 63.75, so 64, and 0.75 gives 3.75, so 4. A size draw of 0.5 gives 2.5, which goes to
// the even 2 and not to 3.
INSTANTIATE_TEST_SUITE_P(
    Draws, Restart,
    testing::Values(RestartCase{{0.5, 0.5, 0.5, 0.5}, {128, 128, 128}, 2, "the one exact tie rounds to even"},
                    RestartCase{{0.0, 32767 / 32768.0, 1 / 32768.0, 32767 / 32768.0}, {0, 255, 0}, 5, "ends"},
                    RestartCase{{0.25, 0.5, 0.75, 0.0}, {64, 128, 191}, 0, "red, green, blue, then size"},
                    RestartCase{{0.1, 0.2, 0.3, 0.75}, {26, 51, 76}, 4, "nearest, not truncated"}));

} // namespace
