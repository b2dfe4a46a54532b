/*
 * Shows a clockwise slice of a sprite's picture as a triangle fan. The sprite serves as the source
 * of the texture, colour and initial size; the node draws the fan itself. A change of sprite,
 * percentage or content size goes through rebuildFan(), which computes the vertices anew, and
 * draw() just hands over the stored result.
 */
#include "engine/ui/ProgressTimer.h"

#include <cmath>
#include <numbers>

namespace engine {

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    ProgressTimer* timer = makeAutoreleased<ProgressTimer>();
    timer->setSprite(sprite);
    return timer;
}

ProgressTimer* ProgressTimer::create(std::string_view pictureFile) {
    return create(Sprite::create(pictureFile));
}

ProgressTimer::ProgressTimer() {
    setAnchorPoint({0.5f, 0.5f});
}

void ProgressTimer::setSprite(Sprite* sprite) {
    // Stored before setContentSize(), whose rebuild of the fan must already see the new sprite.
    sprite_ = sprite;
    setContentSize(sprite != nullptr ? sprite->getContentSize() : Size());
}

void ProgressTimer::setPercentage(float percentage) {
    if (!(percentage > 0.0f)) {
        percentage = 0.0f;  // NaN too
    } else if (percentage > 100.0f) {
        percentage = 100.0f;
    }
    percentage_ = percentage;
    rebuildFan();
}

void ProgressTimer::setContentSize(const Size& size) {
    Node::setContentSize(size);
    rebuildFan();
}

void ProgressTimer::rebuildFan() {
    fan_.clear();
    const Size size = getContentSize();
    if (!sprite_ || percentage_ <= 0.0f || size.width <= 0.0f || size.height <= 0.0f) {
        return;
    }
    const float halfW = size.width * 0.5f;
    const float halfH = size.height * 0.5f;
    const Vec2 centre(halfW, halfH);
    auto vertex = [&](Vec2 p) {
        // Local y runs up and v runs down, hence the flip: the top edge, y = height, gets v = 0.
        fan_.push_back({p, Vec2(p.x / size.width, 1.0f - p.y / size.height)});
    };
    // The point of the boundary seen from the centre at `angle` radians clockwise from up.
    auto boundary = [&](float angle) {
        const float dx = std::sin(angle);
        const float dy = std::cos(angle);
        // The distance along the ray to the left or right side. For a nearly vertical ray it is
        // infinite, so that the top or bottom decides, and dividing by almost zero is avoided.
        const float tx = std::fabs(dx) > 1e-6f ? halfW / std::fabs(dx) : INFINITY;
        const float ty = std::fabs(dy) > 1e-6f ? halfH / std::fabs(dy) : INFINITY;
        const float t = std::min(tx, ty);
        return Vec2(centre.x + dx * t, centre.y + dy * t);
    };
    constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
    const float sweep = percentage_ / 100.0f * kTwoPi;
    // 45 degrees for a square; a wide picture has its top-right corner at a larger angle.
    const float cornerAngle = std::atan2(halfW, halfH);  // top-right corner, clockwise from up
    const float corners[4] = {cornerAngle, std::numbers::pi_v<float> - cornerAngle,
                              std::numbers::pi_v<float> + cornerAngle, kTwoPi - cornerAngle};
    const Vec2 cornerPoints[4] = {
        {size.width, size.height}, {size.width, 0.0f}, {0.0f, 0.0f}, {0.0f, size.height}};

    vertex(centre);
    vertex({halfW, size.height});
    for (int i = 0; i < 4; ++i) {
        // Strictly less, so a sweep ending right on a corner gets that point once, from
        // boundary(). In a square at 50 %, 45 and 135 degrees lie below 180, so the two right-hand
        // corners are added and the fan ends at the bottom middle.
        if (corners[i] < sweep) {
            vertex(cornerPoints[i]);
        }
    }
    // At 100 % the start point is repeated exactly, so rounding in sin and cos cannot leave a gap
    // at the top.
    vertex(percentage_ >= 100.0f ? Vec2(halfW, size.height) : boundary(sweep));
}

void ProgressTimer::draw(DrawList& list, const DrawTint& tint) const {
    if (fan_.size() < 3 || !sprite_ || sprite_->getTexturePath().empty() || tint.opacity == 0) {
        return;
    }
    const Size size = getContentSize();
    // The sprite's colour is read here on each draw, so changing it needs no rebuild.
    list.fan(sprite_->getTexturePath(), Rect{0, 0, size.width, size.height}, fan_,
             Color4B{tintColor(tint.color, sprite_->getColor()), tint.opacity});
}

Node* ProgressTimer::newCopy() const {
    ProgressTimer* copy = makeAutoreleased<ProgressTimer>();
    // The copy gets its own clone of the sprite, so recolouring one timer's sprite leaves the
    // other alone.
    copy->setSprite(sprite_ ? cloneOf(sprite_.get()) : nullptr);
    copy->setPercentage(percentage_);
    return copy;
}

}  // namespace engine
