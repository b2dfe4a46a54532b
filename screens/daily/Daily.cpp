/*
 * Presents today's challenge: the score, check code and outcomes once it has been played, an
 * invitation to play before that, and the streak and a strip of recent days in both cases.
 * setUpState fixes today_ and result_ together, and the captions, the pictures and the shared
 * phrase all work from them, so they keep to one day even if midnight passes while the screen is
 * open. An empty result_ means not played yet; it changes the captions, draws the mini-games faint
 * and turns the share links off.
 */
#include "screens/daily/Daily.h"

#include <algorithm>

#include "app/LanguageManager.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/BitmapText.h"
#include "engine/ui/Image.h"
#include "progress/History.h"
#include "puzzle/DailyChallenge.h"
#include "screens/Navigation.h"
#include "ui/Utilities.h"

namespace {

std::string text(const char* key) {
    return LanguageManager::getString(key);
}

std::string number(int value) {
    return Utilities::to_string<int>(value);
}

// Faint: a day not played, a mini-game not reached, a link with nothing to share yet.
constexpr std::uint8_t kFaint = 70;

const char* outcomePicture(char outcome) {
    // Outcomes are kept as characters; one that is neither Correct nor TimeUp gets the picture for
    // a wrong answer.
    switch (static_cast<DailyChallenge::Outcome>(outcome)) {
        case DailyChallenge::Outcome::Correct:
            return "icono_correcto.png";
        case DailyChallenge::Outcome::TimeUp:
            return "icono_tiempo.png";
        default:
            return "icono_incorrecto.png";
    }
}

// A picture scaled to fit a square of `side`, centred on `at`, in the colour of `tag`.
engine::Image* addPicture(engine::Node* parent, const char* file, engine::Vec2 at, float side,
                          int tag) {
    engine::Image* picture = engine::Image::create(file);
    const engine::Size size = picture->getContentSize();
    const float largest = std::max(size.width, size.height);
    if (largest > 0.0f) {
        // The longer side decides, so the proportions stay: a picture of 125 by 100 for a side of
        // 50 is scaled by 0.4 to 50 by 40. An empty picture keeps its scale, as there is nothing
        // to divide by.
        picture->setScale(side / largest);
    }
    picture->setAnchorPoint({0.5f, 0.5f});
    picture->setPosition(at);
    picture->setTag(tag);
    parent->addChild(picture);
    // Has to follow setTag, because the tag selects the colour.
    Utilities::setGUIColorByTag(picture);
    return picture;
}

}  // namespace

std::string Daily::sharePhrase(int day, const DailyResults::Result& result) {
    // The code comes from the day, the score and the outcomes, the same three values adjustGUI
    // uses, so the shared code matches the one on the screen.
    return text("DailySharePhrase") + History::dayText(day) + ": " + number(result.score) + " " +
           text("points") + ", " + text("DailyCheckCode") + " " +
           DailyChallenge::checkCode(day, result.score, result.outcomes);
}

bool Daily::setUpState() {
    today_ = History::today();
    result_ = DailyResults(prefs_.store()).resultOf(today_);
    return true;
}

void Daily::setGUIPointers() {
    backLabel_ = require<engine::BitmapText>("Text_Atras");
    titleLabel_ = require<engine::BitmapText>("Text_Titulo");
    dateLabel_ = require<engine::BitmapText>("Text_Fecha");
    stateLabel_ = require<engine::BitmapText>("Text_Estado");
    scoreLabel_ = require<engine::BitmapText>("Text_Puntos");
    codeLabel_ = require<engine::BitmapText>("Text_Codigo");
    streakLabel_ = require<engine::BitmapText>("Text_Racha");
    playLabel_ = require<engine::BitmapText>("Text_Jugar");
    rounds_ = require<engine::Panel>("Panel_Rondas");
    calendar_ = require<engine::Panel>("Panel_Calendario");
    back_ = require<engine::Widget>("Panel_Atras");
    play_ = require<engine::Widget>("Panel_Jugar");
    shareMessage_ = require<engine::Widget>("Panel_Compartir_Mensaje");
    shareFeed_ = require<engine::Widget>("Panel_Compartir_Publicar");
}

void Daily::localizeGUI() {
    backLabel_->setString(text("Back"));
    titleLabel_->setString(text("DailyTitle"));
}

