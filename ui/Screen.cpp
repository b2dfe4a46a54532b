/*
 * Builds a screen from its layout file, connects its buttons and back key, and moves between
 * scenes. init() either runs buildLayout() at once or leaves it to onEnter(), and buildLayout()
 * calls the subclass's steps in a fixed order, stopping after the first one that reports a failure
 * through failBuilding(). leavingBlocker_ is both the touch shield and the state behind
 * isLeaving(): beginLeaving() sets it, onEnter() clears it, and the button and key handlers
 * consult it in between. A text counter shared by the screens tells a kept layout, when it enters,
 * whether its texts are out of date.
 */
#include "ui/Screen.h"

#include <cstdio>
#include <limits>
#include <utility>

#include "engine/core/Director.h"
#include "engine/core/Transition.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/LayoutLoader.h"
#include "ui/StringObject.h"
#include "ui/Utilities.h"

namespace {

constexpr float kPushSeconds = 0.7f;
constexpr float kBackSeconds = 0.5f;
constexpr std::uint8_t kBackdropOpacity = 170;

// Compared only for equality, so the number itself means nothing. A screen built at 0 that enters
// after one textsChanged() finds 1 and writes its texts again.
unsigned& textsGeneration() {
    static unsigned generation = 0;
    return generation;
}

}  // namespace

Screen::Screen(std::string layoutFile, LayoutLoad load)
    : layoutFile_(std::move(layoutFile)), load_(load) {}

// Has to be in place before createNode() loads a layout. Utilities later reads font sizes and the
// doNotAdapt and multiline markers from these user objects.
void Screen::installLayoutHook() {
    engine::LayoutLoader::setCustomPropertyHook([](engine::Node* node, const std::string& text) {
        node->setUserObject(StringObject::create(text));
    });
}

// Null passes through, so createScene() gives nullptr for a screen whose building failed instead
// of an empty scene. The screen becomes a direct child of the scene, which the parent test in
// onKeyReleased() relies on.
engine::Scene* Screen::sceneFor(Screen* screen) {
    if (screen == nullptr) {
        return nullptr;
    }
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(screen);
    return scene;
}

bool Screen::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    installLayoutHook();
    // A failed build makes init() false, and createScreen() then releases the screen. An OnEnter
    // screen passes init() without its layout having been looked at.
    if (load_ == LayoutLoad::AtCreation) {
        return buildLayout();
    }
    setKeyboardEnabled(true);
    return true;
}

bool Screen::buildLayout() {
    // An OnEnter screen builds repeatedly. A failure left over from an earlier entry would stop
    // this build after its first step and keep its message from being printed.
    buildingFailed_ = false;
    engine::Node* root = engine::LayoutLoader::createNode(layoutFile_);
    if (root == nullptr) {
        // A bad file has printed its own line; a missing one says nothing by itself.
        if (!engine::FileUtils::getInstance()->isFileExist(layoutFile_)) {
            failBuilding("missing");
        }
        return false;
    }
    root_ = root;
    addChild(root_);
    // The texts about to be written belong to this generation. Without the record, onEnter() would
    // localize a new layout a second time once textsChanged() had ever been called.
    textsGeneration_ = textsGeneration();
    setKeyboardEnabled(true);
    if (!setUpState()) {
        return false;
    }
    // Each step may fail through require(); the next one would use an empty handle.
    for (void (Screen::*step)() :
         {&Screen::setGUIPointers, &Screen::addGUIElements, &Screen::localizeGUI,
          &Screen::adjustGUI, &Screen::addListeners}) {
        (this->*step)();
        // The flag is looked at only between steps, so a step in which require() returned nullptr
        // still runs to its own end and must not use that handle.
        if (buildingFailed_) {
            return false;
        }
    }
    return true;
}

void Screen::failBuilding(const std::string& what) {
    // Only the first failure of a build is printed, so a step that misses three nodes still gives
    // one line.
    if (!buildingFailed_) {
        std::fprintf(stderr, "%s: %s\n", layoutFile_.c_str(), what.c_str());
    }
    buildingFailed_ = true;
}

