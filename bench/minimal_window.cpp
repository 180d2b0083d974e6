// The least an SDL program with the same window can be: the yardstick for
// the program's resident size.
#define SDL_MAIN_HANDLED
#include <SDL2/SDL.h>

#include <cstdio>

namespace {

void setHint(const char* name, const char* value) { SDL_SetHintWithPriority(name, value, SDL_HINT_OVERRIDE); }

} // namespace

int main() {
    SDL_SetMainReady();
    setHint(SDL_HINT_VIDEODRIVER, "x11");
    setHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    setHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    setHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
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
