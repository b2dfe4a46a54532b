// The running scene drawn into memory, as a screenshot draws it (the SDL renderer on SDL's
// software rasteriser, at the view's frame size), for code that judges the drawn colours
// without SDL of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Types.h"

namespace engine {

class Scene;

class PixelCapture {
  public:
    // At the frame size of the director's view, mapped as a window of that size maps it.
    PixelCapture();
    ~PixelCapture();
    PixelCapture(const PixelCapture&) = delete;
    PixelCapture& operator=(const PixelCapture&) = delete;

    // False when SDL could not give a renderer; nothing is drawn then.
    bool ready() const;
    int width() const { return width_; }
    int height() const { return height_; }

    // Draws the scene; its pixels, row by row from the top.
    void draw(Scene* scene);
    Color3B pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
    // Drawn pixels (y down) of a design point (y up).
    Vec2 toPixel(Vec2 design) const;

  private:
    struct Sdl;
    std::unique_ptr<Sdl> sdl_;
    int width_ = 0;
    int height_ = 0;
    std::vector<Color3B> pixels_;
};

}  // namespace engine
