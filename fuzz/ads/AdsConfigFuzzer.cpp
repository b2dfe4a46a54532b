// The desktop adverts' configuration: any bytes give a configuration within its bounds or one
// printable error line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ads/LocalAds.h"
#include "engine/platform/FileUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto config = engine::LocalAds::parseConfig(text, "ads.json", error);
    if (!config) {
        for (char c : error) {
            // The cast keeps bytes from 0x80 up, as in UTF-8 text, from looking negative and
            // failing the test where char is signed.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                __builtin_trap();
            }
        }
        if (error.empty()) {
            __builtin_trap();
        }
        return 0;
    }
    // Each range test is negated as a whole because comparisons with NaN are false: a NaN duration
    // traps too, as would -1 or 61.
    if (!(config->countdownSeconds >= 0.0f && config->countdownSeconds <= 60.0f) ||
        !(config->videoSeconds >= 0.0f && config->videoSeconds <= 60.0f)) {
        __builtin_trap();
    }
    return 0;
}
