#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/backend/host/Host.h"
#include "engine/core/Context.h"
#include "engine/core/Director.h"
#include "engine/platform/Application.h"
#include "engine/platform/SettingsStore.h"
#include "engine/script/KeyBindings.h"
#include "engine/script/ScriptRunner.h"

namespace engine {

namespace {

// A screen whose idle animations never stop is shot this long after it came on stage: longer
// than any entrance (the menu's splash takes 2.3 s).
constexpr double kLongestEntrance = 3.0;

}  // namespace

// The loop's state between set-up and teardown: the background flag, the script and the
// exit status.
class HostRun::State {
  public:
    State(Host& host, Application& app, const HostOptions& options)
        : host_(host), app_(app), options_(options) {}

    bool start();
    bool step() { return !quit_ && !director_->hasEnded() && frame(); }
    int finish() {
        if (const std::string why = host_.failure(); !why.empty()) {
            std::fprintf(stderr, "%s: %s\n", logPrefix(), why.c_str());
            status_ = 1;
        }
        teardown();
        return status_;
    }
    void report(HostEvent event);

  private:
    void launch();
    // One frame; false when the run is over.
    bool frame();
    // The player has left the window (focus lost or minimised): told once per move.
    void loseFocus();
    void finishWithScreenshot();
    void teardown();

    Host& host_;
    Application& app_;
    const HostOptions& options_;
    Director* director_ = nullptr;
    KeyBindings bindings_;
    std::unique_ptr<ScriptRunner> runner_;
    int status_ = 0;
    bool quit_ = false;
    bool inBackground_ = false;
    bool focused_ = true;
    // For a screenshot without a script: the scene on stage and how long it has been.
    const Scene* shown_ = nullptr;
    double shownFor_ = 0.0;
};

bool HostRun::State::start() {
    if (!host_.open(app_, options_)) {
        return false;
    }
    director_ = Director::getInstance();
    launch();
    return true;
}

void HostRun::State::launch() {
    if (!app_.applicationDidFinishLaunching()) {
        std::fprintf(stderr, "%s: the first scene could not be built\n", logPrefix());
        status_ = 1;
        quit_ = true;
    }
    // Read after launching, when the file search paths are in place.
    if (!options_.keyBindings.empty()) {
        bindings_ = KeyBindings::load(options_.keyBindings);
    }
    host_.launched(&bindings_);
    if (options_.script) {
        ScriptRunner::Hooks hooks;
        hooks.screenshot = [this](const std::string& file, std::string* error) {
            return host_.screenshot(file, error);
        };
        hooks.keyBindings = &bindings_;
        runner_ = std::make_unique<ScriptRunner>(*options_.script, hooks);
    }
}

bool HostRun::State::frame() {
    host_.pumpEvents([this](HostEvent event) { report(event); });
    if (quit_) {
        return false;
    }
    const std::optional<float> dt = host_.frameTime();
    if (!dt) {
        return true;
    }
    director_->tick(*dt);
    if (director_->hasEnded()) {
        // A script must have been waiting for the end: lines it never ran were never checked.
        if (runner_ && runner_->gameEnded() == ScriptRunner::Status::Failed) {
            std::fprintf(stderr, "%s\n", runner_->failure().c_str());
            status_ = 1;
        }
        return false;
    }
    if (!runner_ && !options_.screenshot.empty()) {
        // Asked for a screenshot and nothing scripted: the first settled screen is shot (the
        // first scene after its entrance), not the first frame.
        if (director_->getRunningScene() != shown_) {
            shown_ = director_->getRunningScene();
            shownFor_ = 0.0;
        }
        shownFor_ += *dt;
        if (director_->isSettled() || shownFor_ >= kLongestEntrance) {
            finishWithScreenshot();
            quit_ = true;
        }
    } else if (!runner_ && host_.endsWithScript()) {
        // Nothing scripted: a headless run ends with its first frame.
        quit_ = true;
    }
    host_.present();

    if (runner_) {
        const auto state = runner_->step(*dt);
        if (state == ScriptRunner::Status::Failed) {
            std::fprintf(stderr, "%s\n", runner_->failure().c_str());
            status_ = 1;
            return false;
        }
        if (state == ScriptRunner::Status::Finished) {
            // A script that ends in a window leaves the game running unless it quit or a
            // screenshot was asked for; headless runs always end with the script.
            finishWithScreenshot();
            if (host_.endsWithScript() || !options_.screenshot.empty() ||
                runner_->quitRequested()) {
                return false;
            }
            runner_.reset();
        }
    }
    if (!quit_) {
        // A script counts its waits in frames: it keeps them coming.
        host_.idle(runner_ ? 0.0 : director_->secondsUntilDue());
        host_.pace();
    }
    return true;
}

void HostRun::State::report(HostEvent event) {
    switch (event) {
        case HostEvent::Quit:
            quit_ = true;
            break;
        case HostEvent::Background:
            if (!inBackground_) {
                inBackground_ = true;
                host_.cancelInput();
                loseFocus();
                app_.applicationDidEnterBackground();
                // A phone may end an app in the background without another word.
                if (SettingsStore* store = Context::current().peek<SettingsStore>()) {
                    store->flush();
                }
            }
            break;
        case HostEvent::Foreground:
            if (inBackground_) {
                inBackground_ = false;
                app_.applicationWillEnterForeground();
            }
            break;
        case HostEvent::FocusLost:
            host_.cancelInput();
            loseFocus();
            break;
        case HostEvent::FocusGained:
            if (!focused_) {
                focused_ = true;
                app_.applicationDidGainFocus();
                director_->notifyFocus(true);
            }
            break;
    }
}

void HostRun::State::loseFocus() {
    if (focused_) {
        focused_ = false;
        app_.applicationDidLoseFocus();
        director_->notifyFocus(false);
    }
}

void HostRun::State::finishWithScreenshot() {
    if (options_.screenshot.empty()) {
        return;
    }
    std::string error;
    if (!host_.screenshot(options_.screenshot, &error)) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", logPrefix(), options_.screenshot.c_str(),
                     error.c_str());
        status_ = 1;
    }
}

void HostRun::State::teardown() {
    // The run's services go in the context's order (the adverts' nodes before the scenes,
    // the scenes before the audio and the store, which commits), then the window.
    Context::current().clear();
    host_.close();
}

HostRun::HostRun(Host& host, Application& app, const HostOptions& options)
    : state_(std::make_unique<State>(host, app, options)) {}

HostRun::~HostRun() = default;

bool HostRun::start() {
    return state_->start();
}

bool HostRun::frame() {
    return state_->step();
}

int HostRun::finish() {
    return state_->finish();
}

void HostRun::report(HostEvent event) {
    state_->report(event);
}

std::pair<int, int> defaultFrame() {
    const Size design = Context::current().identity().designSize;
    return {static_cast<int>(std::lround(design.width)),
            static_cast<int>(std::lround(design.height))};
}

int runHost(Host& host, Application& app, const HostOptions& options) {
    HostRun run(host, app, options);
    if (!run.start()) {
        return 1;
    }
    while (run.frame()) {
    }
    return run.finish();
}

}  // namespace engine
