/*
 * Shows the adventure worlds as pages side by side, each with a scrolling list of levels, and the
 * panel from which a chosen level is started. Building fills the pages from the world data and the
 * stored scores, and counts the reachable worlds in lastReachablePage_; the arrows, the swipe, the
 * dots and the theme then work from that count and currentPage_. Tapping an open level fills the
 * panel and copies the level into selected_, which the play button turns into a game start. During
 * a slide movesAllowed_ is false, which holds back further moves and level taps.
 */
#include "screens/levels/Niveles.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "app/LanguageManager.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/ui/Clone.h"
#include "progress/Energy.h"
#include "progress/GUIColor.h"
#include "progress/LevelId.h"
#include "screens/Navigation.h"
#include "ui/StringObject.h"
#include "ui/Utilities.h"

namespace {

using TouchType = engine::Widget::TouchEventType;

constexpr float kEaseRate = 5.0f;
constexpr std::uint8_t kDimDot = 67;
constexpr const char* kIconName = "icon";
constexpr const char* kDoNotAdapt = "doNotAdapt";

// MIX may stand anywhere in the types text, in capitals, whereas the plain types are compared
// whole when a picture is chosen.
bool isMix(const std::string& types) {
    return types.find("MIX") != std::string::npos;
}

// The commands that have a picture of their own in the icon map; openPanel uses it instead of the
// general one for a NUMBERS level.
bool isArithmetic(const std::string& command) {
    return command == "ADD" || command == "SUBTRACT" || command == "MULTIPLY" ||
           command == "DIVIDE";
}

// Marks a node "doNotAdapt" while keeping what its data said before (a label's font size).
void markDoNotAdapt(engine::Node* node) {
    // Setting a user object replaces the old one, so the mark is appended to what was there: "24"
    // becomes "24 doNotAdapt". A node that already has the mark is left as it is, so a second call
    // adds nothing.
    std::string data = Utilities::getStringObjectData(node);
    if (data.find(kDoNotAdapt) != std::string::npos) {
        return;
    }
    node->setUserObject(
        StringObject::create(data.empty() ? kDoNotAdapt : data + " " + kDoNotAdapt));
}

// Tags 1 and 2 swapped for good: the node and its subtree take each other's theme colour at
// every colouring, so the inverted look survives a theme switch.
void swapThemeTags(engine::Node* node) {
    Utilities::callFunctionOnChildren(
        node,
        [](engine::Node* n) {
            // The two tests must stay one if/else: as separate ifs, a tag 1 would become 2 and
            // then at once 1 again. Running the swap twice restores the first look, so it is done
            // once per entry.
            if (n->getTag() == 1) {
                n->setTag(2);
            } else if (n->getTag() == 2) {
                n->setTag(1);
            }
        },
        true);
}

// Accepts null because callers pass the result of a lookup by name straight in.
void fadeTo(engine::Node* node, std::uint8_t opacity) {
    if (node != nullptr) {
        node->runAction(engine::FadeTo::create(Niveles::kIndicatorFadeSeconds, opacity));
    }
}

}  // namespace

// The page to open on comes from the preferences, where onExit left it; fillList later clamps it
// to the pages that exist.
Niveles::Niveles() : Screen(kLayoutFile, LayoutLoad::OnEnter) {
    currentPage_ = prefs_.getAdventureLastVisitedPage();
    lastReachablePage_ = -1;
    movesAllowed_ = true;
    initIconMap();
}

void Niveles::initIconMap() {
    iconMap_ = {
        {"CLOCKS", "icono_relojes_125.png"},  {"ROMAN", "icono_romanos_125.png"},
        {"NUMBERS", "icono_numeros_125.png"}, {"DIGITAL_CLOCKS", "icono_digital.png"},
        {"MIX", "icono_mix_125.png"},         {"ADD", "icono_suma_125.png"},
        {"SUBTRACT", "icono_resta_125.png"},  {"MULTIPLY", "icono_multiplicacion_125.png"},
        {"DIVIDE", "icono_division_125.png"}, {"SHAPES", "icono_geometrica_125.png"},
        {"ANIMALS", "icono_vaca_125.png"},
    };
}

// A keyword that is not in the map yields an empty name, and operator[] also inserts it, which is
// why this cannot be const.
std::string Niveles::iconFor(const std::string& keyword) {
    return iconMap_[keyword];
}

// --- building --------------------------------------------------------------------------------

void Niveles::onEnter() {
    Screen::onEnter();
    if (buildingFailed() || getRoot() == nullptr) {
        return;
    }
    // The listener and the tutorial need the finished layout: touchListeners uses the panels found
    // by setGUIPointers, and adjustGUI hides the help panels, so a tutorial opened before it would
    // vanish. Without a reachable world there is no list to explain, and the help waits.
    touchListeners();
    if (lastReachablePage_ >= 0 && !prefs_.getBoolTutorialDone(kListTutorialKey)) {
        tutorial(true);
    }
}

