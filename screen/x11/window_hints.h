// The SDL hints this program's window needs, set before SDL_Init.
#pragma once

void setWindowHints();

// The X visual the window is created with (see visual_choice.h).
void setWindowVisual(unsigned long visualId);
