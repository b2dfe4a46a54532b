/*
 * Draws each frame through the tracked renderer and then through a reference renderer that has
 * damage tracking off, and compares the two pixel buffers. The constructor builds the reference in
 * steps and stops at the first that fails, which leaves ready() false; render() then only passes
 * the scene to the tracked renderer. The first mismatch is written to failure_, which also
 * switches off later comparisons while the drawing and the frame counts go on.
 */
#include "engine/backend/headless/DamageCheck.h"

#include <algorithm>

#include "engine/backend/sdl/SdlRenderer.h"

namespace engine {

DamageCheck::DamageCheck(SdlRenderer& tracked) : tracked_(tracked) {
    trackedSdl_ = tracked.sdlRenderer();
    if (SDL_GetRendererOutputSize(trackedSdl_, &width_, &height_) != 0) {
        return;
    }
    window_ = SDL_CreateWindow("reference", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                               width_, height_, SDL_WINDOW_HIDDEN);
    renderer_ =
        window_ != nullptr ? SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (renderer_ == nullptr) {
        return;
    }
    reference_ = std::make_unique<SdlRenderer>(renderer_);
    reference_->setMapping(tracked.getMapping());
    reference_->setFilterInSoftware(true);
    reference_->setDamageTracking(false);
}

DamageCheck::~DamageCheck() {
    // The order matters: reference_ draws through renderer_, and renderer_ belongs to window_, so
    // each goes before what it stands on.
    reference_.reset();  // its textures belong to its renderer
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
}

// Both buffers use one format, four bytes a pixel with no row padding, so a pixel is at y * width_
// + x in either.
bool DamageCheck::read(SDL_Renderer* renderer, std::vector<Uint32>& pixels) {
    pixels.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    return SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                width_ * 4) == 0;
}

void DamageCheck::render(Scene* running) {
    tracked_.render(running);
    if (!ready()) {
        return;
    }
    // Copied again for each frame, so a mapping changed since the constructor does not show up as
    // a difference.
    reference_->setMapping(tracked_.getMapping());
    reference_->render(running);
    ++frames_;
    if (!tracked_.frameChanged()) {
        // Nothing drawn: what the window shows must still be the whole frame.
    } else {
        ++damaged_;
    }
    // A recorded failure skips the costly reads and keeps the first report from being overwritten.
    if (!failure_.empty() || !read(trackedSdl_, trackedPixels_) ||
        !read(renderer_, referencePixels_)) {
        return;
    }
    int differ = 0;
    // The box starts inside out, so the first differing pixel sets all four edges.
    int x0 = width_;
    int y0 = height_;
    int x1 = -1;
    int y1 = -1;
    for (int y = 0; y < height_; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
        // Equal rows are skipped whole. A row that differs in alpha alone gets past this test, but
        // the mask below drops it: FF102030 against 00102030 leaves FF000000, which masks to 0.
        if (std::equal(trackedPixels_.begin() + row, trackedPixels_.begin() + row + width_,
                       referencePixels_.begin() + row)) {
            continue;
        }
        for (int x = 0; x < width_; ++x) {
            // Alpha aside: the window's surface may keep none.
            if (((trackedPixels_[row + x] ^ referencePixels_[row + x]) & 0x00FFFFFFu) != 0) {
                ++differ;
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    if (differ > 0) {
        const SDL_Rect d = tracked_.getLastDamage();
        failure_ = "frame " + std::to_string(frames_) + ": " + std::to_string(differ) +
                   " pixels differ from the whole frame, within " + std::to_string(x0) + "," +
                   std::to_string(y0) + " to " + std::to_string(x1) + "," + std::to_string(y1) +
                   " (damage drawn: " + std::to_string(d.x) + "," + std::to_string(d.y) + " " +
                   std::to_string(d.w) + "x" + std::to_string(d.h) + ")";
    }
}

}  // namespace engine
