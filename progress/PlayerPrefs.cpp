/*
 * Gives named access to the player's settings, progress and wallet in a settings store. The
 * integer and boolean helpers carry the central rule: a read looks for a value staged in an open
 * Exchange on the same store before asking the store, and a write goes to the innermost such
 * Exchange or, without one, straight to the store. save flushes only outside an exchange, so the
 * same setters work alone or as part of a larger change. firstTime and resetGame rely on this to
 * group many setter calls under one commit.
 */
#include "progress/PlayerPrefs.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/core/WallClock.h"
#include "engine/platform/SettingsStore.h"
#include "progress/Exchange.h"
#include "progress/GUIColor.h"
#include "progress/WorldData.h"

namespace {

// These strings are the keys of values already saved on players' devices: after a change of one,
// the old value is no longer found. PlayerData's valueKeys repeats several of them, and they have
// to stay equal there.
constexpr const char* kFirst = PlayerPrefs::kFirstKey;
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
constexpr const char* kPurchasedBoxes = "purchasedBoxes";

constexpr int kFirstRunEnergy = 5;
constexpr int kFirstRunPurchasedEnergy = 15;
constexpr int kFirstRunNeurons = 10;
constexpr int kFirstRunResetNumber = 3;

int nowSeconds() {
    return static_cast<int>(engine::wallClock().nowSeconds());
}

}  // namespace

// Dereferences the shared instance at once, so the store must exist before a PlayerPrefs is made
// this way.
PlayerPrefs::PlayerPrefs() : PlayerPrefs(*engine::SettingsStore::getInstance()) {}

// Only the pointer is kept: the store must outlive this object.
PlayerPrefs::PlayerPrefs(engine::SettingsStore& store) : store_(&store) {}

// Looking at staged values first lets a read-then-write such as addOrSubstractNeurons build on an
// earlier change in the same exchange. Without it, two additions of 5 to 10 would end at 15
// instead of 20.
int PlayerPrefs::readInt(std::string_view key) const {
    if (const Exchange::Value* staged = Exchange::find(*store_, key)) {
        // A key read with another type than it was set with gives the default, as in the store.
        return staged->isBool ? 0 : staged->value;
    }
    return store_->getIntegerForKey(key, 0);
}

bool PlayerPrefs::readBool(std::string_view key) const {
    if (const Exchange::Value* staged = Exchange::find(*store_, key)) {
        return staged->isBool && staged->value != 0;
    }
    return store_->getBoolForKey(key, false);
}

// Does not flush, so several values can be written before one save; setInt is the form that saves
// at once.
void PlayerPrefs::putInt(std::string_view key, int value) {
    if (Exchange* exchange = Exchange::innermostOn(*store_)) {
        exchange->set(key, {false, value});
    } else {
        store_->setIntegerForKey(key, value);
    }
}

void PlayerPrefs::putBool(std::string_view key, bool value) {
    if (Exchange* exchange = Exchange::innermostOn(*store_)) {
        exchange->set(key, {true, value ? 1 : 0});
    } else {
        store_->setBoolForKey(key, value);
    }
}

void PlayerPrefs::save() {
    // Inside an exchange its commit is the one flush.
    if (Exchange::innermostOn(*store_) == nullptr) {
        store_->flush();
    }
}

void PlayerPrefs::setInt(std::string_view key, int value) {
    putInt(key, value);
    save();
}

void PlayerPrefs::setBool(std::string_view key, bool value) {
    putBool(key, value);
    save();
}

bool PlayerPrefs::getShowSolutions() const {
    return readBool(kShowSolutions);
}
void PlayerPrefs::setShowSolutions(bool show) {
    setBool(kShowSolutions, show);
}

bool PlayerPrefs::getSound() const {
    return readBool(kSound);
}
void PlayerPrefs::sound(bool on) {
    setBool(kSound, on);
}

bool PlayerPrefs::getHighContrast() const {
    return store_->getBoolForKey(kHighContrast, false);
}
// Changes the theme in force as well as the stored choice, so no restart is needed.
void PlayerPrefs::setHighContrast(bool on) {
    setBool(kHighContrast, on);
    GUIColorTheme::highContrast = on;
}

std::string PlayerPrefs::getLanguage() const {
    return store_->getStringForKey(kLanguage, "");
}
// The text goes straight to the store and is flushed at once, even while an exchange is open, so
// it is not part of that exchange's commit.
void PlayerPrefs::setLanguage(const std::string& code) {
    store_->setStringForKey(kLanguage, code);
    store_->flush();
}