// The listener holds plain pointers to the screen and the button, so it must not be called after
// either is gone. A null button binds nothing.
void Screen::bindButton(engine::Widget* button, std::function<void()> action,
                        ButtonOptions options) {
    if (button == nullptr) {
        return;
    }
    button->addTouchEventListener([this, button, action = std::move(action), options](
                                      engine::Ref*, engine::Widget::TouchEventType type) {
        // A touch that began before the screen started leaving ends as a cancelled one.
        if (isLeaving() && type == engine::Widget::TouchEventType::ENDED) {
            // pressedLook() then restores the colours and returns false, so neither the sound nor
            // the action follows.
            type = engine::Widget::TouchEventType::CANCELED;
        }
        if (!pressedLook(button, type, !options.keepPressed)) {
            return;
        }
        switch (options.sound) {
            case Sound::Button:
                buttonSound();
                break;
            case Sound::Back:
                backSound();
                break;
            case Sound::None:
                break;
        }
        // Calling an empty std::function would throw; a button bound without an action still
        // changes its look and makes its sound.
        if (action) {
            action();
        }
    });
}

void Screen::onEnter() {
    if (leavingBlocker_ != nullptr) {
        leavingBlocker_->removeFromParent();
        leavingBlocker_ = nullptr;
    }
    // Pointers a subclass took from the old root are stale from here until setGUIPointers() runs
    // again in buildLayout().
    if (load_ == LayoutLoad::OnEnter && root_ != nullptr) {
        root_->removeFromParent();
        root_ = nullptr;
    }
    engine::Layer::onEnter();
    if (load_ == LayoutLoad::OnEnter) {
        buildLayout();
    } else if (root_ != nullptr && textsGeneration_ != textsGeneration()) {
        // A layout built at creation is kept between visits, so only its texts have to catch up.
        relocalizeGUI();
    }
}

void Screen::textsChanged() {
    ++textsGeneration();
}

// After the subclass has written its texts, each label's text is passed back through
// setFittedText(), which resets the scale before shrinking. The full adaptation is not repeated,
// because it would multiply the y positions by the screen ratio once more.
void Screen::relocalizeGUI() {
    textsGeneration_ = textsGeneration();
    localizeGUI();
    Utilities::callFunctionOnChildren(
        root_,
        [](engine::Node* node) {
            if (auto* bitmap = dynamic_cast<engine::BitmapText*>(node)) {
                Utilities::setFittedText(bitmap, std::string(bitmap->getString()));
            } else if (auto* text = dynamic_cast<engine::Text*>(node)) {
                Utilities::setFittedText(text, std::string(text->getString()));
            }
        },
        false);
}

void Screen::onKeyReleased(engine::KeyCode code, engine::Event* /*event*/) {
    if (code != engine::KeyCode::Escape && code != engine::KeyCode::Backspace) {
        return;
    }
    // The parent is the screen's own scene, so the comparison fails while another scene is the
    // running one, such as a screen pushed on top.
    if (isLeaving() || getParent() != engine::Director::getInstance()->getRunningScene()) {
        return;
    }
    onBack();
}

void Screen::beginLeaving() {
    if (isLeaving()) {
        return;
    }
    engine::Director* director = engine::Director::getInstance();
    // Touch-enabled and swallowing, it takes every touch before the screen's own widgets and
    // listeners; it draws nothing.
    leavingBlocker_ = engine::Widget::create();
    leavingBlocker_->setName("leavingBlocker");
    // With the anchor in the lower-left corner, the visible origin and size make the blocker cover
    // the visible area.
    leavingBlocker_->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    leavingBlocker_->setPosition(director->getVisibleOrigin());
    leavingBlocker_->setContentSize(director->getVisibleSize());
    leavingBlocker_->setTouchEnabled(true);
    // The largest z order keeps it in front of children with lower orders, including those added
    // later.
    addChild(leavingBlocker_, std::numeric_limits<int>::max());
}

// The adaptation multiplies heights and y positions by the screen ratio, so it may run only once
// on the same nodes. Colouring by tag can be repeated.
void Screen::adjustGUI() {
    // The nodes under the root; the root itself keeps its layout size and colours (a screen
    // that wants the root coloured too does so itself).
    Utilities::callFunctionOnChildren(root_, Utilities::adaptToScreenResolution, false);
    Utilities::callFunctionOnChildren(root_, Utilities::setGUIColorByTag, false);
}