void Daily::adjustGUI() {
    const int streak = DailyResults(prefs_.store()).streak(today_);
    dateLabel_->setString(History::dayText(today_));
    stateLabel_->setString(text(result_ ? "DailyScoreToday" : "DailyNotPlayed"));
    scoreLabel_->setString(result_ ? number(result_->score) : "");
    codeLabel_->setString(
        result_ ? text("DailyCodeCaption") + " " +
                      DailyChallenge::checkCode(today_, result_->score, result_->outcomes)
                : text("DailyTenGames"));
    // Only a streak of exactly 1 takes the singular word; 0 takes the plural like the higher
    // numbers.
    streakLabel_->setString(text("DailyStreak") + " " + number(streak) + " " +
                            text(streak == 1 ? "DailyDay" : "DailyDays"));
    playLabel_->setString(text(result_ ? "DailyPractice" : "DailyPlay"));

    // The captions that depend on the result are written before the common adjustment, while the
    // rounds and the calendar wait until after it, because they are laid out from the measured
    // size of their panels.
    Screen::adjustGUI();

    showRounds();
    showCalendar();
    for (engine::Widget* link : {shareMessage_, shareFeed_}) {
        link->setOpacity(result_ ? 255 : kFaint);
        link->setEnabled(result_.has_value());
    }
}

void Daily::showRounds() {
    const engine::Size area = rounds_->getContentSize();
    // The panel is cut into equal columns with a picture centred in each: ten games across a width
    // of 1000 give a step of 100, centres at 50, 150 and so on to 950, and pictures at most 92
    // wide.
    const float step = area.width / static_cast<float>(DailyChallenge::kMiniGames);
    const float side = std::min(step - 8.0f, area.height);
    for (int i = 0; i < DailyChallenge::kMiniGames; ++i) {
        const engine::Vec2 at{(static_cast<float>(i) + 0.5f) * step, area.height * 0.5f};
        // outcomes can be shorter than the number of mini-games, so the index is checked against
        // its size before it is used below.
        const bool played = result_ && i < static_cast<int>(result_->outcomes.size());
        engine::Image* picture = addPicture(
            rounds_,
            played ? outcomePicture(result_->outcomes[static_cast<std::size_t>(i)]) : "circulo.png",
            at, played ? side : side * 0.5f, 2);
        if (!played) {
            picture->setOpacity(kFaint);
        }
    }
}

void Daily::showCalendar() {
    const DailyResults results(prefs_.store());
    const auto days = results.lastDays(today_, DailyResults::kStripDays);
    const engine::Size area = calendar_->getContentSize();
    const float step = area.width / static_cast<float>(days.size());
    const float side = std::min(step - 10.0f, area.height * 0.4f);
    for (std::size_t i = 0; i < days.size(); ++i) {
        // The strip runs from the oldest day to today: with 14 entries index 0 is today_ - 13 and
        // index 13 is today_ itself. The size is cast to int because unsigned arithmetic would
        // wrap below zero.
        const int day = today_ + static_cast<int>(i) - static_cast<int>(days.size()) + 1;
        const float x = (static_cast<float>(i) + 0.5f) * step;
        engine::Image* mark = addPicture(calendar_, days[i] ? "icono_correcto.png" : "circulo.png",
                                         {x, area.height * 0.68f}, days[i] ? side : side * 0.6f, 1);
        // Hides the text() helper for the rest of the loop body, so language strings cannot be
        // looked up below this point.
        const std::string text = History::dayText(day);
        mark->setName("Dia_" + text);
        if (!days[i]) {
            mark->setOpacity(kFaint);
        }
        // The day of the month is read from characters 8 and 9 of the date text and made a number
        // to lose a leading zero: '0' and '7' give 0 * 10 + 7 = 7. A change to the format of
        // dayText would break this.
        engine::BitmapText* label = engine::BitmapText::create(
            number((text[8] - '0') * 10 + (text[9] - '0')), "caption_64.fnt");
        label->setTag(1);
        if (label->getLineHeight() > 0.0f) {
            // Today, the last entry, gets larger digits than the other days: with a line height of
            // 64 its scale is 32 / 64 = 0.5 and theirs 24 / 64 = 0.375.
            label->setScale((i + 1 == days.size() ? 32.0f : 24.0f) / label->getLineHeight());
        }
        label->setAnchorPoint({0.5f, 0.5f});
        label->setPosition(x, area.height * 0.22f);
        calendar_->addChild(label);
        Utilities::setGUIColorByTag(label);
    }
}

void Daily::addListeners() {
    bindButton(back_, Sound::Back, [] { back(); });
    bindButton(play_, [this] {
        // Keeps a second press from asking for another game while this screen is being replaced.
        play_->setEnabled(false);
        Navigation::replaceWithDailyGame();
    });
    bindButton(shareMessage_, [this] { share(false); });
    bindButton(shareFeed_, [this] { share(true); });
}

void Daily::share(bool feed) const {
    // adjustGUI already disables the links without a result; this check protects the dereference
    // below however the call comes about.
    if (!result_) {
        return;
    }
    const std::string phrase = sharePhrase(today_, *result_);
    engine::openURL(Navigation::shareLink(feed, phrase));
}
