/*
 * Plays a parsed script in slices, one per call of step(). Each call first settles what an earlier
 * command left open (a wait, an ends, a drag, a bound key still down), then starts commands until
 * one needs a tick, one fails or the list runs out. run() starts a command and leaves its
 * unfinished part in members for later steps. drag_, ends_ and current_ point into commands_, so
 * that vector must not change while the script runs.
 */
#include "engine/script/ScriptRunner.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/Director.h"
#include "engine/script/NodeLookup.h"
#include "engine/script/NodeProperties.h"

namespace engine {

namespace {
// Tick lengths are floats; a remainder below this is rounding, not time still to wait.
constexpr float kWaitEpsilon = 1e-4f;
}  // namespace

ScriptRunner::ScriptRunner(std::vector<ScriptCommand> commands, Hooks hooks)
    : commands_(std::move(commands)), hooks_(std::move(hooks)) {}

ScriptRunner::Status ScriptRunner::step(float dt) {
    if (status_ != Status::Running) {
        return status_;
    }
    // With wait 0.05 and ticks of 0.02 the rest goes 0.03, 0.01, -0.01, so the third step ends the
    // wait and goes straight on. The overshoot is dropped, not taken off the next wait.
    if (waitLeft_ > 0.0f) {
        waitLeft_ -= dt;
        if (waitLeft_ > kWaitEpsilon) {
            return status_;
        }
        waitLeft_ = 0.0f;
    }
    // Reached only once the time set by `ends` has run out; a step still being made means the game
    // did not end.
    if (ends_ != nullptr) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g", static_cast<double>(ends_->seconds));
        fail(*ends_, std::string("ends: the game is still running after ") + seconds + " s");
        return status_;
    }
    // advanceDrag returns true even on the step that lifts the touch, so the next command waits
    // until that lift has had its tick.
    if (drag_ != nullptr && advanceDrag(dt)) {
        return status_;
    }
    if (boundKeyDown_) {
        hooks_.keyBindings->keyUp(*boundKeyDown_);
        boundKeyDown_.reset();
        return status_;
    }
    while (status_ == Status::Running && next_ < commands_.size()) {
        const ScriptCommand& cmd = commands_[next_++];
        current_ = &cmd;
        if (run(cmd)) {
            return status_;
        }
    }
    // A last command that needs a tick returns from the loop above, so the script finishes one
    // step later, after its input was delivered.
    if (status_ == Status::Running) {
        status_ = Status::Finished;
    }
    return status_;
}

ScriptRunner::Status ScriptRunner::gameEnded() {
    if (status_ != Status::Running) {
        return status_;
    }
    if (ends_ != nullptr) {
        status_ = Status::Finished;
        return status_;
    }
    // The line in progress (a wait, a drag, a key still down) or, between commands, the next;
    // none when the last command was what ended the game.
    const bool busy = waitLeft_ > 0.0f || drag_ != nullptr || boundKeyDown_.has_value();
    // next_ already points past the command last started. If a tap ends the game and a dump
    // follows it, the failure names the dump line.
    const ScriptCommand* at = busy                       ? current_
                              : next_ < commands_.size() ? &commands_[next_]
                                                         : nullptr;
    if (at == nullptr) {
        status_ = Status::Finished;
        return status_;
    }
    fail(*at, "the game ended here, before the end of the script");
    return status_;
}

void ScriptRunner::fail(const ScriptCommand& cmd, const std::string& message) {
    status_ = Status::Failed;
    failure_ = ScriptError{cmd.line, message}.describe();
}

