// Child processes: starting them, waiting for them with a deadline, and
// killing them when their record goes.
#include "x_session_shared.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

namespace xsession {

using namespace std::chrono_literals;

Deadline deadlineIn(Milliseconds timeout) { return {std::chrono::steady_clock::now() + timeout}; }

bool expired(Deadline deadline) { return std::chrono::steady_clock::now() >= deadline.end; }

namespace {

// Gives the exit status, or 128 plus the signal number, so SIGKILL yields 137. With WNOHANG,
// waitpid returns 0 while the child still runs, which becomes nullopt, as does an error.
std::optional<int> reap(pid_t pid, int options) {
    int raw = 0;
    if (waitpid(pid, &raw, options) != pid) return std::nullopt;
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    return 128 + WTERMSIG(raw);
}

std::string newStderrPath() {
    // The pid separates test processes running side by side, and the counter separates the
    // children of one process.
    static std::atomic<int> serial{0};
    const auto name = "xsession-" + std::to_string(getpid()) + "-" + std::to_string(serial.fetch_add(1)) + ".stderr";
    return (std::filesystem::temp_directory_path() / name).string();
}

} // namespace

// arguments must not be empty, and its first entry is the file to execute, since execve does not
// search PATH. A failed exec is not thrown here: the child exits with 127, which the caller sees
// through waitForExit.
Process spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment, int extraFd,
              int extraFdNumber) {
    Process process;
    process.stderrPath = newStderrPath();
    // Close-on-exec drops these original descriptors at exec; the child keeps only the copies that
    // dup2 makes on 0, 1 and 2.
    const int errFd = open(process.stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int nullFd = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (errFd < 0 || nullFd < 0) throw std::runtime_error("cannot open files for a child process");

    // Both pointer arrays are built before the fork, because allocating memory in the child would
    // not be async-signal-safe. They borrow the characters of arguments and environment, so those
    // must stay unchanged until the exec.
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (const auto& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    const pid_t parent = getpid();

    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here on.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, the death signal would never come. A
        // changed parent pid reveals that case.
        if (getppid() != parent) _exit(127);
        dup2(nullFd, STDIN_FILENO);
        dup2(nullFd, STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        if (extraFd >= 0) dup2(extraFd, extraFdNumber); // dup2 clears close-on-exec
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(errFd);
    close(nullFd);
    if (pid < 0) throw std::runtime_error("cannot fork for " + arguments[0]);
    process.pid = pid;
    return process;
}

std::vector<std::string> environmentWithDisplay(const std::optional<std::string>& display,
                                                const EnvironmentEntries& extra) {
    // An entry matches only when '=' follows the name directly, so an extra named HOME replaces
    // "HOME=/root" but leaves "HOMEPATH=/x" alone. Dropping the old entries first avoids
    // duplicates, of which a program might read the wrong one.
    const auto replaced = [&extra](std::string_view text) {
        if (text.starts_with("DISPLAY=") || text.starts_with("WAYLAND_DISPLAY=")) return true;
        for (const auto& [name, value] : extra)
            if (text.starts_with(name) && text.substr(name.size()).starts_with('=')) return true;
        return false;
    };
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (!replaced(*entry)) result.emplace_back(*entry);
    if (display) result.push_back("DISPLAY=" + *display);
    for (const auto& [name, value] : extra) result.push_back(std::string(name).append("=").append(value));
    return result;
}

// The source is left with pid -1 and an empty path, so its destructor neither kills the child nor
// removes the file that now belongs here.
Process::Process(Process&& other) noexcept
    : pid(std::exchange(other.pid, -1)), status(std::exchange(other.status, std::nullopt)),
      stderrPath(std::exchange(other.stderrPath, {})) {}

namespace {

// Called from noexcept members: a file that cannot be removed is left behind.
void removeStderrFile(const std::string& path) noexcept {
    if (path.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

} // namespace

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        // The old child must be ended and its file removed before the members are overwritten, or
        // nothing would refer to them any more.
        killProcess(*this);
        removeStderrFile(stderrPath);
        pid = std::exchange(other.pid, -1);
        status = std::exchange(other.status, std::nullopt);
        stderrPath = std::exchange(other.stderrPath, {});
    }
    return *this;
}

Process::~Process() {
    killProcess(*this);
    removeStderrFile(stderrPath);
}

// Returns nullopt if the child is still running at the deadline. A status once collected is kept
// and returned again, because a child can be reaped only once. The child is polled before the
// deadline is checked, so even a zero timeout notices one that has ended.
std::optional<int> waitForExit(Process& process, Milliseconds timeout) {
    if (process.pid <= 0 || process.status) return process.status;
    const Deadline deadline = deadlineIn(timeout);
    while (true) {
        process.status = reap(process.pid, WNOHANG);
        if (process.status || expired(deadline)) return process.status;
        std::this_thread::sleep_for(pollInterval);
    }
}

// SIGTERM first, so that Xvfb removes its lock file and socket; SIGKILL if
// that has not ended it within two seconds.
void killProcess(Process& process) {
    // This guard also protects other processes: kill with pid -1 would signal everything the user
    // may signal, and the pid of a reaped child may have been reused.
    if (process.pid <= 0 || process.status) return;
    kill(process.pid, SIGTERM);
    if (waitForExit(process, 2000ms)) return;
    kill(process.pid, SIGKILL);
    // This wait can block, since SIGKILL cannot be caught, and it keeps the child from staying a
    // zombie.
    process.status = reap(process.pid, 0);
}

// Can be called while the child still runs, and then gives what it has written so far. A file that
// cannot be opened gives an empty string.
std::string capturedStderr(const Process& process) {
    std::ifstream file(process.stderrPath);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

Process startProgram(const std::string& path, const std::optional<std::string>& display,
                     const EnvironmentEntries& extra) {
    // Checked here because a failed exec would show only as status 127 in the child.
    if (access(path.c_str(), X_OK) != 0) throw std::runtime_error("no program to run at " + path);
    return spawn({path}, environmentWithDisplay(display, extra));
}

// From "VmRSS:    1234 kB", stol skips the blanks and stops at the unit, giving 1234. Without such
// a line, as for a process that is gone or a zombie, the result is -1.
long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    return -1;
}

} // namespace xsession
