// Layout files: any bytes either load into a tree or give one error line; a tree that loads
// is cloned as the level browser clones its templates.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/Clone.h"
#include "engine/ui/LayoutLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        // The widget fixtures: layouts may name their pictures and fonts.
        engine::FileUtils::getInstance()->setResourceRoot(VELOMIND_SOURCE_DIR
                                                          "/tests/engine/ui/fixtures");
        engine::LayoutLoader::setCustomPropertyHook([](engine::Node*, const std::string&) {});
        return true;
    }();
    (void)ready;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    engine::Node* root = engine::LayoutLoader::createNodeFromString(text, "fuzz.csb", &error);
    if (root == nullptr && error.empty()) {
        __builtin_trap();  // a bad file must say what is wrong
    }
    if (root != nullptr && (!error.empty() || engine::cloneNode(root) == nullptr)) {
        __builtin_trap();
    }
    if (error.find('\n') != std::string::npos) {
        __builtin_trap();  // one line
    }
    engine::PoolManager::drain();
    return 0;
}
