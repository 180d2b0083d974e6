// The least an SDL program with the same window can be: the yardstick for
// the program's resident size.
#define SDL_MAIN_HANDLED
#include "window_hints.h"

#include <SDL2/SDL.h>

#include <cstdio>

int main() {
    SDL_SetMainReady();
    setWindowHints();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "minimal window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("minimal window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480, SDL_WINDOW_SHOWN);
    SDL_Surface* surface = window == nullptr ? nullptr : SDL_GetWindowSurface(window);
    if (surface == nullptr) {
        std::fprintf(stderr, "minimal window: %s\n", SDL_GetError());
        return 1;
    }
    // Its pixels are written once, as any program that shows a window does.
    SDL_FillRect(surface, nullptr, 0);
    SDL_UpdateWindowSurface(window);
    // Runs until killed, like the program beside it.
    for (;;) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
        }
        SDL_Delay(10);
    }
}
