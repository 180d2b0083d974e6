// Reading a caption bar from a picture of it: the glyphs drawn on it (the
// caption's letters and the boxes' symbols) and the checks every bar must
// pass, whoever draws it.
#pragma once

#include "x_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wsession {

// A run of the bar's columns that hold pixels other than the bar's colour
// (taken at the middle of its second row), with the rows its pixels span.
struct Glyph {
    int firstColumn = 0, lastColumn = 0, topRow = 0, bottomRow = -1;
};
std::vector<Glyph> glyphsOf(const xsession::Picture& bar);

// A bar of one colour with a caption in its middle and, at its right end, a
// close box's cross, at least 6 rows tall. The bar is saved under name if not.
testing::AssertionResult hasCaptionAndCloseBox(const xsession::Picture& bar, const std::string& name);

} // namespace wsession
