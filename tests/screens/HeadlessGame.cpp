/*
 * Puts the process-wide state the game runs on into a known condition, launches the app on it, and
 * undoes this on destruction. The constructor clears the singletons first, installs the recorders
 * next and only then starts the app, so the launch already meets the test services. The two
 * lookups are static and start from the Director's running scene, so they hold no pointer between
 * calls. As this state is global, two instances must not overlap.
 */
#include "tests/screens/HeadlessGame.h"

#include "app/LanguageManager.h"
#include "engine/backend/headless/RecordingAds.h"
#include "engine/backend/headless/RecordingAudioPlayer.h"
#include "engine/backend/headless/RecordingUrlOpener.h"
#include "engine/backend/sdl/SdlResourceProvider.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/View.h"
#include "engine/platform/Ads.h"
#include "engine/platform/Audio.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Language.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/ResourceProvider.h"
#include "tests/support/VirtualTime.h"
#include "ui/Utilities.h"

namespace {

// One seed for every launch, so a test or a benchmark plays the same mini-games on every run.
constexpr std::uint32_t kSeed = 12345;

}  // namespace

// Both values are copied in the initialiser list, before the launch can change these statics; the
// destructor puts them back.
HeadlessGame::HeadlessGame(float width, float height, const std::string& language)
    : savedRatio_(Utilities::designToRealScaleRatio), savedColors_(Utilities::currentColors) {
    engine::setResourceProvider(std::make_unique<engine::SdlResourceProvider>());
    engine::Director::resetInstance();
    engine::PoolManager::drain();
    engine::FileUtils::resetInstance();
    engine::SettingsStore::getInstance()->close();
    engine::SettingsStore::getInstance()->openInMemory();
    engine::seedRandom(kSeed);
    engine::setLanguageOverride(language);
    LanguageManager::resetInstance();
    auto ads = std::make_unique<engine::headless::RecordingAds>();
    // The raw pointer is taken before the move, which leaves the local unique_ptr empty. It is
    // valid only while this recorder stays installed.
    ads_ = ads.get();
    engine::setAds(std::move(ads));
    auto audio = std::make_unique<engine::headless::RecordingAudioPlayer>();
    audio_ = audio.get();
    engine::setAudioPlayer(std::move(audio));
    auto urls = std::make_unique<engine::headless::RecordingUrlOpener>();
    urls_ = urls.get();
    engine::setUrlOpener(std::move(urls));

    engine::Director::getInstance()->setView(engine::View::create(width, height));
    app_ = std::make_unique<AppDelegate>([] { return engine::Scene::create(); });
    launched_ = app_->applicationDidFinishLaunching();
    engine::test::tickFrames(1);
}

HeadlessGame::~HeadlessGame() {
    // The app goes first, then the Director and the pool, while the recorders are still installed,
    // so that anything destroyed here can still reach them.
    app_.reset();
    engine::Director::resetInstance();
    engine::PoolManager::drain();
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
    Utilities::highContrast = false;  // the launch took it from its store
}

Screen* HeadlessGame::runningScreen() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (scene == nullptr) {
        return nullptr;
    }
    // Only direct children are examined, in list order; a Screen nested deeper is not found.
    for (engine::Node* child : scene->getChildren()) {
        if (auto* screen = dynamic_cast<Screen*>(child)) {
            return screen;
        }
    }
    return nullptr;
}

engine::Node* HeadlessGame::node(const std::string& name) {
    Screen* screen = runningScreen();
    return screen == nullptr ? nullptr
                             : Utilities::getChildByNameRecursive(screen->getRoot(), name);
}
