// The fixture of the widget tests: the engine fixture, resources from tests/engine/ui/fixtures
// and a resource provider with made-up metrics, so sizes are exact numbers.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "engine/platform/FileUtils.h"
#include "engine/ui/BitmapFont.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/ResourceProvider.h"
#include "engine/ui/TextWrap.h"
#include "tests/support/EngineTest.h"

namespace engine::test {

inline std::string sourceDir() {
    const char* dir = std::getenv("VELOMIND_SOURCE_DIR");
    return dir != nullptr ? dir : ".";
}

inline std::string uiFixturesDir() {
    return sourceDir() + "/tests/engine/ui/fixtures";
}

// The first ```json block after `heading` in a file of docs/, so tests keep the examples true.
inline std::string jsonExample(const std::string& doc, const std::string& heading) {
    std::ifstream in(sourceDir() + "/docs/" + doc);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t at = text.find(heading);
    const std::size_t start = text.find("```json\n", at == std::string::npos ? text.size() : at);
    if (start == std::string::npos) {
        return {};
    }
    const std::size_t end = text.find("```", start + 8);
    return text.substr(start + 8, end == std::string::npos ? std::string::npos : end - start - 8);
}

// Pictures measure what `pictures` says for their file name (the last path component); a
// system-font character is half the pixel size wide and a line 1.25 pixel sizes high.
class FakeResourceProvider final : public ResourceProvider {
  public:
    std::map<std::string, Size> pictures{{"picture_40x20.png", {40, 20}}, {"tiny.png", {64, 64}}};

    std::optional<Size> pictureSize(const std::string& fullPath) override {
        const std::string name = fullPath.substr(fullPath.find_last_of('/') + 1);
        auto it = pictures.find(name);
        return it == pictures.end() ? std::nullopt : std::optional<Size>(it->second);
    }
    std::optional<float> textWidth(const std::string&, int pixelSize,
                                   std::string_view line) override {
        return static_cast<float>(text::decodeUtf8(line).size()) * pixelSize * 0.5f;
    }
    std::optional<float> lineHeight(const std::string&, int pixelSize) override {
        return pixelSize * 1.25f;
    }
};

class UiTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        FileUtils::resetInstance();
        FileUtils::getInstance()->setResourceRoot(uiFixturesDir());
        auto fake = std::make_unique<FakeResourceProvider>();
        provider = fake.get();
        setResourceProvider(std::move(fake));
        BitmapFont::purgeCache();
        LayoutLoader::setCustomPropertyHook({});
    }
    void TearDown() override {
        LayoutLoader::setCustomPropertyHook({});
        BitmapFont::purgeCache();
        setResourceProvider(nullptr);
        FileUtils::resetInstance();
        EngineTest::TearDown();
    }

    FakeResourceProvider* provider = nullptr;
};

}  // namespace engine::test
