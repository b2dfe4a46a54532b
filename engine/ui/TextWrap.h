// Line breaking shared by the bitmap-font and the system-font labels: UTF-8 decoding and the
// greedy wrap of one paragraph to a maximum width.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Types.h"

namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

}  // namespace engine

namespace engine::text {

// Code points of a UTF-8 text; a malformed sequence gives one U+FFFD per bad byte.
std::u32string decodeUtf8(std::string_view utf8);
std::string encodeUtf8(std::u32string_view text);

// The text split at '\n' ("a\n" gives "a" and an empty last line).
std::vector<std::u32string_view> splitParagraphs(std::u32string_view text);

// A line as the half-open range [begin, end) of code-point indices of its paragraph.
using LineRange = std::pair<std::size_t, std::size_t>;

// Greedy wrap of one paragraph (no '\n' in it) to maxWidth. width(begin, end) measures a range.
// Lines break at spaces only, the space at a break being dropped; a word wider than maxWidth
// stands alone on its line. With breakAnywhere the break may also fall between any two
// characters, so only a single character can overflow. maxWidth <= 0 means no limit.
template <class WidthFn>
std::vector<LineRange> wrapParagraph(std::u32string_view paragraph, float maxWidth,
                                     bool breakAnywhere, WidthFn&& width) {
    const std::size_t n = paragraph.size();
    std::vector<LineRange> lines;
    if (maxWidth <= 0.0f || width(0, n) <= maxWidth) {
        lines.emplace_back(0, n);
        return lines;
    }
    std::size_t start = 0;
    while (true) {
        std::size_t end = start;  // the line so far is [start, end)
        std::size_t next = n;     // where the following line starts
        for (std::size_t i = start; i <= n;) {
            // The next word [i, wordEnd), then its separating space (if any) at wordEnd.
            std::size_t wordEnd = i;
            while (wordEnd < n && paragraph[wordEnd] != U' ') {
                ++wordEnd;
            }
            if (width(start, wordEnd) <= maxWidth || end == start) {
                if (width(start, wordEnd) > maxWidth && breakAnywhere) {
                    // The first word overflows: cut it where it stops fitting.
                    std::size_t cut = start + 1;
                    while (cut < wordEnd && width(start, cut + 1) <= maxWidth) {
                        ++cut;
                    }
                    end = cut;
                    next = cut;
                    break;
                }
                end = wordEnd;
                if (wordEnd >= n) {
                    break;
                }
                i = wordEnd + 1;
                next = i;
                continue;
            }
            break;  // the word does not fit: the line ends before the space in front of it
        }
        lines.emplace_back(start, end);
        if (end >= n || next >= n) {
            break;  // nothing but the dropped space is left
        }
        start = next;
    }
    return lines;
}

// One laid-out line: its text, its width, and where it sits in the label's local space (y up:
// x of its left end, y of its top edge).
struct PlacedLine {
    std::u32string_view text;
    float width = 0.0f;
    float x = 0.0f;
    float top = 0.0f;
};

struct Block {
    std::vector<PlacedLine> lines;
    Size size;  // the label's content size
};

// Lays out a whole text: paragraphs at '\n', each wrapped to wrapWidth, lines of lineHeight
// stacked downwards. box gives a fixed width and/or height (0: fit the text); lines are
// aligned horizontally in the content width and the block vertically in the content height.
// measureFor(paragraph) returns a callable width(begin, end) over that paragraph, in the same
// units as lineHeight. An empty text has no lines and takes the box as its size.
template <class MeasureFactory>
Block layoutBlock(std::u32string_view text, float wrapWidth, bool breakAnywhere, float lineHeight,
                  Size box, TextHAlignment hAlign, TextVAlignment vAlign,
                  MeasureFactory&& measureFor) {
    Block block;
    if (text.empty()) {
        block.size = box;
        return block;
    }
    float widest = 0.0f;
    for (std::u32string_view paragraph : splitParagraphs(text)) {
        auto width = measureFor(paragraph);
        for (const LineRange& r : wrapParagraph(paragraph, wrapWidth, breakAnywhere, width)) {
            PlacedLine line;
            line.text = paragraph.substr(r.first, r.second - r.first);
            line.width = width(r.first, r.second);
            widest = line.width > widest ? line.width : widest;
            block.lines.push_back(line);
        }
    }
    const float textHeight = lineHeight * static_cast<float>(block.lines.size());
    block.size.width = box.width > 0.0f ? box.width : widest;
    block.size.height = box.height > 0.0f ? box.height : textHeight;
    float top = block.size.height;
    if (vAlign == TextVAlignment::CENTER) {
        top -= (block.size.height - textHeight) * 0.5f;
    } else if (vAlign == TextVAlignment::BOTTOM) {
        top = textHeight;
    }
    for (PlacedLine& line : block.lines) {
        const float room = block.size.width - line.width;
        line.x = hAlign == TextHAlignment::LEFT     ? 0.0f
                 : hAlign == TextHAlignment::CENTER ? room * 0.5f
                                                    : room;
        line.top = top;
        top -= lineHeight;
    }
    return block;
}

}  // namespace engine::text