int PlayerPrefs::getEnergy() const {
    return readInt(kEnergy);
}
void PlayerPrefs::setEnergy(int energy) {
    setInt(kEnergy, energy);
}
void PlayerPrefs::addOrSubstractEnergy(int delta) {
    setInt(kEnergy, getEnergy() + delta);
}

int PlayerPrefs::getTime() const {
    return readInt(kLastTimeSaved);
}
// The value 1 is a signal for "now" and is never stored as such; other values, 0 included, are
// stored as given.
void PlayerPrefs::setTime(int t) {
    setInt(kLastTimeSaved, t == 1 ? nowSeconds() : t);
}
// Seconds since the saved time: saved at 1000 and asked at 1600 gives 600. It is negative when the
// clock was set back, and very large when no time was saved, as that reads as 0.
int PlayerPrefs::getDifferenceTime() const {
    return nowSeconds() - getTime();
}

int PlayerPrefs::getPurchasedEnergy() const {
    return readInt(kPurchasedEnergy);
}
// What would exceed kMaxPurchasedEnergy is dropped, not kept for later.
void PlayerPrefs::addPurchasedEnergy(int delta) {
    setInt(kPurchasedEnergy, std::min(getPurchasedEnergy() + delta, kMaxPurchasedEnergy));
}

int PlayerPrefs::getNeurons() const {
    return readInt(kNeurons);
}
void PlayerPrefs::addOrSubstractNeurons(int delta) {
    setNeurons(getNeurons() + delta);
}
// The cap sits here so that addOrSubstractNeurons, which goes through this setter, gets it too.
void PlayerPrefs::setNeurons(int neurons) {
    setInt(kNeurons, std::min(neurons, kMaxNeurons));
}

void PlayerPrefs::setColor(int index) {
    setInt(kLastColor2, index);
}

void PlayerPrefs::reColor() {
    // A stored index outside the table (a damaged store) keeps the theme in force rather
    // than reading past the table.
    GUIColorTheme::useCombination(readInt(kLastColor2));
    save();
}

int PlayerPrefs::getAdventureLastVisitedPage() const {
    return readInt(kLastVisitedPage);
}
void PlayerPrefs::setAdventureLastVisitedPage(int page) {
    setInt(kLastVisitedPage, page);
}

bool PlayerPrefs::getReturnPlace() const {
    return readBool(kShowPause);
}
void PlayerPrefs::setReturnPlace(bool showPause) {
    setBool(kShowPause, showPause);
}

int PlayerPrefs::getUnlockLevel() const {
    return readInt(kLastLevelUnlocked);
}
void PlayerPrefs::setUnlockLevel(int level) {
    setInt(kLastLevelUnlocked, level);
}

int PlayerPrefs::getScoreByLevel(const std::string& id) const {
    return readInt(id);
}
// Overwrites whatever is stored, a higher score included, unlike setGeneralScore and setMaxLevel;
// a caller that wants to keep the best has to compare first.
void PlayerPrefs::setScoreByLevel(const std::string& id, int score) {
    setInt(id, score);
}

int PlayerPrefs::getGeneralScore() const {
    return readInt(kScoreQuick);
}
// Keeps a record: a score equal to or below the stored one writes nothing.
void PlayerPrefs::setGeneralScore(int score) {
    if (score > getGeneralScore()) {
        setInt(kScoreQuick, score);
    }
}

int PlayerPrefs::getMaxLevel() const {
    return readInt(kMaxLevel);
}
void PlayerPrefs::setMaxLevel(int level) {
    if (level > getMaxLevel()) {
        setInt(kMaxLevel, level);
    }
}

bool PlayerPrefs::getBoolTutorialDone(const std::string& key) const {
    return readBool(key);
}
void PlayerPrefs::setBoolTutorialDone(const std::string& key, bool done) {
    setBool(key, done);
}

void PlayerPrefs::resetTutorial() {
    for (const char* key : kTutorialKeys) {
        setBoolTutorialDone(key, false);
    }
}

int PlayerPrefs::getResetNumber() const {
    return readInt(kResetNumber);
}
void PlayerPrefs::setResetNumber(int n) {
    setInt(kResetNumber, n);
}
// Stops at 0, and then writes nothing.
void PlayerPrefs::substractResetNumber() {
    const int n = getResetNumber();
    if (n > 0) {
        setInt(kResetNumber, n - 1);
    }
}

