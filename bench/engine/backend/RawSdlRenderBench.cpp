// The baseline of the render benchmark: the same sprites as vertices built by hand and one
// SDL_RenderGeometry call per frame.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/engine/backend/SpriteField.h"

namespace {

using namespace engine::bench;

// Rebuilds all the sprite geometry on the CPU in each timed pass, then clears, draws it in one
// call and presents. Recomputing the corners every frame, although the field never moves, keeps
// transform work inside the measured time. Texture creation and the random field stay outside the
// loop.
void BM_RenderSprites_RawSDL(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    OffscreenTarget target;
    if (!target.open()) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_Surface* surface = makeSpriteSurface();
    SDL_Texture* texture = SDL_CreateTextureFromSurface(target.renderer, surface);
    // The texture holds its own copy of the pixels, so the surface can go before drawing.
    SDL_FreeSurface(surface);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    const auto sprites = makeSpriteField(n);
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    const float h = kSpriteSide / 2.0f;
    for (auto _ : state) {
        // Clearing keeps the vectors' capacity, so passes after the first do not allocate again.
        vertices.clear();
        indices.clear();
        for (const auto& s : sprites) {
            const float rad = s.rotation * float(M_PI) / 180.0f;
            const float cs = std::cos(rad);
            const float sn = std::sin(rad);
            const SDL_Color color{s.r, s.g, s.b, kSpriteAlpha};
            // Each row is an offset from the centre, then a texture coordinate. At 90 degrees cs
            // is 0 and sn is 1, so the top-left corner (-16, -16) lands at (16, -16), the top
            // right.
            const float corners[4][4] = {
                {-h, -h, 0, 0}, {h, -h, 1, 0}, {h, h, 1, 1}, {-h, h, 0, 1}};
            // Indices count from this sprite's first vertex: the second sprite has base 4 and gets
            // 4, 5, 6, 4, 6, 7.
            const int base = static_cast<int>(vertices.size());
            for (const auto& c : corners) {
                // Clockwise rotation on screen with y down.
                vertices.push_back(
                    SDL_Vertex{{s.x + c[0] * cs - c[1] * sn, s.y + c[0] * sn + c[1] * cs},
                               color,
                               {c[2], c[3]}});
            }
            for (int i : {0, 1, 2, 0, 2, 3}) {
                indices.push_back(base + i);
            }
        }
        SDL_SetRenderDrawColor(target.renderer, 0, 0, 0, 255);
        SDL_RenderClear(target.renderer);
        SDL_RenderGeometry(target.renderer, texture, vertices.data(), int(vertices.size()),
                           indices.data(), int(indices.size()));
        SDL_RenderPresent(target.renderer);
    }
    state.SetItemsProcessed(state.iterations() * n);
    SDL_DestroyTexture(texture);
    target.close();
}
BENCHMARK(BM_RenderSprites_RawSDL)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
