// The adventure's level browser: one page per world of the world data file, side by side, each
// a scrollable list of the world's levels (an icon and up to three stars, or a lock). The
// player pages through the reachable worlds with the arrows or a swipe; an unlocked entry opens
// the level panel, from which the level starts. Rebuilt from the file on every entry, so the
// scores won in a game show at once.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Events.h"
#include "engine/core/Ref.h"
#include "progress/WorldData.h"
#include "ui/EnergyCountdown.h"
#include "ui/Screen.h"

class Niveles : public Screen {
  public:
    static constexpr const char* kLayoutFile = "Niveles.csb";
    // The gap between two entries and above the first one, in list coordinates.
    static constexpr float kEntrySpacing = 52.0f;
    static constexpr float kPageMoveSeconds = 0.5f;
    static constexpr float kThemeSwitchSeconds = 0.25f;
    static constexpr float kIndicatorFadeSeconds = 0.3f;
    static constexpr float kSwipeThreshold = 5.0f;
    static constexpr std::uint8_t kLitStar = 255;
    static constexpr std::uint8_t kDimStar = 76;
    static constexpr const char* kListTutorialKey = "NivelesScene";
    static constexpr const char* kPanelTutorialKey = "NivelesSceneTest";
    // The one-line message of a world file that yields no reachable world.
    static constexpr const char* kNoWorldsKey = "NoWorlds";

    // The level the panel shows and starts.
    struct SelectedLevel {
        int difficulty = 0;
        int difficultyStep = 0;
        std::string command;
        std::string types;
        int lives = 0;
        int tests = 0;
        int time = 0;
        std::string levelId;
        std::string worldName;
    };

    Niveles();

    void onEnter() override;
    void onExit() override;

    // --- state, for tests and the navigation unit -------------------------------------------
    int getCurrentPage() const { return currentPage_; }
    int getLastReachablePage() const { return lastReachablePage_; }
    int getPageCount() const { return static_cast<int>(pages_.size()); }
    bool movesAllowed() const { return movesAllowed_; }
    // Height of the scrollable content of a world's list.
    float getListHeight(int world) const {
        return listHeights_.at(static_cast<std::size_t>(world));
    }
    engine::ScrollView* getList(int world) const {
        return lists_.at(static_cast<std::size_t>(world));
    }
    const SelectedLevel& getSelectedLevel() const { return selected_; }
    bool isPanelOpen() const;
    // The picture of the icon map for a keyword ("" for an unknown one).
    std::string iconFor(const std::string& keyword);

    // --- page moves -------------------------------------------------------------------------
    // fromButton: the move comes from an arrow (its pressed look is restored).
    void arrowMoveLeft(bool fromButton);
    void arrowMoveRight(bool fromButton);

  protected:
    bool setUpState() override;
    void setGUIPointers() override;
    void addGUIElements() override;
    void localizeGUI() override;
    void adjustGUI() override;
    void addListeners() override;
    void onBack() override;

  private:
    struct Entry {
        LevelData level;
        std::string worldName;
        int referenceScore = 0;
    };

    void initIconMap();
    void fillList();
    void fillWorld(std::size_t world, engine::Node* page, engine::Node* title);
    void buildPageIndicator();
    void showNoWorlds();
    void touchListeners();
    void touchEntry(engine::Widget* entry, const Entry& data, engine::Widget::TouchEventType type);

    void arrowCheckBefore(const std::string& direction);
    void arrowCheckAfter(const std::string& direction);
    void movePages(int target, const std::string& direction);
    void lockMoves();
    void unlockMoves();
    void arrowLeftDisable();
    void arrowRightDisable();
    void setCurrentTheme(int page);

    // Level panel.
    void openPanel(const Entry& data);
    void setMinigameInfo(int difficulty, int difficultyStep, std::string command, std::string types,
                         int lives, int tests, int time, std::string levelId,
                         std::string worldName);
    void beforeLevelShow(bool skip);
    void beforeLevelHide(bool skip);
    void closePanel();
    void checkAndPlayButton();
    void helpButton();
    // true: the help of the list of levels; false: the help of the level panel.
    void tutorial(bool list);
    void lightStars(engine::Node* star1, engine::Node* star2, engine::Node* star3, int score,
                    int referenceScore) const;

    WorldData world_;
    std::vector<engine::Node*> pages_;        // held by the tree
    std::vector<engine::ScrollView*> lists_;  // held by the tree
    std::vector<float> listHeights_;
    std::vector<engine::Node*> titles_;  // held by the tree
    std::vector<int> worldColors_;
    std::vector<engine::Node*> dots_;  // held by the tree
    int currentPage_ = 0;
    int lastReachablePage_ = -1;
    bool movesAllowed_ = true;
    std::unordered_map<std::string, std::string> iconMap_;
    SelectedLevel selected_;
    EnergyCountdown energy_;
    engine::RefPtr<engine::EventListenerTouchOneByOne> swipe_;

    // Handles into the layout, held by the tree (looked up again after every load).
    engine::Node* panelMove_ = nullptr;
    engine::Node* page1_ = nullptr;
    engine::Node* panelMoveTitle_ = nullptr;
    engine::Node* panelTitle_ = nullptr;
    engine::Node* pageIndicator_ = nullptr;
    engine::Node* contentIndicators_ = nullptr;
    engine::Node* nodeIndicator_ = nullptr;
    engine::Panel* touchPanel_ = nullptr;
    engine::Widget* arrowLeft_ = nullptr;
    engine::Widget* arrowRight_ = nullptr;
    engine::Widget* backButton_ = nullptr;
    engine::Node* pointsPanel_ = nullptr;
    engine::Panel* noWorlds_ = nullptr;
    engine::Text* noWorldsText_ = nullptr;
    engine::BitmapText* moreLevels_ = nullptr;
    engine::Panel* infoLevel_ = nullptr;
    engine::Panel* imageIcon_ = nullptr;
    engine::BitmapText* scoreLabel_ = nullptr;
    engine::Node* panelStars_[3] = {nullptr, nullptr, nullptr};
    engine::BitmapText* energyNeededLabel_ = nullptr;
    engine::BitmapText* energyOwnedLabel_ = nullptr;
    engine::Text* countdownLabel_ = nullptr;
    engine::BitmapText* worldLevelLabel_ = nullptr;
    engine::BitmapText* testsLabel_ = nullptr;
    engine::Widget* playButton_ = nullptr;
    engine::Widget* cancelButton_ = nullptr;
    engine::Widget* help_ = nullptr;
    engine::Widget* tutorialBackdrop_ = nullptr;
    engine::Widget* listTutorial_ = nullptr;
    engine::Widget* panelTutorial_ = nullptr;
};