void Niveles::onExit() {
    // Stored once on leaving rather than at each page move; the constructor of the next such
    // screen reads it back.
    prefs_.setAdventureLastVisitedPage(currentPage_);
    Screen::onExit();
}

// Empties what a build appends to. Without it a second build would add its pages after handles
// from the earlier one and go on counting reachable worlds from the old total. currentPage_ is
// left alone, so the player returns to the same page.
bool Niveles::setUpState() {
    lastReachablePage_ = -1;
    movesAllowed_ = true;
    pages_.clear();
    lists_.clear();
    listHeights_.clear();
    titles_.clear();
    worldColors_.clear();
    dots_.clear();
    swipe_ = nullptr;
    return true;
}

void Niveles::setGUIPointers() {
    panelMove_ = require<engine::Panel>("PanelMove");
    page1_ = require<engine::Panel>("Page1");
    // No pointer is kept for this one, nor for the level panel, the adventure title and the
    // indicator dot: each world's page, title or dot has its own copy, looked up by name inside
    // that copy.
    require<engine::ScrollView>("ScrollView");
    require<engine::Panel>("PanelLevel");
    panelMoveTitle_ = require<engine::Node>("PanelMoveTitle");
    panelTitle_ = require<engine::Panel>("PanelTitle");
    require<engine::BitmapText>("Text_Adventure");
    pageIndicator_ = require<engine::Panel>("PageIndicator");
    contentIndicators_ = require<engine::Node>("ContentNodeIndicators");
    nodeIndicator_ = require<engine::Panel>("NodeIndicator");
    require<engine::Image>("indicator1");
    touchPanel_ = require<engine::Panel>("TouchPanel");
    arrowLeft_ = require<engine::Panel>("ArrowLeft");
    arrowRight_ = require<engine::Panel>("ArrowRight");
    backButton_ = require<engine::Panel>("Panel_Atras");
    pointsPanel_ = require<engine::Panel>("Panel_Puntu");
    noWorlds_ = require<engine::Panel>("Panel_NoWorlds");
    noWorldsText_ = require<engine::Text>("Text_NoWorlds");
    moreLevels_ = require<engine::BitmapText>("Text_MoreLevels");

    infoLevel_ = require<engine::Panel>("Panel_InfoLevel");
    imageIcon_ = require<engine::Panel>("Panel_Image_Icon");
    scoreLabel_ = require<engine::BitmapText>("Texto_Puntuacion");
    panelStars_[0] = require<engine::Panel>("Panel_Estrella1");
    panelStars_[1] = require<engine::Panel>("Panel_Estrella2");
    panelStars_[2] = require<engine::Panel>("Panel_Estrella3");
    energyNeededLabel_ = require<engine::BitmapText>("Texto_Energia_Necesaria");
    energyOwnedLabel_ = require<engine::BitmapText>("Texto_Tienes_Energia");
    countdownLabel_ = require<engine::Text>("Texto_Tiempo");
    worldLevelLabel_ = require<engine::BitmapText>("Texto_Mundo");
    testsLabel_ = require<engine::BitmapText>("Texto_Pruebas");
    playButton_ = require<engine::Panel>("Panel_Jugar");
    cancelButton_ = require<engine::Panel>("Panel_Cancelar");
    help_ = require<engine::Panel>("Panel_Help");
    tutorialBackdrop_ = require<engine::Panel>("Panel_Tutorial");
    listTutorial_ = require<engine::Panel>("Panel_Tutorial_Niveles");
    panelTutorial_ = require<engine::Panel>("Panel_Tutorial_Prueba");
    energy_.bind(getRoot(), energyOwnedLabel_, countdownLabel_,
                 require<engine::BitmapText>("Texto_Proxima_Pila"));
}

void Niveles::addGUIElements() {
    fillList();
}

