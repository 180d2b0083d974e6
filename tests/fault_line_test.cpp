// A fault that ends the program while standard error is held back (the
// program holds it back while it opens a connection, to fold a library's
// report into its own line) still prints its line where the user sees it:
// a display that dies just as the window opens ends the program with a
// word, not in silence.
#include "captured_stderr.h"
#include "display_faults.h"
#include "wayland_faults.h"

#include <gtest/gtest.h>
// After the test framework, whose names Xlib's macros (None, Bool) clash with.
#include <X11/Xlib.h>

namespace {

void endWhileHeldBack(void (*fault)()) {
    CapturedStderr captured = captureStderr();
    ASSERT_GE(captured.saved, 0) << "standard error could not be held back";
    fault();
}

struct FaultCase {
    const char* name;
    void (*fault)();
    const char* line;
};

void x11DisplayLost() {
    watchDisplayFaults();
    const XIOErrorHandler lost = XSetIOErrorHandler(nullptr);
    lost(nullptr);
}

void waylandFault() { endWith("lost the connection to the display"); }

void PrintTo(const FaultCase& fault, std::ostream* out) { *out << fault.name; }

class FaultWhileHeldBack : public testing::TestWithParam<FaultCase> {};

TEST_P(FaultWhileHeldBack, PrintsItsLineOnTheRealStandardError) {
    EXPECT_EXIT(endWhileHeldBack(GetParam().fault), testing::ExitedWithCode(1), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, FaultWhileHeldBack,
    testing::Values(FaultCase{"X11DisplayLost", x11DisplayLost, "^ombrelquazit: lost the connection to the display\n$"},
                    FaultCase{"WaylandFault", waylandFault, "^ombrelquazit: lost the connection to the display\n$"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
