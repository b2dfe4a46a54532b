// A label in a system font (TTF). Its text colour is separate from the node colour: the
// renderer draws the text colour tinted by the displayed colour. Lines break at "\n" and, with
// a text area width, at spaces.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Widget.h"
#include "engine/ui/Clone.h"
#include "engine/ui/TextWrap.h"

namespace engine {

class Text : public Widget, public Cloneable {
  public:
    // One laid-out line for the renderer: its UTF-8 text and its box in the label's local
    // space (design units, y up).
    struct Line {
        std::string text;
        Rect rect;
    };

    static constexpr float kDefaultFontSize = 24.0f;

    // fontName: a .ttf file name resolved through FileUtils, or any other name for the
    // backend's default font. fontSize in design units.
    static Text* create(std::string_view text = {}, std::string_view fontName = {},
                        float fontSize = kDefaultFontSize);

    const char* kindName() const override { return "Text"; }

    void setString(std::string_view text);
    const std::string& getString() const { return text_; }
    void setFontName(std::string_view fontName);
    const std::string& getFontName() const { return fontName_; }
    // Positive; other values are ignored.
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    void setTextColor(const Color4B& color) { textColor_ = color; }
    const Color4B& getTextColor() const { return textColor_; }
    void setTextHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getTextHorizontalAlignment() const { return hAlign_; }
    void setTextVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getTextVerticalAlignment() const { return vAlign_; }
    // A fixed area (0 in either direction: fit the text); its width wraps the lines.
    void setTextAreaSize(const Size& size);
    const Size& getTextAreaSize() const { return areaSize_; }

    // The laid-out lines, each drawn as one run of text.
    const std::vector<Line>& lines() const { return lines_; }
    // Full path of the TTF; empty for the backend's default font.
    const std::string& getFontPath() const { return fontPath_; }
    // The size to open the font at: fontSize times the content scale factor, rounded.
    int getFontPixelSize() const;
    // The text colour tinted by the displayed colour, alpha times the displayed opacity.
    Color4B getDisplayedTextColor() const;

    void draw(DrawList& list, const DrawTint& tint) const override;

  protected:
    Node* newCopy() const override;

  private:
    void layout();
    Color4B textColorIn(const DrawTint& tint) const;

    std::string text_;
    std::string fontName_;
    std::string fontPath_;
    float fontSize_ = kDefaultFontSize;
    Color4B textColor_;
    TextHAlignment hAlign_ = TextHAlignment::LEFT;
    TextVAlignment vAlign_ = TextVAlignment::TOP;
    Size areaSize_;
    std::vector<Line> lines_;
};

}  // namespace engine
