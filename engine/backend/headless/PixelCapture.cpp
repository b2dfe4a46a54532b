/*
 * Renders a scene into a surface in memory and unpacks it into pixels_, row by row from the top,
 * as plain red, green and blue. The constructor takes size and scale from the director's view, so
 * the view must exist by then; without it, or when SDL gives no surface or renderer, ready() stays
 * false and draw() does nothing. The mapping set there also serves toPixel(), so its points match
 * the captured pixels.
 */
#include "engine/backend/headless/PixelCapture.h"

#include <SDL.h>

#include <cmath>

#include "engine/backend/sdl/ScreenMapping.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/Director.h"
#include "engine/core/View.h"

namespace engine {

// The renderer draws into the surface, so the surface is freed last.
struct PixelCapture::Sdl {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SdlRenderer> drawing;
    ScreenMapping mapping;

    ~Sdl() {
        drawing.reset();  // its textures belong to the renderer
        if (renderer != nullptr) {
            SDL_DestroyRenderer(renderer);
        }
        if (surface != nullptr) {
            SDL_FreeSurface(surface);
        }
    }
};

PixelCapture::PixelCapture() : sdl_(std::make_unique<Sdl>()) {
    const View* view = Director::getInstance()->getView();
    if (view == nullptr) {
        return;
    }
    const Size frame = view->getFrameSize();
    width_ = static_cast<int>(std::lround(frame.width));
    height_ = static_cast<int>(std::lround(frame.height));
    sdl_->surface =
        SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
    if (sdl_->surface == nullptr) {
        return;
    }
    sdl_->renderer = SDL_CreateSoftwareRenderer(sdl_->surface);
    if (sdl_->renderer == nullptr) {
        return;
    }
    sdl_->mapping.setFrame(frame);
    sdl_->mapping.setView(view->getVisibleSize(), view->getScaleX(), view->getScaleY());
    // Output and frame are the same size, so one frame unit is one pixel.
    sdl_->mapping.setOutput(frame, frame);
    sdl_->drawing = std::make_unique<SdlRenderer>(sdl_->renderer);
    sdl_->drawing->setMapping(sdl_->mapping);
    sdl_->drawing->setFilterInSoftware(true);  // as the headless host draws its screenshots
}

// Defaulted here, where Sdl is a complete type, as the unique_ptr needs to delete it.
PixelCapture::~PixelCapture() = default;

bool PixelCapture::ready() const {
    return sdl_->drawing != nullptr;
}

void PixelCapture::draw(Scene* scene) {
    if (!ready()) {
        return;
    }
    sdl_->drawing->render(scene);
    // SDL may queue draw commands; the surface holds them for certain only after the flush.
    SDL_RenderFlush(sdl_->renderer);
    pixels_.resize(static_cast<std::size_t>(width_) * height_);
    const SDL_Surface* surface = sdl_->surface;
    for (int y = 0; y < height_; ++y) {
        // The pitch counts bytes and may include padding, so the step is made on a byte pointer
        // before the cast to 32-bit pixels.
        const auto* row = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(surface->pixels) + std::ptrdiff_t{y} * surface->pitch);
        for (int x = 0; x < width_; ++x) {
            Uint8 r = 0;
            Uint8 g = 0;
            Uint8 b = 0;
            SDL_GetRGB(row[x], surface->format, &r, &g, &b);
            pixels_[static_cast<std::size_t>(y) * width_ + x] = {r, g, b};
        }
    }
}

Vec2 PixelCapture::toPixel(Vec2 design) const {
    return sdl_->mapping.designToPixel(design);
}

}  // namespace engine
