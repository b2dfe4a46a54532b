// The game launched exactly as the game launches (AppDelegate on a headless view: search paths,
// resolution set, screen ratio, first run), with an in-memory settings store, recorders for
// sound, adverts and URLs and an empty first scene; everything is torn down again when the
// object goes, but a wall clock set by the caller, which outlives a relaunch. The screen tests'
// fixture and the screen benchmarks both launch through it.
#pragma once

#include <memory>
#include <string>

#include "app/AppDelegate.h"
#include "engine/backend/headless/RecordingAds.h"
#include "engine/backend/headless/RecordingAudioPlayer.h"
#include "engine/backend/headless/RecordingUrlOpener.h"
#include "engine/core/Node.h"
#include "progress/GUIColor.h"
#include "ui/Screen.h"

class HeadlessGame {
  public:
    HeadlessGame(float width = 640.0f, float height = 1136.0f, const std::string& language = "en");
    ~HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    // False when the start-up failed.
    bool launched() const { return launched_; }

    // The recorders installed for this launch (owned by the engine).
    engine::headless::RecordingAds* ads() const { return ads_; }
    engine::headless::RecordingAudioPlayer* audio() const { return audio_; }
    engine::headless::RecordingUrlOpener* urls() const { return urls_; }

    // The screen of the running scene (its first Screen child), nullptr when there is none.
    static Screen* runningScreen();
    // A node of the running screen by name, nullptr when there is none.
    static engine::Node* node(const std::string& name);

  private:
    std::unique_ptr<AppDelegate> app_;
    engine::headless::RecordingAds* ads_ = nullptr;
    engine::headless::RecordingAudioPlayer* audio_ = nullptr;
    engine::headless::RecordingUrlOpener* urls_ = nullptr;
    bool launched_ = false;
    float savedRatio_ = -1.0f;
    GUIColor savedColors_;
};
