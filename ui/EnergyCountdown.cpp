/*
 * Counts down to the next battery on screen and adds earned batteries to the stored energy. bind
 * supplies the nodes, beforeShow then loads the countdown from Energy and starts a one-second
 * timer, and each tick goes through updateTime, which calls checkNewBattery and redraws the label.
 * minutes_ and seconds_ run on locally between calls of beforeShow. stop or the destructor ends
 * the timer.
 */
#include "ui/EnergyCountdown.h"

#include "engine/core/Widget.h"
#include "engine/ui/BitmapText.h"
#include "engine/ui/Text.h"
#include "progress/Energy.h"
#include "progress/Exchange.h"

// The scheduled callback holds this, so it must not outlive the object.
EnergyCountdown::~EnergyCountdown() {
    if (timerNode_) {
        timerNode_->unschedule(kTimerKey);
    }
}

void EnergyCountdown::bind(engine::Node* timerNode, engine::Node* batteryLabel,
                           engine::Node* countdownLabel, engine::Node* captionLabel) {
    // Once timerNode_ is replaced, the old node's timer could no longer be reached to stop it.
    if (timerNode_ && timerNode_.get() != timerNode) {
        timerNode_->unschedule(kTimerKey);
    }
    timerNode_ = timerNode;
    batteryLabel_ = batteryLabel;
    countdownLabel_ = countdownLabel;
    captionLabel_ = captionLabel;
    if (captionLabel_ != nullptr) {
        captionLabel_->setOpacity(0);
    }
}

void EnergyCountdown::beforeShow() {
    refreshBatteryLabel();
    {
        // The periods counted off the reference time and the batteries they earn go together.
        Exchange exchange(prefs_);
        if (prefs_.getEnergy() >= Energy::kMaxRegenerating) {
            prefs_.setTime(0);
            hideCountdown();
        }
        const Energy::Countdown countdown = Energy::timerToNewBattery(prefs_);
        minutes_ = countdown.minutes;
        seconds_ = countdown.seconds;
        pending_ = countdown.newBatteries;
        checkNewBattery(pending_);
        exchange.commit();
    }
    if (Energy::totalEnergy(prefs_) < Energy::kMaxRegenerating && timerNode_) {
        updateTime();
        // Clearing the key first leaves a single timer when beforeShow runs again without stop;
        // two would count at double speed. The direct call above fills the label without a
        // second's wait.
        timerNode_->unschedule(kTimerKey);
        timerNode_->schedule([this](float) { updateTime(); }, 1.0f, kTimerKey);
    }
}

void EnergyCountdown::stop() {
    if (timerNode_) {
        timerNode_->unschedule(kTimerKey);
    }
    setLabel(countdownLabel_, "");
    if (captionLabel_ != nullptr) {
        captionLabel_->setOpacity(0);
    }
}

void EnergyCountdown::checkNewBattery(int count) {
    Exchange exchange(prefs_);
    // count was passed by value, so renewing pending_ here does not change how many batteries this
    // call adds.
    pending_ = Energy::timerToNewBattery(prefs_).newBatteries;
    const int before = prefs_.getEnergy();
    if (before < Energy::kMaxRegenerating && count > 0) {
        // One write for the whole catch-up: after a long absence (or a clock that was never
        // set) count runs into the millions, and adding one at a time wrote each to the store.
        const long long reached = static_cast<long long>(before) + count;
        if (reached > Energy::kMaxRegenerating) {
            prefs_.setEnergy(Energy::kMaxRegenerating);
            hideCountdown();
        } else {
            prefs_.setEnergy(static_cast<int>(reached));
        }
    } else if (before > Energy::kMaxRegenerating) {
        prefs_.setEnergy(Energy::kMaxRegenerating);
        hideCountdown();
    }
    exchange.commit();
    if (prefs_.getEnergy() != before) {
        refreshBatteryLabel();
    }
}

void EnergyCountdown::updateTime() {
    if (Energy::totalEnergy(prefs_) >= Energy::kMaxRegenerating) {
        hideCountdown();
        return;
    }
    // seconds_ falls to -1 after "0 s" has been shown, so "3 m : 0 s" is followed by "2 m : 59 s".
    // When the minutes run out too, they restart at the top of a full battery period.
    if (seconds_ == -1) {
        checkNewBattery(pending_);
        seconds_ = 59;
        if (--minutes_ < 0) {
            minutes_ = Energy::kSecondsPerBattery / 60 - 1;
        }
    }
    checkNewBattery(pending_);
    setLabel(countdownLabel_, std::to_string(minutes_) + " m : " + std::to_string(seconds_) + " s");
    // Undoes hideCountdown once energy is below the maximum again.
    if (auto* widget = dynamic_cast<engine::Widget*>(countdownLabel_);
        widget != nullptr && !widget->isEnabled()) {
        widget->setEnabled(true);
        widget->setOpacity(255);
    }
    if (captionLabel_ != nullptr && countdownLabel_ != nullptr) {
        captionLabel_->setOpacity(countdownLabel_->getOpacity());
    }
    --seconds_;
}

void EnergyCountdown::refreshBatteryLabel() {
    setLabel(batteryLabel_, "x " + std::to_string(Energy::totalEnergy(prefs_)));
}

void EnergyCountdown::hideCountdown() {
    if (countdownLabel_ == nullptr) {
        return;
    }
    if (auto* widget = dynamic_cast<engine::Widget*>(countdownLabel_)) {
        widget->setEnabled(false);
    }
    countdownLabel_->setOpacity(0);
    if (captionLabel_ != nullptr) {
        captionLabel_->setOpacity(0);
    }
}

// Tries both label classes. A null label or another kind of node fails both casts and is left
// alone, so callers need not check.
void EnergyCountdown::setLabel(engine::Node* label, const std::string& text) {
    if (auto* bitmap = dynamic_cast<engine::BitmapText*>(label)) {
        bitmap->setString(text);
    } else if (auto* text_label = dynamic_cast<engine::Text*>(label)) {
        text_label->setString(text);
    }
}
