#include "tests/screens/ScreenFixture.h"

#include <algorithm>
#include <cstdio>

#include "app/LanguageManager.h"
#include "engine/backend/sdl/SdlResourceProvider.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/View.h"
#include "engine/core/WallClock.h"
#include "engine/platform/Ads.h"
#include "engine/platform/Audio.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Language.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/ResourceProvider.h"
#include "screens/Navigation.h"
#include "tests/support/VirtualTime.h"
#include "ui/Utilities.h"

namespace {

constexpr std::uint32_t kSeed = 12345;

}  // namespace

void ScreenFixture::SetUp() {
    savedRatio_ = Utilities::designToRealScaleRatio;
    savedColors_ = Utilities::currentColors;
    engine::setResourceProvider(std::make_unique<engine::SdlResourceProvider>());
    launch(640.0f, 1136.0f, "en");
}

void ScreenFixture::TearDown() {
    app_.reset();
    engine::Director::resetInstance();
    engine::PoolManager::drain();
    engine::setWallClock(nullptr);
    engine::setAds(nullptr);
    engine::setAudioPlayer(nullptr);
    engine::setUrlOpener(nullptr);
    engine::setResourceProvider(nullptr);
    engine::FileUtils::resetInstance();
    engine::SettingsStore::getInstance()->close();
    engine::setLanguageOverride("");
    LanguageManager::resetInstance();
    Utilities::designToRealScaleRatio = savedRatio_;
    Utilities::currentColors = savedColors_;
}

void ScreenFixture::launch(float width, float height, const std::string& language) {
    app_.reset();
    engine::Director::resetInstance();
    engine::PoolManager::drain();
    engine::FileUtils::resetInstance();
    engine::SettingsStore::getInstance()->close();
    engine::SettingsStore::getInstance()->openInMemory();
    engine::seedRandom(kSeed);
    engine::setLanguageOverride(language);
    LanguageManager::resetInstance();

    auto ads = std::make_unique<engine::headless::RecordingAds>();
    ads_ = ads.get();
    engine::setAds(std::move(ads));
    auto audio = std::make_unique<engine::headless::RecordingAudioPlayer>();
    audio_ = audio.get();
    engine::setAudioPlayer(std::move(audio));
    auto urls = std::make_unique<engine::headless::RecordingUrlOpener>();
    urls_ = urls.get();
    engine::setUrlOpener(std::move(urls));

    engine::View* view = engine::View::create(width, height);
    engine::Director::getInstance()->setView(view);
    app_ = std::make_unique<AppDelegate>([] { return engine::Scene::create(); });
    ASSERT_TRUE(app_->applicationDidFinishLaunching());
    engine::test::tickFrames(1);
}

Screen* ScreenFixture::show(engine::Scene* scene) {
    if (scene == nullptr) {
        return nullptr;
    }
    Screen::pushWithoutTransition(scene);
    engine::test::tickFrames(2);
    return runningScreen();
}

Screen* ScreenFixture::open(const std::string& name) {
    Screen* screen = show(Navigation::createScreenScene(name));
    EXPECT_NE(screen, nullptr) << "no screen " << name;
    return screen;
}

Screen* ScreenFixture::runningScreen() {
    return ::runningScreenOnStack();
}

Screen* runningScreenOnStack() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (scene == nullptr) {
        return nullptr;
    }
    for (engine::Node* child : scene->getChildren()) {
        if (auto* screen = dynamic_cast<Screen*>(child)) {
            return screen;
        }
    }
    return nullptr;
}

std::size_t ScreenFixture::stackDepth() {
    return engine::Director::getInstance()->getSceneCount();
}

void ScreenFixture::settle() {
    engine::test::advance(1.0f);
}

engine::Node* ScreenFixture::node(const std::string& name) const {
    engine::Node* found = screenNode(name);
    EXPECT_NE(found, nullptr) << "no node " << name << " on the running screen";
    return found;
}

bool ScreenFixture::seen(const engine::Node* node) {
    for (const engine::Node* n = node; n != nullptr; n = n->getParent()) {
        if (!n->isVisible()) {
            return false;
        }
    }
    return node != nullptr && node->getDisplayedOpacity() > 0;
}

engine::Node* screenNode(const std::string& name) {
    Screen* screen = runningScreenOnStack();
    return screen == nullptr ? nullptr
                             : Utilities::getChildByNameRecursive(screen->getRoot(), name);
}
