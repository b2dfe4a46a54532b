// The velomind executable: options, then the game in a window (or headless) on the SDL host.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "app/AppDelegate.h"
#include "app/GameIdentity.h"
#include "app/LanguageManager.h"
#include "app/main/DataCommands.h"
#include "app/main/GalleryScene.h"
#include "app/main/LayoutPreview.h"
#include "app/main/Options.h"
#include "engine/ads/LocalAds.h"
#ifdef __EMSCRIPTEN__
#include "engine/backend/web/WebHost.h"
#else
#include "engine/backend/sdl/SdlHost.h"
#endif
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/platform/Ads.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Language.h"
#include "engine/platform/SettingsStore.h"
#include "engine/script/Script.h"
#include "progress/GUIColor.h"
#include "progress/History.h"
#include "progress/WorldData.h"
#include "screens/Navigation.h"

// A browser runs the frames after main has returned: there the run's objects outlive it.
#ifdef __EMSCRIPTEN__
#define VELOMIND_RUN_STORAGE static
#else
#define VELOMIND_RUN_STORAGE
#endif

#ifndef VELOMIND_VERSION
#define VELOMIND_VERSION "0"
#endif

namespace {

// The key-binding table of keyboard play, in resources/data.
constexpr const char* kKeyBindings = "keyboard.txt";

// The first folder or file of the resource tree that is missing, "" when it is complete.
std::string missingResource(const std::string& root) {
    if (root.empty()) {
        return "no resources folder beside the executable (set VELOMIND_RESOURCES)";
    }
    for (const char* part : {"data/en.json", "data/es.json", "audio", "fonts/Width_640px",
                             "images/Width_640px", "quorvoScenes/res"}) {
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::path(root) / part, error)) {
            return "the resources in " + root + " are incomplete: " + part + " is missing";
        }
    }
    return {};
}

int usageError(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n%s", engine::logPrefix(), message.c_str(), velomind::usageText());
    return 2;
}

bool knownScreen(const std::string& name) {
    for (const std::string& known : Navigation::screenNames()) {
        if (known == name) {
            return true;
        }
    }
    return false;
}

std::string screenList() {
    std::string list;
    for (const std::string& known : Navigation::screenNames()) {
        list += (list.empty() ? "" : ", ") + known;
    }
    return list;
}

// The game --play asks for: the quick game, or the level of that id as the world data has it.
// An unknown id, or a level the world-data check finds fault with, gives the reason instead.
std::variant<GameStart, std::string> gameToPlay(const std::string& play) {
    if (play == "quick") {
        return GameStart::quickGame();
    }
    if (play == "daily") {
        return GameStart::dailyChallenge();
    }
    // Read before launch, so from the resource root itself; problems name the file as usual.
    const std::optional<std::string> text = engine::FileUtils::getInstance()->getStringFromFile(
        std::string("data/") + WorldData::kFileName);
    const WorldData world = WorldData::parse(text.value_or(""), WorldData::kFileName);
    for (const WorldInfo& info : world.getWorlds()) {
        for (const LevelData& level : info.levels) {
            if (level.id != play) {
                continue;
            }
            if (!level.valid) {
                const std::string mark = "level " + level.id + ":";
                for (const std::string& problem : world.getProblems()) {
                    if (problem.find(mark) != std::string::npos) {
                        return problem;
                    }
                }
                return "level " + level.id + " has invalid data";
            }
            return GameStart::ofLevel(level);
        }
    }
    return "no level '" + play + "' in " + WorldData::kFileName +
           " (--play quick, daily or a level id)";
}

// The scene shown at launch: the main menu, or what a design option asks for.
engine::Scene* createFirstScene(const velomind::Options& options) {
    if (!options.layout.empty()) {
        return velomind::createLayoutPreviewScene(options.layout);
    }
    if (options.gallery) {
        return velomind::createGalleryScene();
    }
    return Navigation::createMenuScene();
}

// The desktop's adverts in the game's look (docs/look.md): a card in the theme's primary colour
// on its ground, the caption font for the title, the body font for the words, the digital
// face for the countdown, the words in the player's language.
engine::LocalAds::Look adsLook() {
    engine::LocalAds::Look look;
    look.titleFont = "caption_64.fnt";
    look.textFont = "fonts/Quicksand-Medium.ttf";
    look.digitsFont = "digit_72.fnt";
    look.cardPicture = "panel_redondeado.png";
    look.cardInset = 32.0f;
    look.palette = [] {
        const GUIColor& theme = GUIColorTheme::currentColors;
        return engine::LocalAds::Palette{theme.secondary, theme.primary};
    };
    look.text = [](const std::string& key) {
        if (key == "advert") {
            return LanguageManager::getString("AdTitle");
        }
        if (key == "tapToClose") {
            return LanguageManager::getString("AdTapToClose");
        }
        if (key == "videoStartsIn") {
            return LanguageManager::getString("AdVideoStartsIn");
        }
        if (key == "video") {
            return LanguageManager::getString("AdVideo");
        }
        return std::string();
    };
    return look;
}

}  // namespace

