// Bitmap fonts in the BMFont text format (.fnt): metrics in page pixels and the page pictures.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

struct BitmapGlyph {
    int x = 0, y = 0, width = 0, height = 0;  // rectangle on the page, y down
    int xOffset = 0, yOffset = 0;             // from the pen to the rectangle's top-left corner
    int xAdvance = 0;
    int page = 0;
};

class BitmapFont {
  public:
    // Parses the text of a .fnt file. On a bad file returns nothing and sets *error to one line
    // "<fileName>:<line>: <what is wrong>". Page names are kept as written (checked to stay below
    // the resource root).
    static std::optional<BitmapFont> parse(std::string_view text, std::string_view fileName,
                                           std::string* error);

    // The font of a resource name, read through FileUtils and kept in a cache by full path.
    // A missing file gives nullptr silently; a bad one prints its line on stderr once.
    static std::shared_ptr<const BitmapFont> load(std::string_view name);
    static void purgeCache();

    int lineHeight() const { return lineHeight_; }
    int base() const { return base_; }
    int pageWidth() const { return scaleW_; }
    int pageHeight() const { return scaleH_; }
    // Page file names as written in the file, by page id.
    const std::vector<std::string>& pageNames() const { return pageNames_; }
    // Full paths of the pages (next to the .fnt); empty before load() resolved them.
    const std::vector<std::string>& pagePaths() const { return pagePaths_; }

    const BitmapGlyph* glyph(char32_t codepoint) const;
    int kerning(char32_t first, char32_t second) const;
    std::size_t glyphCount() const { return glyphs_.size(); }

  private:
    int lineHeight_ = 0;
    int base_ = 0;
    int scaleW_ = 0;
    int scaleH_ = 0;
    std::vector<std::string> pageNames_;
    std::vector<std::string> pagePaths_;
    std::unordered_map<char32_t, BitmapGlyph> glyphs_;
    std::unordered_map<std::uint64_t, int> kernings_;
};

}  // namespace engine
