// The application object: start-up of the game when launching has finished, and what happens
// when the application goes to the background and comes back.
#pragma once

#include <array>
#include <functional>

#include "engine/core/Scene.h"
#include "engine/platform/Application.h"
#include "progress/PlayerPrefs.h"

class AppDelegate : public engine::Application {
  public:
    // firstScene builds the scene shown at launch; afterLaunch (optional) runs once that scene
    // is set to run, to push a screen over it (false fails the launch).
    explicit AppDelegate(std::function<engine::Scene*()> firstScene,
                         std::function<bool()> afterLaunch = {});
    ~AppDelegate() override;

    void initGLContextAttrs() override;
    // Draws the first colour theme, configures the view, the frame rate, the advertising
    // services, the resource search paths and the screen scaling, runs the first-run check
    // and shows the first scene.
    // False only when the first scene could not be built.
    bool applicationDidFinishLaunching() override;
    // Music paused and the frame loop stopped.
    void applicationDidEnterBackground() override;
    // The frame loop again, and the music when sound is on.
    void applicationWillEnterForeground() override;
    // The music pauses while the window is left, and plays again on return if it played.
    void applicationDidLoseFocus() override;
    void applicationDidGainFocus() override;

    // The picture and font folders to search for a frame of this many pixels wide, best
    // match first, and the content scale factor under which their pictures measure their
    // design size.
    struct ResolutionSet {
        std::array<const char*, 4> folders;
        float contentScaleFactor;
    };
    static ResolutionSet resolutionSetFor(float frameWidth);

  private:
    // One line when the world data file is missing or yields no worlds.
    static void reportUnusableWorldData();

    std::function<engine::Scene*()> firstScene_;
    std::function<bool()> afterLaunch_;
    PlayerPrefs prefs_;
    bool musicPausedByFocus_ = false;
};