bool ScriptRunner::run(const ScriptCommand& cmd) {
    Director* director = Director::getInstance();
    const bool pointer = cmd.op == ScriptCommand::Op::Tap || cmd.op == ScriptCommand::Op::Touch ||
                         cmd.op == ScriptCommand::Op::Drag;
    if (pointer && hooks_.keyBindings != nullptr) {
        hooks_.keyBindings->pointerUsed();
    }
    switch (cmd.op) {
        case ScriptCommand::Op::Wait:
            waitLeft_ = cmd.seconds;
            return waitLeft_ > kWaitEpsilon;
        case ScriptCommand::Op::Tap: {
            Node* node = findNodeByName(sceneForLookup(), cmd.node);
            if (node == nullptr) {
                fail(cmd, "tap: no node named '" + cmd.node + "' in the running scene");
                return false;
            }
            queueTap(worldCentre(node), kTouchId);
            return true;
        }
        case ScriptCommand::Op::Touch:
            queueTap({cmd.x1, cmd.y1}, kTouchId);
            return true;
        case ScriptCommand::Op::Drag:
            director->queueTouch(TouchPhase::Began, kTouchId, {cmd.x1, cmd.y1});
            drag_ = &cmd;
            dragElapsed_ = 0.0f;
            return true;
        case ScriptCommand::Op::Key:
            if (hooks_.keyBindings != nullptr && hooks_.keyBindings->keyDown(cmd.key)) {
                boundKeyDown_ = cmd.key;
                return true;
            }
            // A key no binding took gets both its events queued for the same tick, so nothing is
            // left over for the next step.
            director->queueKey(cmd.key, false);
            director->queueKey(cmd.key, true);
            return true;
        case ScriptCommand::Op::Shot: {
            // This text stands when there is no screenshot hook; a hook that fails can replace it
            // with its own reason.
            std::string error = "no renderer to take screenshots with";
            if (!hooks_.screenshot || !hooks_.screenshot(cmd.file, &error)) {
                fail(cmd, "shot " + cmd.file + ": " + error);
            }
            return false;
        }
        case ScriptCommand::Op::Dump: {
            const std::string text = dumpTree(director->getRunningScene());
            if (hooks_.output) {
                hooks_.output(text);
            } else {
                std::fputs(text.c_str(), stdout);
                std::fflush(stdout);
            }
            return false;
        }
        case ScriptCommand::Op::Expect: {
            std::string actual;
            if (!checkExpect(cmd, &actual)) {
                fail(cmd, "expect " + cmd.node + " " + cmd.property + ": expected '" + cmd.value +
                              "', got '" + actual + "'");
            }
            return false;
        }
        case ScriptCommand::Op::Ends:
            ends_ = &cmd;
            // Even `ends 0` waits 0.0002 s, and returning true gives the game a tick in which to
            // end.
            waitLeft_ = std::max(cmd.seconds, kWaitEpsilon * 2.0f);
            return true;
        case ScriptCommand::Op::Quit:
            next_ = commands_.size();
            quit_ = true;
            status_ = Status::Finished;
            return false;
    }
    return false;
}

bool ScriptRunner::advanceDrag(float dt) {
    dragElapsed_ += dt;
    const ScriptCommand& cmd = *drag_;
    // For a drag of 0.5 s, 0.25 s elapsed gives t = 0.5, the midpoint. Zero seconds skips the
    // division and arrives on the first step.
    const float t = cmd.seconds > 0.0f ? std::min(dragElapsed_ / cmd.seconds, 1.0f) : 1.0f;
    const Vec2 from{cmd.x1, cmd.y1};
    const Vec2 to{cmd.x2, cmd.y2};
    const Vec2 at = from + (to - from) * t;
    Director* director = Director::getInstance();
    director->queueTouch(TouchPhase::Moved, kTouchId, at);
    // The tolerance keeps float rounding from costing an extra tick. The lift uses the exact end
    // point, not the interpolated one.
    if (t >= 1.0f - kWaitEpsilon) {
        director->queueTouch(TouchPhase::Ended, kTouchId, to);
        drag_ = nullptr;
    }
    return true;
}

bool ScriptRunner::checkExpect(const ScriptCommand& cmd, std::string* actual) {
    Node* node = findNodeByName(sceneForLookup(), cmd.node);
    // Must come before the null test: `exists` is the one property a missing node can answer, so
    // expecting "false" passes then.
    if (cmd.property == "exists") {
        *actual = node != nullptr ? "true" : "false";
        return *actual == cmd.value;
    }
    if (node == nullptr) {
        *actual = "no such node";
        return false;
    }
    const auto value = readNodeProperty(node, cmd.property);
    // The reason goes into actual, so it appears after "got" in the failure message that run()
    // builds.
    if (!value) {
        *actual = std::string("a ") + node->kindName() + " has no " + cmd.property;
        return false;
    }
    *actual = *value;
    return propertyValueMatches(*value, cmd.value);
}

}  // namespace engine
