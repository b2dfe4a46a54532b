// What the widgets need to know about pictures and fonts to compute their geometry: the pixel
// size of a picture and the extent of a line of system-font text. A backend installs one; the
// fallback knows no sizes, so pictures and texts measure zero.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Context.h"
#include "engine/core/Types.h"

namespace engine {

class ResourceProvider : public Service {
  public:
    static constexpr ServiceSlot kSlot = ServiceSlot::Resources;
    // The fallback that knows no sizes.
    static std::unique_ptr<Service> makeDefault();

    // Pixel size of the picture at fullPath; nothing when it cannot be decoded.
    virtual std::optional<Size> pictureSize(const std::string& fullPath) = 0;

    // A system font of the TTF file at fontPath (empty: the backend's default font) at a size
    // in pixels. Widths and heights are in pixels; nothing when the font cannot be opened.
    virtual std::optional<float> textWidth(const std::string& fontPath, int pixelSize,
                                           std::string_view utf8Line) = 0;
    virtual std::optional<float> lineHeight(const std::string& fontPath, int pixelSize) = 0;
};

// The current context's provider: the installed one, or the fallback that knows no sizes.
ResourceProvider& resourceProvider();

// Installs a provider in the current context (nullptr restores the fallback) and returns the
// previous one (nullptr when it was the fallback).
std::unique_ptr<ResourceProvider> setResourceProvider(std::unique_ptr<ResourceProvider> provider);

}  // namespace engine
