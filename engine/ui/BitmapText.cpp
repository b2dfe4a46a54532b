/*
 * Turns a UTF-8 string and a bitmap font into positioned glyph quads. The text, font and layout
 * setters store their value and run layout() at once, so the quads, line count and content size
 * follow the settings. layout() decodes the text, lets the text code break and align the lines
 * with widths from AdvanceTable, then walks each line with a pen to place its glyphs. draw() only
 * replays the stored quads.
 */
#include "engine/ui/BitmapText.h"

#include "engine/core/DrawList.h"
#include "engine/ui/Picture.h"

namespace engine {
namespace {

// Pen widths of a paragraph in O(1) per range: prefix sums of the advances and of the
// kernings between neighbours. Characters the font lacks take no room.
class AdvanceTable {
  public:
    // Entry i of each table sums the first i characters, so both have one entry more than the
    // paragraph. A pair's kerning is booked on its second character. Advances 10 and 12 with
    // kerning -1 and unit 1 give advances_ {0, 10, 22} and kernings_ {0, 0, -1}.
    AdvanceTable(const BitmapFont& font, std::u32string_view paragraph, float unit) {
        advances_.assign(paragraph.size() + 1, 0.0f);
        kernings_.assign(paragraph.size() + 1, 0.0f);
        for (std::size_t i = 0; i < paragraph.size(); ++i) {
            const BitmapGlyph* g = font.glyph(paragraph[i]);
            advances_[i + 1] = advances_[i] + (g != nullptr ? g->xAdvance * unit : 0.0f);
            const int k = i > 0 ? font.kerning(paragraph[i - 1], paragraph[i]) : 0;
            kernings_[i + 1] = kernings_[i] + static_cast<float>(k) * unit;
        }
    }
    // The kerning between characters b - 1 and b lies outside [b, e).
    float operator()(std::size_t b, std::size_t e) const {
        // Past this test b is below e, so the index b + 1 used next is at most e and stays inside
        // the table.
        if (e <= b) {
            return 0.0f;
        }
        // With advances_ {0, 10, 22} and kernings_ {0, 0, -1}, the range [0, 2) measures 22 - 1 =
        // 21 and [1, 2) measures 12 + 0 = 12.
        return (advances_[e] - advances_[b]) + (kernings_[e] - kernings_[b + 1]);
    }

  private:
    std::vector<float> advances_;
    std::vector<float> kernings_;
};

}  // namespace

BitmapText* BitmapText::create(std::string_view text, std::string_view fntFile) {
    BitmapText* label = makeAutoreleased<BitmapText>();
    // Set directly, not through setString(), so that the single layout in setFntFile() covers both
    // text and font.
    label->text_ = std::string(text);
    label->setFntFile(fntFile);
    return label;
}

BitmapText::BitmapText() {
    // A label made in code does not cascade; the layout loader switches it on.
    setCascadeColorEnabled(false);
    setCascadeOpacityEnabled(false);
}

void BitmapText::setString(std::string_view text) {
    text_ = std::string(text);
    layout();
}

void BitmapText::setFntFile(std::string_view fntFile) {
    fntFile_ = std::string(fntFile);
    font_ = fntFile.empty() ? nullptr : BitmapFont::load(fntFile);
    layout();
}

float BitmapText::getLineHeight() const {
    return font_ ? static_cast<float>(font_->lineHeight()) / contentScaleFactor() : 0.0f;
}

void BitmapText::setMaxLineWidth(float width) {
    maxLineWidth_ = width > 0.0f ? width : 0.0f;
    layout();
}

void BitmapText::setLineBreakWithoutSpace(bool breakAnywhere) {
    breakAnywhere_ = breakAnywhere;
    layout();
}

void BitmapText::setAlignment(TextHAlignment h) {
    setAlignment(h, vAlign_);
}

void BitmapText::setAlignment(TextHAlignment h, TextVAlignment v) {
    hAlign_ = h;
    vAlign_ = v;
    layout();
}

void BitmapText::setDimensions(float width, float height) {
    dimensions_ = {width > 0.0f ? width : 0.0f, height > 0.0f ? height : 0.0f};
    layout();
}

const std::vector<std::string>& BitmapText::pageFiles() const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::vector<std::string> none;
    return font_ ? font_->pagePaths() : none;
}