void Niveles::fillList() {
    world_ = WorldData::load();
    // Leaving here keeps lastReachablePage_ at -1, which makes adjustGUI show the no-worlds panel.
    if (!world_.isParsed()) {
        return;
    }
    const std::vector<WorldInfo>& worlds = world_.getWorlds();
    // Pristine copies: the first page and title are filled before the others are cloned.
    engine::RefPtr<engine::Node> pageTemplate(engine::cloneNode(page1_));
    engine::RefPtr<engine::Node> titleTemplate(engine::cloneNode(panelTitle_));
    const float pageWidth = page1_->getContentSize().width;
    const float titleWidth = panelTitle_->getContentSize().width;
    for (std::size_t i = 0; i < worlds.size(); ++i) {
        engine::Node* page = page1_;
        engine::Node* title = panelTitle_;
        if (i > 0) {
            page = engine::cloneNode(pageTemplate.get());
            title = engine::cloneNode(titleTemplate.get());
            panelMove_->addChild(page);
            panelMoveTitle_->addChild(title);
        }
        // Pages and titles lie in two parallel strips, world i starting i widths to the right, so
        // moving the strip's parent by one width changes the page.
        page->setPosition(static_cast<float>(i) * pageWidth, 0.0f);
        title->setPosition(static_cast<float>(i) * titleWidth, 0.0f);
        pages_.push_back(page);
        titles_.push_back(title);
        fillWorld(i, page, title);
    }
    // The last world's list ends with the promise of more, in the gap under its last entry.
    if (!lists_.empty() && lists_.back() != nullptr) {
        // The footer is held by a reference while it changes parents: removal from the old one
        // could otherwise release the last hold on it. Cleanup is off so that it arrives with its
        // actions and listeners intact.
        engine::RefPtr<engine::Node> footer(moreLevels_->getParent());
        footer->removeFromParentAndCleanup(false);
        footer->setPosition(0.0f, 0.0f);
        footer->setVisible(true);
        lists_.back()->addChild(footer.get());
    }
    buildPageIndicator();
    // A stored page beyond the file's pages (a shorter file since) shows the last page.
    currentPage_ = std::clamp(currentPage_, 0, std::max(0, getPageCount() - 1));
    if (lastReachablePage_ >= 0) {
        // The colour stored in the preferences is that of the furthest reachable world, while the
        // screen itself takes the colour of the page shown. With three reachable worlds and page 0
        // open, world 3's colour is saved and world 1's is used here.
        int furthest = worldColors_[static_cast<std::size_t>(lastReachablePage_)];
        if (GUIColorTheme::isValidCombinationIndex(furthest)) {
            prefs_.setColor(furthest);
        }
        setCurrentTheme(currentPage_);
    }
}

// Fills one page and its title. Every path adds exactly one element to lists_, worldColors_ and
// listHeights_, even when the page lacks its list or has no levels, because adjustGUI and the
// paging code use the same index in all of them.
void Niveles::fillWorld(std::size_t world, engine::Node* page, engine::Node* title) {
    const WorldInfo& info = world_.getWorlds()[world];
    auto* list =
        dynamic_cast<engine::ScrollView*>(Utilities::getChildByNameRecursive(page, "ScrollView"));
    lists_.push_back(list);
    worldColors_.push_back(info.color);
    if (auto* label = dynamic_cast<engine::BitmapText*>(
            Utilities::getChildByNameRecursive(title, "Text_Adventure"))) {
        label->setString(std::to_string(world + 1) + " - " + LanguageManager::getString(info.name));
    }
    auto* entryTemplate =
        dynamic_cast<engine::Widget*>(Utilities::getChildByNameRecursive(page, "PanelLevel"));
    if (list == nullptr || entryTemplate == nullptr) {
        listHeights_.push_back(0.0f);
        return;
    }
    const std::size_t count = info.levels.size();
    const float h = entryTemplate->getContentSize().height;
    const float listWidth = list->getContentSize().width;
    // One gap above the first entry and one below each. With entries 100 high, a spacing of 10 and
    // three levels this gives 10 + 3 * 110 = 340.
    const float contentHeight = kEntrySpacing + static_cast<float>(count) * (h + kEntrySpacing);
    list->setInnerContainerSize({listWidth, contentHeight});
    if (count == 0) {
        entryTemplate->removeFromParent();
        listHeights_.push_back(contentHeight);
        return;
    }
    // Copied before the first entry is filled; otherwise each later clone would carry the first
    // level's icon, number and tags.
    engine::RefPtr<engine::Node> pristine(engine::cloneNode(entryTemplate));
    const WorldData::ScoreLookup scoreOf = [this](const std::string& id) {
        return prefs_.getScoreByLevel(id);
    };
    for (std::size_t j = 1; j <= count; ++j) {
        const LevelData& level = info.levels[j - 1];
        // The first level uses the template already in the list, so only the later entries are
        // cloned here and added at the end of the loop.
        auto* entry = j == 1 ? entryTemplate
                             : static_cast<engine::Widget*>(engine::cloneNode(pristine.get()));
        entry->setAnchorPoint({0.5f, 0.0f});
        // The anchor is at the foot, so y is the entry's lower edge. In a content height of 340
        // with steps of 110 the entries stand at 230, 120 and 10: level 1 on top, one spacing left
        // under the last.
        entry->setPosition(listWidth * 0.5f,
                           contentHeight - static_cast<float>(j) * (h + kEntrySpacing));

        // A level the check found faulty stays closed rather than failing mid-game.
        const bool unlocked = level.valid && WorldData::isLevelUnlocked(level, scoreOf);
        // Counts a world as reachable when its first level is open. Starting from -1, two such
        // worlds give 1, the index of the second page; this reading as an index needs the
        // reachable worlds to come first in the file.
        if (j == 1 && unlocked) {
            ++lastReachablePage_;
        }
        engine::Image* icon =
            engine::Image::create(unlocked ? WorldData::levelIcon(level.types, level.command)
                                           : std::string(WorldData::kLockedIcon));
        icon->setOpacity(255);
        icon->setTag(1);
        // The name has to be set before the marking below, which uses it to leave the icon open to
        // adaptation while the rest of the entry is marked.
        icon->setName(kIconName);
        if (engine::Node* holder = Utilities::getChildByNameRecursive(entry, "PanelImageLevel")) {
            holder->addChild(icon);
        }
        if (auto* number = dynamic_cast<engine::BitmapText*>(
                Utilities::getChildByNameRecursive(entry, "Text_NumeroNivel"))) {
            number->setString(std::to_string(j));
        }
        Utilities::callFunctionOnChildren(
            entry,
            [](engine::Node* n) {
                if (n->getName() != kIconName) {
                    markDoNotAdapt(n);
                }
            },
            true);

        // Worked out once and carried in Entry too, so the stars in the list and those in the
        // panel are measured against the same score.
        const int reference = WorldData::referenceScore(level);
        lightStars(Utilities::getChildByNameRecursive(entry, "Estrella1"),
                   Utilities::getChildByNameRecursive(entry, "Estrella2"),
                   Utilities::getChildByNameRecursive(entry, "Estrella3"),
                   prefs_.getScoreByLevel(level.id), reference);
        // Comes after the icon was added, so the icon's tag 1 turns into 2 along with the rest and
        // it keeps its contrast with the inverted entry.
        if (isMix(level.types)) {
            swapThemeTags(entry);
        }
        if (unlocked) {
            // The level is copied into the listener, which therefore does not depend on the vector
            // being walked. The entry is captured as a plain pointer since the listener belongs to
            // it; a counted reference would keep the entry alive through itself.
            Entry data{level, info.name, reference};
            entry->addTouchEventListener([this, entry, data](engine::Ref*, TouchType type) {
                touchEntry(entry, data, type);
            });
        } else {
            entry->setTouchEnabled(false);
        }
        // Renamed last, giving PanelLevel1, PanelLevel2 and so on. The numbers start again in each
        // world, so such a name is unique within its list but not on the whole screen.
        entry->setName(entry->getName() + std::to_string(j));
        if (j > 1) {
            list->addChild(entry);
        }
    }
    listHeights_.push_back(contentHeight);
}

