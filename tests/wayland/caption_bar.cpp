/*
 * Splits a picture of a caption bar into runs of inked columns and judges from their places
 * whether a caption and a close box are drawn. The check relies on glyphsOf going left to right,
 * so the last glyph is the rightmost.
 */
#include "caption_bar.h"

#include "picture_compare.h"

#include <algorithm>

namespace wsession {

std::vector<Glyph> glyphsOf(const xsession::Picture& bar) {
    const std::uint32_t colour = bar.at(bar.width / 2, 1);
    std::vector<Glyph> glyphs;
    // Far enough left that ink in column 0 already opens a glyph (0 > -10 + 3), so back() below
    // has an element.
    int lastInk = -10;
    for (int x = 0; x < bar.width; ++x)
        for (int y = 0; y < bar.height; ++y) {
            if (bar.at(x, y) == colour) continue;
            // Letters a few columns apart are one glyph: the caption's words.
            if (x > lastInk + 3) glyphs.push_back({x, x, bar.height, -1});
            // After ink in column 10, column 13 still joins this glyph and column 14 opens a new
            // one.
            Glyph& glyph = glyphs.back();
            glyph.lastColumn = x;
            glyph.topRow = std::min(glyph.topRow, y);
            glyph.bottomRow = std::max(glyph.bottomRow, y);
            lastInk = x;
        }
    return glyphs;
}

testing::AssertionResult hasCaptionAndCloseBox(const xsession::Picture& bar, const std::string& name) {
    const auto glyphs = glyphsOf(bar);
    const auto saved = [&] { return xsession::savePicture(bar, WAYLAND_ARTEFACT_DIR "/" + name); };
    if (glyphs.size() < 2)
        return testing::AssertionFailure() << "the bar holds no caption and boxes; saved " << saved();
    const bool caption = std::any_of(glyphs.begin(), glyphs.end(), [&bar](const Glyph& glyph) {
        return glyph.firstColumn < bar.width / 2 && glyph.lastColumn > bar.width / 4;
    });
    if (!caption) return testing::AssertionFailure() << "no caption in the bar's middle; saved " << saved();
    const Glyph& close = glyphs.back();
    // On a bar 640 wide, the last glyph has to start beyond column 568.
    if (close.firstColumn <= bar.width - 3 * 24)
        return testing::AssertionFailure() << "no box at the bar's right end; saved " << saved();
    if (close.bottomRow - close.topRow < 6)
        return testing::AssertionFailure() << "the last box is no close box's cross; saved " << saved();
    return testing::AssertionSuccess();
}

} // namespace wsession
