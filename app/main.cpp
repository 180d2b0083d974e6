// The process entry: the painter is the whole program.
#include "painter.h"

int main() { runPainter(); }
