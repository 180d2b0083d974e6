/*
 * Runs a child program through posix_spawn with a merged environment and keeps hold of it by pid
 * until it is reaped. startChild hands out a Child whose pid and status steer the rest:
 * waitForExit polls without blocking, killChild kills and then blocks, and whichever of them reaps
 * the child stores the decoded status. Once status is set, both leave the pid alone, since the
 * system may give a reaped pid to another process.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace reliability {

namespace {

std::vector<std::string> mergedEnvironment(const ChildOptions& options) {
    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const auto equals = text.find('=');
        // Splits at the first '=', so A=b=c gives the name A and the value b=c; an entry with no
        // '=' is dropped.
        if (equals != std::string::npos) merged[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : options.environment) {
        if (value)
            merged[name] = *value;
        else
            merged.erase(name);
    }
    std::vector<std::string> result;
    for (const auto& [name, value] : merged) result.push_back(name + "=" + value);
    return result;
}

// The result points into strings, which must stay alive and unchanged while it is used; the
// closing null ends the list for posix_spawn.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (auto& text : strings) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// Exit code 3 gives 3; death by SIGKILL, signal 9, gives 137.
int decode(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw); }

} // namespace

Child::Child(Child&& other) noexcept : pid(other.pid), stderrPath(std::move(other.stderrPath)), status(other.status) {
    other.pid = -1;
}

Child& Child::operator=(Child&& other) noexcept {
    if (this != &other) {
        // The child held so far is killed and reaped first, as its pid is about to be overwritten.
        killChild(*this);
        pid = other.pid;
        stderrPath = std::move(other.stderrPath);
        status = other.status;
        other.pid = -1;
    }
    return *this;
}

Child::~Child() {
    killChild(*this);
    if (!stderrPath.empty()) unlink(stderrPath.c_str());
}

Child startChild(const ChildOptions& options) {
    Child child;
    char path[] = "/tmp/reliability-stderr-XXXXXX";
    const int errFd = mkostemp(path, O_CLOEXEC);
    if (errFd < 0) throw std::runtime_error("cannot create a file for the child's stderr");
    // Set before the spawn, so that child's destructor removes the file if the start fails and
    // throws.
    child.stderrPath = path;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // dup2 leaves close-on-exec off on the copy, so descriptor 2 survives the exec while errFd
    // itself does not.
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    for (const auto& [ours, theirs] : options.passFds) posix_spawn_file_actions_adddup2(&actions, ours, theirs);
    // Its own process group, so nothing it starts outlives the kill.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);

    std::vector<std::string> arguments = options.arguments;
    std::vector<std::string> environment = mergedEnvironment(options);
    auto argv = pointers(arguments);
    auto envp = pointers(environment);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(errFd);
    if (failed != 0) throw std::runtime_error("cannot start " + arguments[0]);
    child.pid = pid;
    return child;
}

std::optional<int> waitForExit(Child& child, std::chrono::milliseconds timeout) {
    if (child.status || child.pid < 0) return child.status;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int raw = 0;
        const pid_t done = waitpid(child.pid, &raw, WNOHANG);
        if (done == child.pid) {
            child.status = decode(raw);
            return child.status;
        }
        // Checked after the poll, so a zero timeout still looks once, which is what isRunning
        // relies on.
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool isRunning(Child& child) { return child.pid >= 0 && !waitForExit(child, std::chrono::milliseconds(0)); }

void killChild(Child& child) {
    if (child.pid < 0 || child.status) return;
    // A negative pid addresses the process group that startChild made the child lead.
    kill(-child.pid, SIGKILL);
    kill(child.pid, SIGKILL);
    int raw = 0;
    if (waitpid(child.pid, &raw, 0) == child.pid) child.status = decode(raw);
}

std::string stderrText(const Child& child) {
    std::ifstream file(child.stderrPath);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace reliability
