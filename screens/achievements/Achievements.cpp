/*
 * Shows one row per achievement and a count of those unlocked. setUpState first unlocks whatever
 * the stored progress has already earned and then takes the snapshot states_, which the rows and
 * the summary both read, so the two agree. The layout brings a single sample row: addGUIElements
 * uses it as the first row and clones the others, and fillRow writes the content of each.
 */
#include "screens/achievements/Achievements.h"

#include "app/LanguageManager.h"
#include "engine/platform/SettingsStore.h"
#include "engine/ui/BitmapText.h"
#include "engine/ui/Clone.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "progress/History.h"
#include "ui/Utilities.h"

namespace {

std::string text(const char* key) {
    return LanguageManager::getString(key);
}

std::string number(int value) {
    return Utilities::to_string<int>(value);
}

constexpr float kRowStep = 136.0f;

}  // namespace

bool AchievementsScreen::setUpState() {
    // Goals reached outside a game (progress from before achievements existed) unlock here.
    Achievements achievements(prefs_.store());
    // The store is flushed only when something was unlocked just now.
    if (!achievements.unlockReached(achievements.facts(), History::today()).empty()) {
        prefs_.store().flush();
    }
    // Read after the unlocking, so a goal reached a moment ago is already listed as unlocked.
    states_ = achievements.states();
    return true;
}

void AchievementsScreen::setGUIPointers() {
    backLabel_ = require<engine::BitmapText>("Text_Atras");
    titleLabel_ = require<engine::BitmapText>("Text_Titulo");
    summaryLabel_ = require<engine::BitmapText>("Text_Resumen");
    list_ = require<engine::ScrollView>("ScrollView_Logros");
    rowTemplate_ = require<engine::Panel>("Panel_Logro");
    back_ = require<engine::Widget>("Panel_Atras");
}

void AchievementsScreen::addGUIElements() {
    const float height = kRowStep * static_cast<float>(states_.size());
    list_->setInnerContainerSize({list_->getContentSize().width, height});
    // Cloned before the first row is filled, so later rows start from the untouched layout and not
    // from the first achievement's content. The RefPtr holds it because it never joins the tree
    // itself.
    engine::RefPtr<engine::Node> pristine(engine::cloneNode(rowTemplate_));
    for (std::size_t i = 0; i < states_.size(); ++i) {
        engine::Node* row = rowTemplate_;
        if (i > 0) {
            row = engine::cloneNode(pristine.get());
            list_->addChild(row);
        }
        row->setName(std::string("Panel_Logro_") + states_[i].achievement->id);
        // Rows are placed from the top down while y grows upwards: with 10 rows the container is
        // 1360 high, row 0 lies at 1360 - 136 + 8 = 1232 and row 9 at 8.
        row->setPosition(0.0f, height - kRowStep * static_cast<float>(i + 1) + 8.0f);
        fillRow(row, states_[i]);
    }
    list_->jumpToTop();
}

void AchievementsScreen::fillRow(engine::Node* row, const Achievements::State& state) const {
    const Achievement& achievement = *state.achievement;
    if (auto* picture =
            dynamic_cast<engine::Image*>(Utilities::getChildByNameRecursive(row, "Image_Logro"))) {
        picture->loadTexture(std::string(achievement.picture) + ".png");
        // A goal still ahead shows its picture faint.
        picture->setOpacity(state.on ? 255 : kLockedOpacity);
    }
    if (auto* name = dynamic_cast<engine::BitmapText*>(
            Utilities::getChildByNameRecursive(row, "Text_Logro_Nombre"))) {
        name->setString(text(achievement.title));
    }
    if (auto* caption = dynamic_cast<engine::BitmapText*>(
            Utilities::getChildByNameRecursive(row, "Text_Logro_Texto"))) {
        caption->setString(text(achievement.caption));
    }
    if (auto* progress = dynamic_cast<engine::BitmapText*>(
            Utilities::getChildByNameRecursive(row, "Text_Logro_Progreso"))) {
        // state.on holds the day of the unlock and is empty while the goal is ahead; the row then
        // reads like "3 / 10".
        progress->setString(state.on ? text("AchUnlockedOn") + " " + History::dayText(*state.on)
                                     : number(state.progress) + " / " + number(achievement.goal));
    }
}

void AchievementsScreen::localizeGUI() {
    int unlocked = 0;
    for (const Achievements::State& state : states_) {
        unlocked += state.on ? 1 : 0;
    }
    backLabel_->setString(text("Back"));
    titleLabel_->setString(text("AchTitle"));
    summaryLabel_->setString(number(unlocked) + " " + text("AchOf") + " " +
                             number(static_cast<int>(states_.size())) + " " + text("AchSummary"));
}

void AchievementsScreen::addListeners() {
    bindButton(back_, Sound::Back, [] { back(); });
}
