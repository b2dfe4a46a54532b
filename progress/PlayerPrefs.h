// Typed access to everything the player's progress consists of. Holds no state of its own:
// every read goes to the settings store and every setter writes and flushes at once, so any
// number of PlayerPrefs values (one per screen) see the same progress. Inside an Exchange
// (progress/Exchange.h) the setters keep their values for its one commit instead.
#pragma once

#include <string>
#include <string_view>

namespace engine {
class SettingsStore;
}

class PlayerPrefs {
  public:
    PlayerPrefs();
    explicit PlayerPrefs(engine::SettingsStore& store);

    engine::SettingsStore& store() const { return *store_; }

    bool getShowSolutions() const;
    void setShowSolutions(bool show);

    bool getSound() const;
    void sound(bool on);

    // High contrast ("highContrast", off when absent): stored, and put in force at once
    // (GUIColorTheme::highContrast); the start-up restores it.
    bool getHighContrast() const;
    void setHighContrast(bool on);

    // The language the player chose ("language": "en", "es"; "" until they choose, when the
    // device language holds).
    std::string getLanguage() const;
    void setLanguage(const std::string& code);

    // Regenerating batteries; no clamp here (the countdown keeps them at 5 at most).
    int getEnergy() const;
    void setEnergy(int energy);
    void addOrSubstractEnergy(int delta);

    // Reference second of the battery countdown. setTime(1) stores the current wall-clock
    // second; any other value is stored as given.
    int getTime() const;
    void setTime(int t);
    // Now minus the reference second; negative when the clock was set back.
    int getDifferenceTime() const;

    int getPurchasedEnergy() const;
    // Clamps the sum to kMaxPurchasedEnergy; no lower clamp.
    void addPurchasedEnergy(int delta);

    // The Rodude currency; adding or setting clamps to kMaxNeurons, no lower clamp.
    int getNeurons() const;
    void addOrSubstractNeurons(int delta);
    void setNeurons(int neurons);

    // Surprise boxes paid for in the shop and not opened yet: a box survives a kill between
    // paying and opening it. Never below 0.
    int getPurchasedBoxes() const;
    void addPurchasedBoxes(int delta);

    // Stored theme index ("lastColor2"); reColor makes that theme current.
    void setColor(int index);
    void reColor();

    int getAdventureLastVisitedPage() const;
    void setAdventureLastVisitedPage(int page);

    // "showPause": the game screen stays paused when it is shown again.
    bool getReturnPlace() const;
    void setReturnPlace(bool showPause);

    int getUnlockLevel() const;
    void setUnlockLevel(int level);

    int getScoreByLevel(const std::string& id) const;
    void setScoreByLevel(const std::string& id, int score);

    // Best quick-game score and longest quick-game run: only ever raised.
    int getGeneralScore() const;
    void setGeneralScore(int score);
    int getMaxLevel() const;
    void setMaxLevel(int level);

    bool getBoolTutorialDone(const std::string& key) const;
    void setBoolTutorialDone(const std::string& key, bool done);
    void resetTutorial();

    // Game-overs still to pass before the next interstitial.
    int getResetNumber() const;
    void setResetNumber(int n);
    void substractResetNumber();
    // Interstitials shown from the first network since the last one from the second ("admob").
    int getInterstitialRotation() const;
    void setInterstitialRotation(int shown);

    // Sets the score of every level of the world data file to 0 and clears the quick-game
    // records; does nothing when the file cannot be parsed.
    void resetAllLevels();
    // First-run initialisation and the one-time update top-up; run at every launch.
    void firstTime();
    // Whether the first-run initialisation is still to come: a folder never played on, or
    // one reset since its last launch.
    bool isFirstRunPending() { return isUnsetOrFalse(kFirstKey); }
    // Full reset: the first-run defaults again, then no batteries and no Rodude.
    void resetGame();

    static constexpr const char* kFirstKey = "first";
    static constexpr int kMaxPurchasedEnergy = 994;
    static constexpr int kMaxNeurons = 9999;

    // Tutorial keys, in the order resetTutorial clears them.
    static constexpr const char* kTutorialKeys[] = {"StoreScene",       "GameScene",
                                                    "GameScene2",       "NivelesScene",
                                                    "NivelesSceneTest", "MenuPrincipalScene"};

  private:
    // Whether a flag key is absent or holds false (never for another type or a failed read).
    bool isUnsetOrFalse(const char* key);
    // Reads see what an open exchange set; puts go to it, or to the store unflushed; save()
    // flushes unless an exchange is open.
    int readInt(std::string_view key) const;
    bool readBool(std::string_view key) const;
    void putInt(std::string_view key, int value);
    void putBool(std::string_view key, bool value);
    void save();
    void setInt(std::string_view key, int value);
    void setBool(std::string_view key, bool value);

    engine::SettingsStore* store_;
};
