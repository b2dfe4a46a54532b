// Runs a parsed script against the Director, one frame at a time, so the same runner serves
// headless runs (virtual time) and a real window (real time).
//
// The host calls step(dt) after every tick with the time that tick covered. Commands run
// until one needs a tick: input (tap, touch, drag, key) is queued and delivered by the next
// tick, and wait lets its seconds of ticks pass. The first step comes after the first frame,
// so a script starts on a fully launched game.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/script/KeyBindings.h"
#include "engine/script/Script.h"

namespace engine {

class ScriptRunner {
  public:
    enum class Status { Running, Finished, Failed };

    struct Hooks {
        // Writes a screenshot of the current frame; false with *error on failure.
        std::function<bool(const std::string& file, std::string* error)> screenshot;
        // Where dump writes (stdout when empty).
        std::function<void(const std::string& text)> output;
        // `key` presses go through these first, as keyboard keys do: a bound key taps its
        // node (down in one tick, up in the next). Not owned; may be null.
        KeyBindings* keyBindings = nullptr;
    };

    ScriptRunner(std::vector<ScriptCommand> commands, Hooks hooks);

    Status step(float dt);
    // The game has ended: finished when the script was waiting for that (`ends`) or had run
    // out, failed at the line it was on otherwise.
    Status gameEnded();
    Status status() const { return status_; }
    // 0 after the last command or quit, 1 after a failure.
    int exitCode() const { return status_ == Status::Failed ? 1 : 0; }
    // "script:LINE: ..." after a failure.
    const std::string& failure() const { return failure_; }
    // The script ended with `quit` (rather than running out of lines).
    bool quitRequested() const { return quit_; }

    // Touch id of scripted touches, clear of mouse, finger and key-binding ids.
    static constexpr int kTouchId = 900;

  private:
    // Runs one command; returns true when the next tick must come before the next command.
    bool run(const ScriptCommand& cmd);
    bool advanceDrag(float dt);
    void fail(const ScriptCommand& cmd, const std::string& message);
    bool checkExpect(const ScriptCommand& cmd, std::string* actual);

    std::vector<ScriptCommand> commands_;
    Hooks hooks_;
    size_t next_ = 0;
    Status status_ = Status::Running;
    std::string failure_;
    bool quit_ = false;
    float waitLeft_ = 0.0f;
    const ScriptCommand* ends_ = nullptr;     // the `ends` waited on
    const ScriptCommand* current_ = nullptr;  // the command last started
    std::optional<KeyCode> boundKeyDown_;
    const ScriptCommand* drag_ = nullptr;
    float dragElapsed_ = 0.0f;
};

}  // namespace engine
