#include "standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

void settleStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lowest free descriptor, which is fd, since those below are open.
        [[maybe_unused]] const int opened = open("/dev/null", O_RDWR);
    }
    // Ignored, a write into a pipe or socket whose reader has gone fails
    // with EPIPE, and the process still ends with the status it chose.
    std::signal(SIGPIPE, SIG_IGN);
}
