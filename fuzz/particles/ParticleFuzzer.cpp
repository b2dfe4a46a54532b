// Particle files: any bytes either read into an emitter that then runs without harm, or give
// one error line.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/ParticleSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The static initialiser runs once per process, so the resource root is set before the first
    // parse and kept for later inputs.
    static const bool ready = [] {
        engine::FileUtils::getInstance()->setResourceRoot(VELOMIND_SOURCE_DIR
                                                          "/tests/engine/ui/fixtures");
        return true;
    }();
    (void)ready;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto config = engine::ParticleConfig::parse(text, "fuzz.plist", &error);
    if (!config) {
        if (error.empty() || error.find('\n') != std::string::npos) {
            __builtin_trap();
        }
        return 0;
    }
    engine::ParticleSystem* system = engine::ParticleSystem::createWithConfig(*config);
    // Twenty steps of 0.05 simulate one second, giving particles time to spawn and age before the
    // checks.
    for (int i = 0; i < 20; ++i) {
        system->update(0.05f);
    }
    if (system->particles().size() > static_cast<std::size_t>(config->maxParticles)) {
        __builtin_trap();
    }
    for (const auto& p : system->particles()) {
        // The negated comparisons also trap on NaN, which a plain "size < 0" would let through.
        if (!(p.size >= 0.0f) || !(p.color.a >= 0.0f && p.color.a <= 1.0f)) {
            __builtin_trap();
        }
    }
    // Empties the autorelease pool so objects do not pile up across inputs; it must follow the
    // last use of system.
    engine::PoolManager::drain();
    return 0;
}
