// A label drawn with a bitmap font (.fnt). The text is laid out as soon as it or a layout
// setting changes: explicit "\n" breaks, an optional maximum line width with breaks at spaces
// (or anywhere), horizontal alignment of the lines and vertical alignment in a fixed box.
//
// Made in code it does not cascade colour and opacity into children (as a plain label); the
// layout loader switches cascading on, as for every node it makes.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Widget.h"
#include "engine/ui/BitmapFont.h"
#include "engine/ui/Clone.h"
#include "engine/ui/TextWrap.h"

namespace engine {

// One glyph for the renderer: where it goes in the label's local space (design units, y up)
// and which part of which page it shows (page pixels, y down, as in the .fnt file).
struct GlyphQuad {
    Rect rect;
    Rect textureRect;
    int page = 0;
    char32_t codepoint = 0;
};

class BitmapText : public Widget, public Cloneable {
  public:
    // A missing or bad font gives a label without glyphs, of size zero.
    static BitmapText* create(std::string_view text = {}, std::string_view fntFile = {});
    BitmapText();

    const char* kindName() const override { return "BitmapText"; }

    void setString(std::string_view text);
    const std::string& getString() const { return text_; }
    void setFntFile(std::string_view fntFile);
    const std::string& getFntFile() const { return fntFile_; }

    // The font's line height in design units (0 without a font).
    float getLineHeight() const;
    // Lines wider than this break (0: no limit), in the label's unscaled units.
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return maxLineWidth_; }
    // false (the default): break at spaces only; true: between any two characters as well.
    void setLineBreakWithoutSpace(bool breakAnywhere);
    bool isLineBreakWithoutSpace() const { return breakAnywhere_; }
    void setAlignment(TextHAlignment h);
    void setAlignment(TextHAlignment h, TextVAlignment v);
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    TextVAlignment getVerticalAlignment() const { return vAlign_; }
    // A fixed box (0 in either direction: fit the text). Its width also wraps the lines
    // when no maximum line width is set.
    void setDimensions(float width, float height);
    Size getDimensions() const { return dimensions_; }

    std::size_t getLineCount() const { return lineCount_; }

    // The glyphs of the current layout and the full paths of the pages their page indices
    // refer to.
    const std::vector<GlyphQuad>& glyphQuads() const { return quads_; }
    const std::vector<std::string>& pageFiles() const;
    const BitmapFont* getFont() const { return font_.get(); }

    // Each glyph a quad of its page, in the tint.
    void draw(DrawList& list, const DrawTint& tint) const override;

  protected:
    Node* newCopy() const override;

  private:
    void layout();

    std::string text_;
    std::string fntFile_;
    std::shared_ptr<const BitmapFont> font_;
    float maxLineWidth_ = 0.0f;
    bool breakAnywhere_ = false;
    TextHAlignment hAlign_ = TextHAlignment::LEFT;
    TextVAlignment vAlign_ = TextVAlignment::TOP;
    Size dimensions_;
    std::size_t lineCount_ = 0;
    std::vector<GlyphQuad> quads_;
};

}  // namespace engine
