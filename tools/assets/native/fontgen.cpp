// Builds a bitmap font (BMFont text .fnt plus PNG pages) from a TrueType/OpenType face.
// Glyphs are white with coverage in alpha, so a label's tint gives its colour.
//
// The em size is derived in font units from the target line height, so every resolution set
// scales the same design metrics: only --scale changes between sets.
//
//   fontgen --font FILE --out DIR/NAME --line-height N --scale S --chars UTF8 [--fit natural|tight]
//           [--fill F] [--fit-chars UTF8] [--tabular UTF8] [--face NAME]
//
// --fit natural: the face's ascender..descender spans the line (text with accents, descenders).
// --fit tight:   the ink of the --fit-chars (default: all characters) fills F of the line,
//                centred vertically (digit faces, where the line should be mostly glyph).
// --tabular:     these characters share one advance (the widest of theirs) and each one's ink
//                is centred in it, so a changing number keeps its width and a narrow digit
//                leaves as much room on its left as on its right.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "RgbaPng.h"

namespace {

struct Options {
    std::string font;
    std::string out;
    std::string chars;
    std::string fitChars;  // characters whose ink the tight fit measures (default: all)
    std::string tabular;   // characters of one advance, their ink centred in it
    std::string face;
    std::string fit = "natural";
    double lineHeight = 0;
    double scale = 1;
    double fill = 0.8;
};

// One character on its way to the output: rendering fills the sizes, offsets and alpha, then pack
// fills x, y and page. A character without ink keeps width 0 and stays out of the pages, but still
// gets its char line for the advance.
struct Glyph {
    uint32_t code = 0;
    int width = 0;  // box size including the transparent border
    int height = 0;
    int xoffset = 0;
    int yoffset = 0;
    int xadvance = 0;
    int x = 0;
    int y = 0;
    int page = 0;
    std::vector<uint8_t> alpha;  // width * height
};

// Because the border lies inside the box, sizes grow by twice this value and both offsets shrink
// by it, which keeps the ink where the font puts it.
constexpr int kBorder = 1;   // transparent pixels around each glyph inside its box
constexpr int kSpacing = 2;  // pixels between boxes in the page
constexpr int kMaxPage = 4096;

// Ends the process with status 1. std::exit does not unwind the stack, so destructors of the
// callers' locals do not run.
[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "fontgen: %s\n", message.c_str());
    std::exit(1);
}

// Returns the distinct code points in ascending order, so neither repeats nor the order of the
// characters in the argument affect the font.
std::vector<uint32_t> decodeUtf8(const std::string& text) {
    std::vector<uint32_t> codes;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        int extra = 0;
        uint32_t code = 0;
        if (c < 0x80) {
            code = c;
        } else if ((c & 0xE0) == 0xC0) {
            code = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            code = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            code = c & 0x07;
            extra = 3;
        } else {
            fail("--chars is not valid UTF-8");
        }
        // The last byte of the sequence is at i + extra. Testing it here keeps the reads of text[i
        // + k] below inside the string.
        if (i + extra >= text.size())
            fail("--chars ends inside a UTF-8 sequence");
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80)
                fail("--chars is not valid UTF-8");
            // Each continuation byte adds six bits. For the bytes C3 A9 the lead leaves 3, and (3
            // << 6) | 0x29 gives 233, the code point of é.
            code = (code << 6) | (cc & 0x3F);
        }
        i += extra + 1;
        if (std::find(codes.begin(), codes.end(), code) == codes.end())
            codes.push_back(code);
    }
    std::sort(codes.begin(), codes.end());
    return codes;
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string key = argv[i];
        if (i + 1 >= argc)
            fail("missing value after " + key);
        const std::string value = argv[++i];
        if (key == "--font") {
            o.font = value;
        } else if (key == "--out") {
            o.out = value;
        } else if (key == "--chars") {
            o.chars = value;
        } else if (key == "--fit-chars") {
            o.fitChars = value;
        } else if (key == "--tabular") {
            o.tabular = value;
        } else if (key == "--face") {
            o.face = value;
        } else if (key == "--fit") {
            o.fit = value;
        } else if (key == "--line-height") {
            o.lineHeight = std::atof(value.c_str());
        } else if (key == "--scale") {
            o.scale = std::atof(value.c_str());
        } else if (key == "--fill") {
            o.fill = std::atof(value.c_str());
        } else {
            fail("unknown option " + key);
        }
    }
    if (o.font.empty() || o.out.empty() || o.chars.empty())
        fail("--font, --out and --chars are required");
    if (o.lineHeight <= 0 || o.scale <= 0)
        fail("--line-height and --scale must be positive");
    if (o.fit != "natural" && o.fit != "tight")
        fail("--fit is natural or tight");
    if (o.fill <= 0 || o.fill > 1)
        fail("--fill must lie in (0, 1]");
    return o;
}

