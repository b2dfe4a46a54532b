// Key-binding tables: any bytes give bindings of known keys to node names, or one error line
// naming the file and the line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/script/KeyBindings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto table = engine::KeyBindings::parse(text, "keyboard.txt", &error);
    if (!table) {
        if (error.rfind("keyboard.txt:", 0) != 0 || error.find('\n') != std::string::npos) {
            __builtin_trap();
        }
        return 0;
    }
    for (const auto& binding : table->bindings()) {
        if (binding.node.empty() || table->nodeFor(binding.key) == nullptr) {
            __builtin_trap();
        }
    }
    return 0;
}
