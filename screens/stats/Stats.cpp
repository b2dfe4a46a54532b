/*
 * Fills the statistics screen from the player's stored game history. When at least one game is
 * recorded, adjustGUI reads the totals and runs the section builders in display order, each
 * appending cards to the scroll view and to cards_; with no games it shows a separate empty panel
 * instead. Cards are built before they have a position, since layOutCards can place them once the
 * sum of their heights is known. Theme colours go on last, when the whole tree exists. The widget
 * pointers must be set before texts, contents or listeners are handled.
 */
#include "screens/stats/Stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "app/LanguageManager.h"
#include "engine/ui/Shapes.h"
#include "ui/Utilities.h"

namespace {

constexpr const char* kCaptionFont = "caption_64.fnt";
constexpr const char* kDigitsFont = "digit_72.fnt";
constexpr const char* kCardPicture = "panel_redondeado.png";

// The grid of docs/look.md: cards 576 wide between margins of 32, a gutter of 16.
constexpr float kCardX = 32.0f;
constexpr float kCardWidth = 576.0f;
constexpr float kGutter = 16.0f;
// Space between a card's edge and its contents, so 576 - 2 * 24 = 528 units are left for a
// full-width row.
constexpr float kInset = 24.0f;
// Card heights below are sums of this heading, the rows and one inset at the bottom, so a change
// here moves both the cards and their contents.
constexpr float kHeadingHeight = 72.0f;
constexpr float kRowHeight = 52.0f;
constexpr float kBodySize = 28.0f;
constexpr float kHeadingSize = 40.0f;
constexpr int kBestGames = 10;
// Counts today as well. It must stay above 1, because the chart divides by the number of gaps
// between days, kChartDays - 1.
constexpr int kChartDays = 30;
// Grid lines and the empty part of a bar: the card's contents, faint.
constexpr std::uint8_t kFaint = 80;

std::string text(const char* key) {
    return LanguageManager::getString(key);
}

// A round number at or above value, for the top of a chart's scale: 1, 2 or 5 times a power
// of ten.
int niceCeiling(int value) {
    // Tries 1, 2, 5, then 10, 20, 50 and so on, and takes the first that reaches value: 37 gives
    // 50, 50 stays 50, 51 gives 100. Zero or a negative value gives 1.
    int step = 1;
    while (true) {
        for (int factor : {1, 2, 5}) {
            if (step * factor >= value) {
                return step * factor;
            }
        }
        if (step > 100'000'000) {
            return value;
        }
        step *= 10;
    }
}

// The language key is "Command" followed by the history's keyword for the command, so each such
// keyword needs a matching entry in the language texts. The temporary string behind c_str() lives
// until the call to text has returned.
std::string commandName(MINIGAME_COMMAND command) {
    return text(("Command" + std::string(History::commandKeyword(command))).c_str());
}

// Same scheme as commandName, with the prefix "Type" and the keyword MiniGame gives the answer
// type.
std::string typeName(MINIGAME_ANSWERS_TYPE type) {
    return text(("Type" + std::string(MiniGame::typeKeyword(type))).c_str());
}

// A date of the form of the key ("{d}", "{m}" the month's short name, "{y}").
std::string dateText(int day, const char* formatKey) {
    // The fixed positions below rest on this form: for 2024-03-07, offset 5 gives "03", offset 8
    // gives "07" and offset 0 gives "2024".
    const std::string iso = History::dayText(day);  // YYYY-MM-DD
    const int month = std::stoi(iso.substr(5, 2));
    std::string months = text("MonthsShort");
    std::vector<std::string> names;
    // Splits the month list at single spaces. At the last name find returns npos, min turns that
    // into the length, and at then moves past the end and stops the loop. A doubled space would
    // add an empty name and shift the months after it.
    for (std::size_t at = 0; at <= months.size();) {
        const std::size_t space = std::min(months.find(' ', at), months.size());
        names.push_back(months.substr(at, space - at));
        at = space + 1;
    }
    // March, month 3, is names[2]. If the language lists too few names, the two-digit number from
    // the ISO date stands in for the name.
    const std::string monthName = month >= 1 && static_cast<std::size_t>(month) <= names.size()
                                      ? names[static_cast<std::size_t>(month - 1)]
                                      : iso.substr(5, 2);
    std::string out = text(formatKey);
    // Replaces the first occurrence of a field. A format without that field is left as it is, so a
    // language may drop or reorder the parts of a date.
    auto replace = [&out](const std::string& field, const std::string& value) {
        if (const std::size_t at = out.find(field); at != std::string::npos) {
            out.replace(at, field.size(), value);
        }
    };
    // Going through an integer drops the leading zero: "07" becomes "7".
    replace("{d}", std::to_string(std::stoi(iso.substr(8, 2))));
    replace("{m}", monthName);
    replace("{y}", iso.substr(0, 4));
    return out;
}

}  // namespace