// Makes one dot for each reachable page, not for each world in the file; with lastReachablePage_
// at -1 the loop adds none.
void Niveles::buildPageIndicator() {
    const float w = nodeIndicator_->getContentSize().width;
    const int last = lastReachablePage_;
    engine::RefPtr<engine::Node> pristine(engine::cloneNode(nodeIndicator_));
    for (int k = 0; k <= last; ++k) {
        engine::Node* dot = nodeIndicator_;
        if (k > 0) {
            dot = engine::cloneNode(pristine.get());
            contentIndicators_->addChild(dot);
        }
        // Steps of two widths leave a gap as wide as a dot: with a width of 20 they stand at 0, 40
        // and 80.
        dot->setPosition(2.0f * w * static_cast<float>(k), 0.0f);
        if (engine::Node* lit = Utilities::getChildByNameRecursive(dot, "indicator1")) {
            lit->setOpacity(0);
        }
        dots_.push_back(dot);
    }
    // Centred under the pages: the row of dots is 2 N + 1 dot widths wide.
    contentIndicators_->setAnchorPoint({0.5f, 0.5f});
    contentIndicators_->setPositionX(contentIndicators_->getPositionX() -
                                     (2.0f * static_cast<float>(last) - 1.0f) * w / 2.0f);
    contentIndicators_->setAnchorPoint({0.0f, 0.0f});
}

void Niveles::localizeGUI() {
    const std::pair<const char*, const char*> captions[] = {
        {"Text_Atras", "Back"},
        {"Text_Atras2", "Back"},
        {"Texto_Puntuacion_Maxima", "MaxScore"},
        {"Texto_Jugar", "Play"},
        {"Text_MoreLevels", "MoreLevels"},
        {"Text_Test", "Test"},
        {"Text_World", "World"},
        {"Text_Use_Battery", "UseBattery"},
        {"Text_LevelOfScore", "LevelOfScore"},
        {"Text_Your_Energy", "YourEnergy"},
        {"Texto_Proxima_Pila", "NextBatteryIn"},
        {"Text_Type_Level", "LevelType"},
        {"Text_Titulo", "Adventure"},
        {"Text_Tutorial_Niveles", "TutorialLevels"},
        {"Text_Tutorial_Prueba", "TutorialLevelPanel"},
    };
    for (const auto& [name, key] : captions) {
        // A name that the layout lacks gives null, both casts fail and the caption is skipped. The
        // two casts are needed because captions come as bitmap text and as plain text.
        engine::Node* label = find(name);
        if (auto* bitmap = dynamic_cast<engine::BitmapText*>(label)) {
            bitmap->setString(LanguageManager::getString(key));
        } else if (auto* text = dynamic_cast<engine::Text*>(label)) {
            text->setString(LanguageManager::getString(key));
        }
    }
}

