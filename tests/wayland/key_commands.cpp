/*
 * Carries the key commands and their replies over one two-way descriptor, a line at a time, and
 * keeps error messages apart on stderr.
 */
#include "key_commands.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace keycommands {

namespace {

constexpr int commandFd = 3;

} // namespace

int fail(const char* name, const char* why) {
    std::fprintf(stderr, "%s: %s\n", name, why);
    return 1;
}

bool reply(const char* text) {
    const std::size_t size = std::strlen(text);
    // A partial write counts as failure too.
    return write(commandFd, text, size) == static_cast<ssize_t>(size);
}

bool nextCommand(const char* name, unsigned& code, bool& down, int& status) {
    std::string line;
    char c = 0;
    // End of input or a read error drops an unfinished line and leaves status as the caller set
    // it.
    while (read(commandFd, &c, 1) == 1) {
        if (c != '\n') {
            line += c;
            continue;
        }
        // Room for the seven characters %7s may store and the terminator; "down 28" gives down
        // true and code 28.
        char verb[8] = {};
        down = std::sscanf(line.c_str(), "%7s %u", verb, &code) == 2 && std::strcmp(verb, "down") == 0;
        if (down || std::strcmp(verb, "up") == 0) return true;
        status = fail(name, "unknown command");
        return false;
    }
    return false;
}

} // namespace keycommands
