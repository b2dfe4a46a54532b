// The resource provider on SDL_image and SDL_ttf: picture sizes and system-font metrics from
// the real files, without a window. A PNG's size comes from its header, other pictures are
// decoded with SDL_image, and text is measured with SDL_ttf from font files read once into
// memory. Both hosts (the window and the headless run) and the tests use it, so geometry is the
// same on screen and in headless runs.
#pragma once

#include <SDL_ttf.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/ResourceProvider.h"

namespace engine {

// The size in the header (IHDR) of the PNG file at `path`: nothing when the file is no PNG,
// cannot be read or its header is broken (bad length, type, checksum or a zero side).
// `isPng` (optional) tells whether the file starts with the PNG signature.
std::optional<Size> pngHeaderSize(const std::string& path, bool* isPng = nullptr);

// TrueType faces by font file and pixel size, opened from the file's bytes read once. The
// bytes of a file are shared by every TtfFaces that opened it while any of them lives.
class TtfFaces {
  public:
    TtfFaces();  // initialises SDL_ttf (reference counted) for as long as it lives
    ~TtfFaces();
    TtfFaces(const TtfFaces&) = delete;
    TtfFaces& operator=(const TtfFaces&) = delete;

    // nullptr when the file cannot be read or opened as a font, or the size is not positive.
    TTF_Font* face(const std::string& path, int pixelSize);

  private:
    bool ready_ = false;
    std::map<std::string, std::shared_ptr<const std::vector<char>>> files_;
    std::map<std::pair<std::string, int>, TTF_Font*> faces_;  // nullptr: cannot be opened
};

class SdlResourceProvider final : public ResourceProvider {
  public:
    // defaultFontPath: the TTF used for labels whose font is not a file (full path).
    explicit SdlResourceProvider(std::string defaultFontPath = {});

    std::optional<Size> pictureSize(const std::string& fullPath) override;
    std::optional<float> textWidth(const std::string& fontPath, int pixelSize,
                                   std::string_view utf8Line) override;
    std::optional<float> lineHeight(const std::string& fontPath, int pixelSize) override;

  private:
    TTF_Font* font(const std::string& fontPath, int pixelSize);

    std::string defaultFontPath_;
    std::map<std::string, std::optional<Size>> pictures_;
    TtfFaces faces_;
};

}  // namespace engine