static int run(int argc, char** argv) {
    // Every engine service of the run lives in this context and goes with it, in order.
    VELOMIND_RUN_STORAGE engine::Context context(gameIdentity());
    VELOMIND_RUN_STORAGE const auto parsed =
        velomind::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto* error = std::get_if<velomind::OptionError>(&parsed)) {
        return usageError(error->message);
    }
    const velomind::Options& options = std::get<velomind::Options>(parsed);
    if (options.help) {
        std::fputs(velomind::usageText(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s %s\n", engine::logPrefix(), VELOMIND_VERSION);
        return 0;
    }

#ifdef __EMSCRIPTEN__
    // The page's resources package is mounted at /resources, and /data is kept in the
    // browser's storage.
    engine::FileUtils::getInstance()->setResourceRoot("/resources");
    engine::SettingsStore::setDataDirectory("/data");
#endif
    if (const std::string missing =
            missingResource(engine::FileUtils::getInstance()->getResourceRoot());
        !missing.empty()) {
        std::fprintf(stderr, "%s: %s\n", engine::logPrefix(), missing.c_str());
        return 1;
    }

    VELOMIND_RUN_STORAGE engine::HostOptions host;
    host.headless = options.headless;
    host.screenshot = options.screenshot;
    host.checkDamage = options.checkDamage;
    host.keyBindings = kKeyBindings;
    if (options.window) {
        host.window = std::pair{options.window->width, options.window->height};
    }
    if (!options.layout.empty()) {
        // Layouts live in one folder and name no path of their own.
        const auto folder =
            std::filesystem::path(engine::FileUtils::getInstance()->getResourceRoot()) /
            "quorvoScenes/res";
        std::error_code error;
        if (options.layout.find('/') != std::string::npos ||
            !std::filesystem::is_regular_file(folder / options.layout, error)) {
            std::fprintf(stderr, "%s: no layout '%s' in %s\n", engine::logPrefix(),
                         options.layout.c_str(), folder.c_str());
            return 2;
        }
    }
    if (!options.open.empty() && !knownScreen(options.open)) {
        std::fprintf(stderr, "%s: no screen '%s' (one of: %s)\n", engine::logPrefix(),
                     options.open.c_str(), screenList().c_str());
        return 2;
    }
    std::optional<GameStart> play;
    if (!options.play.empty()) {
        auto game = gameToPlay(options.play);
        if (const auto* error = std::get_if<std::string>(&game)) {
            std::fprintf(stderr, "%s: %s\n", engine::logPrefix(), error->c_str());
            return 2;
        }
        play = std::get<GameStart>(game);
    }
    if (!options.script.empty()) {
        // Only a regular file of script size: a folder, a device or a pipe would hang or
        // read forever.
        std::error_code error;
        const auto status = std::filesystem::status(options.script, error);
        if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
            std::fprintf(stderr, "%s: script %s is not a regular file\n", engine::logPrefix(),
                         options.script.c_str());
            return 2;
        }
        if (std::filesystem::exists(status) &&
            std::filesystem::file_size(options.script, error) > engine::kMaxScriptBytes) {
            std::fprintf(stderr, "%s: script %s is larger than 1 MiB\n", engine::logPrefix(),
                         options.script.c_str());
            return 2;
        }
        std::ifstream in(options.script, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot read script %s\n", engine::logPrefix(),
                         options.script.c_str());
            return 2;
        }
        std::ostringstream text;
        text << in.rdbuf();
        auto script = engine::parseScript(text.str());
        if (const auto* error = std::get_if<engine::ScriptError>(&script)) {
            std::fprintf(stderr, "%s\n", error->describe().c_str());
            return 2;
        }
        host.script = std::move(std::get<std::vector<engine::ScriptCommand>>(script));
    }

    if (!options.language.empty()) {
        engine::setLanguageOverride(options.language);
    }
    if (!options.dataDir.empty()) {
        engine::SettingsStore::setDataDirectory(options.dataDir);
    }
    // Two games on one data folder would overwrite each other's progress.
    if (std::string why;
        !engine::SettingsStore::lockDataDirectory(engine::SettingsStore::dataDirectory(), &why)) {
        std::fprintf(stderr, "%s: %s\n", engine::logPrefix(), why.c_str());
        return 1;
    }
    if (velomind::wantsDataCommand(options)) {
        return velomind::runDataCommand(options);
    }
    if (const auto day = History::parseDay(options.date)) {
        History::setToday(*day);
    }
    // A seed replays a game; without one every launch deals new puzzles and a new first theme.
    // The day's challenge draws from the day alone, whatever the seed.
    engine::seedRandom(options.seed ? *options.seed : std::random_device{}());
    // The desktop's advertising: local overlays, nothing fetched.
    auto localAds = std::make_unique<engine::LocalAds>();
    localAds->setLook(adsLook());
    engine::setAds(std::move(localAds));
    engine::ads().setInterstitialsEnabled(!options.noAds);

    // --open pushes its screen over the first scene, as the screen's opener would.
    std::function<bool()> afterLaunch;
    if (!options.open.empty()) {
        afterLaunch = [name = options.open] { return Navigation::openScreen(name); };
    }
    // --play starts its game over the first scene at once, as the main menu pushes one.
    if (play) {
        afterLaunch = [start = *play] {
            Navigation::openGame(start, Navigation::GamePush::Instant);
            return engine::Director::getInstance()->getSceneCount() > 1;
        };
    }
    VELOMIND_RUN_STORAGE AppDelegate app([&options] { return createFirstScene(options); },
                                         std::move(afterLaunch));
    return engine::runHost(app, host);
}

int main(int argc, char** argv) {
    // Nothing is meant to throw this far; if something does (memory, a bad level the checks
    // missed), the player gets one line and a failure status instead of an abort.
    // The run's context is gone by then: the prefix comes from the identity itself.
    const std::string prefix = gameIdentity().logPrefix;
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", prefix.c_str(), error.what());
    } catch (...) {
        std::fprintf(stderr, "%s: an unexpected error ended the game\n", prefix.c_str());
    }
    return 1;
}