void Niveles::adjustGUI() {
    countdownLabel_->setString("");
    if (lastReachablePage_ >= 0) {
        setCurrentTheme(currentPage_);
    }
    // With no reachable world this compares 0 with -1, so the right arrow goes as well. The arrows
    // vanish at once here, whereas arrowCheckBefore fades them.
    if (currentPage_ >= lastReachablePage_) {
        arrowRightDisable();
    }
    if (currentPage_ <= 0) {
        arrowLeftDisable();
    }
    pageIndicator_->setOpacity(0);
    Screen::adjustGUI();

    engine::Node* iconRow = imageIcon_->getParent();
    iconRow->setPositionY(iconRow->getPositionY() * Utilities::designToRealScaleRatio - 20.0f);

    const float windowWidth = engine::Director::getInstance()->getVisibleSize().width;
    // Brings the stored page into view without a slide: page 2 in a window 720 wide puts both
    // strips at -1440. movePages computes its targets the same way, so the two must keep agreeing.
    panelMove_->setPositionX(-windowWidth * static_cast<float>(currentPage_));
    panelMoveTitle_->setPositionX(-windowWidth * static_cast<float>(currentPage_));

    // A list shorter than its stretched view starts at the top of the view, not at its foot.
    for (std::size_t i = 0; i < lists_.size(); ++i) {
        engine::ScrollView* list = lists_[i];
        if (list == nullptr) {
            continue;
        }
        // The inner container may be taller than the entries need. If it is 500 high and they were
        // laid out for 340, each rises by 160, and the first is again one spacing below the top.
        const float extra = list->getInnerContainerSize().height - listHeights_[i];
        if (extra > 0.0f) {
            for (engine::Node* entry : list->getInnerContainer()->getChildren()) {
                entry->setPositionY(entry->getPositionY() + extra);
            }
        }
        list->jumpToTop();
    }

    // Clears the panel's enabled flag as well as its opacity, so isPanelOpen answers false until a
    // level is chosen.
    beforeLevelHide(false);
    hideNode(tutorialBackdrop_);
    hideNode(listTutorial_);
    hideNode(panelTutorial_);
    if (lastReachablePage_ < 0) {
        showNoWorlds();
    }
}

void Niveles::showNoWorlds() {
    arrowLeftDisable();
    arrowRightDisable();
    page1_->setVisible(false);
    for (engine::Node* title : titles_) {
        title->setVisible(false);
    }
    // Hidden by itself as well, because titles_ is empty when the world data could not be read.
    panelTitle_->setVisible(false);
    noWorlds_->setVisible(true);
    Utilities::setFittedText(noWorldsText_, LanguageManager::getString(kNoWorldsKey));
}

void Niveles::addListeners() {
    bindButton(backButton_, Sound::Back, [] { Screen::back(); });
    bindButton(cancelButton_, Sound::Back, [this] { closePanel(); });
    bindButton(playButton_, [this] { checkAndPlayButton(); });
    bindButton(help_, [this] { helpButton(); });
    // Both helps share this backdrop, so a tap hides the two without asking which one was open.
    tutorialBackdrop_->addTouchEventListener([this](engine::Ref*, TouchType type) {
        if (type != TouchType::ENDED) {
            return;
        }
        buttonSound();
        hideNode(tutorialBackdrop_);
        hideNode(panelTutorial_);
        hideNode(listTutorial_);
    });
    // The arrow is inverted only if a move is possible. A cancelled touch restores the colours
    // here; a finished one has them restored by arrowMoveLeft, which is told that it was called by
    // the button.
    arrowLeft_->addTouchEventListener([this](engine::Ref*, TouchType type) {
        if (type == TouchType::BEGAN && currentPage_ > 0) {
            invertThemeColors(arrowLeft_);
        } else if (type == TouchType::CANCELED) {
            applyThemeColors(arrowLeft_);
        } else if (type == TouchType::ENDED) {
            buttonSound();
            arrowMoveLeft(true);
        }
    });
    arrowRight_->addTouchEventListener([this](engine::Ref*, TouchType type) {
        if (type == TouchType::BEGAN && currentPage_ < lastReachablePage_) {
            invertThemeColors(arrowRight_);
        } else if (type == TouchType::CANCELED) {
            applyThemeColors(arrowRight_);
        } else if (type == TouchType::ENDED) {
            buttonSound();
            arrowMoveRight(true);
        }
    });
}

