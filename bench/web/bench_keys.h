// The keys the web benchmark's host reads as held: none, unless a figure
// holds some, as a user would.
#pragma once

// Holds (or lets go) the key with this PC set-1 scancode, 0-127.
void holdBenchKey(int scancode, bool held);
