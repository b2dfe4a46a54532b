// The game launched for a benchmark exactly as the screen tests launch it (AppDelegate on a
// headless view, an in-memory settings store, recorders for sound, adverts and URLs), with an
// empty scene as the first scene; everything is torn down again when the object goes.
#pragma once

#include <memory>
#include <string>

#include "app/AppDelegate.h"
#include "engine/core/Node.h"
#include "progress/GUIColor.h"
#include "ui/Screen.h"

class HeadlessGame {
  public:
    HeadlessGame(float width = 640.0f, float height = 1136.0f, const std::string& language = "en");
    ~HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    // False when the start-up failed (the benchmark then reports an error).
    bool launched() const { return launched_; }

    // The screen of the running scene (its first Screen child), nullptr when there is none.
    static Screen* runningScreen();
    // A node of the running screen by name, nullptr when there is none.
    static engine::Node* node(const std::string& name);

  private:
    std::unique_ptr<AppDelegate> app_;
    bool launched_ = false;
    float savedRatio_ = -1.0f;
    GUIColor savedColors_;
};
