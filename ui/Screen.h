// The common shape of every screen: a layer alone in its scene, built from a layout file by
// fixed steps, with the back key, the pressed look of buttons, the tutorial overlay and the
// scene-stack moves. A screen class writes only what is its own.
//
// Building steps, in this order (Screen::init runs them; a screen whose layout loads each
// time it enters the stage runs steps 2 to 5 from onEnter instead):
//   1. the layer itself;  2. the layout as the root node;  3. the back key;
//   4. setUpState();  5. setGUIPointers(), addGUIElements(), localizeGUI(), adjustGUI(),
//   addListeners().
// A missing layout file fails the building: the factory then destroys the screen and returns
// no scene.
#pragma once

#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/core/Events.h"
#include "engine/core/Scene.h"
#include "engine/core/Widget.h"
#include "engine/ui/BitmapText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "progress/PlayerPrefs.h"

class Screen : public engine::Layer {
  public:
    enum class LayoutLoad {
        AtCreation,  // built once, when the screen is created
        OnEnter,     // rebuilt every time the screen enters the stage
    };

    // A new screen of type T built by its steps, autoreleased; nullptr (and the screen
    // destroyed) when the building fails. For callers that set up the screen before pushing
    // it; sceneFor() then wraps it.
    template <class T, class... Args>
    static T* createScreen(Args&&... args) {
        T* screen = new (std::nothrow) T(std::forward<Args>(args)...);
        if (screen == nullptr) {
            return nullptr;
        }
        if (!screen->init()) {
            screen->release();
            return nullptr;
        }
        screen->autorelease();
        return screen;
    }
    // A new scene holding only this screen; nullptr for no screen.
    static engine::Scene* sceneFor(Screen* screen);
    // The scene factory of every screen: createScreen<T>() in a scene of its own.
    template <class T, class... Args>
    static engine::Scene* createScene(Args&&... args) {
        return sceneFor(createScreen<T>(std::forward<Args>(args)...));
    }

    // Runs the building steps (or, for OnEnter screens, only the layer and the back key).
    bool init();

    // Makes the layout loader attach every widget's custom-property text as a StringObject.
    // The start-up and every screen install it; installing again changes nothing.
    static void installLayoutHook();

    // Shown again: a screen that was on its way out is an ordinary screen once more.
    void onEnter() override;
    // Only the back keys reach onBack(), and only while the screen is the one on stage and not
    // on its way out; every other key is ignored.
    void onKeyReleased(engine::KeyCode code, engine::Event* event) final;

    engine::Node* getRoot() const { return root_; }

    // The texts are in another language now: every screen writes its texts again (and fits
    // them) the next time it enters the stage; the caller does so for the running one.
    static void textsChanged();

    // --- scene moves ------------------------------------------------------------------------
    // Push over the current screen through a tiled fade from the top-right corner, 0.7 s.
    static void pushWithTransition(engine::Scene* scene);
    // Push with no transition (the game screen from the main menu).
    static void pushWithoutTransition(engine::Scene* scene);
    // Back to the screen beneath through a tiled fade of 0.5 s (back button, back key).
    static void back();
    // Back to the screen beneath through a cross-fade of 0.5 s (home button of the game).
    static void home();
    // Remove the running screen without a transition, showing the new top.
    static void popWithoutTransition();

    // --- shared look ------------------------------------------------------------------------
    // Visible, enabled, at the given opacity / invisible, disabled, transparent.
    static void showNode(engine::Node* node, std::uint8_t opacity = 255);
    static void hideNode(engine::Node* node);

    // The pressed look of a button for one touch phase: began inverts the theme colours of the
    // button and all its descendants, cancelled restores them, ended restores them when
    // restoreOnEnd is set. True for ended: the caller then plays its sound and acts.
    static bool pressedLook(engine::Node* button, engine::Widget::TouchEventType type,
                            bool restoreOnEnd = true);
    // The theme colours of node and all its descendants.
    static void applyThemeColors(engine::Node* node);
    static void invertThemeColors(engine::Node* node);

  protected:
    // layoutFile names the screen's layout ("Game.csb", ...).
    Screen(std::string layoutFile, LayoutLoad load);

