// A program with one planted fault, chosen by its argument: leak, overflow
// or race. Built with the sanitizer flags of the tree it is in, it must be
// stopped by a report, which shows that a report fails the tests there.
#include <climits>
#include <cstring>
#include <thread>

namespace {

// Opaque to the optimiser, so that no fault is folded away.
volatile int shared = 0;
volatile int big = INT_MAX;

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    if (std::strcmp(argv[1], "leak") == 0) {
        int* volatile lost = new int[4];
        lost = nullptr;
        return lost == nullptr ? 0 : 1;
    }
    if (std::strcmp(argv[1], "overflow") == 0) {
        const int sum = big + argc;
        return sum == 0 ? 1 : 0;
    }
    if (std::strcmp(argv[1], "race") == 0) {
        std::thread a([] { shared = 1; });
        std::thread b([] { shared = 2; });
        a.join();
        b.join();
        return 0;
    }
    return 2;
}
