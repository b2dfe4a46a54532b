/*
 * Each unlock taken from takeToasts gets a card of its own, and the cards then play out by
 * themselves. showPending hands every card a start delay one card-length after the previous one,
 * and show fills in the layout, attaches it to the parent and runs a sequence that ends by
 * removing it. Nothing is remembered between calls, so a second call starts again at delay zero.
 */
#include "screens/achievements/AchievementToast.h"

#include "app/LanguageManager.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/ui/BitmapText.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutLoader.h"
#include "ui/Utilities.h"

namespace AchievementToast {

namespace {

// Counted inside kShownSeconds: 0.25 s in, 3.0 - 2 * 0.25 = 2.5 s at full strength, 0.25 s out.
constexpr float kFadeSeconds = 0.25f;
// Over the screen's own overlays (tutorials use 10 and 11).
constexpr int kZOrder = 50;

void show(engine::Node* parent, const Achievement& achievement, float delay) {
    engine::Node* root = engine::LayoutLoader::createNode("AchievementToast.csb");
    if (root == nullptr) {
        return;
    }
    root->setName(kNodeName);
    if (auto* picture =
            dynamic_cast<engine::Image*>(Utilities::getChildByNameRecursive(root, "Image_Logro"))) {
        picture->loadTexture(std::string(achievement.picture) + ".png");
    }
    if (auto* heading = dynamic_cast<engine::BitmapText*>(
            Utilities::getChildByNameRecursive(root, "Text_Logro_Titulo"))) {
        heading->setString(LanguageManager::getString("AchUnlocked"));
    }
    if (auto* title = dynamic_cast<engine::BitmapText*>(
            Utilities::getChildByNameRecursive(root, "Text_Logro_Nombre"))) {
        title->setString(LanguageManager::getString(achievement.title));
    }
    Utilities::callFunctionOnChildren(root, Utilities::adaptToScreenResolution, false);
    Utilities::callFunctionOnChildren(root, Utilities::setGUIColorByTag, false);
    // The card alone shows: the layout's root is only its frame.
    engine::Node* card = Utilities::getChildByNameRecursive(root, "Panel_Logro");
    card->setCascadeOpacityEnabled(true);
    // The sequence waits out `delay` first, and a card with any opacity would be seen during that
    // wait.
    card->setOpacity(0);
    parent->addChild(root, kZOrder);
    card->runAction(engine::Sequence::create({
        engine::DelayTime::create(delay),
        engine::FadeTo::create(kFadeSeconds, 255),
        engine::DelayTime::create(kShownSeconds - 2.0f * kFadeSeconds),
        engine::FadeTo::create(kFadeSeconds, 0),
        engine::CallFunc::create([root] { root->removeFromParent(); }),
    }));
}

}  // namespace

void showPending(engine::Node* parent) {
    if (parent == nullptr) {
        return;
    }
    float delay = 0.0f;
    for (const Achievement* achievement : Achievements::takeToasts()) {
        show(parent, *achievement, delay);
        // Each card starts as the one before it ends: three unlocks start at 0, 3 and 6 seconds.
        delay += kShownSeconds;
    }
}

}  // namespace AchievementToast
