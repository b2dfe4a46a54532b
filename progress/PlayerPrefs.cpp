#include "progress/PlayerPrefs.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/core/WallClock.h"
#include "engine/platform/SettingsStore.h"
#include "progress/GUIColor.h"
#include "progress/WorldData.h"

namespace {

constexpr const char* kFirst = "first";
constexpr const char* kUpdate = "update1.1";
constexpr const char* kEnergy = "energy";
constexpr const char* kLastTimeSaved = "lastTimeSaved";
constexpr const char* kShowSolutions = "showSolutions";
constexpr const char* kSound = "sound";
constexpr const char* kLastColor2 = "lastColor2";
constexpr const char* kHighContrast = "highContrast";
constexpr const char* kLanguage = "language";
constexpr const char* kLastColor = "lastColor";
constexpr const char* kLastVisitedPage = "adventureLastVisitedPage";
constexpr const char* kShowPause = "showPause";
constexpr const char* kPurchasedEnergy = "purchasedEnergy";
constexpr const char* kNeurons = "neurons";
constexpr const char* kNeuronsReset = "neuronsReset";
constexpr const char* kEnergyReset = "energyReset";
constexpr const char* kLastLevelUnlocked = "lastLevelUnlocked";
constexpr const char* kLastWorldUnlocked = "lastWorldUnlocked";
constexpr const char* kScoreQuick = "scoreQuick";
constexpr const char* kMaxLevel = "maxLevel";
constexpr const char* kResetNumber = "ResetNumber";
constexpr const char* kResetNumberWP = "ResetNumberWP";
constexpr const char* kAdmob = "admob";

constexpr int kFirstRunEnergy = 5;
constexpr int kFirstRunPurchasedEnergy = 15;
constexpr int kFirstRunNeurons = 10;
constexpr int kFirstRunResetNumber = 3;

int nowSeconds() {
    return static_cast<int>(engine::wallClock().nowSeconds());
}

}  // namespace

PlayerPrefs::PlayerPrefs() : PlayerPrefs(*engine::SettingsStore::getInstance()) {}

PlayerPrefs::PlayerPrefs(engine::SettingsStore& store) : store_(&store) {}

void PlayerPrefs::setInt(const char* key, int value) {
    store_->setIntegerForKey(key, value);
    store_->flush();
}

void PlayerPrefs::setBool(const char* key, bool value) {
    store_->setBoolForKey(key, value);
    store_->flush();
}

bool PlayerPrefs::getShowSolutions() const {
    return store_->getBoolForKey(kShowSolutions, false);
}
void PlayerPrefs::setShowSolutions(bool show) {
    setBool(kShowSolutions, show);
}

bool PlayerPrefs::getSound() const {
    return store_->getBoolForKey(kSound, false);
}
void PlayerPrefs::sound(bool on) {
    setBool(kSound, on);
}

bool PlayerPrefs::getHighContrast() const {
    return store_->getBoolForKey(kHighContrast, false);
}
void PlayerPrefs::setHighContrast(bool on) {
    setBool(kHighContrast, on);
    GUIColorTheme::highContrast = on;
}

std::string PlayerPrefs::getLanguage() const {
    return store_->getStringForKey(kLanguage, "");
}
void PlayerPrefs::setLanguage(const std::string& code) {
    store_->setStringForKey(kLanguage, code);
    store_->flush();
}

int PlayerPrefs::getEnergy() const {
    return store_->getIntegerForKey(kEnergy, 0);
}
void PlayerPrefs::setEnergy(int energy) {
    setInt(kEnergy, energy);
}
void PlayerPrefs::addOrSubstractEnergy(int delta) {
    setInt(kEnergy, getEnergy() + delta);
}

int PlayerPrefs::getTime() const {
    return store_->getIntegerForKey(kLastTimeSaved, 0);
}
void PlayerPrefs::setTime(int t) {
    setInt(kLastTimeSaved, t == 1 ? nowSeconds() : t);
}
int PlayerPrefs::getDifferenceTime() const {
    return nowSeconds() - getTime();
}

int PlayerPrefs::getPurchasedEnergy() const {
    return store_->getIntegerForKey(kPurchasedEnergy, 0);
}
void PlayerPrefs::addPurchasedEnergy(int delta) {
    setInt(kPurchasedEnergy, std::min(getPurchasedEnergy() + delta, kMaxPurchasedEnergy));
}

int PlayerPrefs::getNeurons() const {
    return store_->getIntegerForKey(kNeurons, 0);
}
void PlayerPrefs::addOrSubstractNeurons(int delta) {
    setNeurons(getNeurons() + delta);
}
void PlayerPrefs::setNeurons(int neurons) {
    setInt(kNeurons, std::min(neurons, kMaxNeurons));
}

void PlayerPrefs::setColor(int index) {
    setInt(kLastColor2, index);
}

void PlayerPrefs::reColor() {
    // A stored index outside the table (a damaged store) keeps the theme in force rather
    // than reading past the table.
    const int index = store_->getIntegerForKey(kLastColor2, 0);
    if (GUIColorTheme::isValidCombinationIndex(index)) {
        GUIColorTheme::currentColors =
            GUIColorTheme::validGUIColorCombinations[static_cast<std::size_t>(index)];
    }
    store_->flush();
}