int PlayerPrefs::getInterstitialRotation() const {
    return readInt(kAdmob);
}
void PlayerPrefs::setInterstitialRotation(int shown) {
    setInt(kAdmob, shown);
}

// The level ids come from the world data. If that cannot be parsed, nothing is changed, rather
// than clearing the totals while the level scores stay.
void PlayerPrefs::resetAllLevels() {
    const WorldData worlds = WorldData::load();
    if (!worlds.isParsed()) {
        return;
    }
    for (const std::string& id : worlds.getLevelIds()) {
        putInt(id, 0);
    }
    putInt(kLastLevelUnlocked, 0);
    putInt(kLastWorldUnlocked, 0);
    putInt(kScoreQuick, 0);
    putInt(kMaxLevel, 0);
    setAdventureLastVisitedPage(0);
    save();
}

// A fresh install has no such key, and a deliberate re-run stores false. A value of another
// type or a failed read is never taken for either: that would wipe the player's progress.
bool PlayerPrefs::isUnsetOrFalse(const char* key) {
    // A staged value outranks the stored one: resetGame stages false for the first-run key and
    // then calls firstTime, which has to see it before anything is committed.
    if (const Exchange::Value* staged = Exchange::find(*store_, key)) {
        return !(staged->isBool && staged->value != 0);
    }
    switch (store_->presenceOf(key)) {
        case engine::SettingsStore::Presence::Absent:
            return true;
        case engine::SettingsStore::Presence::Present:
            // The default of true makes a value of another type count as set, so the first run is
            // not repeated over it.
            return !store_->getBoolForKey(key, true);
        case engine::SettingsStore::Presence::Unreadable:
            return false;
    }
    return false;
}

// Can be called at every start: each of the two blocks is guarded by its own flag, and with both
// flags set nothing is staged.
void PlayerPrefs::firstTime() {
    // A kill halfway through must not leave half a first run (or half a reset) behind.
    Exchange exchange(*this);
    if (isUnsetOrFalse(kFirst)) {
        resetTutorial();
        resetAllLevels();
        setShowSolutions(true);
        sound(true);
        putInt(kEnergy, kFirstRunEnergy);
        putInt(kPurchasedEnergy, kFirstRunPurchasedEnergy);
        putInt(kNeurons, kFirstRunNeurons);
        putInt(kLastColor, 0);
        putInt(kLastColor2, 0);
        putInt(kLastVisitedPage, 0);
        putInt(kAdmob, 0);
        setResetNumber(kFirstRunResetNumber);
        putInt(kResetNumberWP, kFirstRunResetNumber);
        putInt(kNeuronsReset, 1);
        putInt(kEnergyReset, 1);
        putBool(kFirst, true);
        // Inside the exchange this flushes nothing; the commit at the end does.
        save();
    }
    // A separate one-time grant. A player whose first run is long done gets both energies set to 5
    // and 15 once; on a fresh install it repeats the values just set. resetGame leaves this flag
    // alone.
    if (isUnsetOrFalse(kUpdate)) {
        putInt(kEnergy, kFirstRunEnergy);
        putInt(kPurchasedEnergy, kFirstRunPurchasedEnergy);
        putBool(kUpdate, true);
    }
    exchange.commit();
}

void PlayerPrefs::resetGame() {
    // All of it or nothing: a kill halfway must neither keep the old progress with the first
    // run's batteries and Rodude nor leave the reset half done.
    Exchange exchange(*this);
    // Staging false is what makes firstTime run its first block again.
    setBool(kFirst, false);
    firstTime();
    // These have to come after firstTime, which has just granted 5, 15 and 10: a reset player
    // starts with nothing to spend, unlike a new one.
    putInt(kEnergy, 0);
    putInt(kPurchasedEnergy, 0);
    putInt(kNeurons, 0);
    putInt(kPurchasedBoxes, 0);
    // Restarts the saved time from now, so time from before the reset does not count in
    // getDifferenceTime.
    setTime(1);
    exchange.commit();
}

int PlayerPrefs::getPurchasedBoxes() const {
    return readInt(kPurchasedBoxes);
}
// Never goes below zero: 2 boxes and a delta of -3 leave 0.
void PlayerPrefs::addPurchasedBoxes(int delta) {
    setInt(kPurchasedBoxes, std::max(getPurchasedBoxes() + delta, 0));
}
