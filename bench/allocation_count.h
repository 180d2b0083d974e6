// Counts every operator new in the executable that links
// allocation_count.cpp, which replaces the global allocation functions.
#pragma once

long allocationCount();
