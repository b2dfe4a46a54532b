/*
 * Turns each drawing request into one DrawCommand appended to commands_, in call order. The public
 * methods go through add() and then set the fields their kind needs, leaving the rest at the
 * struct's defaults. Strings are kept by address, while a fan's vertices are copied into vertices_
 * and found again by index.
 */
#include "engine/core/DrawList.h"

namespace engine {

// The reference points into commands_, so it holds only until the next add() or clear(); callers
// fill it in at once.
DrawCommand& DrawList::add(DrawCommand::Type type, const Rect& rect, Color4B color) {
    DrawCommand& c = commands_.emplace_back();
    c.type = type;
    c.rect = rect;
    c.color = color;
    return c;
}

void DrawList::picture(const std::string& picture, const Rect& rect, Color4B color, const Rect& uv,
                       DrawBlend blend) {
    DrawCommand& c = add(DrawCommand::Type::Quad, rect, color);
    c.picture = &picture;
    c.uv = uv;
    c.blend = blend;
}

void DrawList::pictureTexels(const std::string& picture, const Rect& rect, const Rect& texels,
                             Color4B color) {
    DrawCommand& c = add(DrawCommand::Type::Quad, rect, color);
    c.picture = &picture;
    c.uv = texels;
    c.uvInTexels = true;
}

void DrawList::transformedQuad(const std::string& picture, const AffineTransform& transform,
                               const Rect& rect, Color4B color, DrawBlend blend) {
    DrawCommand& c = add(DrawCommand::Type::Quad, rect, color);
    // A null picture is what marks a solid quad, so an empty path becomes nullptr.
    c.picture = picture.empty() ? nullptr : &picture;
    c.uv = kWholePicture;
    c.blend = blend;
    c.ifMissing = DrawCommand::IfMissing::Solid;
    c.transform = transform;
    c.hasTransform = true;
}

void DrawList::solid(const Rect& rect, Color4B color, DrawBlend blend) {
    DrawCommand& c = add(DrawCommand::Type::Quad, rect, color);
    c.uv = kWholePicture;
    c.blend = blend;
}

void DrawList::solidInstead(const std::string& picture, const Rect& rect, Color4B color,
                            DrawBlend blend) {
    solid(rect, color, blend);
    commands_.back().picture = &picture;
    commands_.back().ifMissing = DrawCommand::IfMissing::SolidInstead;
}

void DrawList::fan(const std::string& picture, const Rect& extent,
                   const std::vector<DrawVertex>& fan, Color4B color) {
    DrawCommand& c = add(DrawCommand::Type::Fan, extent, color);
    c.picture = &picture;
    // Taken before the insert, and as an index because vertices_ may reallocate. With 5 vertices
    // stored, a fan of 4 gets firstVertex 5 and fills slots 5 to 8.
    c.firstVertex = static_cast<std::uint32_t>(vertices_.size());
    c.vertexCount = static_cast<std::uint32_t>(fan.size());
    vertices_.insert(vertices_.end(), fan.begin(), fan.end());
}

void DrawList::text(const std::string& text, const std::string& fontPath, float fontSize,
                    const Rect& box, Color4B color) {
    DrawCommand& c = add(DrawCommand::Type::Text, box, color);
    c.text = &text;
    c.font = &fontPath;
    c.fontSize = fontSize;
}

}  // namespace engine
