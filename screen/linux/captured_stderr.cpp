/*
 * Points descriptor 2 at a temporary file and back, so that whatever is printed there comes back
 * as a string. heldBackFrom serves one capture at a time, so each is released before the next.
 */
#include "captured_stderr.h"

#include <unistd.h>

namespace {

// The real standard error while it is captured, else -1. Captures are made,
// and faults are handled, on the pass thread only.
int heldBackFrom = -1;

} // namespace

CapturedStderr captureStderr() {
    CapturedStderr captured;
    captured.held = std::tmpfile();
    if (captured.held == nullptr) return captured;
    // Text still buffered from before the capture would otherwise land in the scratch file.
    std::fflush(stderr);
    captured.saved = dup(STDERR_FILENO);
    if (captured.saved < 0 || dup2(fileno(captured.held), STDERR_FILENO) < 0) {
        if (captured.saved >= 0) close(captured.saved);
        captured.saved = -1;
        std::fclose(captured.held);
        captured.held = nullptr;
    }
    heldBackFrom = captured.saved;
    return captured;
}

std::string releaseStderr(CapturedStderr& captured) {
    if (captured.held == nullptr) return {};
    std::fflush(stderr);
    dup2(captured.saved, STDERR_FILENO);
    // Reset before the close, so endingStderr never returns a closed descriptor.
    heldBackFrom = -1;
    close(captured.saved);
    std::string text;
    std::rewind(captured.held);
    char buffer[512];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, captured.held)) > 0;) text.append(buffer, got);
    std::fclose(captured.held);
    captured = {};
    return text;
}

int endingStderr() { return heldBackFrom >= 0 ? heldBackFrom : STDERR_FILENO; }

// Blank lines add no second separator, and trailing ones are trimmed: "a\n\nb\n" becomes " (a;
// b)".
std::string asParenthesis(const std::string& printed) {
    std::string line;
    for (const char c : printed) {
        if (c != '\n')
            line += c;
        else if (!line.empty() && line.back() != ' ')
            line += "; ";
    }
    while (!line.empty() && (line.back() == ' ' || line.back() == ';')) line.pop_back();
    return line.empty() ? line : " (" + line + ")";
}
