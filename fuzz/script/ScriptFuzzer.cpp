// Scripts: any bytes give commands within their bounds, or one error line with its line number.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "engine/script/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const engine::ScriptParseResult parsed = engine::parseScript(text);
    if (const auto* error = std::get_if<engine::ScriptError>(&parsed)) {
        const std::string line = error->describe();
        // An error line of 0 is accepted, whereas commands below must carry a line of at least 1.
        if (line.rfind("script:", 0) != 0 || line.find('\n') != std::string::npos ||
            error->line < 0) {
            __builtin_trap();
        }
        return 0;
    }
    float total = 0.0f;
    for (const engine::ScriptCommand& command :
         std::get<std::vector<engine::ScriptCommand>>(parsed)) {
        // Negating the comparison catches NaN as well as negative times, so the sum below cannot
        // turn NaN and slip past the limit.
        if (command.line < 1 || !(command.seconds >= 0.0f)) {
            __builtin_trap();
        }
        total += command.seconds;
    }
    // The limit applies to the sum, so many short commands that are each acceptable still may not
    // exceed it together.
    if (total > engine::kMaxScriptSeconds) {
        __builtin_trap();
    }
    return 0;
}
