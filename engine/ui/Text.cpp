/*
 * Keeps a label's text, font and alignment and turns them into placed lines that draw emits. The
 * setters that affect layout, and the copy, end in layout, which decodes the text, has
 * text::layoutBlock wrap and align it using widths from the resource provider, and stores lines_
 * and the content size. Drawing only reads that result, so a change to any layout input must be
 * followed by layout. The text colour is applied at draw time and needs none.
 */
#include "engine/ui/Text.h"

#include <cmath>

#include "engine/core/DrawList.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/Picture.h"
#include "engine/ui/ResourceProvider.h"

namespace engine {

Text* Text::create(std::string_view text, std::string_view fontName, float fontSize) {
    Text* label = makeAutoreleased<Text>();
    // Text and size are written straight to their fields so that setFontName below does the one
    // layout with everything in place. A size of zero or less keeps the default.
    label->text_ = std::string(text);
    if (fontSize > 0.0f) {
        label->fontSize_ = fontSize;
    }
    label->setFontName(fontName);
    return label;
}

void Text::setString(std::string_view text) {
    text_ = std::string(text);
    layout();
}

void Text::setFontName(std::string_view fontName) {
    fontName_ = std::string(fontName);
    // The name must be longer than its extension, so ".ttf" alone counts as no file. The match is
    // on these exact spellings; any other name leaves the path empty.
    const bool isFile =
        fontName.size() > 4 &&
        (fontName.ends_with(".ttf") || fontName.ends_with(".TTF") || fontName.ends_with(".otf"));
    fontPath_ = isFile ? FileUtils::getInstance()->fullPathForFilename(fontName) : std::string();
    layout();
}

void Text::setFontSize(float size) {
    if (size > 0.0f && std::isfinite(size)) {
        fontSize_ = size;
        layout();
    }
}

void Text::setTextHorizontalAlignment(TextHAlignment alignment) {
    hAlign_ = alignment;
    layout();
}

void Text::setTextVerticalAlignment(TextVAlignment alignment) {
    vAlign_ = alignment;
    layout();
}

void Text::setTextAreaSize(const Size& size) {
    // Negative and NaN sizes fail the comparison and become 0, which means fit the text.
    areaSize_ = {size.width > 0.0f ? size.width : 0.0f, size.height > 0.0f ? size.height : 0.0f};
    layout();
}

int Text::getFontPixelSize() const {
    const float pixels = std::round(fontSize_ * contentScaleFactor());
    // At 24 units and a scale of 1.5 this gives 36. A size that rounds to 0 is raised to 1, and
    // 4096 is the ceiling.
    return pixels < 1.0f ? 1 : pixels > 4096.0f ? 4096 : static_cast<int>(pixels);
}

Color4B Text::getDisplayedTextColor() const {
    return textColorIn(DrawTint{getDisplayedColor(), getDisplayedOpacity()});
}

Color4B Text::textColorIn(const DrawTint& tint) const {
    return {tintColor(textColor_.rgb(), tint.color), multiplyChannel(textColor_.a, tint.opacity)};
}

void Text::draw(DrawList& list, const DrawTint& tint) const {
    const Color4B color = textColorIn(tint);
    if (color.a == 0) {
        return;
    }
    for (const Line& line : lines_) {
        // Blank lines emit nothing, yet layout has already reserved their height.
        if (!line.text.empty()) {
            list.text(line.text, fontPath_, fontSize_, line.rect, color);
        }
    }
}

void Text::layout() {
    ResourceProvider& provider = resourceProvider();
    const int pixelSize = getFontPixelSize();
    // Fonts are measured in pixels and scaled back to design units: at a scale of 2, a 60-pixel
    // line height becomes 30 units.
    const float unit = 1.0f / contentScaleFactor();
    const float lineHeight = provider.lineHeight(fontPath_, pixelSize).value_or(0.0f) * unit;
    // Must outlive block, whose lines are views into this string; they are encoded into owned
    // strings below.
    const std::u32string text = text::decodeUtf8(text_);
    const text::Block block = text::layoutBlock(
        text, areaSize_.width, false, lineHeight, areaSize_, hAlign_, vAlign_,
        [&](std::u32string_view paragraph) {
            return [this, &provider, pixelSize, unit, paragraph](std::size_t b, std::size_t e) {
                const std::string utf8 = text::encodeUtf8(paragraph.substr(b, e - b));
                return provider.textWidth(fontPath_, pixelSize, utf8).value_or(0.0f) * unit;
            };
        });
    lines_.clear();
    for (const text::PlacedLine& line : block.lines) {
        lines_.push_back({text::encodeUtf8(line.text),
                          Rect(line.x, line.top - lineHeight, line.width, lineHeight)});
    }
    setContentSize(block.size);
}

Node* Text::newCopy() const {
    Text* copy = makeAutoreleased<Text>();
    copy->text_ = text_;
    copy->fontName_ = fontName_;
    copy->fontPath_ = fontPath_;
    copy->fontSize_ = fontSize_;
    copy->textColor_ = textColor_;
    copy->hAlign_ = hAlign_;
    copy->vAlign_ = vAlign_;
    copy->areaSize_ = areaSize_;
    copy->layout();
    return copy;
}

}  // namespace engine