// The names must match the nodes of the layout. The methods below use these pointers, so this has
// to run before them.
void Stats::setGUIPointers() {
    backLabel_ = require<engine::BitmapText>("Text_Atras");
    titleLabel_ = require<engine::BitmapText>("Text_Stats");
    back_ = require<engine::Widget>("Panel_Atras");
    scroll_ = require<engine::ScrollView>("ScrollView_Stats");
    empty_ = require<engine::Panel>("Panel_Empty");
    emptyText_ = require<engine::Text>("Text_Empty");
}

void Stats::localizeGUI() {
    backLabel_->setString(text("Back"));
    titleLabel_->setString(text("Statistics"));
    emptyText_->setString(text("StatsEmpty"));
}

// Chooses between the list and the empty panel, then builds the cards. The order of the add calls
// is the order on screen from top to bottom.
void Stats::adjustGUI() {
    Screen::adjustGUI();
    History history(prefs_.store());
    const HistoryTotals totals = history.totals();
    const bool played = totals.games > 0;
    scroll_->setVisible(played);
    empty_->setVisible(!played);
    // Without a game nothing is built, so content_ and cards_ are not touched on this path.
    if (!played) {
        return;
    }
    // The builders add their cards to this container, so it must be set before the first of them
    // runs.
    content_ = scroll_->getInnerContainer();
    addTotals(totals);
    addBestGames(history);
    addDayChart(history);
    addSpeedBars(history);
    addSkillTable(history);
    // Needs the complete list of cards: the inner height depends on all of them, and the top
    // card's position depends on that height.
    layOutCards();
    applyThemeColors(content_);
}

void Stats::addListeners() {
    bindButton(back_, Sound::Back, [] { back(); });
}

// --- building blocks ------------------------------------------------------------------------

engine::Panel* Stats::addCard(float height, const std::string& heading) {
    engine::Panel* card = engine::Panel::create();
    card->setBackGroundColorType(engine::Panel::BackGroundColorType::SOLID);
    card->setBackGroundImage(kCardPicture);
    card->setBackGroundImageCapInsets({32.0f, 32.0f, 32.0f, 32.0f});
    card->setContentSize({kCardWidth, height});
    card->setTag(1);
    if (!heading.empty()) {
        addLabel(card, heading, kCaptionFont, kHeadingSize,
                 {kInset, height - kHeadingHeight, kCardWidth - 2 * kInset, kHeadingHeight - 8},
                 0.5f);
    }
    content_->addChild(card);
    cards_.push_back(card);
    return card;
}

engine::BitmapText* Stats::addLabel(engine::Node* parent, const std::string& words,
                                    const char* font, float size, const engine::Rect& frame,
                                    float align, const std::string& name) {
    engine::Panel* box = engine::Panel::create();
    box->setPosition(frame.origin);
    box->setContentSize(frame.size);
    parent->addChild(box);
    engine::BitmapText* label = engine::BitmapText::create("", font);
    label->setName(name);
    label->setTag(2);
    label->setAnchorPoint({align, 0.5f});
    label->setPosition(frame.size.width * align, frame.size.height * 0.5f);
    // The label joins its box and gets its font size before the words are fitted, so the fitting
    // starts from the wanted size with the frame already around the label.
    box->addChild(label);
    Utilities::setBMFontSize(label, size);
    Utilities::setFittedText(label, words);
    return label;
}

// One node holds the lines and bars of a section, in the parent's coordinates, so figures computed
// for labels on the card also serve for its shapes.
engine::Shapes* Stats::addShapes(engine::Node* parent, const std::string& name) {
    engine::Shapes* shapes = engine::Shapes::create();
    shapes->setName(name);
    shapes->setTag(2);
    parent->addChild(shapes);
    return shapes;
}

// Stacks the cards from the top down with a gutter above, between and below them. With heights
// 144, 148 and 424 the total is 16 + 160 + 164 + 440 = 780, and in a view no taller than that the
// cards sit at y 620, 456 and 16.
void Stats::layOutCards() {
    float height = kGutter;
    for (const engine::Panel* card : cards_) {
        height += card->getContentSize().height + kGutter;
    }
    const float viewHeight = scroll_->getContentSize().height;
    // When the cards are shorter than the view, the container takes the view's height, so they
    // hang from the top and the spare room stays below them.
    const float inner = std::max(height, viewHeight);
    scroll_->setInnerContainerSize({scroll_->getContentSize().width, inner});
    float top = inner - kGutter;
    for (engine::Panel* card : cards_) {
        top -= card->getContentSize().height;
        card->setPosition(kCardX, top);
        top -= kGutter;
    }
}

