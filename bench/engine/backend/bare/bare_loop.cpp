// The idle baseline: a window that clears and presents at 60 Hz for the given seconds (5 by
// default), paced by the renderer's vsync and, where the driver does not wait, by a sleep to
// the next 1/60-s deadline, as the game's loop paces itself.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare_loop: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          540, 960, SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "bare_loop: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    using Clock = std::chrono::steady_clock;
    const auto interval = std::chrono::duration<double>(1.0 / 60.0);
    const auto start = Clock::now();
    auto deadline = start;
    while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
        }
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        deadline += std::chrono::duration_cast<Clock::duration>(interval);
        const auto now = Clock::now();
        if (deadline > now) {
            std::this_thread::sleep_until(deadline);
        } else {
            deadline = now;
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
