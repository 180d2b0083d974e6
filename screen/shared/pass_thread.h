// Starting a backend's pass thread. The thread opens the window itself,
// since the window must belong to the thread that handles its events, and
// then says whether it could.
#pragma once

#include <future>
#include <string>
#include <thread>

using RunPasses = void (*)(std::promise<std::string>& opened);

// Starts passes running runPasses, which first sets opened to "" once the
// window exists, or to why it could not be opened and then returns. Returns
// that word; on a failure the thread has been joined.
inline std::string startPasses(std::thread& passes, RunPasses runPasses) {
    std::promise<std::string> opened;
    std::future<std::string> result = opened.get_future();
    passes = std::thread(runPasses, std::ref(opened));
    std::string failure = result.get();
    if (!failure.empty()) passes.join();
    return failure;
}
