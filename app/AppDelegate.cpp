#include "app/AppDelegate.h"

#include <cstdio>
#include <string>
#include <utility>

#include "app/Config.h"
#include "app/LanguageManager.h"
#include "engine/core/Context.h"
#include "engine/core/Director.h"
#include "engine/core/View.h"
#include "engine/platform/Ads.h"
#include "engine/platform/Audio.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/FocusRing.h"
#include "progress/WorldData.h"
#include "ui/Screen.h"
#include "ui/Utilities.h"

namespace {

constexpr const char* kInterstitialFirst = "GameOver";
constexpr const char* kInterstitialSecond = "VLM_GameOver_static";
constexpr double kFrameInterval = 1.0 / 60.0;

}  // namespace

AppDelegate::AppDelegate(std::function<engine::Scene*()> firstScene,
                         std::function<bool()> afterLaunch)
    : firstScene_(std::move(firstScene)), afterLaunch_(std::move(afterLaunch)) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::initGLContextAttrs() {
    engine::GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    setGLContextAttrs(attrs);
}

AppDelegate::ResolutionSet AppDelegate::resolutionSetFor(float frameWidth) {
    // Each set's pictures are drawn at (set width / design width) times their design size, so
    // that factor makes a picture measure its design size whatever the frame. A factor of
    // set width / frame width would size pictures by the phone's pixel count instead (1.7
    // times too big on a 1080-pixel phone, 0.84 times on a 540-pixel one).
    constexpr float kDesignWidth = 640.0f;
    if (frameWidth > 768.0f) {
        return {{"Width_1536px", "Width_768px", "Width_640px", "Width_320px"},
                1536.0f / kDesignWidth};
    }
    if (frameWidth > 640.0f) {
        return {{"Width_768px", "Width_1536px", "Width_640px", "Width_320px"},
                768.0f / kDesignWidth};
    }
    if (frameWidth > 320.0f) {
        return {{"Width_640px", "Width_768px", "Width_1536px", "Width_320px"},
                640.0f / kDesignWidth};
    }
    return {{"Width_320px", "Width_640px", "Width_768px", "Width_1536px"}, 320.0f / kDesignWidth};
}

bool AppDelegate::applicationDidFinishLaunching() {
    // The first theme is the seeded sequence's first draw, so a seed replays it too; the main
    // menu then restores the stored theme over it.
    Utilities::currentColors = Utilities::getRandomGUIColors();
    // The focus ring takes the colour of the button it rings, which contrasts with what the
    // button stands on; rounded like the cards (radius 30, the ring's 38 at 3 + 5 outside).
    engine::FocusRing::Style ring;
    ring.colour = [](const engine::Node& button) { return Utilities::colourOfButton(button); };
    ring.stroke = 5.0f;
    ring.gap = 3.0f;
    ring.picture = "anillo_foco.png";
    ring.insets = {40.0f, 40.0f, 40.0f, 40.0f};
    engine::FocusRing::setStyle(std::move(ring));

    engine::Director* director = engine::Director::getInstance();
    const engine::Size design = Utilities::designRes;

    // The desktop host has made the view at the window's size already; headless runs and
    // tests come without one and draw at the design size.
    if (director->getView() == nullptr) {
        director->setView(engine::View::create(design.width, design.height));
    }
    engine::View* view = director->getView();

    // Preloaded now, so that the first game over can already show either interstitial.
    engine::Ads& ads = engine::ads();
    ads.init(std::string(Config::adsAppKey), std::string(Config::adsAppSecret),
             std::string(Config::adsStore), false);
    ads.initInterstitial(engine::InterstitialNetwork::First);
    ads.preloadInterstitial(engine::InterstitialNetwork::First, kInterstitialFirst);
    ads.initInterstitial(engine::InterstitialNetwork::Second);
    ads.preloadInterstitial(engine::InterstitialNetwork::Second, kInterstitialSecond);

    // Every timeline is timed and tested at 60 frames a second; no statistics over the game.
    director->setDisplayStats(false);
    director->setAnimationInterval(kFrameInterval);

    // Data and sounds are the same at every resolution.
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->addSearchPath("data");
    files->addSearchPath("audio");

    // Fixed width: the layouts are drawn for the design width, which fits every frame; the
    // visible height follows the frame's shape, and the screens fit their layouts to it.
    const engine::Size frame = view->getFrameSize();
    view->setDesignResolutionSize(design.width, design.height,
                                  engine::ResolutionPolicy::FIXED_WIDTH);
    Utilities::designToRealScaleRatio = view->getVisibleSize().height / design.height;

    // The set nearest the frame's width first, the others after it, so a picture missing
    // from one set is still found; the set's factor makes its pictures measure their design
    // size, and it is the only content scale (a second one in the view would scale twice).
    const ResolutionSet set = resolutionSetFor(frame.width);
    for (const char* folder : set.folders) {
        files->addSearchPath(std::string("fonts/") + folder);
        files->addSearchPath(std::string("images/") + folder);
    }
    // The system-font labels' TrueType files, named alone in the layouts.
    files->addSearchPath("fonts");
    files->addSearchPath("quorvoScenes/res");
    director->setContentScaleFactor(set.contentScaleFactor);

    // Before any screen reads the energy, the levels or the settings: a first run gets its
    // starting values, and an unusable world file is said once here.
    prefs_.firstTime();
    reportUnusableWorldData();
    // The player's own settings of the look and the language, over the device's defaults.
    Utilities::highContrast = prefs_.getHighContrast();
    LanguageManager::setChosenLanguage(prefs_.getLanguage());

    // Before the first layout loads, so its widgets get their custom properties too.
    Screen::installLayoutHook();
    engine::Scene* scene = firstScene_ ? firstScene_() : nullptr;
    if (scene == nullptr) {
        return false;
    }
    director->runWithScene(scene);
    return !afterLaunch_ || afterLaunch_();
}

void AppDelegate::reportUnusableWorldData() {
    // The game still starts (the quick game needs no levels), but nobody should have to guess
    // why the adventure is empty.
    const WorldData world = WorldData::load();
    if (world.getWorlds().empty()) {
        const std::string why = world.getProblems().empty()
                                    ? std::string(WorldData::kFileName) + ": no worlds"
                                    : world.getProblems().front();
        std::fprintf(stderr, "%s: %s (the adventure has no levels)\n", engine::logPrefix(),
                     why.c_str());
    }
}

void AppDelegate::applicationDidEnterBackground() {
    engine::audio().pauseBackgroundMusic();
    engine::Director::getInstance()->stopAnimation();
}

void AppDelegate::applicationWillEnterForeground() {
    if (prefs_.getSound()) {
        engine::audio().resumeBackgroundMusic();
    }
    engine::Director::getInstance()->startAnimation();
}

void AppDelegate::applicationDidLoseFocus() {
    musicPausedByFocus_ = engine::audio().isBackgroundMusicPlaying();
    if (musicPausedByFocus_) {
        engine::audio().pauseBackgroundMusic();
    }
}

void AppDelegate::applicationDidGainFocus() {
    if (musicPausedByFocus_ && prefs_.getSound()) {
        engine::audio().resumeBackgroundMusic();
    }
    musicPausedByFocus_ = false;
}
