// The battery display of the screens that show energy (main menu, level panel, your-stuff):
// the "x N" battery label, the countdown label and the per-second "energyTimer" tick on a node
// of the screen. Each screen holds one and binds it to its own nodes; the behaviour is here.
#pragma once

#include <string>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "progress/PlayerPrefs.h"

class EnergyCountdown {
  public:
    static constexpr const char* kTimerKey = "energyTimer";

    EnergyCountdown() = default;
    ~EnergyCountdown();
    EnergyCountdown(const EnergyCountdown&) = delete;
    EnergyCountdown& operator=(const EnergyCountdown&) = delete;

    // The labels are bitmap-font or system-font labels; the tick runs on timerNode. Binding
    // again (a rebuilt layout) stops the tick on the previous node.
    // A caption label, when the screen has one (its text is the screen's: "next battery in"),
    // shows whenever the countdown shows and hides with it.
    void bind(engine::Node* timerNode, engine::Node* batteryLabel, engine::Node* countdownLabel,
              engine::Node* captionLabel = nullptr);

    // The preparation step whenever the screen is shown: catches up on the batteries earned
    // meanwhile and starts the countdown when the player has four batteries or fewer.
    void beforeShow();
    // Stops the tick and empties the countdown label (the screen part that shows it closes).
    void stop();

    // Adds count batteries (up to five) and refreshes the labels.
    void checkNewBattery(int count);
    // One second of the countdown.
    void updateTime();

    // "x " followed by energy + purchased energy.
    void refreshBatteryLabel();

    int minutes() const { return minutes_; }
    int seconds() const { return seconds_; }
    int pending() const { return pending_; }

  private:
    void hideCountdown();
    void setLabel(engine::Node* label, const std::string& text);

    PlayerPrefs prefs_;
    engine::RefPtr<engine::Node> timerNode_;
    engine::Node* batteryLabel_ = nullptr;    // held by the screen's tree
    engine::Node* countdownLabel_ = nullptr;  // held by the screen's tree
    engine::Node* captionLabel_ = nullptr;    // held by the screen's tree
    int minutes_ = 0;
    int seconds_ = 0;
    int pending_ = 0;
};
