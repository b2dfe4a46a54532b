// The sprite field both render benchmarks draw: N tinted, rotated, half-transparent 32x32
// sprites from one texture, placed by a fixed seed so both sides draw the same pixels.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/ui/Image.h"

namespace engine::bench {

inline constexpr int kFrameWidth = 640;
inline constexpr int kFrameHeight = 1136;
inline constexpr int kSpriteSide = 32;
inline constexpr uint8_t kSpriteAlpha = 128;

struct SpriteSpec {
    float x, y;      // centre, pixels, y down
    float rotation;  // degrees clockwise
    uint8_t r, g, b;
};

inline std::vector<SpriteSpec> makeSpriteField(int count) {
    std::mt19937 rng(20240611u);
    std::uniform_real_distribution<float> px(0.0f, float(kFrameWidth));
    std::uniform_real_distribution<float> py(0.0f, float(kFrameHeight));
    std::uniform_real_distribution<float> angle(0.0f, 360.0f);
    std::uniform_int_distribution<int> channel(64, 255);
    std::vector<SpriteSpec> sprites(static_cast<size_t>(count));
    for (auto& s : sprites) {
        s.x = px(rng);
        s.y = py(rng);
        s.rotation = angle(rng);
        s.r = uint8_t(channel(rng));
        s.g = uint8_t(channel(rng));
        s.b = uint8_t(channel(rng));
    }
    return sprites;
}

// A white disc with a soft edge, written as a PNG so the engine side loads it like any picture.
inline SDL_Surface* makeSpriteSurface() {
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, kSpriteSide, kSpriteSide, 32, SDL_PIXELFORMAT_RGBA32);
    auto* pixels = static_cast<uint8_t*>(s->pixels);
    const float c = (kSpriteSide - 1) / 2.0f;
    for (int y = 0; y < kSpriteSide; ++y) {
        for (int x = 0; x < kSpriteSide; ++x) {
            const float d = SDL_sqrtf((x - c) * (x - c) + (y - c) * (y - c));
            const float a = SDL_clamp(c + 1.0f - d, 0.0f, 1.0f);
            uint8_t* p = pixels + y * s->pitch + x * 4;
            p[0] = p[1] = p[2] = 255;
            p[3] = uint8_t(a * 255.0f);
        }
    }
    return s;
}

// Writes the sprite picture as bench_sprite.png into a fresh folder of its own (returned).
inline std::string writeSpritePicture(const std::string& prefix) {
    const auto dir = std::filesystem::temp_directory_path() /
                     (prefix + std::to_string(static_cast<long>(::getpid())));
    std::filesystem::create_directories(dir);
    SDL_Surface* surface = makeSpriteSurface();
    IMG_SavePNG(surface, (dir / "bench_sprite.png").string().c_str());
    SDL_FreeSurface(surface);
    return dir.string();
}

// The sprite field as Sprite nodes of bench_sprite.png under `parent` (design units, y up).
inline void addSpriteField(Node* parent, int count) {
    for (const SpriteSpec& s : makeSpriteField(count)) {
        Sprite* sprite = Sprite::create("bench_sprite.png");
        sprite->setPosition({s.x, kFrameHeight - s.y});
        sprite->setRotation(s.rotation);
        sprite->setColor({s.r, s.g, s.b});
        sprite->setOpacity(kSpriteAlpha);
        parent->addChild(sprite);
    }
}

// Offscreen window + software renderer, vsync off: the set-up both benchmarks share.
struct OffscreenTarget {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;

    bool open() {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        // The window surface in plain memory: presenting then costs a copy, not a GL upload
        // that would blur the difference between the two sides.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            return false;
        }
        window = SDL_CreateWindow("bench", 0, 0, kFrameWidth, kFrameHeight, SDL_WINDOW_HIDDEN);
        renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
        return renderer != nullptr;
    }

    void close() {
        if (renderer) {
            SDL_DestroyRenderer(renderer);
        }
        if (window) {
            SDL_DestroyWindow(window);
        }
        renderer = nullptr;
        window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

}  // namespace engine::bench