void Niveles::touchListeners() {
    swipe_ = engine::EventListenerTouchOneByOne::create();
    swipe_->setSwallowTouches(false);
    // The touch has to be claimed here, or the moved and ended callbacks would not be called for
    // it. Swallowing is off so that the lists and their entries still receive the same touch.
    swipe_->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    swipe_->onTouchMoved = [this](engine::Touch* touch, engine::Event*) {
        if (!movesAllowed_) {
            return;
        }
        const engine::Vec2 d = touch->getDelta();
        // Measures the movement since the last event, not since the touch began, so a slow drag
        // does not turn the page. It must also be at least as wide as it is high: (30, 40) is left
        // to the list as scrolling.
        if (std::fabs(d.x) > kSwipeThreshold && std::fabs(d.x) >= std::fabs(d.y)) {
            if (d.x > 0.0f) {
                arrowMoveLeft(false);
            } else {
                arrowMoveRight(false);
            }
            // Keeps the list from scrolling with the rest of the same drag. The lists stay off
            // until the finger lifts, even where there was no page to move to.
            for (engine::ScrollView* list : lists_) {
                if (list != nullptr) {
                    list->setTouchEnabled(false);
                }
            }
        }
    };
    auto retake = [this](engine::Touch*, engine::Event*) {
        for (engine::ScrollView* list : lists_) {
            if (list != nullptr) {
                list->setTouchEnabled(true);
            }
        }
    };
    // Both endings need it: after a cancelled touch the lists would otherwise remain deaf.
    swipe_->onTouchEnded = retake;
    swipe_->onTouchCancelled = retake;
    touchPanel_->setSwallowTouches(false);
    page1_->getEventDispatcher()->addEventListenerWithSceneGraphPriority(swipe_.get(), touchPanel_);
}

void Niveles::touchEntry(engine::Widget* entry, const Entry& data, TouchType type) {
    switch (type) {
        case TouchType::BEGAN:
            invertThemeColors(entry);
            break;
        // The first movement takes the pressed look away, but a release that still reaches the
        // entry opens it all the same.
        case TouchType::MOVED:
        case TouchType::CANCELED:
            applyThemeColors(entry);
            break;
        case TouchType::ENDED:
            applyThemeColors(entry);
            // A touch that swiped the pages away does not open what it began on.
            if (movesAllowed_) {
                buttonSound();
                openPanel(data);
            }
            break;
    }
}

// --- paging ----------------------------------------------------------------------------------

void Niveles::arrowMoveLeft(bool fromButton) {
    // Done before the checks below, since the pressed look has to go even when the move is
    // refused.
    if (fromButton) {
        applyThemeColors(arrowLeft_);
    }
    // The guard for button and swipe alike. It also keeps the target inside the lists and colours
    // that movePages indexes without a check of its own.
    if (currentPage_ <= 0 || !movesAllowed_) {
        return;
    }
    movePages(currentPage_ - 1, "left");
}

void Niveles::arrowMoveRight(bool fromButton) {
    if (fromButton) {
        applyThemeColors(arrowRight_);
    }
    if (currentPage_ >= lastReachablePage_ || !movesAllowed_) {
        return;
    }
    movePages(currentPage_ + 1, "right");
}

void Niveles::movePages(int target, const std::string& direction) {
    // Read first, because arrowCheckBefore changes currentPage_ and the list being left is still
    // needed at the end of the slide.
    const int left = currentPage_;
    const float x =
        -engine::Director::getInstance()->getVisibleSize().width * static_cast<float>(target);
    lockMoves();
    arrowCheckBefore(direction);
    engine::ScrollView* leftList = lists_[static_cast<std::size_t>(left)];
    // Only this strip's action carries the closing callback: the old list returns to its top once
    // it is out of view, and moves are allowed again. The titles run an equal action beside it, so
    // duration and easing must be changed in both.
    panelMove_->runAction(engine::Sequence::create(
        engine::EaseInOut::create(engine::MoveTo::create(kPageMoveSeconds, {x, 0.0f}), kEaseRate),
        engine::CallFunc::create([this, leftList, direction] {
            if (leftList != nullptr) {
                leftList->jumpToTop();
            }
            unlockMoves();
            arrowCheckAfter(direction);
        })));
    panelMoveTitle_->runAction(
        engine::EaseInOut::create(engine::MoveTo::create(kPageMoveSeconds, {x, 0.0f}), kEaseRate));
    // Neighbouring worlds of the same colour skip the recolouring. Otherwise it runs after its own
    // delay, and by then currentPage_ already names the target page.
    if (worldColors_[static_cast<std::size_t>(target)] !=
        worldColors_[static_cast<std::size_t>(left)]) {
        panelMove_->runAction(engine::Sequence::create(
            engine::DelayTime::create(kThemeSwitchSeconds), engine::CallFunc::create([this] {
                setCurrentTheme(currentPage_);
                applyThemeColors(getRoot());
            })));
    }
}

