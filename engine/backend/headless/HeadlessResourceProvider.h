// Picture sizes and system-font metrics from the real files, without a window: PNGs are
// decoded with SDL_image and text is measured with SDL_ttf. The SDL backend uses it as well,
// so geometry is the same on screen and in headless runs.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "engine/ui/ResourceProvider.h"

struct _TTF_Font;

namespace engine {

class HeadlessResourceProvider final : public ResourceProvider {
  public:
    // defaultFontPath: the TTF used for labels whose font is not a file (full path).
    explicit HeadlessResourceProvider(std::string defaultFontPath = {});
    ~HeadlessResourceProvider() override;
    HeadlessResourceProvider(const HeadlessResourceProvider&) = delete;
    HeadlessResourceProvider& operator=(const HeadlessResourceProvider&) = delete;

    std::optional<Size> pictureSize(const std::string& fullPath) override;
    std::optional<float> textWidth(const std::string& fontPath, int pixelSize,
                                   std::string_view utf8Line) override;
    std::optional<float> lineHeight(const std::string& fontPath, int pixelSize) override;

  private:
    _TTF_Font* font(const std::string& fontPath, int pixelSize);

    std::string defaultFontPath_;
    bool ttfReady_ = false;
    std::map<std::string, std::optional<Size>> pictures_;
    std::map<std::pair<std::string, int>, _TTF_Font*> fonts_;  // nullptr: cannot be opened
};

}  // namespace engine
