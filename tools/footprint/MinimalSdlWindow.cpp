// The reference of the start-up measurement (tools/footprint.sh): the least
// an SDL program does to show a frame. It opens a 640 x 480 window, presents
// one black frame through the window's surface, says so on its output and
// waits for the end (SIGTERM arrives as a quit event). Like the client, it
// keeps the window's surface in memory (no accelerated framebuffer, which
// would load a GL driver first).
#include <SDL.h>

#include <cstdio>
#include <ctime>

int main(int, char**) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    fprintf(stderr, "minimal: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window =
      SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480, SDL_WINDOW_SHOWN);
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!surface) {
    fprintf(stderr, "minimal: %s\n", SDL_GetError());
    return 1;
  }
  SDL_FillRect(surface, nullptr, 0);
  SDL_UpdateWindowSurface(window);
  timespec cpu{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
  printf("first frame presented (CPU %.1f ms)\n", double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6);
  fflush(stdout);
  SDL_Event event;
  while (SDL_WaitEvent(&event))
    if (event.type == SDL_QUIT) break;
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
