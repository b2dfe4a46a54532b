/*
 * Reads and checks a particle configuration, then emits, moves and draws the particles it
 * describes. configure() stores the config, loads the picture and resets the counters; after that
 * the timer set up in the constructor drives update(), which emits first, then ages and moves the
 * live particles, and last may take the node off its parent. draw() changes nothing, so it shows
 * the state left by the latest update(). The random numbers are drawn in a fixed order from the
 * system's own generator, so the same seed, config and steps give the same effect.
 */
#include "engine/ui/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "engine/core/DrawList.h"
#include "engine/ui/JsonFields.h"

namespace engine {
namespace {

constexpr float kBig = 1e6f;
constexpr char kTimerKey[] = "ParticleSystem.update";

// The current colour goes in as the starting value of c, and out is written only on success, so a
// failed read leaves the caller's colour as it was.
bool readColor(JsonFields& f, std::string_view key, Color4F& out) {
    float c[4] = {out.r, out.g, out.b, out.a};
    if (!f.numbers(key, c, 4, 0.0f, 1.0f)) {
        return false;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

std::optional<ParticleConfig> ParticleConfig::fromParsed(const json::ParseResult& parsed,
                                                         std::string_view fileName,
                                                         std::string* error) {
    auto fail = [&](const std::string& what) -> std::optional<ParticleConfig> {
        if (error != nullptr) {
            *error = what;
        }
        return std::nullopt;
    };
    if (!parsed.ok()) {
        // A parser message is passed on as it is, without the file name put in front; only an
        // empty one is replaced.
        return fail(parsed.error.empty() ? std::string(fileName) + ": missing" : parsed.error);
    }
    if (!parsed.document.IsObject()) {
        return fail(std::string(fileName) + ": the file must hold one JSON object");
    }
    ParticleConfig c;
    JsonFields f(parsed.document);
    int blend = 0;
    // The chain stops at the first field that fails, so f.error() is read with nothing checked
    // after it. checkNoOthers() has to stay last, when each known key has been asked for; a new
    // field belongs before it.
    const bool ok =
        f.fileName("texture", c.texture) && f.integer("maxParticles", c.maxParticles, 1, 10000) &&
        f.number("duration", c.duration, -1.0f, 3600.0f) &&
        f.number("emissionRate", c.emissionRate, 0.0f, 100000.0f) &&
        f.number("life", c.life, 0.001f, 3600.0f) &&
        f.number("lifeVariance", c.lifeVariance, 0.0f, 3600.0f) &&
        f.number("angle", c.angle, -3600.0f, 3600.0f) &&
        f.number("angleVariance", c.angleVariance, 0.0f, 3600.0f) &&
        f.number("speed", c.speed, -kBig, kBig) &&
        f.number("speedVariance", c.speedVariance, 0.0f, kBig) &&
        f.vec2("gravity", c.gravity, -kBig, kBig) &&
        f.vec2("positionVariance", c.positionVariance, 0.0f, kBig) &&
        f.number("radialAcceleration", c.radialAcceleration, -kBig, kBig) &&
        f.number("radialAccelerationVariance", c.radialAccelerationVariance, 0.0f, kBig) &&
        f.number("tangentialAcceleration", c.tangentialAcceleration, -kBig, kBig) &&
        f.number("tangentialAccelerationVariance", c.tangentialAccelerationVariance, 0.0f, kBig) &&
        f.number("startSize", c.startSize, 0.0f, 10000.0f) &&
        f.number("startSizeVariance", c.startSizeVariance, 0.0f, 10000.0f) &&
        f.number("endSize", c.endSize, -1.0f, 10000.0f) &&
        f.number("endSizeVariance", c.endSizeVariance, 0.0f, 10000.0f) &&
        f.number("startSpin", c.startSpin, -kBig, kBig) &&
        f.number("startSpinVariance", c.startSpinVariance, 0.0f, kBig) &&
        f.number("endSpin", c.endSpin, -kBig, kBig) &&
        f.number("endSpinVariance", c.endSpinVariance, 0.0f, kBig) &&
        readColor(f, "startColor", c.startColor) &&
        readColor(f, "startColorVariance", c.startColorVariance) &&
        readColor(f, "endColor", c.endColor) &&
        readColor(f, "endColorVariance", c.endColorVariance) &&
        f.choice("blend", {"normal", "additive"}, blend) && f.checkNoOthers();
    if (!ok) {
        return fail(std::string(fileName) + ": " + f.error());
    }
    // blend is the position in the list of names given to f.choice, so the order there matters:
    // "normal" is 0 and "additive" is 1.
    c.additive = blend == 1;
    return c;
}

std::optional<ParticleConfig> ParticleConfig::parse(std::string_view json,
                                                    std::string_view fileName, std::string* error) {
    return fromParsed(json::parse(json, fileName, json::Duplicates::ReaderChecks), fileName, error);
}

ParticleSystem* ParticleSystem::create(std::string_view file) {
    const json::ParseResult parsed = json::parseFile(file, json::Duplicates::ReaderChecks);
    // Has to come before fromParsed(), which would turn a missing file into an error that is then
    // printed.
    if (parsed.status == json::ParseResult::Status::Missing) {
        return nullptr;
    }
    std::string error;
    const auto config = ParticleConfig::fromParsed(parsed, file, &error);
    if (!config) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return nullptr;
    }
    return createWithConfig(*config);
}

ParticleSystem* ParticleSystem::createWithConfig(const ParticleConfig& config) {
    ParticleSystem* system = makeAutoreleased<ParticleSystem>();
    system->configure(config);
    return system;
}

// Each new system starts from the same fixed seed, so two with equal configs and steps look alike
// until setRandomSeed() is called. The callback captures a bare this, so the timer must not
// outlive the node.
ParticleSystem::ParticleSystem() : random_(0x5EED5u) {
    schedule([this](float dt) { update(dt); }, 0.0f, kTimerKey);
}

void ParticleSystem::configure(const ParticleConfig& config) {
    // Must be set before resetSystem(), which reserves by its maxParticles. The colour setters
    // later change config_ alone, so they show only in particles emitted from then on.
    config_ = config;
    picture_ = Picture::load(config.texture);
    resetSystem();
}

// Leaves the generator where it is, so a restarted effect goes on with new draws instead of
// repeating itself.
void ParticleSystem::resetSystem() {
    particles_.clear();
    particles_.reserve(static_cast<std::size_t>(config_.maxParticles));
    active_ = true;
    elapsed_ = 0.0f;
    emitCounter_ = 0.0f;
}

// update() goes on ageing the particles left, and isFinished() turns true when the last is gone.
// Only resetSystem() starts emission again.
void ParticleSystem::stopSystem() {
    active_ = false;
    emitCounter_ = 0.0f;
}

float ParticleSystem::spread(float value, float variance) {
    // A zero variance takes no number from the generator, so giving a field a variance shifts the
    // later draws of the same seed.
    if (variance == 0.0f) {
        return value;
    }
    // 24 random bits to [-1, 1): the same draws with every standard library.
    const float unit = static_cast<float>(random_() >> 8) * (2.0f / 16777216.0f) - 1.0f;
    // With value 10 and variance 4, a unit of -1 gives 6 and a unit of 0.5 gives 12.
    return value + variance * unit;
}

void ParticleSystem::emitOne() {
    const ParticleConfig& c = config_;
    Particle p;
    // A variance larger than the life could give zero or less; the floor of 0.001 s keeps the
    // divisions by timeToLive below valid.
    p.timeToLive = std::max(0.001f, spread(c.life, c.lifeVariance));
    p.position = {spread(0.0f, c.positionVariance.x), spread(0.0f, c.positionVariance.y)};
    // cos and sin need radians: 90 degrees becomes pi/2, so the velocity points straight up, or
    // down when the speed is negative.
    const float angle = spread(c.angle, c.angleVariance) * std::numbers::pi_v<float> / 180.0f;
    const float speed = spread(c.speed, c.speedVariance);
    p.velocity = Vec2(std::cos(angle), std::sin(angle)) * speed;
    p.radialAcceleration = spread(c.radialAcceleration, c.radialAccelerationVariance);
    p.tangentialAcceleration = spread(c.tangentialAcceleration, c.tangentialAccelerationVariance);
    p.size = std::max(0.0f, spread(c.startSize, c.startSizeVariance));
    // A negative endSize stands for this particle's own start size, variance included, so
    // sizeDelta becomes 0. That case also skips the draw for the end size.
    const float endSize =
        c.endSize < 0.0f ? p.size : std::max(0.0f, spread(c.endSize, c.endSizeVariance));
    // A change per second: from size 8 to 0 over a life of 2 s it is -4.
    p.sizeDelta = (endSize - p.size) / p.timeToLive;
    p.rotation = spread(c.startSpin, c.startSpinVariance);
    p.rotationDelta = (spread(c.endSpin, c.endSpinVariance) - p.rotation) / p.timeToLive;
    // Braces: the draws happen in channel order on every compiler.
    auto spreadColor = [this](const Color4F& value, const Color4F& variance) {
        return Color4F{clamp01(spread(value.r, variance.r)), clamp01(spread(value.g, variance.g)),
                       clamp01(spread(value.b, variance.b)), clamp01(spread(value.a, variance.a))};
    };
    const Color4F start = spreadColor(c.startColor, c.startColorVariance);
    const Color4F end = spreadColor(c.endColor, c.endColorVariance);
    p.color = start;
    p.colorDelta = {(end.r - start.r) / p.timeToLive, (end.g - start.g) / p.timeToLive,
                    (end.b - start.b) / p.timeToLive, (end.a - start.a) / p.timeToLive};
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    // Written as a negated test so that NaN is turned away too; it would otherwise spread into the
    // counters and positions for good.
    if (!(dt > 0.0f) || !std::isfinite(dt)) {
        return;
    }
    const auto capacity = static_cast<std::size_t>(config_.maxParticles);
    if (active_) {
        // Without a rate, the system fills in about one lifetime: 100 particles living 2 s need 50
        // per second.
        const float rate = config_.emissionRate > 0.0f
                               ? config_.emissionRate
                               : static_cast<float>(config_.maxParticles) / config_.life;
        emitCounter_ += dt * rate;
        // The counter carries fractions over: 0.1 s at 25 per second adds 2.5, so two particles
        // come out and 0.5 waits. Particles that die in this step still count towards the
        // capacity, because they are removed further down.
        while (emitCounter_ >= 1.0f && particles_.size() < capacity) {
            emitOne();
            emitCounter_ -= 1.0f;
        }
        // A full system does not save up particles for a burst later.
        emitCounter_ = std::min(emitCounter_, 1.0f);
        elapsed_ += dt;
        // Tested after the emission, so even with a duration of 0 the first step can emit.
        if (config_.duration >= 0.0f && elapsed_ >= config_.duration) {
            stopSystem();
        }
    }
    // Particles emitted above take part as well, so one whose life is no longer than dt goes
    // without ever being drawn.
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0.0f) {
            // The last particle fills the gap and i stays put, so the moved one gets its step
            // next. Removal is cheap this way but changes the drawing order.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        Vec2 radial;
        // A particle exactly on the emitter has no outward direction; radial then stays zero and
        // only gravity acts on it.
        if (const float length = p.position.length(); length > 0.0f) {
            radial = p.position / length;
        }
        // A quarter turn counter-clockwise: outward (1, 0) gives (0, 1).
        const Vec2 tangential(-radial.y, radial.x);
        const Vec2 acceleration =
            radial * p.radialAcceleration + tangential * p.tangentialAcceleration + config_.gravity;
        // Velocity goes first, and the position uses the new value: from rest, a gravity of -10
        // over 0.1 s gives velocity -1 and a move of -0.1.
        p.velocity += acceleration * dt;
        p.position += p.velocity * dt;
        p.color = {
            clamp01(p.color.r + p.colorDelta.r * dt), clamp01(p.color.g + p.colorDelta.g * dt),
            clamp01(p.color.b + p.colorDelta.b * dt), clamp01(p.color.a + p.colorDelta.a * dt)};
        p.size = std::max(0.0f, p.size + p.sizeDelta * dt);
        p.rotation += p.rotationDelta * dt;
        ++i;
    }
    // A call to stopSystem() leads here too, once the last particle has died, not just a duration
    // that ran out.
    if (autoRemove_ && isFinished() && getParent() != nullptr) {
        removeFromParent();  // may destroy this node: nothing may follow
    }
}

void ParticleSystem::draw(DrawList& list, const DrawTint& tint) const {
    const DrawBlend blend = config_.additive ? DrawBlend::Additive : DrawBlend::Alpha;
    const auto channel = [](float v, std::uint8_t by) {
        // A channel of 0.5 under a tint of 255 gives 127.5, which lround takes to 128.
        const float f = std::clamp(v, 0.0f, 1.0f) * by;
        return static_cast<std::uint8_t>(std::lround(f));
    };
    for (const Particle& p : particles_) {
        const Color4B color{channel(p.color.r, tint.color.r), channel(p.color.g, tint.color.g),
                            channel(p.color.b, tint.color.b), channel(p.color.a, tint.opacity)};
        if (color.a == 0 || p.size <= 0.0f) {
            continue;
        }
        // The particle's own square: centred on its position, rotated clockwise.
        const float rad = p.rotation * std::numbers::pi_v<float> / 180.0f;
        AffineTransform square;
        square.a = std::cos(rad);
        square.b = -std::sin(rad);
        square.c = std::sin(rad);
        square.d = std::cos(rad);
        square.tx = p.position.x;
        square.ty = p.position.y;
        // Half the size on each side puts the centre on the origin: size 8 gives a square from -4
        // to 4.
        const float h = p.size / 2;
        list.transformedQuad(picture_.path, square, Rect{-h, -h, p.size, p.size}, color, blend);
    }
}

// The live particles, the elapsed time and the generator state are not carried over; the copy
// starts emitting afresh, even when this system has stopped.
Node* ParticleSystem::newCopy() const {
    ParticleSystem* copy = makeAutoreleased<ParticleSystem>();
    copy->configure(config_);
    copy->autoRemove_ = autoRemove_;
    return copy;
}

}  // namespace engine
