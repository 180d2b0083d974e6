// What the window shows: black, the brush's path revealing the colour
// field, the whole field while Enter is held, and a fresh pattern after Space.
#include "desktop_session.h"
#include "picture_compare.h"
#include "program_session.h"

#include <X11/Xlib.h>

#include <iostream>
#include <ostream>
#include <thread>

using namespace xsession;

namespace {

constexpr long canvasPixels = 640L * 480L;
// One stamp of the largest brush covers 6 x 6 pixels; a halfway position
// can add a row and a column.
constexpr long stampPixels = 7L * 7L;

// The first picture in which the brush's first stamp, at the corner, shows.
Picture firstPaintedPicture(ProgramSession& session) {
    const Deadline deadline = deadlineIn(patience);
    while (true) {
        const auto picture = readPicture(session.x.display, session.window);
        if (picture && picture->at(0, 0) != 0) return *picture;
        if (expired(deadline)) {
            ADD_FAILURE() << "pixel (0, 0) never lit within " << patience.count() << " ms";
            return picture.value_or(Picture{});
        }
        std::this_thread::sleep_for(Milliseconds(1));
    }
}

std::string offsetsText(ColourOffsets offsets) {
    return std::to_string(offsets.redOffset) + ", " + std::to_string(offsets.greenOffset) + ", " +
           std::to_string(offsets.blueValue);
}

// The frame loop has no pause, so by the time the window is first presented
// the brush has long left the corner, and a brush of three pixels a side or
// more reaches every pixel within about a million frames, a few hundredths
// of a second: whether any of the canvas is still dark then is the luck of
// the first pattern's draw. What can be checked is that the corner's first
// stamp is lit, and that everything lit is the field of the pattern that a
// held Enter then reveals, on an otherwise black canvas.
TEST(WindowPicture, AtStartEverythingLitIsTheFieldOfThePattern) {
    ProgramSession session;
    ASSERT_NO_FATAL_FAILURE(startProgramSession(session));
    const Picture first = firstPaintedPicture(session);
    ASSERT_EQ(first.width, 640);
    const long lit = litCount(first);
    RecordProperty("first_picture_lit_pixels", static_cast<int>(lit));
    std::cout << "first painted picture: " << lit << " of " << canvasPixels << " pixels lit\n";

    const auto offsets = revealField(session);
    ASSERT_TRUE(offsets);
    EXPECT_EQ(first.at(0, 0), fieldColour(0, 0, *offsets) & 0xFFFFFF);
    EXPECT_TRUE(picturesMatch(first, litPixelsAsField(first, *offsets), "first-picture"))
        << "for offsets " << offsetsText(*offsets);
    EXPECT_EQ(endWithEscape(session), 0);
}

TEST(WindowPicture, TheBrushRevealsTheSameFieldAsEnter) {
    ProgramSession session;
    ASSERT_NO_FATAL_FAILURE(startProgramSession(session));
    const Picture early = firstPaintedPicture(session);
    // A few seconds of free running: millions of frames.
    const Deadline later = deadlineIn(Milliseconds(3000));
    while (!expired(later)) std::this_thread::sleep_for(Milliseconds(50));
    const Picture swept = currentPicture(session);
    const long lit = litCount(swept);
    std::cout << "after 3 s: " << lit << " of " << canvasPixels << " pixels lit (first picture: " << litCount(early)
              << ")\n";
    EXPECT_GE(lit, litCount(early)) << "the brush's path was erased without a restart";
    EXPECT_GT(lit, canvasPixels / 4) << "the brush has not swept the canvas";

    const auto offsets = revealField(session);
    ASSERT_TRUE(offsets);
    EXPECT_TRUE(picturesMatch(swept, litPixelsAsField(swept, *offsets), "brush-path"))
        << "for offsets " << offsetsText(*offsets);
    EXPECT_EQ(endWithEscape(session), 0);
}

struct EnterKey {
    const char* name;
    unsigned long keysym;
};

void PrintTo(const EnterKey& c, std::ostream* out) { *out << c.name; }

class HeldEnter : public testing::TestWithParam<EnterKey> {};

// Long enough for a loaded machine's passes, well short of the seconds the
// brush, sent away, takes to come back and sweep the canvas.
constexpr Milliseconds soon{1000};

// The whole field for the pattern's offsets, and it stays once the key is
// up: the brush goes on stamping the same colours. The brush alone
// uncovers the whole field within a fraction of a second, so it is sent far
// off first: then only the key can show the field soon.
TEST_P(HeldEnter, ShowsTheWholeFieldWhichStaysAfterRelease) {
    ProgramSession session;
    ASSERT_NO_FATAL_FAILURE(startProgramSession(session));
    ASSERT_TRUE(sendTheBrushAway(session, XKeysymToKeycode(session.x.display, XK_space)));
    const auto offsets = fieldSoonForKeycode(session, XKeysymToKeycode(session.x.display, GetParam().keysym), soon);
    ASSERT_TRUE(offsets) << GetParam().name << " held showed no whole field within " << soon.count() << " ms";
    const Deadline settle = deadlineIn(Milliseconds(200));
    while (!expired(settle)) std::this_thread::sleep_for(Milliseconds(20));
    EXPECT_TRUE(picturesMatch(currentPicture(session), fieldPicture(*offsets), "after-release"))
        << "for offsets " << offsetsText(*offsets);
    EXPECT_EQ(endWithEscape(session), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, HeldEnter,
                         testing::Values(EnterKey{"Return", XK_Return}, EnterKey{"KP_Enter", XK_KP_Enter}),
                         [](const testing::TestParamInfo<EnterKey>& info) { return std::string(info.param.name); });

// The first picture with at most mostLit pixels lit; a failure, with the
// last picture saved, if none comes within patience.
std::optional<Picture> firstPictureWithAtMostLit(ProgramSession& session, long mostLit) {
    const Deadline deadline = deadlineIn(patience);
    Picture picture;
    do {
        picture = currentPicture(session);
        if (litCount(picture) <= mostLit) return picture;
        std::this_thread::sleep_for(Milliseconds(2));
    } while (!expired(deadline));
    ADD_FAILURE() << "no picture with at most " << mostLit << " pixels lit within " << patience.count()
                  << " ms; the last had " << litCount(picture) << ", saved "
                  << savePicture(picture, WINDOW_ARTEFACT_DIR "/at-most-lit");
    return std::nullopt;
}

TEST(WindowPicture, SpaceClearsAndStartsANewPattern) {
    ProgramSession session;
    ASSERT_NO_FATAL_FAILURE(startProgramSession(session));
    const auto before = revealField(session);
    ASSERT_TRUE(before);

    // While Space is held every frame restarts: the whole field is gone,
    // and a cleared canvas shows at most the stamp of that frame (a picture
    // can mix two passes).
    setKey(session.x.display, XK_space, true);
    const auto held = firstPictureWithAtMostLit(session, 4 * stampPixels);
    setKey(session.x.display, XK_space, false);
    ASSERT_TRUE(held) << "Space held did not clear the field";

    // Once a held Enter shows a whole field, restarts have stopped; its
    // colours are new. (Two patterns' offsets coincide once in 16 million.)
    const auto after = revealField(session);
    ASSERT_TRUE(after);
    std::cout << "offsets before Space " << offsetsText(*before) << ", after " << offsetsText(*after) << "\n";
    EXPECT_TRUE(firstMismatch(fieldPicture(*before), fieldPicture(*after))) << "Space did not draw new colours";
    EXPECT_EQ(endWithEscape(session), 0);
}

} // namespace
