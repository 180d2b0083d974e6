// The page's pass and key notes (screen/web/page_pass.cpp) on the real
// screen of the web backend, called here as the page's main thread calls
// them: what the painter plots reaches the page's pixels in the page's byte
// order and in bands of changed rows, and what the page notes of its keys
// reaches isKeyHeld by the rules every backend shares.
#include "page_screen.h"
#include "platform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

extern "C" {
int runPagePass(int pageActive);
const RowBand* pageBands();
const std::uint32_t* pagePixels();
void notePageKeyDown(const char* code, int repeated);
void notePageKeyUp(const char* code);
void notePageActivationChange();
}

namespace {

std::uint32_t pixelAt(int column, int row) { return pagePixels()[row * canvasWidth + column]; }

struct Band {
    int firstRow;
    int rowCount;
    bool operator==(const Band&) const = default;
};

std::vector<Band> pass(bool active = true) {
    const int count = runPagePass(active ? 1 : 0);
    std::vector<Band> bands;
    for (int band = 0; band < count; ++band) bands.push_back({pageBands()[band].firstRow, pageBands()[band].rowCount});
    return bands;
}

class PagePass : public testing::Test {
protected:
    void SetUp() override {
        clearScreen();
        notePageActivationChange();
        pass();
    }
};

TEST_F(PagePass, PlotsReachThePageAsOpaqueRedGreenBlueBytes) {
    plotPixel(3, 7, 0xAB123456u); // the top byte is never shown
    plotPixel(5, 7, 0x000000FFu);
    plotPixel(639, 479, 0x00FFFFFFu);
    plotPixel(0, 0, 0); // black already: nothing changes
    EXPECT_EQ(pass(), (std::vector<Band>{{7, 1}, {479, 1}}));
    // Bytes in memory: red, green, blue, alpha.
    EXPECT_EQ(pixelAt(3, 7), 0xFF563412u);
    EXPECT_EQ(pixelAt(5, 7), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(4, 7), 0xFF000000u);
    EXPECT_EQ(pixelAt(639, 479), 0xFFFFFFFFu);
}

TEST_F(PagePass, ChangedRowsComeInBandsOnce) {
    for (int row : {10, 11, 12, 40, 479}) plotPixel(1, row, 0x00010203u);
    EXPECT_EQ(pass(), (std::vector<Band>{{10, 3}, {40, 1}, {479, 1}}));
    EXPECT_EQ(pass(), std::vector<Band>{});
    clearScreen();
    EXPECT_EQ(pass(), (std::vector<Band>{{10, 470}}));
    EXPECT_EQ(pixelAt(1, 40), 0xFF000000u);
}

// Each case: what the page notes, then whether Enter reads as held after a
// pass of an active page.
struct KeyCase {
    const char* name;
    void (*note)();
    bool held;
};

const KeyCase keyCases[] = {
    {"a press", [] { notePageKeyDown("Enter", 0); }, true},
    {"the keypad's Enter", [] { notePageKeyDown("NumpadEnter", 0); }, true},
    {"a press, then its autorepeats",
     [] {
         notePageKeyDown("Enter", 0);
         notePageKeyDown("Enter", 1);
     },
     true},
    {"autorepeats of a key already down when the focus came", [] { notePageKeyDown("Enter", 1); }, false},
    {"a press and a release",
     [] {
         notePageKeyDown("Enter", 0);
         notePageKeyUp("Enter");
     },
     false},
    {"a press, then the focus lost",
     [] {
         notePageKeyDown("Enter", 0);
         notePageActivationChange();
     },
     false},
    {"another key", [] { notePageKeyDown("KeyE", 0); }, false},
};

TEST_F(PagePass, KeysReachThePainterAtThePass) {
    for (const KeyCase& key : keyCases) {
        SCOPED_TRACE(key.name);
        notePageActivationChange();
        pass();
        key.note();
        EXPECT_FALSE(isKeyHeld(28)) << "before the pass";
        pass();
        EXPECT_EQ(isKeyHeld(28), key.held);
    }
}

TEST_F(PagePass, KeysReadAsHeldOnlyWhileThePageIsActive) {
    notePageKeyDown("Space", 0);
    pass(false);
    EXPECT_FALSE(isKeyHeld(57));
    pass(true);
    EXPECT_TRUE(isKeyHeld(57));
    // The pass in which the page becomes active or inactive reads none.
    notePageActivationChange();
    notePageKeyDown("Space", 0);
    pass(true);
    EXPECT_FALSE(isKeyHeld(57));
    pass(true);
    EXPECT_TRUE(isKeyHeld(57));
}

} // namespace
