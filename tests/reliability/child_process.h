// Child processes for tests: started with a chosen environment, their
// stderr kept in a file, waited for with a deadline and killed at the end.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace reliability {

struct ChildOptions {
    std::vector<std::string> arguments;                            // arguments[0] is the program's path
    std::map<std::string, std::optional<std::string>> environment; // on top of ours; nullopt unsets
    std::vector<std::pair<int, int>> passFds;                      // (our fd, the child's fd number)
};

// Killed with SIGKILL and reaped when it goes out of scope, if still running.
struct Child {
    pid_t pid = -1;
    std::string stderrPath;
    std::optional<int> status; // exit status, or 128 + signal, once reaped

    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    Child(Child&& other) noexcept;
    Child& operator=(Child&& other) noexcept;
    ~Child();
};

// Throws std::runtime_error if the child cannot be started.
Child startChild(const ChildOptions& options);

// The status once the child has ended, or nullopt if it is still running
// when the timeout runs out.
std::optional<int> waitForExit(Child& child, std::chrono::milliseconds timeout);

bool isRunning(Child& child);

void killChild(Child& child);

std::string stderrText(const Child& child);

} // namespace reliability