void Niveles::arrowCheckBefore(const std::string& direction) {
    // The page number changes as the slide starts, not when it ends, so the dots, the arrows and
    // the delayed theme switch all see the target. Calling this twice for one move would skip a
    // page.
    currentPage_ += direction == "left" ? -1 : 1;
    fadeTo(pageIndicator_, 255);
    for (std::size_t k = 0; k < dots_.size(); ++k) {
        fadeTo(Utilities::getChildByNameRecursive(dots_[k], "indicator1"),
               static_cast<int>(k) == currentPage_ ? 255 : kDimDot);
    }
    // An arrow with nowhere left to go is switched off as it fades, because opacity alone would
    // not stop it taking touches. Arriving at the last of three pages fades the right one out and
    // the left one in.
    if (currentPage_ < lastReachablePage_) {
        fadeTo(arrowRight_, 255);
    } else {
        arrowRight_->setEnabled(false);
        fadeTo(arrowRight_, 0);
    }
    if (currentPage_ > 0) {
        fadeTo(arrowLeft_, 255);
    } else {
        arrowLeft_->setEnabled(false);
        fadeTo(arrowLeft_, 0);
    }
}

void Niveles::arrowCheckAfter(const std::string& direction) {
    if (direction == "left") {
        arrowRight_->setEnabled(currentPage_ < lastReachablePage_);
    } else {
        arrowLeft_->setEnabled(currentPage_ > 0);
    }
    // The dots are shown during a move and fade away again once it has ended.
    for (engine::Node* dot : dots_) {
        fadeTo(Utilities::getChildByNameRecursive(dot, "indicator1"), 0);
    }
    fadeTo(pageIndicator_, 0);
}

// Turns off every way to start a second move during a slide: the arrows, touches passing through
// the panel, and the flag the swipe, arrow and entry handlers test. Each call must be matched by
// unlockMoves, here from the slide's callback, or the screen stops paging and opening levels.
void Niveles::lockMoves() {
    arrowLeft_->setEnabled(false);
    arrowRight_->setEnabled(false);
    touchPanel_->setSwallowTouches(true);
    if (swipe_) {
        // swipe_ is null from setUpState until touchListeners has run.
        swipe_->setSwallowTouches(true);
    }
    movesAllowed_ = false;
}

void Niveles::unlockMoves() {
    // Only an arrow that can move takes touches: a hidden one never clicks.
    arrowLeft_->setEnabled(currentPage_ > 0);
    arrowRight_->setEnabled(currentPage_ < lastReachablePage_);
    touchPanel_->setSwallowTouches(false);
    if (swipe_) {
        swipe_->setSwallowTouches(false);
    }
    movesAllowed_ = true;
}

void Niveles::arrowLeftDisable() {
    arrowLeft_->setEnabled(false);
    arrowLeft_->setOpacity(0);
}

void Niveles::arrowRightDisable() {
    arrowRight_->setEnabled(false);
    arrowRight_->setOpacity(0);
}

void Niveles::setCurrentTheme(int page) {
    // Pages without a colour, such as any page when the world data was not read, leave the theme
    // in use unchanged.
    if (page < 0 || page >= static_cast<int>(worldColors_.size())) {
        return;
    }
    GUIColorTheme::useCombination(worldColors_[static_cast<std::size_t>(page)]);
}

// --- level panel -----------------------------------------------------------------------------

bool Niveles::isPanelOpen() const {
    // The enabled flag is the record of whether the panel is open; the back key and the help
    // button both rely on it, so hiding the panel by opacity alone would mislead them.
    return infoLevel_ != nullptr && infoLevel_->isEnabled();
}

void Niveles::lightStars(engine::Node* star1, engine::Node* star2, engine::Node* star3, int score,
                         int referenceScore) const {
    // The stars fill from the left: a count of 2 lights the first two and dims the third. A star
    // missing from the layout is passed over.
    const int lit = WorldData::litStars(score, referenceScore);
    engine::Node* stars[] = {star1, star2, star3};
    for (int k = 0; k < 3; ++k) {
        if (stars[k] != nullptr) {
            stars[k]->setOpacity(k < lit ? kLitStar : kDimStar);
        }
    }
}

