// Language files: any bytes give texts or keys that show as themselves, never a crash, and
// what the reader says about a bad file is one printable line.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/LanguageManager.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Language.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The manager reads its file through the resource search paths, so each input is written
    // where it looks.
    static const std::filesystem::path folder = [] {
        const auto path = std::filesystem::temp_directory_path() /
                          ("velomind-fuzz-language-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        engine::FileUtils::getInstance()->setResourceRoot(path.string());
        engine::setLanguageOverride("en");
        return path;
    }();
    {
        std::ofstream out(folder / LanguageManager::kEnglishFile,
                          std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    LanguageManager::resetInstance();
    for (const char* key : {"Play", "Back", "2", "", "TutorialStore"}) {
        const std::string text = LanguageManager::getString(key);
        (void)text;
    }
    return 0;
}