    // Step 4: state of the screen's own, after the root exists and before the GUI steps;
    // false fails the building.
    virtual bool setUpState() { return true; }
    virtual void setGUIPointers() = 0;
    virtual void addGUIElements() {}
    virtual void localizeGUI() {}
    // localizeGUI() again after the building, each label then fitted as the adaptation fits it
    // (its font size, its parent's width), where it stands.
    void relocalizeGUI();
    // The common part: every node under the root (not the root itself) adapted to the
    // screen, then coloured by its tag. Overrides call it first, then place their own nodes.
    virtual void adjustGUI();
    virtual void addListeners() {}
    // The back key was released: by default the same as a back button.
    virtual void onBack();

    void buttonSound() const;
    void backSound() const;

    // The screen is on its way out (a timed move to another screen, or the end of the
    // application): until it enters the stage again it takes no back key and no new touch,
    // and a button touched before ends as a cancelled touch, so nothing can start a second
    // way out or cover the screen.
    void beginLeaving();
    bool isLeaving() const { return leavingBlocker_ != nullptr; }

    // The overlay of a tutorial: the backdrop at opacity 170, the page shown, and the key
    // recorded as seen ("" records nothing, for screens that record it on dismissal).
    void tutorial(engine::Node* backdrop, engine::Node* page, const std::string& key);
    // A touch that ends on the backdrop hides it and the page; true when it ended.
    static bool tapButton(engine::Widget::TouchEventType type, engine::Node* backdrop,
                          engine::Node* page);

    // Looks a name up under the root (getChildByNameRecursive).
    engine::Node* find(std::string_view name) const;
    template <class T>
    T* find(std::string_view name) const {
        return dynamic_cast<T*>(find(name));
    }

    // The node of that name and kind under the root, for the building steps. A missing node,
    // or one of another kind, fails the building: one line such as
    // `Game.csb: no Panel "Panel_4"` and the screen is not shown. Returns nullptr then; the
    // steps after the failing one do not run, so a handle is never used empty.
    template <class T>
    T* require(std::string_view name) {
        T* node = find<T>(name);
        if (node == nullptr) {
            failBuilding(std::string("no ") + kindOf<T>() + " \"" + std::string(name) + "\"");
        }
        return node;
    }
    // Fails the building with one line naming the layout (what: the rest of the line).
    void failBuilding(const std::string& what);
    bool buildingFailed() const { return buildingFailed_; }

    // --- buttons ----------------------------------------------------------------------------
    enum class Sound { Button, Back, None };
    // Binds a button to its pressed look, its sound and its action: began inverts its theme
    // colours, cancelled restores them, ended restores them, plays the sound and then runs
    // action. With keepPressed the colours stay inverted after the touch ends (the screen
    // colours the button again itself).
    struct ButtonOptions {
        Sound sound = Sound::Button;
        bool keepPressed = false;
    };
    void bindButton(engine::Widget* button, std::function<void()> action, ButtonOptions options);
    void bindButton(engine::Widget* button, std::function<void()> action) {
        bindButton(button, std::move(action), ButtonOptions{Sound::Button, false});
    }
    void bindButton(engine::Widget* button, Sound sound, std::function<void()> action) {
        bindButton(button, std::move(action), ButtonOptions{sound, false});
    }

    PlayerPrefs prefs_;

  private:
    // Steps 2 to 5; false when the layout is missing or bad, a required node is missing or
    // setUpState fails.
    bool buildLayout();

    template <class T>
    static const char* kindOf() {
        if constexpr (std::is_same_v<T, engine::Panel>) {
            return "Panel";
        } else if constexpr (std::is_same_v<T, engine::ScrollView>) {
            return "ScrollView";
        } else if constexpr (std::is_same_v<T, engine::Image>) {
            return "Image";
        } else if constexpr (std::is_same_v<T, engine::Text>) {
            return "Text";
        } else if constexpr (std::is_same_v<T, engine::BitmapText>) {
            return "BitmapText";
        } else if constexpr (std::is_same_v<T, engine::Button>) {
            return "Button";
        } else if constexpr (std::is_same_v<T, engine::Widget>) {
            return "widget";
        } else {
            return "node";
        }
    }

    std::string layoutFile_;
    LayoutLoad load_;
    engine::Node* root_ = nullptr;  // held by the tree
    // Over everything while the screen is leaving; held by the layer.
    engine::Widget* leavingBlocker_ = nullptr;
    bool buildingFailed_ = false;
    unsigned textsGeneration_ = 0;  // of the texts this screen wrote
};
