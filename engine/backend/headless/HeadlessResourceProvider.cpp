/*
 * Measures pictures and text through SDL_image and SDL_ttf without drawing anything. Each answer
 * is cached, failures included: pictures by full path, fonts by resolved path and pixel size. Text
 * width and line height both go through font(), so an unusable font gives them no value. If
 * SDL_ttf does not start, text measures stay empty while picture sizes still work.
 */
#include "engine/backend/headless/HeadlessResourceProvider.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

namespace engine {

HeadlessResourceProvider::HeadlessResourceProvider(std::string defaultFontPath)
    : defaultFontPath_(std::move(defaultFontPath)) {
    ttfReady_ = TTF_Init() == 0;  // reference counted by SDL_ttf
}

HeadlessResourceProvider::~HeadlessResourceProvider() {
    // Fonts must be closed while SDL_ttf is still running, so this loop comes before TTF_Quit().
    // Null entries are remembered failures.
    for (auto& [key, font] : fonts_) {
        if (font != nullptr) {
            TTF_CloseFont(font);
        }
    }
    if (ttfReady_) {
        TTF_Quit();
    }
}

std::optional<Size> HeadlessResourceProvider::pictureSize(const std::string& fullPath) {
    if (auto it = pictures_.find(fullPath); it != pictures_.end()) {
        return it->second;
    }
    std::optional<Size> size;
    if (SDL_Surface* surface = IMG_Load(fullPath.c_str())) {
        size = Size(static_cast<float>(surface->w), static_cast<float>(surface->h));
        SDL_FreeSurface(surface);
    }
    // A failed load is stored as an empty optional, so the same path is not read from disk again.
    pictures_.emplace(fullPath, size);
    return size;
}

_TTF_Font* HeadlessResourceProvider::font(const std::string& fontPath, int pixelSize) {
    const std::string& path = fontPath.empty() ? defaultFontPath_ : fontPath;
    if (!ttfReady_ || path.empty() || pixelSize <= 0) {
        return nullptr;
    }
    // The key holds the resolved path, so an empty fontPath and the default path spelled out share
    // one font.
    const auto key = std::make_pair(path, pixelSize);
    if (auto it = fonts_.find(key); it != fonts_.end()) {
        return it->second;
    }
    TTF_Font* opened = TTF_OpenFont(path.c_str(), pixelSize);
    fonts_.emplace(key, opened);
    return opened;
}

std::optional<float> HeadlessResourceProvider::textWidth(const std::string& fontPath, int pixelSize,
                                                         std::string_view utf8Line) {
    TTF_Font* f = font(fontPath, pixelSize);
    if (f == nullptr) {
        return std::nullopt;
    }
    // Tested after the font: an empty line measures 0 only with a usable font, otherwise there is
    // no value.
    if (utf8Line.empty()) {
        return 0.0f;
    }
    int width = 0;
    int height = 0;
    const std::string line(utf8Line);  // SDL_ttf wants a terminated string
    if (TTF_SizeUTF8(f, line.c_str(), &width, &height) != 0) {
        return std::nullopt;
    }
    return static_cast<float>(width);
}

std::optional<float> HeadlessResourceProvider::lineHeight(const std::string& fontPath,
                                                          int pixelSize) {
    TTF_Font* f = font(fontPath, pixelSize);
    if (f == nullptr) {
        return std::nullopt;
    }
    return static_cast<float>(TTF_FontLineSkip(f));
}

}  // namespace engine