// --- the sections ---------------------------------------------------------------------------

void Stats::addTotals(const HistoryTotals& totals) {
    engine::Panel* card = addCard(144.0f, "");
    // The test avoids dividing by zero when games were recorded without an answer; the share then
    // reads 0%. The cast keeps the division from dropping the fraction.
    const double share = totals.answers == 0 ? 0.0 : double(totals.correct) / totals.answers;
    const struct {
        std::string value, caption, name;
    } columns[] = {
        {std::to_string(totals.games), text("StatsGames"), "Text_Total_Games"},
        {std::to_string(totals.answers), text("StatsAnswers"), "Text_Total_Answers"},
        {percent(share), text("StatsRight"), "Text_Total_Right"},
    };
    // Three columns of 528 / 3 = 176, starting at x 24, 200 and 376. The labels are 8 narrower,
    // which keeps neighbours apart.
    const float width = (kCardWidth - 2 * kInset) / 3.0f;
    for (int i = 0; i < 3; ++i) {
        const float x = kInset + static_cast<float>(i) * width;
        // The two counts are bare digits and use the digits font; the share carries a percent sign
        // and uses the caption font.
        const bool digits = i < 2;
        addLabel(card, columns[i].value, digits ? kDigitsFont : kCaptionFont, 48.0f,
                 {x, 64.0f, width - 8, 64.0f}, 0.5f, columns[i].name);
        addLabel(card, columns[i].caption, kCaptionFont, kBodySize, {x, 16.0f, width - 8, 44.0f},
                 0.5f);
    }
}

void Stats::addBestGames(History& history) {
    const std::vector<HistoryGame> best = history.bestGames(PlayMode::Quick, kBestGames);
    // At least one row, so that the card has room for its message when there are no quick games.
    const int rows = std::max(1, static_cast<int>(best.size()));
    const float height = kHeadingHeight + static_cast<float>(rows) * kRowHeight + kInset;
    engine::Panel* card = addCard(height, text("StatsBest"));
    if (best.empty()) {
        addLabel(card, text("StatsNoQuick"), kCaptionFont, kBodySize,
                 {kInset, kInset, kCardWidth - 2 * kInset, kRowHeight}, 0.5f);
        return;
    }
    // Bottom of the first row. With ten games the card is 72 + 520 + 24 = 616 tall, rows start at
    // y 492 and the tenth ends up at 24, exactly the inset. The rank is the place in the list, so
    // bestGames has to return the best game first.
    float y = height - kHeadingHeight - kRowHeight;
    for (std::size_t i = 0; i < best.size(); ++i, y -= kRowHeight) {
        addLabel(card, std::to_string(i + 1) + ".", kCaptionFont, kBodySize,
                 {kInset, y, 56.0f, kRowHeight}, 1.0f);
        const std::string rank = std::to_string(i + 1);
        addLabel(card, std::to_string(best[i].score), kDigitsFont, 36.0f,
                 {kInset + 80.0f, y, 200.0f, kRowHeight}, 0.0f, "Text_Best_" + rank);
        addLabel(card, longDate(best[i].day), kCaptionFont, kBodySize,
                 {kCardWidth - kInset - 248.0f, y, 248.0f, kRowHeight}, 1.0f,
                 "Text_Best_Date_" + rank);
    }
}