void Niveles::openPanel(const Entry& data) {
    const LevelData& level = data.level;
    Utilities::setFittedText(scoreLabel_, std::to_string(prefs_.getScoreByLevel(level.id)));

    std::string picture;
    const bool mix = isMix(level.types);
    // A mix wins over everything else. NUMBERS with ADD shows the sum picture, NUMBERS with
    // another command the numbers picture, and any other type its own picture whatever the
    // command.
    if (mix) {
        picture = iconFor("MIX");
    } else if (level.types == "NUMBERS" && isArithmetic(level.command)) {
        picture = iconFor(level.command);
    } else {
        picture = iconFor(level.types);
    }
    // The previous level's picture goes first, or the new one would lie on top of it.
    imageIcon_->removeAllChildren();
    engine::Image* icon = engine::Image::create(picture);
    // Picture and holder take opposite tags so that they stand out from each other; a mix
    // exchanges the two, matching its inverted entry in the list. The tags must be set before the
    // children are coloured below.
    icon->setTag(mix ? 2 : 1);
    imageIcon_->setTag(mix ? 1 : 2);
    Utilities::setFittedText(energyNeededLabel_, LevelId::isFree(level.id) ? "x0" : "x1");
    icon->setOpacity(255);
    imageIcon_->setAnchorPoint({0.5f, 0.5f});
    icon->setAnchorPoint({0.5f, 0.5f});
    const engine::Size holder = imageIcon_->getContentSize();
    icon->setPosition(holder.width * 0.5f, holder.height * 0.5f);
    imageIcon_->addChild(icon);
    Utilities::stretchNodeToFitParent(icon, 20.0f, false);

    // The world and level numbers from the id, and the level's length.
    if (const std::optional<LevelId> id = LevelId::parse(level.id)) {
        // An id of "0205" reads as "2 - 5", without the leading zeros.
        Utilities::setFittedText(worldLevelLabel_,
                                 std::to_string(id->world()) + " - " + std::to_string(id->level()));
    }
    Utilities::setFittedText(testsLabel_, std::to_string(level.tests));

    lightStars(panelStars_[0], panelStars_[1], panelStars_[2], prefs_.getScoreByLevel(level.id),
               data.referenceScore);
    for (engine::Node* child : infoLevel_->getChildren()) {
        applyThemeColors(child);
    }
    beforeLevelShow(false);
    setMinigameInfo(level.difficulty, level.difficultyStep, level.command, level.types, level.lives,
                    level.tests, level.time, level.id, data.worldName);
}

void Niveles::setMinigameInfo(int difficulty, int difficultyStep, std::string command,
                              std::string types, int lives, int tests, int time,
                              std::string levelId, std::string worldName) {
    // This copy outlives the panel's labels and is what the play button starts, so a new level
    // setting has to be carried through here as well as in checkAndPlayButton.
    selected_ = SelectedLevel{
        .difficulty = difficulty,
        .difficultyStep = difficultyStep,
        .command = std::move(command),
        .types = std::move(types),
        .lives = lives,
        .tests = tests,
        .time = time,
        .levelId = std::move(levelId),
        .worldName = std::move(worldName),
    };
}

void Niveles::beforeLevelShow(bool skip) {
    if (skip) {
        return;
    }
    showNode(infoLevel_);
    showNode(playButton_);
    showNode(cancelButton_);
    // The panel's help opens by itself until its key is marked done, separately from the list's
    // help.
    if (!prefs_.getBoolTutorialDone(kPanelTutorialKey)) {
        tutorial(false);
    }
    energy_.beforeShow();
    Utilities::setFittedText(energyOwnedLabel_, "x " + std::to_string(Energy::totalEnergy(prefs_)));
}

void Niveles::beforeLevelHide(bool skip) {
    if (skip) {
        return;
    }
    for (engine::Widget* node :
         {static_cast<engine::Widget*>(infoLevel_), playButton_, cancelButton_}) {
        node->setEnabled(false);
        node->setOpacity(0);
    }
    // The panel's energy display is stopped with it; beforeLevelShow prepares it again at the next
    // opening.
    energy_.stop();
}

void Niveles::closePanel() {
    imageIcon_->removeAllChildren();
    // Puts the holder back to its usual tag after a mix had turned it to 1.
    if (isMix(selected_.types)) {
        imageIcon_->setTag(2);
    }
    beforeLevelHide(false);
}

void Niveles::onBack() {
    if (isPanelOpen()) {
        // The back key closes no help, and the panel's help would be left over the list: it
        // waits for the tap that closes the help.
        if (panelTutorial_->isEnabled()) {
            return;
        }
        closePanel();
        return;
    }
    Screen::back();
}

void Niveles::checkAndPlayButton() {
    // The battery is settled before anything opens. When the answer is the shop, the method ends
    // with the panel still open and selected_ unchanged, so the player can press play again on
    // returning.
    if (Energy::spendBatteryToStart(prefs_, LevelId::parseOrQuick(selected_.levelId)) ==
        Energy::StartResult::OpenShop) {
        Navigation::openShop();
        return;
    }
    GameStart start;
    start.adventure = true;
    start.answeredTests = 0;
    start.difficulty = selected_.difficulty;
    start.difficultyStep = selected_.difficultyStep;
    start.command = selected_.command;
    start.types = selected_.types;
    start.lives = selected_.lives;
    start.tests = selected_.tests;
    // The level's time is a whole number in the world data, while the game counts it as a float.
    start.time = static_cast<float>(selected_.time);
    start.levelCode = selected_.levelId;
    Navigation::openGame(start, Navigation::GamePush::WithTransition);
}

void Niveles::helpButton() {
    // Explains what is in front: the level panel if it is open, the list otherwise.
    tutorial(!isPanelOpen());
}

void Niveles::tutorial(bool list) {
    // Panel and key are chosen by the same flag, so that each help is recorded under its own key.
    Screen::tutorial(tutorialBackdrop_, list ? listTutorial_ : panelTutorial_,
                     list ? kListTutorialKey : kPanelTutorialKey);
}
