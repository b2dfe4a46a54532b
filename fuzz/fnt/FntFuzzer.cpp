// .fnt files: any bytes either parse into a font whose every glyph lies on its page, or give
// one error line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ui/BitmapFont.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto font = engine::BitmapFont::parse(text, "fuzz.fnt", &error);
    if (!font) {
        if (error.empty() || error.find('\n') != std::string::npos) {
            __builtin_trap();
        }
        return 0;
    }
    if (font->lineHeight() <= 0 || font->pageNames().empty()) {
        __builtin_trap();
    }
    // Look every byte up as a character, and neighbours as kerning pairs.
    for (std::size_t i = 0; i < size; ++i) {
        if (const engine::BitmapGlyph* g = font->glyph(data[i])) {
            if (g->x + g->width > font->pageWidth() || g->y + g->height > font->pageHeight() ||
                g->page < 0 || static_cast<std::size_t>(g->page) >= font->pageNames().size()) {
                __builtin_trap();
            }
        }
        if (i > 0) {
            (void)font->kerning(data[i - 1], data[i]);
        }
    }
    return 0;
}
