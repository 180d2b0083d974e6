// The SDL hints this program's window needs, set before SDL_Init.
#pragma once

void setWindowHints();