void Stats::addDayChart(History& history) {
    const int today = History::today();
    // Both ends count: today - 29 up to today makes 30 days.
    const int first = today - (kChartDays - 1);
    const std::vector<DayFigures> days = history.days(PlayMode::Quick, first, today);
    const float chartHeight = 272.0f;
    const float height = kHeadingHeight + chartHeight + 56.0f + kInset;
    engine::Panel* card = addCard(height, text("StatsDays"));
    // The plot: from the scale's labels on the left to the inset on the right.
    const engine::Rect plot{kInset + 96.0f, kInset + 56.0f, kCardWidth - 2 * kInset - 112.0f,
                            chartHeight - 16.0f};
    int best = 0;
    for (const DayFigures& day : days) {
        best = std::max(best, day.bestScore);
    }
    // The floor of 10 keeps low scores from filling the chart, and it makes the half-way label
    // exact: 10, 20, 50 and 100 halve to whole numbers, while a top of 5 would not.
    const int top = niceCeiling(std::max(best, 10));
    engine::Shapes* shapes = addShapes(card, "Shapes_Days");
    // Maps a day and a score to a point on the card. Thirty days have 29 gaps between them, so the
    // first day falls on the left edge of the plot and today on the right edge; a score equal to
    // top reaches the upper edge.
    auto at = [&](int day, int score) {
        return engine::Vec2{
            plot.origin.x + plot.size.width * static_cast<float>(day - first) / (kChartDays - 1),
            plot.origin.y + plot.size.height * static_cast<float>(score) / static_cast<float>(top)};
    };
    // The scale: a line at 0, half and the top, each labelled.
    for (int step = 0; step <= 2; ++step) {
        const int value = top * step / 2;
        const float y = at(first, value).y;
        shapes->addLine({plot.origin.x, y}, {plot.origin.x + plot.size.width, y}, 2.0f,
                        step == 0 ? 255 : kFaint);
        addLabel(card, std::to_string(value), kCaptionFont, 24.0f,
                 {kInset, y - 18.0f, 88.0f, 36.0f}, 1.0f);
    }
    // The days: first and last named, a tick every week.
    for (int day = first; day <= today; day += 7) {
        const float x = at(day, 0).x;
        shapes->addLine({x, plot.origin.y - 8.0f}, {x, plot.origin.y}, 2.0f);
    }
    addLabel(card, shortDate(first), kCaptionFont, 24.0f,
             {plot.origin.x - 40.0f, kInset, 160.0f, 40.0f}, 0.0f);
    addLabel(card, text("StatsToday"), kCaptionFont, 24.0f,
             {plot.origin.x + plot.size.width - 160.0f + 16.0f, kInset, 160.0f, 40.0f}, 1.0f);
    // The scale and the dates are drawn already, so a month without quick games shows an empty
    // chart from 0 to 10 with the message across its middle.
    if (days.empty()) {
        addLabel(card, text("StatsNoQuickDays"), kCaptionFont, kBodySize,
                 {plot.origin.x, plot.origin.y + plot.size.height * 0.5f - 24.0f, plot.size.width,
                  48.0f},
                 0.5f);
        return;
    }
    // A dot for each day played, joined in order.
    for (std::size_t i = 0; i < days.size(); ++i) {
        const engine::Vec2 p = at(days[i].day, days[i].bestScore);
        shapes->addRect({p.x - 6.0f, p.y - 6.0f, 12.0f, 12.0f});
        // Joins neighbours in the list, so days without a game are bridged by a straight line
        // rather than dropped to zero. The list must be in day order, and a single day gives a dot
        // without a line.
        if (i > 0) {
            shapes->addLine(at(days[i - 1].day, days[i - 1].bestScore), p, 4.0f);
        }
    }
}

void Stats::addSpeedBars(History& history) {
    std::vector<SkillFigures> commands = history.commandSkills();
    // A negative median means there is no reaction time to show. Such commands leave before the
    // height is computed, so they take up no row.
    commands.erase(std::remove_if(commands.begin(), commands.end(),
                                  [](const SkillFigures& f) { return f.medianReactionMs < 0; }),
                   commands.end());
    // Adds no card at all, and the next section moves up into its place.
    if (commands.empty()) {
        return;
    }
    const float height =
        kHeadingHeight + static_cast<float>(commands.size()) * kRowHeight + kInset + 8.0f;
    engine::Panel* card = addCard(height, text("StatsSpeed"));
    // From no time to the slowest median's next whole second.
    int slowest = 0;
    for (const SkillFigures& f : commands) {
        slowest = std::max(slowest, f.medianReactionMs);
    }
    // Always goes past the slowest median: 1850 gives 2000, and an exact 2000 gives 3000. The
    // result is at least 1000, so the division for the bar length cannot meet zero.
    slowest = (slowest / 1000 + 1) * 1000;
    engine::Shapes* shapes = addShapes(card, "Shapes_Speed");
    const float barX = kInset + 200.0f;
    const float barWidth = kCardWidth - 2 * kInset - 200.0f - 104.0f;
    float y = height - kHeadingHeight - kRowHeight;
    for (const SkillFigures& f : commands) {
        addLabel(card, commandName(f.command), kCaptionFont, kBodySize,
                 {kInset, y, 192.0f, kRowHeight}, 0.0f);
        // The bar area is 576 - 48 - 200 - 104 = 224 wide, so a median of 1850 on a scale of 2000
        // gives 224 * 0.925 = 207.2. The minimum of 4 keeps a very short time visible.
        const float length =
            std::max(4.0f, barWidth * static_cast<float>(f.medianReactionMs) / slowest);
        shapes->addRect({barX, y + 10.0f, barWidth, kRowHeight - 20.0f}, kFaint);
        shapes->addRect({barX, y + 10.0f, length, kRowHeight - 20.0f});
        addLabel(card, seconds(f.medianReactionMs), kCaptionFont, kBodySize,
                 {barX + barWidth + 8.0f, y, 96.0f, kRowHeight}, 1.0f,
                 "Text_Speed_" + std::string(History::commandKeyword(f.command)));
        y -= kRowHeight;
    }
}

