// The numbers of the engine's own simple actions, one struct per kind, with what the action does
// to its node at progress t, and the engine's easing curves. Each action of Actions.h keeps its
// state in one of these (`numbers_`): `begin` reads the start from the node, `apply` sets the
// node at progress t.
#pragma once

#include "engine/core/Node.h"
#include "engine/core/Types.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace engine {

// What ProgressFromTo drives (progress timers implement it). Per cent, 0 to 100.
class Percentage {
  public:
    virtual ~Percentage() = default;
    virtual void setPercentage(float percentage) = 0;
    virtual float getPercentage() const = 0;
};

struct MoveToNumbers {
    Vec2 start;
    Vec2 end;
    void begin(const Node& node) { start = node.getPosition(); }
    void apply(Node& node, float t) const { node.setPosition(start + (end - start) * t); }
};

// Moves of other actions running on the same node add up: each update applies only this
// move's share of the change and keeps whatever else moved the node since the last one.
struct MoveByNumbers {
    Vec2 delta;
    Vec2 start;
    Vec2 previous;
    void begin(const Node& node) { start = previous = node.getPosition(); }
    void apply(Node& node, float t) {
        start += node.getPosition() - previous;
        previous = start + delta * t;
        node.setPosition(previous);
    }
};

// The short way round: at most 180 degrees.
struct RotateToNumbers {
    float end;
    float start = 0.0f;
    float diff = 0.0f;
    void begin(const Node& node) {
        start = std::fmod(node.getRotation(), 360.0f);
        diff = std::remainder(end - start, 360.0f);  // in [-180, 180]
    }
    void apply(Node& node, float t) const { node.setRotation(start + diff * t); }
};

struct RotateByNumbers {
    float delta;
    float start = 0.0f;
    void begin(const Node& node) { start = node.getRotation(); }
    void apply(Node& node, float t) const { node.setRotation(start + delta * t); }
};

struct ScaleToNumbers {
    float endX, endY;
    float startX = 1.0f, startY = 1.0f;
    void begin(const Node& node) {
        startX = node.getScaleX();
        startY = node.getScaleY();
    }
    void apply(Node& node, float t) const {
        node.setScale(startX + (endX - startX) * t, startY + (endY - startY) * t);
    }
};

struct FadeToNumbers {
    std::uint8_t end;
    std::uint8_t start = 255;
    void begin(const Node& node) { start = node.getOpacity(); }
    void apply(Node& node, float t) const {
        const float from = start;
        const float value = from + (static_cast<float>(end) - from) * t;
        // Between two opacities, so in [0, 255]: adding a half and truncating rounds.
        // NOLINTNEXTLINE(bugprone-incorrect-roundings): never negative here, so this is rounding
        node.setOpacity(static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f) + 0.5f));
    }
};

// Drives the node's Percentage, if it has one (found when the action starts).
struct ProgressNumbers {
    float from;
    float to;
    Percentage* percentage = nullptr;
    void begin(Node& node) { percentage = dynamic_cast<Percentage*>(&node); }
    void apply(Node& node, float t) const {
        if (percentage != nullptr) {
            // setPercentage is the node's own code, which may remove the node from its parent:
            // the node lives until it returns.
            const RefPtr<Node> keep(&node);
            percentage->setPercentage(from + (to - from) * t);
        }
    }
};

// The engine's easing curves. None: the progress as it is.
enum class Curve : std::uint8_t { None, In, Out, InOut, ElasticOut };

struct EaseNumbers {
    Curve curve = Curve::None;
    float parameter = 0.0f;  // the rate; for ElasticOut the period
    float apply(float t) const {
        switch (curve) {
            case Curve::In:
                return std::pow(t, parameter);  // t^rate
            case Curve::Out:
                return std::pow(t, 1.0f / parameter);  // t^(1/rate)
            case Curve::InOut: {
                // In on the first half, its mirror image on the second.
                const float doubled = t * 2.0f;
                if (doubled < 1.0f) {
                    return 0.5f * std::pow(doubled, parameter);
                }
                return 1.0f - 0.5f * std::pow(2.0f - doubled, parameter);
            }
            case Curve::ElasticOut: {
                // 2^(-10t) * sin((t - period/4) * 2pi / period) + 1.
                if (t <= 0.0f || t >= 1.0f) {
                    return t <= 0.0f ? 0.0f : 1.0f;
                }
                const float shift = parameter / 4.0f;
                return std::pow(2.0f, -10.0f * t) *
                           std::sin((t - shift) * 2.0f * std::numbers::pi_v<float> / parameter) +
                       1.0f;
            }
            case Curve::None:
                break;
        }
        return t;
    }
};

}  // namespace engine