// Shelf packing, tallest first; returns the number of pages used for a page of w x h.
int pack(std::vector<Glyph*>& order, int w, int h, bool multiPage) {
    // x and y are the next free corner and shelf is the tallest box in the current row. On a page
    // 32 wide, boxes of 14 x 14 go to x 0 and x 16. The third would end at 32 + 14, so it opens a
    // new shelf at y = 14 + 2 = 16.
    int page = 0, x = 0, y = 0, shelf = 0;
    for (Glyph* g : order) {
        // A new page would not help a box larger than the page itself, so this fails with
        // multiPage too.
        if (g->width > w || g->height > h)
            return -1;
        if (x + g->width > w) {
            x = 0;
            y += shelf + kSpacing;
            shelf = 0;
        }
        // With the tallest box first, a shelf's first box decides whether the shelf fits. The
        // lower boxes that follow on it cannot run over the bottom.
        if (y + g->height > h) {
            if (!multiPage)
                return -1;
            ++page;
            x = 0;
            y = 0;
            shelf = 0;
        }
        // Positions are written straight into the glyphs, so a failed attempt leaves some behind.
        // The next call overwrites them, and only the last successful call counts.
        g->x = x;
        g->y = y;
        g->page = page;
        x += g->width + kSpacing;
        shelf = std::max(shelf, g->height);
    }
    return page + 1;
}

// Glyph pixels are white everywhere, transparent ones included, so filtering at the glyph
// edges blends towards white and never darkens the outline.
assets::RgbaImage whitePage(int w, int h, const std::vector<uint8_t>& alpha) {
    // Every byte starts at 255 and only the fourth of each pixel is replaced. alpha must hold no
    // more than w * h entries.
    assets::RgbaImage image{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 255)};
    for (size_t i = 0; i < alpha.size(); ++i)
        image.pixels[i * 4 + 3] = alpha[i];
    return image;
}

}  // namespace

