/*
 * Turns pictures of the screen into canvas pixels and judges the program by them while keys are
 * pressed. The checks reach the program only through ProgramUnderTest, so one set serves several
 * compositors. The waits take a canvas, test it and take another until a deadline; they do not
 * sleep in between, so the time a picture takes paces them. The larger checks call revealField
 * first to learn the offsets, then compare later pictures with the field those offsets give. A
 * pressed key is let go before the result is asserted, so a failed check leaves none held down.
 */
#include "program_checks.h"

#include "picture_compare.h"
#include "program_session.h"

#include <sstream>
#include <thread>

namespace wsession {

using xsession::deadlineIn;
using xsession::expired;
using xsession::patience;

namespace {

// The canvas pixel whose span holds the centre of screen pixel `screen`.
int canvasPixelOf(int screen, int screenSize, int canvasSize) {
    // The centre of screen pixel s lies at (s + 1/2) * canvasSize / screenSize; doubling above and
    // below keeps it in whole numbers. With 960 screen pixels for 640 canvas pixels, s = 0, 1, 2,
    // 3 gives 640, 1920, 3200 and 4480 over 1920, cut to 0, 1, 1 and 2.
    return static_cast<int>((2L * screen + 1) * canvasSize / (2L * screenSize));
}

} // namespace

std::optional<Picture> blocksOf(const Picture& screen, int width, int height, std::string& fault) {
    // A screen at least as large as the canvas puts some screen pixel's centre in each canvas
    // pixel, so no cell of the result stays unset.
    if (screen.width < width || screen.height < height) {
        fault = "a picture of " + std::to_string(screen.width) + " x " + std::to_string(screen.height) +
                " cannot hold a canvas of " + std::to_string(width) + " x " + std::to_string(height);
        return std::nullopt;
    }
    Picture canvas{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    std::vector<bool> seen(canvas.pixels.size());
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) {
            const int canvasX = canvasPixelOf(x, screen.width, width),
                      canvasY = canvasPixelOf(y, screen.height, height);
            const std::size_t cell = static_cast<std::size_t>(canvasY) * width + canvasX;
            const std::uint32_t colour = screen.at(x, y);
            // A separate flag is needed because 0, black, is also a valid first colour.
            if (!seen[cell]) {
                seen[cell] = true;
                canvas.pixels[cell] = colour;
            } else if (canvas.pixels[cell] != colour) {
                std::ostringstream text;
                text << "the block of canvas pixel (" << canvasX << ", " << canvasY << ") is not one colour: 0x"
                     << std::hex << canvas.pixels[cell] << " first, 0x" << colour << std::dec << " at screen pixel ("
                     << x << ", " << y << ") of " << screen.width << " x " << screen.height;
                fault = text.str();
                return std::nullopt;
            }
        }
    return canvas;
}

std::optional<Picture> canvasFromBlocks(const Picture& screen, int width, int height) {
    std::string fault;
    auto canvas = blocksOf(screen, width, height, fault);
    if (!canvas)
        ADD_FAILURE() << fault << "; saved " << xsession::savePicture(screen, WAYLAND_ARTEFACT_DIR "/blocks-actual");
    return canvas;
}

std::optional<ColourOffsets> revealField(const ProgramUnderTest& program, unsigned code) {
    program.key(code, true);
    const auto deadline = deadlineIn(patience);
    std::optional<Picture> last;
    std::optional<ColourOffsets> offsets;
    while (!offsets && !expired(deadline)) {
        last = program.canvas();
        // Leaves the loop instead of returning, so that the key is still released below.
        if (!last) break;
        offsets = xsession::offsetsFromPicture(*last);
    }
    program.key(code, false);
    // Without a last picture the canvas function has already recorded why; only a timeout goes on
    // to the messages below.
    if (offsets || !last) return offsets;
    // Offsets that fit the samples but not the whole picture still help: comparing with their
    // field shows which pixels differ. The result stays nullopt whatever that comparison says.
    const auto guess = xsession::offsetsFittingSamples(*last);
    if (guess)
        EXPECT_TRUE(xsession::picturesMatch(*last, xsession::fieldPicture(*guess), "held-enter-field"))
            << "the field for offsets " << offsetsText(*guess) << " (the first that fit the sample pixels)";
    else
        ADD_FAILURE() << "with key " << code << " held for " << patience.count()
                      << " ms no field of any offsets showed; saved "
                      << xsession::savePicture(*last, WAYLAND_ARTEFACT_DIR "/held-enter-actual");
    return std::nullopt;
}

testing::AssertionResult noWholeFieldFor(const ProgramUnderTest& program, Milliseconds time) {
    const auto deadline = deadlineIn(time);
    // At least one picture is judged, even with a time of zero.
    do {
        const auto picture = program.canvas();
        if (!picture) return testing::AssertionFailure() << "the canvas could not be read";
        if (const auto offsets = xsession::offsetsFromPicture(*picture))
            return testing::AssertionFailure() << "the whole field of offsets " << offsetsText(*offsets) << " showed";
    } while (!expired(deadline));
    return testing::AssertionSuccess();
}

std::optional<Picture> firstCanvasWithAtMostLit(const ProgramUnderTest& program, long mostLit) {
    const auto deadline = deadlineIn(patience);
    std::optional<Picture> picture;
    do {
        picture = program.canvas();
        // An unreadable picture ends the wait at once, while one with too many pixels lit is tried
        // again until the deadline.
        if (picture && xsession::litCount(*picture) <= mostLit) return picture;
    } while (picture && !expired(deadline));
    ADD_FAILURE() << "no canvas with at most " << mostLit << " pixels lit within " << patience.count() << " ms";
    return std::nullopt;
}

void sendBrushAway(const ProgramUnderTest& program) {
    program.key(keySpace, true);
    std::this_thread::sleep_for(Milliseconds(1000));
    program.key(keySpace, false);
    // The limit is 4 * 49 = 196 lit pixels. A fatal failure returns from this function only, so a
    // caller that must stop has to check for it.
    ASSERT_TRUE(firstCanvasWithAtMostLit(program, 4 * stampPixels)) << "Space held did not clear the canvas";
}

void checkHeldKeyShowsTheWholeFieldWhichStays(const ProgramUnderTest& program, unsigned code) {
    const auto offsets = revealField(program, code);
    ASSERT_TRUE(offsets);
    std::this_thread::sleep_for(Milliseconds(200));
    const auto after = program.canvas();
    ASSERT_TRUE(after);
    EXPECT_TRUE(xsession::picturesMatch(*after, xsession::fieldPicture(*offsets), "after-release"))
        << "after the key was let go, for offsets " << offsetsText(*offsets);
}

void checkSpaceClearsAndStartsANewPattern(const ProgramUnderTest& program) {
    const auto before = revealField(program, keyEnter);
    ASSERT_TRUE(before);
    // While Space is held every frame restarts: a cleared canvas shows at
    // most the stamp of that frame (a picture can mix two passes).
    program.key(keySpace, true);
    // Read while Space is still down, since the brush starts to fill the canvas again once it is
    // up.
    const auto held = firstCanvasWithAtMostLit(program, 4 * stampPixels);
    program.key(keySpace, false);
    ASSERT_TRUE(held) << "Space held did not clear the field";
    const auto after = revealField(program, keyEnter);
    ASSERT_TRUE(after);
    // Two patterns' offsets coincide once in 16 million.
    EXPECT_TRUE(xsession::firstMismatch(xsession::fieldPicture(*before), xsession::fieldPicture(*after)))
        << "Space did not draw new colours: offsets " << offsetsText(*after) << " both times";
}

std::optional<int> endWithEscape(const ProgramUnderTest& program, Milliseconds timeout) {
    // Esc stays down for the whole wait and is let go on a timeout too; the status is then
    // nullopt.
    program.key(keyEsc, true);
    const auto status = xsession::waitForExit(program.program, timeout);
    program.key(keyEsc, false);
    return status;
}

std::string offsetsText(ColourOffsets offsets) {
    return std::to_string(offsets.redOffset) + ", " + std::to_string(offsets.greenOffset) + ", " +
           std::to_string(offsets.blueValue);
}

} // namespace wsession
