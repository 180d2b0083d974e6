// On a 16-bit screen the window's surface is not in the canvas's format and
// every presented band is converted first: a held Enter must still show the
// whole field, each pixel the field's colour cut to 5, 6 and 5 bits, and
// black must show as black.
#include "desktop_session.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>

namespace {

using namespace xsession;

// readPicture gives a 16-bit pixel's channels as they are stored: red and
// blue 0-31, green 0-63.
std::uint32_t cutTo565(std::uint32_t packed) {
    const std::uint32_t red = (packed >> 16 & 0xFF) >> 3;
    const std::uint32_t green = (packed >> 8 & 0xFF) >> 2;
    const std::uint32_t blue = (packed & 0xFF) >> 3;
    return red << 16 | green << 8 | blue;
}

bool showsCutField(const Picture& picture, ColourOffsets offsets) {
    for (int row = 0; row < canvasHeight; ++row)
        for (int column = 0; column < canvasWidth; ++column)
            if (picture.at(column, row) != cutTo565(fieldColour(column, row, offsets))) return false;
    return true;
}

// Cutting the channels hides the low bits of the offsets, so this looks for
// any offsets whose cut field the picture shows: first on a few pixels
// spread over the canvas, then on all of them.
std::optional<ColourOffsets> cutFieldShown(const Picture& picture) {
    constexpr std::array<std::pair<int, int>, 6> probes{
        {{0, 0}, {639, 0}, {0, 479}, {639, 479}, {320, 240}, {500, 100}}};
    const int blue = static_cast<int>(picture.at(0, 0) & 0x1F) << 3;
    for (int red = 0; red < 256; ++red)
        for (int green = 0; green < 256; ++green) {
            const ColourOffsets offsets{red, green, blue};
            bool probesMatch = true;
            for (const auto& [column, row] : probes)
                probesMatch = probesMatch && picture.at(column, row) == cutTo565(fieldColour(column, row, offsets));
            if (probesMatch && showsCutField(picture, offsets)) return offsets;
        }
    return std::nullopt;
}

TEST(WindowDepth, HeldEnterShowsTheFieldConvertedOnASixteenBitScreen) {
    ProgramSession session;
    XServerOptions options;
    options.depth = 16;
    ASSERT_NO_FATAL_FAILURE(startProgramSession(session, options));
    // A DirectColor colormap filled one step too high shows black as #080008.
    EXPECT_EQ(shownColour(session.x.display, session.window, 0), 0u) << "black does not show as black";
    setKey(session.x.display, XK_Return, true);
    std::optional<ColourOffsets> offsets;
    for (const Deadline deadline = deadlineIn(patience); !offsets && !expired(deadline);) {
        if (const auto picture = readPicture(session.x.display, session.window)) offsets = cutFieldShown(*picture);
        if (!offsets) std::this_thread::sleep_for(Milliseconds(20));
    }
    setKey(session.x.display, XK_Return, false);
    EXPECT_TRUE(offsets) << "a held Enter never showed the whole field, cut to 16 bits";
    EXPECT_EQ(endWithEscape(session), 0);
}

} // namespace