int run(int argc, char** argv) {
    const Options o = parse(argc, argv);
    const std::vector<uint32_t> codes = decodeUtf8(o.chars);

    FT_Library library;
    if (FT_Init_FreeType(&library))
        fail("FreeType did not start");
    FT_Face face;
    if (FT_New_Face(library, o.font.c_str(), 0, &face))
        fail("cannot open font " + o.font);
    if (!FT_IS_SCALABLE(face))
        fail(o.font + " is not a scalable font");
    const double upm = face->units_per_EM;

    for (uint32_t code : codes)
        if (FT_Get_Char_Index(face, code) == 0)
            fail("font " + o.font + " has no glyph for code point " + std::to_string(code));

    // Ink extent of the fit characters in font units, for the tight fit.
    double inkTop = -1e9, inkBottom = 1e9;
    for (uint32_t code : decodeUtf8(o.fitChars.empty() ? o.chars : o.fitChars)) {
        const FT_UInt index = FT_Get_Char_Index(face, code);
        if (index == 0)
            fail("font " + o.font + " has no glyph for code point " + std::to_string(code));
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE))
            fail("cannot load a glyph");
        if (face->glyph->outline.n_points == 0)
            continue;
        FT_BBox box;
        FT_Outline_Get_CBox(&face->glyph->outline, &box);
        inkTop = std::max(inkTop, static_cast<double>(box.yMax));
        inkBottom = std::min(inkBottom, static_cast<double>(box.yMin));
    }

    const int lineHeight = static_cast<int>(std::lround(o.lineHeight * o.scale));
    double emDesign = 0;    // em size in design pixels (scale 1)
    double baseDesign = 0;  // baseline below the line top, design pixels
    if (o.fit == "natural") {
        const double span = face->ascender - face->descender;
        emDesign = o.lineHeight * upm / span;
        baseDesign = face->ascender * emDesign / upm;
    } else {
        const double span = inkTop - inkBottom;
        emDesign = o.lineHeight * o.fill * upm / span;
        const double margin = (o.lineHeight - span * emDesign / upm) / 2;
        baseDesign = margin + inkTop * emDesign / upm;
    }
    const double em = emDesign * o.scale;
    const int base = static_cast<int>(std::lround(baseDesign * o.scale));
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72))
        fail("cannot set the size");

    const std::vector<uint32_t> tabular = decodeUtf8(o.tabular);
    const auto isTabular = [&tabular](uint32_t code) {
        return std::find(tabular.begin(), tabular.end(), code) != tabular.end();
    };
    int tabularAdvance = 0;
    for (uint32_t code : tabular) {
        if (std::find(codes.begin(), codes.end(), code) == codes.end())
            fail("--tabular names a character that --chars does not hold");
        if (FT_Load_Glyph(face, FT_Get_Char_Index(face, code), FT_LOAD_NO_HINTING))
            fail("cannot load a glyph");
        tabularAdvance =
            std::max(tabularAdvance,
                     static_cast<int>(std::lround(face->glyph->linearHoriAdvance / 65536.0)));
    }

    std::vector<Glyph> glyphs;
    for (uint32_t code : codes) {
        const FT_UInt index = FT_Get_Char_Index(face, code);
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING))
            fail("cannot load a glyph");
        const FT_GlyphSlot slot = face->glyph;
        Glyph g;
        g.code = code;
        g.xadvance = static_cast<int>(std::lround(slot->linearHoriAdvance / 65536.0));
        if (isTabular(code) && slot->outline.n_points > 0) {
            // The ink moved, to the 64th of a pixel, to the middle of the shared advance.
            FT_BBox box;
            FT_Outline_Get_CBox(&slot->outline, &box);
            const FT_Pos shift = (tabularAdvance * 64 - (box.xMax - box.xMin)) / 2 - box.xMin;
            FT_Outline_Translate(&slot->outline, shift, 0);
            g.xadvance = tabularAdvance;
        } else if (isTabular(code)) {
            g.xadvance = tabularAdvance;
        }
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL))
            fail("cannot render");
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.width == 0 || bm.rows == 0) {
            glyphs.push_back(g);
            continue;
        }
        if (bm.pixel_mode != FT_PIXEL_MODE_GRAY)
            fail("unexpected bitmap mode");
        g.width = static_cast<int>(bm.width) + 2 * kBorder;
        g.height = static_cast<int>(bm.rows) + 2 * kBorder;
        g.xoffset = slot->bitmap_left - kBorder;
        g.yoffset = base - slot->bitmap_top - kBorder;
        g.alpha.assign(static_cast<size_t>(g.width) * g.height, 0);
        for (unsigned r = 0; r < bm.rows; ++r)
            for (unsigned c = 0; c < bm.width; ++c)
                g.alpha[(r + kBorder) * g.width + c + kBorder] = bm.buffer[r * bm.pitch + c];
        glyphs.push_back(std::move(g));
    }

    // Smallest power-of-two page (width first) that holds every glyph; several pages only
    // when even the largest page is too small.
    std::vector<Glyph*> order;
    for (Glyph& g : glyphs)
        if (g.width > 0)
            order.push_back(&g);
    std::stable_sort(order.begin(), order.end(),
                     [](const Glyph* a, const Glyph* b) { return a->height > b->height; });
    int pageW = 0, pageH = 0, pages = -1;
    for (int size = 32; size <= kMaxPage && pages < 0; size *= 2) {
        for (int h : {size / 2, size}) {
            if (h < 16)
                continue;
            if (pack(order, size, h, false) == 1) {
                pageW = size;
                pageH = h;
                pages = 1;
                break;
            }
        }
    }
    if (pages < 0) {
        pageW = pageH = kMaxPage;
        pages = pack(order, pageW, pageH, true);
        if (pages < 0)
            fail("a glyph is larger than a page");
    }

    const std::filesystem::path outPath(o.out);
    const std::string name = outPath.filename().string();
    std::vector<std::string> pageFiles;
    for (int p = 0; p < pages; ++p) {
        std::vector<uint8_t> alpha(static_cast<size_t>(pageW) * pageH, 0);
        for (const Glyph* g : order) {
            if (g->page != p)
                continue;
            for (int r = 0; r < g->height; ++r)
                std::memcpy(&alpha[static_cast<size_t>(g->y + r) * pageW + g->x],
                            &g->alpha[static_cast<size_t>(r) * g->width], g->width);
        }
        const std::string file =
            pages == 1 ? name + ".png" : name + "_" + std::to_string(p) + ".png";
        assets::writeRgbaPng((outPath.parent_path() / file).string(),
                             whitePage(pageW, pageH, alpha));
        pageFiles.push_back(file);
    }

    std::vector<std::string> kernings;
    if (FT_HAS_KERNING(face)) {
        for (uint32_t a : codes) {
            for (uint32_t b : codes) {
                FT_Vector k;
                if (FT_Get_Kerning(face, FT_Get_Char_Index(face, a), FT_Get_Char_Index(face, b),
                                   FT_KERNING_UNSCALED, &k))
                    continue;
                const long amount = std::lround(k.x * em / upm);
                if (amount != 0)
                    kernings.push_back("kerning first=" + std::to_string(a) + " second=" +
                                       std::to_string(b) + " amount=" + std::to_string(amount));
            }
        }
    }

    std::ofstream fnt(o.out + ".fnt", std::ios::binary);
    if (!fnt)
        fail("cannot write " + o.out + ".fnt");
    const std::string faceName = o.face.empty() ? std::string(face->family_name) : o.face;
    fnt << "info face=\"" << faceName << "\" size=" << std::lround(em)
        << " bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=" << kBorder
        << ',' << kBorder << ',' << kBorder << ',' << kBorder << " spacing=" << kSpacing << ','
        << kSpacing << " outline=0\n";
    fnt << "common lineHeight=" << lineHeight << " base=" << base << " scaleW=" << pageW
        << " scaleH=" << pageH << " pages=" << pages
        << " packed=0 alphaChnl=0 redChnl=4 greenChnl=4 blueChnl=4\n";
    for (int p = 0; p < pages; ++p)
        fnt << "page id=" << p << " file=\"" << pageFiles[p] << "\"\n";
    fnt << "chars count=" << glyphs.size() << "\n";
    for (const Glyph& g : glyphs) {
        fnt << "char id=" << g.code << " x=" << g.x << " y=" << g.y << " width=" << g.width
            << " height=" << g.height << " xoffset=" << g.xoffset << " yoffset=" << g.yoffset
            << " xadvance=" << g.xadvance << " page=" << g.page << " chnl=15\n";
    }
    fnt << "kernings count=" << kernings.size() << "\n";
    for (const std::string& k : kernings)
        fnt << k << "\n";

    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 0;
}

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        // Exceptions from the PNG writer or the standard library end as the same one-line message
        // and status as other failures.
        fail(e.what());
    }
}
