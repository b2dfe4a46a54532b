// Particle effects: an emitter read from a particle file (our JSON format, docs/particles.md)
// and simulated on every tick by the node's own timer, so it pauses with its node. The
// particles live in the node's local space: the emitter is at the node's origin.
//
// Made in code it does not cascade colour and opacity. With a finite duration the system
// stops emitting when the duration is over and, once its last particle has died, removes
// itself from its parent (setAutoRemoveOnFinish(false) keeps it).
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Node.h"
#include "engine/platform/Json.h"
#include "engine/ui/Clone.h"
#include "engine/ui/Picture.h"

namespace engine {

// Colour with float channels in [0, 1].
struct Color4F {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;

    constexpr Color4F() = default;
    constexpr Color4F(float rIn, float gIn, float bIn, float aIn)
        : r(rIn), g(gIn), b(bIn), a(aIn) {}
    constexpr explicit Color4F(const Color3B& c, float alpha = 1.0f)
        : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(alpha) {}
    constexpr bool operator==(const Color4F&) const = default;
};

// The contents of a particle file. Angles in degrees counter-clockwise from +x (90: up),
// lengths in design units, times in seconds. Every "...Variance" spreads its value uniformly
// by up to plus or minus that much.
struct ParticleConfig {
    std::string texture;  // picture name; empty: plain squares
    int maxParticles = 100;
    float duration = -1.0f;     // negative: emits until stopped
    float emissionRate = 0.0f;  // per second; 0: maxParticles / life
    float life = 1.0f, lifeVariance = 0.0f;
    float angle = 90.0f, angleVariance = 0.0f;
    float speed = 0.0f, speedVariance = 0.0f;
    Vec2 gravity;
    Vec2 positionVariance;
    float radialAcceleration = 0.0f, radialAccelerationVariance = 0.0f;
    float tangentialAcceleration = 0.0f, tangentialAccelerationVariance = 0.0f;
    float startSize = 8.0f, startSizeVariance = 0.0f;
    float endSize = -1.0f, endSizeVariance = 0.0f;  // endSize -1: the start size
    float startSpin = 0.0f, startSpinVariance = 0.0f;
    float endSpin = 0.0f, endSpinVariance = 0.0f;  // degrees, clockwise as node rotation
    Color4F startColor, startColorVariance{0, 0, 0, 0};
    Color4F endColor{1, 1, 1, 0}, endColorVariance{0, 0, 0, 0};
    bool additive = false;

    // One line "<fileName>: <place>: <what is wrong>" in *error on a bad file.
    static std::optional<ParticleConfig> parse(std::string_view json, std::string_view fileName,
                                               std::string* error);
    // The same for a document already parsed (or not) by the JSON reader.
    static std::optional<ParticleConfig> fromParsed(const json::ParseResult& parsed,
                                                    std::string_view fileName, std::string* error);
};

class ParticleSystem : public Node, public Cloneable {
  public:
    struct Particle {
        Vec2 position;  // local, relative to the emitter
        Vec2 velocity;
        float radialAcceleration = 0.0f;
        float tangentialAcceleration = 0.0f;
        Color4F color;
        Color4F colorDelta;  // per second
        float size = 0.0f, sizeDelta = 0.0f;
        float rotation = 0.0f, rotationDelta = 0.0f;
        float timeToLive = 0.0f;
    };

    // Reads the particle file; a missing file gives nullptr silently, a bad one prints its
    // line on stderr and gives nullptr.
    static ParticleSystem* create(std::string_view file);
    static ParticleSystem* createWithConfig(const ParticleConfig& config);
    ParticleSystem();

    const char* kindName() const override { return "ParticleSystem"; }

    const ParticleConfig& getConfig() const { return config_; }
    void setStartColor(const Color4F& color) { config_.startColor = color; }
    const Color4F& getStartColor() const { return config_.startColor; }
    void setEndColor(const Color4F& color) { config_.endColor = color; }
    const Color4F& getEndColor() const { return config_.endColor; }
    void setStartColorVar(const Color4F& color) { config_.startColorVariance = color; }
    void setEndColorVar(const Color4F& color) { config_.endColorVariance = color; }

    // Starts emitting afresh: no particles, the duration counted from now.
    void resetSystem();
    // Stops emitting; live particles play out.
    void stopSystem();
    bool isActive() const { return active_; }
    // Not emitting and no particle left.
    bool isFinished() const { return !active_ && particles_.empty(); }
    void setAutoRemoveOnFinish(bool remove) { autoRemove_ = remove; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }

    // The draws of a system come from its own generator, so effects never shift the game's
    // shared random sequence.
    void setRandomSeed(std::uint32_t seed) { random_.seed(seed); }

    // One simulation step; the node's timer calls it every tick. Radial acceleration pulls
    // away from the emitter, tangential acceleration at right angles to that.
    void update(float dt);

    // The live particles (a square of `size` centred on `position`, rotated by `rotation`
    // degrees clockwise, colour tinted by the displayed colour and opacity) and the picture
    // drawn for each.
    const std::vector<Particle>& particles() const { return particles_; }
    const Picture& getPicture() const { return picture_; }

    // Each live particle a quad of the picture (a solid square without one, or when it
    // cannot be loaded), added to what lies beneath with an additive configuration.
    void draw(DrawList& list, const DrawTint& tint) const override;

  protected:
    Node* newCopy() const override;

  private:
    void configure(const ParticleConfig& config);
    void emitOne();
    float spread(float value, float variance);

    ParticleConfig config_;
    Picture picture_;
    std::vector<Particle> particles_;
    std::mt19937 random_;
    float elapsed_ = 0.0f;
    float emitCounter_ = 0.0f;
    bool active_ = true;
    bool autoRemove_ = true;
};

}  // namespace engine
