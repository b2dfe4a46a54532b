// Value types of the engine: points, sizes, rectangles, colours and 2D affine transforms.
// Design coordinates: x to the right, y up, origin at the bottom-left.
#pragma once

#include <cmath>
#include <cstdint>

namespace engine {

// A point or an offset, zero by default. Operators work per component and return new values; only
// the compound assignments change the vector.
struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float xIn, float yIn) : x(xIn), y(yIn) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // s must not be zero; nothing here checks it.
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    // Exact comparison with no tolerance: two positions reached by different arithmetic may differ
    // in the last bit, and a NaN component makes a vector unequal even to itself.
    constexpr bool operator==(const Vec2&) const = default;

    // hypot avoids the overflow that squaring very large coordinates would cause; (3, 4) gives 5.
    float length() const { return std::hypot(x, y); }
    float distance(Vec2 o) const { return (*this - o).length(); }
};

// Lets the factor stand on the left as well, with the same result as the member operator.
constexpr Vec2 operator*(float s, Vec2 v) {
    return v * s;
}

// Zero by default, a state View relies on to tell that a size has not been set yet.
struct Size {
    float width = 0.0f;
    float height = 0.0f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr Size operator/(float s) const { return {width / s, height / s}; }
    constexpr bool operator==(const Size&) const = default;
};

// Stored as the bottom-left corner plus extents, so moving the origin moves the whole rectangle.
// The tests below expect extents that are not negative: with a negative width maxX lies below minX
// and no point is contained.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}

    constexpr float minX() const { return origin.x; }
    constexpr float maxX() const { return origin.x + size.width; }
    constexpr float midX() const { return origin.x + size.width * 0.5f; }
    constexpr float minY() const { return origin.y; }
    constexpr float maxY() const { return origin.y + size.height; }
    constexpr float midY() const { return origin.y + size.height * 0.5f; }

    // Edges included, so a point on the border of a widget still hits it.
    constexpr bool containsPoint(Vec2 p) const {
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    // Touching edges do not count as intersecting.
    constexpr bool intersectsRect(const Rect& o) const {
        // Negates "apart on some axis". Rectangles spanning x 0 to 10 and 10 to 20 do not
        // intersect, though both contain a point on the shared edge. A rectangle of zero size
        // strictly inside another does intersect it.
        return !(maxX() <= o.minX() || o.maxX() <= minX() || maxY() <= o.minY() ||
                 o.maxY() <= minY());
    }
    constexpr bool operator==(const Rect&) const = default;
};

// An aggregate without constructors, so the constants can be brace-initialised in r, g, b order;
// the default is white.
struct Color3B {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;

    constexpr bool operator==(const Color3B&) const = default;

    // Only declared here, because the type is still incomplete inside its own body; the constexpr
    // definitions follow the struct.
    static const Color3B WHITE;
    static const Color3B BLACK;
    static const Color3B GRAY;
    static const Color3B RED;
    static const Color3B GREEN;
    static const Color3B BLUE;
    static const Color3B YELLOW;
    static const Color3B MAGENTA;
    static const Color3B ORANGE;
};

// inline lets each source file that includes this header share one definition instead of clashing
// at link time.
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};
inline constexpr Color3B Color3B::GRAY{166, 166, 166};
inline constexpr Color3B Color3B::RED{255, 0, 0};
inline constexpr Color3B Color3B::GREEN{0, 255, 0};
inline constexpr Color3B Color3B::BLUE{0, 0, 255};
inline constexpr Color3B Color3B::YELLOW{255, 255, 0};
inline constexpr Color3B Color3B::MAGENTA{255, 0, 255};
inline constexpr Color3B Color3B::ORANGE{255, 127, 0};

// Opaque white by default. Unlike Color3B it has constructors, so it can also be built from a
// Color3B plus an alpha.
struct Color4B {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
    std::uint8_t a = 255;

    constexpr Color4B() = default;
    constexpr Color4B(std::uint8_t rIn, std::uint8_t gIn, std::uint8_t bIn, std::uint8_t aIn)
        : r(rIn), g(gIn), b(bIn), a(aIn) {}
    constexpr Color4B(Color3B c, std::uint8_t aIn) : r(c.r), g(c.g), b(c.b), a(aIn) {}
    // Drops the alpha without premultiplying: the channels come back as stored.
    constexpr Color3B rgb() const { return {r, g, b}; }
    constexpr bool operator==(const Color4B&) const = default;
};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    // The defaults form the identity, so a transform with nothing set leaves points where they
    // are.
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f;
    float tx = 0.0f, ty = 0.0f;

    // With a = 2, d = 3, tx = 10, ty = 20 and no shear, (1, 1) goes to (12, 23).
    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // This transform first, then `next`.
    constexpr AffineTransform concat(const AffineTransform& next) const {
        // The order matters: doubling and then shifting by 10 takes x = 1 to 12, while shifting
        // first gives 22. The last two entries pass this translation through the linear part of
        // `next` before adding its own.
        return {a * next.a + b * next.c,
                a * next.b + b * next.d,
                c * next.a + d * next.c,
                c * next.b + d * next.d,
                tx * next.a + ty * next.c + next.tx,
                tx * next.b + ty * next.d + next.ty};
    }
    // A singular transform (a zero scale) has no inverse; the identity is returned then.
    AffineTransform inverse() const;
    // Axis-aligned bounds of `r` after the transform.
    Rect applyToRect(const Rect& r) const;
    constexpr bool operator==(const AffineTransform&) const = default;

    static const AffineTransform IDENTITY;
};

inline constexpr AffineTransform AffineTransform::IDENTITY{};

}  // namespace engine