int PlayerPrefs::getAdventureLastVisitedPage() const {
    return store_->getIntegerForKey(kLastVisitedPage, 0);
}
void PlayerPrefs::setAdventureLastVisitedPage(int page) {
    setInt(kLastVisitedPage, page);
}

bool PlayerPrefs::getReturnPlace() const {
    return store_->getBoolForKey(kShowPause, false);
}
void PlayerPrefs::setReturnPlace(bool showPause) {
    setBool(kShowPause, showPause);
}

int PlayerPrefs::getUnlockLevel() const {
    return store_->getIntegerForKey(kLastLevelUnlocked, 0);
}
void PlayerPrefs::setUnlockLevel(int level) {
    setInt(kLastLevelUnlocked, level);
}

int PlayerPrefs::getScoreByLevel(const std::string& id) const {
    return store_->getIntegerForKey(id, 0);
}
void PlayerPrefs::setScoreByLevel(const std::string& id, int score) {
    store_->setIntegerForKey(id, score);
    store_->flush();
}

int PlayerPrefs::getGeneralScore() const {
    return store_->getIntegerForKey(kScoreQuick, 0);
}
void PlayerPrefs::setGeneralScore(int score) {
    if (score > getGeneralScore()) {
        setInt(kScoreQuick, score);
    }
}

int PlayerPrefs::getMaxLevel() const {
    return store_->getIntegerForKey(kMaxLevel, 0);
}
void PlayerPrefs::setMaxLevel(int level) {
    if (level > getMaxLevel()) {
        setInt(kMaxLevel, level);
    }
}

bool PlayerPrefs::getBoolTutorialDone(const std::string& key) const {
    return store_->getBoolForKey(key, false);
}
void PlayerPrefs::setBoolTutorialDone(const std::string& key, bool done) {
    store_->setBoolForKey(key, done);
    store_->flush();
}

void PlayerPrefs::resetTutorial() {
    for (const char* key : kTutorialKeys) {
        setBoolTutorialDone(key, false);
    }
}

int PlayerPrefs::getResetNumber() const {
    return store_->getIntegerForKey(kResetNumber, 0);
}
void PlayerPrefs::setResetNumber(int n) {
    setInt(kResetNumber, n);
}
void PlayerPrefs::substractResetNumber() {
    const int n = getResetNumber();
    if (n > 0) {
        setInt(kResetNumber, n - 1);
    }
}

void PlayerPrefs::resetAllLevels() {
    const WorldData worlds = WorldData::load();
    if (!worlds.isParsed()) {
        return;
    }
    for (const std::string& id : worlds.getLevelIds()) {
        store_->setIntegerForKey(id, 0);
    }
    store_->setIntegerForKey(kLastLevelUnlocked, 0);
    store_->setIntegerForKey(kLastWorldUnlocked, 0);
    store_->setIntegerForKey(kScoreQuick, 0);
    store_->setIntegerForKey(kMaxLevel, 0);
    setAdventureLastVisitedPage(0);
    store_->flush();
}

// A fresh install has no such key, and a deliberate re-run stores false. A value of another
// type or a failed read is never taken for either: that would wipe the player's progress.
bool PlayerPrefs::isUnsetOrFalse(const char* key) {
    switch (store_->presenceOf(key)) {
        case engine::SettingsStore::Presence::Absent:
            return true;
        case engine::SettingsStore::Presence::Present:
            return !store_->getBoolForKey(key, true);
        case engine::SettingsStore::Presence::Unreadable:
            return false;
    }
    return false;
}

void PlayerPrefs::firstTime() {
    if (isUnsetOrFalse(kFirst)) {
        resetTutorial();
        resetAllLevels();
        setShowSolutions(true);
        sound(true);
        store_->setIntegerForKey(kEnergy, kFirstRunEnergy);
        store_->setIntegerForKey(kPurchasedEnergy, kFirstRunPurchasedEnergy);
        store_->setIntegerForKey(kNeurons, kFirstRunNeurons);
        store_->setIntegerForKey(kLastColor, 0);
        store_->setIntegerForKey(kLastColor2, 0);
        store_->setIntegerForKey(kLastVisitedPage, 0);
        store_->setIntegerForKey(kAdmob, 0);
        setResetNumber(kFirstRunResetNumber);
        store_->setIntegerForKey(kResetNumberWP, kFirstRunResetNumber);
        store_->setIntegerForKey(kNeuronsReset, 1);
        store_->setIntegerForKey(kEnergyReset, 1);
        store_->setBoolForKey(kFirst, true);
        store_->flush();
    }
    if (isUnsetOrFalse(kUpdate)) {
        store_->setIntegerForKey(kEnergy, kFirstRunEnergy);
        store_->setIntegerForKey(kPurchasedEnergy, kFirstRunPurchasedEnergy);
        store_->setBoolForKey(kUpdate, true);
        store_->flush();
    }
}

void PlayerPrefs::resetGame() {
    setBool(kFirst, false);
    firstTime();
    store_->setIntegerForKey(kEnergy, 0);
    store_->setIntegerForKey(kPurchasedEnergy, 0);
    store_->setIntegerForKey(kNeurons, 0);
    store_->flush();
    setTime(1);
}
