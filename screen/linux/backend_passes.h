// The pass threads of the two Linux backends. Each opens its window on the
// thread it runs on, says through opened whether it could (see
// pass_thread.h), and then runs passes on linuxScreen until it is told to
// stop.
#pragma once

#include <future>
#include <string>

void runWaylandPasses(std::promise<std::string>& opened);
void runX11Passes(std::promise<std::string>& opened);
