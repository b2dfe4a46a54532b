// What a node asks a renderer to draw of itself: quads of a picture or of a solid colour,
// triangle fans over a picture, and runs of text in a system font, all in the node's local
// space (design units, y up). Node::draw fills the list; the renderer turns it into textures
// and triangles, applying the node's transform, clipping and draw order itself. So a new node
// kind describes its own drawing and no backend changes for it.
//
// Pictures, texts and fonts are held by pointer to the node's own strings: a list is read
// right after the node filled it and before anything changes the node.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace engine {

enum class DrawBlend : std::uint8_t {
    Alpha,     // source over, by the colour's alpha and the picture's
    Additive,  // added to what lies beneath (glows, sparks)
    Opaque,    // replaces what lies beneath: only for fills known to be opaque (faster)
};

// The displayed colour and opacity a node is drawn with: its own, multiplied with its
// parent's where the parent cascades them.
struct DrawTint {
    Color3B color;
    std::uint8_t opacity = 255;
};

struct DrawVertex {
    Vec2 position;  // local, y up
    Vec2 texCoord;  // in the picture, 0..1, v down
};

struct DrawCommand {
    enum class Type : std::uint8_t { Quad, Fan, Text };
    // A quad whose picture cannot be loaded is left out (Skip) or drawn in its colour alone
    // (Solid). A SolidInstead quad is drawn in its colour alone only then, and not otherwise:
    // the stand-in for a picture that other commands draw.
    enum class IfMissing : std::uint8_t { Skip, Solid, SolidInstead };

    Type type = Type::Quad;
    DrawBlend blend = DrawBlend::Alpha;
    IfMissing ifMissing = IfMissing::Skip;
    bool uvInTexels = false;    // Quad: uv in picture pixels (y down) rather than 0..1
    bool hasTransform = false;  // Quad: `transform` places the rectangle in the node
    Color4B color;
    const std::string* picture = nullptr;  // full path; nullptr: a solid colour
    // Quad: the rectangle. Fan: the rectangle the whole picture spans. Text: the line's box.
    Rect rect;
    Rect uv;                        // Quad: the part of the picture, v down
    AffineTransform transform;      // Quad with hasTransform: its own space to the node's
    std::uint32_t firstVertex = 0;  // Fan: in DrawList::vertices()
    std::uint32_t vertexCount = 0;
    const std::string* text = nullptr;  // Text: one line, UTF-8
    const std::string* font = nullptr;  // Text: full path of the TTF; empty: the default font
    float fontSize = 0.0f;              // Text: design units
};

class DrawList {
  public:
    static constexpr Rect kWholePicture{0, 0, 1, 1};

    void clear() {
        commands_.clear();
        vertices_.clear();
    }
    bool empty() const { return commands_.empty(); }

    // `picture` over `rect`; `uv` is the part of it shown (0..1, v down: v 0 is its top row).
    void picture(const std::string& picture, const Rect& rect, Color4B color,
                 const Rect& uv = kWholePicture, DrawBlend blend = DrawBlend::Alpha);
    // A glyph of a bitmap font's page: `texels` in the page's pixels, y down.
    void pictureTexels(const std::string& picture, const Rect& rect, const Rect& texels,
                       Color4B color);
    // `rect` turned and moved into the node by `transform`; `picture` may be empty (a solid
    // square), and a picture that cannot be loaded draws solid too.
    void transformedQuad(const std::string& picture, const AffineTransform& transform,
                         const Rect& rect, Color4B color, DrawBlend blend);
    void solid(const Rect& rect, Color4B color, DrawBlend blend = DrawBlend::Alpha);
    // A solid rectangle drawn only if `picture` cannot be loaded.
    void solidInstead(const std::string& picture, const Rect& rect, Color4B color, DrawBlend blend);
    // A triangle fan over `picture` (the centre first), which spans `extent`.
    void fan(const std::string& picture, const Rect& extent, const std::vector<DrawVertex>& fan,
             Color4B color);
    // One line of text in the font at `fontPath` (empty: the renderer's default font), of
    // `fontSize` design units, laid in `box`, drawn in `color`.
    void text(const std::string& text, const std::string& fontPath, float fontSize, const Rect& box,
              Color4B color);

    const std::vector<DrawCommand>& commands() const { return commands_; }
    const std::vector<DrawVertex>& vertices() const { return vertices_; }

    // The list keeps pointers to its strings, so a temporary one would dangle.
    void picture(std::string&&, const Rect&, Color4B, const Rect& = kWholePicture,
                 DrawBlend = DrawBlend::Alpha) = delete;
    void pictureTexels(std::string&&, const Rect&, const Rect&, Color4B) = delete;
    void transformedQuad(std::string&&, const AffineTransform&, const Rect&, Color4B,
                         DrawBlend) = delete;
    void solidInstead(std::string&&, const Rect&, Color4B, DrawBlend) = delete;
    void fan(std::string&&, const Rect&, const std::vector<DrawVertex>&, Color4B) = delete;
    void text(std::string&&, const std::string&, float, const Rect&, Color4B) = delete;
    void text(const std::string&, std::string&&, float, const Rect&, Color4B) = delete;
    void text(std::string&&, std::string&&, float, const Rect&, Color4B) = delete;

  private:
    DrawCommand& add(DrawCommand::Type type, const Rect& rect, Color4B color);

    std::vector<DrawCommand> commands_;
    std::vector<DrawVertex> vertices_;
};

// Multiplies two 0..255 channels as the renderer does (255 is the identity).
inline std::uint8_t multiplyChannel(std::uint8_t a, std::uint8_t b) {
    return static_cast<std::uint8_t>((static_cast<unsigned>(a) * b + 127u) / 255u);
}

// Two colours multiplied channel by channel (white is the identity).
inline Color3B tintColor(Color3B a, Color3B b) {
    return {multiplyChannel(a.r, b.r), multiplyChannel(a.g, b.g), multiplyChannel(a.b, b.b)};
}

}  // namespace engine
