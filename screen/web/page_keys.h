// The PC set-1 code of a key as the page's key events name it (their code,
// which names the physical key whatever the layout makes it type).
#pragma once

#include <string_view>

// 0 for a key without a code of its own below 128.
int setOneCodeOfKeyCode(std::string_view code);