void BitmapText::draw(DrawList& list, const DrawTint& tint) const {
    if (tint.opacity == 0) {
        return;
    }
    const auto& pages = pageFiles();
    const Color4B color{tint.color, tint.opacity};
    for (const GlyphQuad& g : quads_) {
        // The page number comes from the glyph data; a quad whose page has no path is skipped.
        if (g.page >= 0 && static_cast<size_t>(g.page) < pages.size()) {
            list.pictureTexels(pages[static_cast<size_t>(g.page)], g.rect, g.textureRect, color);
        }
    }
}

void BitmapText::layout() {
    quads_.clear();
    lineCount_ = 0;
    if (!font_) {
        // Without a font the label still takes the size of its fixed box, which is zero only where
        // no box was set.
        setContentSize(dimensions_);
        return;
    }
    const BitmapFont& font = *font_;
    const float unit = 1.0f / contentScaleFactor();
    const std::u32string text = text::decodeUtf8(text_);
    // The explicit limit wins over the box: limit 120 in a box 200 wide wraps at 120, limit 0
    // wraps at 200.
    const float wrap = maxLineWidth_ > 0.0f ? maxLineWidth_ : dimensions_.width;
    const text::Block block = text::layoutBlock(
        text, wrap, breakAnywhere_, getLineHeight(), dimensions_, hAlign_, vAlign_,
        [&](std::u32string_view paragraph) { return AdvanceTable(font, paragraph, unit); });

    for (const text::PlacedLine& line : block.lines) {
        float pen = 0.0f;
        for (std::size_t i = 0; i < line.text.size(); ++i) {
            const char32_t cp = line.text[i];
            // The first character of a line gets no kerning from the one before the break, the
            // same rule AdvanceTable measures by.
            if (i > 0) {
                pen += static_cast<float>(font.kerning(line.text[i - 1], cp)) * unit;
            }
            const BitmapGlyph* g = font.glyph(cp);
            if (g == nullptr) {
                continue;
            }
            // A glyph without area, such as a space, makes no quad but still moves the pen below.
            if (g->width > 0 && g->height > 0) {
                GlyphQuad quad;
                // The font's offsets run down while label space runs up, hence the subtraction.
                // With line.top 100, yOffset 4, height 20 and unit 0.5, top is 98 and the
                // rectangle starts at 98 - 10 = 88.
                const float top = line.top - static_cast<float>(g->yOffset) * unit;
                const float height = static_cast<float>(g->height) * unit;
                quad.rect = Rect(line.x + pen + static_cast<float>(g->xOffset) * unit, top - height,
                                 static_cast<float>(g->width) * unit, height);
                quad.textureRect =
                    Rect(static_cast<float>(g->x), static_cast<float>(g->y),
                         static_cast<float>(g->width), static_cast<float>(g->height));
                quad.page = g->page;
                quad.codepoint = cp;
                quads_.push_back(quad);
            }
            pen += static_cast<float>(g->xAdvance) * unit;
        }
    }
    lineCount_ = block.lines.size();
    setContentSize(block.size);
}

Node* BitmapText::newCopy() const {
    BitmapText* copy = makeAutoreleased<BitmapText>();
    // Fields are written directly so that layout() runs once, after the last of them; the font
    // itself is shared with the copy.
    copy->text_ = text_;
    copy->fntFile_ = fntFile_;
    copy->font_ = font_;
    copy->maxLineWidth_ = maxLineWidth_;
    copy->breakAnywhere_ = breakAnywhere_;
    copy->hAlign_ = hAlign_;
    copy->vAlign_ = vAlign_;
    copy->dimensions_ = dimensions_;
    copy->layout();
    return copy;
}

}  // namespace engine