void Screen::onBack() {
    back();
}

void Screen::buttonSound() const {
    Utilities::playEffect("ButtonMono.wav");
}

void Screen::backSound() const {
    Utilities::playEffect("backButtonMono.wav");
}

// Gives nullptr while there is no root, so a lookup before the layout is built finds nothing.
engine::Node* Screen::find(std::string_view name) const {
    return Utilities::getChildByNameRecursive(root_, name);
}

// --- scene moves ----------------------------------------------------------------------------

void Screen::pushWithTransition(engine::Scene* scene) {
    // Null is ignored, so the result of a failed createScene() can be passed straight in and the
    // current screen stays.
    if (scene != nullptr) {
        engine::Director::getInstance()->pushScene(
            engine::TransitionFadeTR::create(kPushSeconds, scene));
    }
}

void Screen::pushWithoutTransition(engine::Scene* scene) {
    if (scene != nullptr) {
        engine::Director::getInstance()->pushScene(scene);
    }
}

namespace {

// The transition is built around the scene it reveals, so that scene is fetched before anything is
// popped.
template <class Transition>
void popShowingPrevious() {
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* previous = director->getPreviousScene();
    if (previous == nullptr) {
        director->popScene();  // the last screen: the application ends
        return;
    }
    director->popSceneShowing(Transition::create(kBackSeconds, previous));
}

}  // namespace

void Screen::back() {
    popShowingPrevious<engine::TransitionFadeTR>();
}

void Screen::home() {
    popShowingPrevious<engine::TransitionCrossFade>();
}

void Screen::popWithoutTransition() {
    engine::Director::getInstance()->popScene();
}

// --- shared look ----------------------------------------------------------------------------

void Screen::showNode(engine::Node* node, std::uint8_t opacity) {
    if (node == nullptr) {
        return;
    }
    node->setVisible(true);
    if (auto* widget = dynamic_cast<engine::Widget*>(node)) {
        widget->setEnabled(true);
    }
    // hideNode() leaves the opacity at 0, so making the node visible is not enough to show it
    // again.
    node->setOpacity(opacity);
}

void Screen::hideNode(engine::Node* node) {
    if (node == nullptr) {
        return;
    }
    node->setVisible(false);
    if (auto* widget = dynamic_cast<engine::Widget*>(node)) {
        widget->setEnabled(false);
    }
    node->setOpacity(0);
}

void Screen::applyThemeColors(engine::Node* node) {
    Utilities::callFunctionOnChildren(node, Utilities::setGUIColorByTag, true);
}

// The nodes keep their own tags, which is why applyThemeColors() can restore the look without any
// saved state.
void Screen::invertThemeColors(engine::Node* node) {
    Utilities::callFunctionOnChildren(node, Utilities::invertGUIColorsByTag, true);
}

bool Screen::pressedLook(engine::Node* button, engine::Widget::TouchEventType type,
                         bool restoreOnEnd) {
    using Type = engine::Widget::TouchEventType;
    switch (type) {
        case Type::BEGAN:
            invertThemeColors(button);
            return false;
        case Type::MOVED:
            return false;
        case Type::CANCELED:
            applyThemeColors(button);
            return false;
        case Type::ENDED:
            if (restoreOnEnd) {
                applyThemeColors(button);
            }
            return true;
    }
    return false;
}

void Screen::tutorial(engine::Node* backdrop, engine::Node* page, const std::string& key) {
    showNode(backdrop, kBackdropOpacity);
    showNode(page);
    if (!key.empty()) {
        // Recorded when the overlay appears, not when it is dismissed, so leaving the screen with
        // the page still open counts as seen.
        prefs_.setBoolTutorialDone(key, true);
    }
}

bool Screen::tapButton(engine::Widget::TouchEventType type, engine::Node* backdrop,
                       engine::Node* page) {
    // Earlier phases and a cancelled touch leave the overlay up.
    if (type != engine::Widget::TouchEventType::ENDED) {
        return false;
    }
    hideNode(backdrop);
    hideNode(page);
    return true;
}