void Stats::addSkillTable(History& history) {
    const std::vector<SkillFigures> skills = history.skills();
    if (skills.empty()) {
        return;
    }
    // One row more than there are skills, for the column headings.
    const float height =
        kHeadingHeight + static_cast<float>(skills.size() + 1) * kRowHeight + kInset;
    engine::Panel* card = addCard(height, text("StatsSkills"));
    engine::Shapes* shapes = addShapes(card, "Shapes_Skills");
    const float labelWidth = 248.0f;
    // The columns run from left to right, each starting where the one before ends plus a gap:
    // names at 24, bars at 280, percentages at 384 and times at 464. The times get what is left,
    // 88, so widening another column narrows them.
    const float barX = kInset + labelWidth + 8.0f;
    const float barWidth = 96.0f;
    const float shareX = barX + barWidth + 8.0f;
    const float timeX = shareX + 80.0f;
    const float timeWidth = kCardWidth - kInset - timeX;
    float y = height - kHeadingHeight - kRowHeight;
    // This heading spans both the bar and the percentage, which show the same share.
    addLabel(card, text("StatsRight"), kCaptionFont, 24.0f,
             {barX, y, shareX + 72.0f - barX, kRowHeight}, 0.5f);
    addLabel(card, text("StatsMedian"), kCaptionFont, 24.0f, {timeX, y, timeWidth, kRowHeight},
             1.0f);
    shapes->addLine({kInset, y + 2.0f}, {kCardWidth - kInset, y + 2.0f}, 2.0f, kFaint);
    y -= kRowHeight;
    for (const SkillFigures& f : skills) {
        // The two escaped bytes are a middle dot in UTF-8, between the command and the answer
        // type.
        addLabel(card, commandName(f.command) + " \xC2\xB7 " + typeName(f.type), kCaptionFont,
                 kBodySize, {kInset, y, labelWidth, kRowHeight}, 0.0f);
        const float share = static_cast<float>(f.accuracy());
        shapes->addRect({barX, y + 14.0f, barWidth, kRowHeight - 28.0f}, kFaint);
        // A share of zero still leaves a sliver 2 wide at the start of the bar.
        shapes->addRect({barX, y + 14.0f, std::max(2.0f, barWidth * share), kRowHeight - 28.0f});
        const std::string row = std::string(History::commandKeyword(f.command)) + "_" +
                                std::string(MiniGame::typeKeyword(f.type));
        addLabel(card, percent(f.accuracy()), kCaptionFont, kBodySize,
                 {shareX, y, 72.0f, kRowHeight}, 1.0f, "Text_Right_" + row);
        // Unlike the speed bars, the table keeps skills without a median, since their accuracy
        // still counts, and writes a dash for the time.
        addLabel(card, f.medianReactionMs < 0 ? "-" : seconds(f.medianReactionMs), kCaptionFont,
                 kBodySize, {timeX, y, timeWidth, kRowHeight}, 1.0f, "Text_Median_" + row);
        y -= kRowHeight;
    }
}

// --- texts ----------------------------------------------------------------------------------

std::string Stats::seconds(int milliseconds) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f s", milliseconds / 1000.0);
    std::string out = buffer;
    // The decimal sign of the language.
    const std::string comma = text("DecimalSign");
    if (const std::size_t dot = out.find('.'); dot != std::string::npos && !comma.empty()) {
        out.replace(dot, 1, comma);
    }
    return out;
}

// Takes a share from 0 to 1 and rounds to the nearest whole number, halves upwards: 0.875 gives
// 88%. A share of 0.996 therefore already reads 100%.
std::string Stats::percent(double share) {
    return std::to_string(static_cast<int>(std::lround(share * 100.0))) + "%";
}

std::string Stats::shortDate(int day) {
    return dateText(day, "DateShort");
}

std::string Stats::longDate(int day) {
    return dateText(day, "DateLong");
}
