/*
 * Runs a sway process in a fresh folder under /tmp and takes it down again. The start returns once
 * a Wayland socket appears in the folder, or with failure set. The pid and the folder are recorded
 * as they come into being, so stopHeadlessSway can clean up after a failed start too, and has to
 * be called then for the folder to go.
 */
#include "headless_sway.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

// The same number as in setpriv's arguments: the folder's owner must be the user sway runs as.
constexpr uid_t nobody = 65534;

// Empty while there is no socket yet, or if the folder cannot be read.
std::string foundSocket(const std::string& folder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().string();
        if (name.starts_with("wayland-") && !name.ends_with(".lock") && entry.is_socket()) return name;
    }
    return {};
}

} // namespace

HeadlessSway startHeadlessSway() {
    HeadlessSway sway;
    char folder[] = "/tmp/ombrelquazit-sway-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        sway.failure = "cannot make a runtime folder";
        return sway;
    }
    sway.runtimeDir = folder;
    const std::string config = sway.runtimeDir + "/config";
    std::ofstream(config) << "xwayland disable\noutput HEADLESS-1 resolution 1024x768\n";
    chmod(config.c_str(), 0644);
    const bool root = geteuid() == 0;
    // mkdtemp leaves the folder open to its owner alone, so sway as nobody could not enter it
    // otherwise.
    if (root && chown(folder, nobody, nobody) != 0) {
        sway.failure = "cannot give the runtime folder to nobody";
        return sway;
    }
    std::vector<std::string> arguments;
    if (root)
        arguments = {
            "/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/sway", "-c", config};
    else
        arguments = {"/usr/bin/sway", "-c", config};
    std::vector<std::string> environment{
        "PATH=/usr/bin:/bin",    "HOME=/nonexistent",         "XDG_RUNTIME_DIR=" + sway.runtimeDir,
        "WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman"};
    // These point into the strings above, which must stay unchanged until the spawn; each list
    // ends in a null pointer.
    std::vector<char*> argv, envp;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&sway.pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        sway.pid = -1;
        sway.failure = "cannot start sway";
        return sway;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        sway.socket = foundSocket(sway.runtimeDir);
        if (!sway.socket.empty()) return sway;
        // WNOHANG gives 0 while sway runs. Its pid means it has ended and been reaped, so the
        // number is dropped and never signalled later.
        if (waitpid(sway.pid, nullptr, WNOHANG) == sway.pid) {
            sway.pid = -1;
            sway.failure = "sway ended at start";
            return sway;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Sway may still be running here; pid is kept so that the stop ends it.
    sway.failure = "sway made no socket in 5 s";
    return sway;
}

void stopHeadlessSway(HeadlessSway& sway) {
    // A pid of -1 passed to kill would signal every process the caller may signal.
    if (sway.pid > 0) {
        kill(sway.pid, SIGTERM);
        // Waits for sway to end before its folder is removed.
        waitpid(sway.pid, nullptr, 0);
        sway.pid = -1;
    }
    std::error_code ignored;
    if (!sway.runtimeDir.empty()) std::filesystem::remove_all(sway.runtimeDir, ignored);
}
