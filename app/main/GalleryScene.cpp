/*
 * Builds a demonstration scene that shows the engine's node kinds side by side, with samples that
 * move or answer to touch. The scene is cut into six rows from the top down, and the cards in them
 * take their sizes from the visible size read at creation. Small helpers make the panels, labels
 * and cards and scale nodes into their boxes. Two panels in the last row push a second page
 * through a transition, and that page pops itself through the same kind of transition.
 */
#include "app/main/GalleryScene.h"

#include <algorithm>
#include <string>

#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Transition.h"
#include "engine/ui/BitmapText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/ProgressTimer.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Shapes.h"
#include "engine/ui/Text.h"

namespace velomind {

using namespace engine;

namespace {

constexpr Color3B kPrimary{38, 132, 196};
constexpr Color3B kSecondary{246, 166, 35};
constexpr Color3B kCard{34, 38, 46};
constexpr Color3B kInk{236, 240, 244};
constexpr float kMargin = 16.0f;
constexpr const char* kNumbersFont = "geosanslight_number_roman_164.fnt";
constexpr const char* kDigitalFont = "digit_72.fnt";
constexpr const char* kCaptionFont = "caption_64.fnt";

// The anchor is the lower-left corner, so r.origin is where that corner sits in the parent's
// coordinates. The panel is already added to the parent when it is returned; callers only name it
// or fill it.
Panel* solidPanel(Node* parent, const Rect& r, Color3B color, std::uint8_t opacity = 255) {
    Panel* p = Panel::create();
    p->setBackGroundColorType(Panel::BackGroundColorType::SOLID);
    p->setBackGroundColor(color);
    p->setBackGroundColorOpacity(opacity);
    p->setAnchorPoint({0, 0});
    p->setContentSize(r.size);
    p->setPosition(r.origin);
    parent->addChild(p);
    return p;
}

// With the default anchor, at is the top-left corner of the text. Callers pass {0.5, 0.5} to
// centre it on the point and {1, 1} to hang it from its top-right corner.
Text* label(Node* parent, const std::string& s, Vec2 at, float size, Vec2 anchor = {0, 1}) {
    Text* t = Text::create(s, "", size);
    t->setTextColor(Color4B(kInk, 255));
    t->setAnchorPoint(anchor);
    t->setPosition(at);
    parent->addChild(t);
    return t;
}

// Scales a node uniformly to fill a box: the cards' boxes follow the screen's shape.
void fitInto(Node* node, float width, float height) {
    // The smaller ratio wins, so the whole node fits: 200 by 50 in a box of 100 by 100 gives
    // min(0.5, 2) = 0.5. A node without width or height keeps its scale, which avoids a division
    // by zero.
    const Size s = node->getContentSize();
    if (s.width <= 0 || s.height <= 0) {
        return;
    }
    node->setScale(std::min(width / s.width, height / s.height));
}

// Like fitInto, but never enlarges: a label keeps its font size where it fits.
void shrinkInto(Node* node, float width, float height) {
    // A node that fits keeps the scale it has, so a caller that fits the same node repeatedly must
    // reset the scale first.
    const Size s = node->getContentSize();
    if (s.width > width || s.height > height) {
        fitInto(node, width, height);
    }
}

// A card: dark background, caption in the top-left corner; returns the card.
Panel* card(Node* parent, const Rect& r, const std::string& title) {
    // The caption hangs from 6 below the top edge. Callers keep their content clear of it by
    // taking some 30 to 60 off the card's height.
    Panel* c = solidPanel(parent, r, kCard);
    label(c, title, {10, r.size.height - 6}, 20);
    return c;
}

void pushSecondPage(bool crossFade);

// The second page: a plain screen to go to and come back from through a transition.
Scene* createSecondPage(bool crossFade) {
    Scene* scene = Scene::create();
    const Size v = Director::getInstance()->getVisibleSize();
    solidPanel(scene, {0, 0, v.width, v.height}, crossFade ? kSecondary : kPrimary);
    Text* title = label(scene, crossFade ? "Cross-fade" : "Tiled fade from the top-right",
                        {v.width / 2, v.height * 0.62f}, 34, {0.5f, 0.5f});
    title->setName("Text_PageTitle");
    label(scene, "Escape, Backspace or tap Back to return", {v.width / 2, v.height * 0.55f}, 22,
          {0.5f, 0.5f});
    // Half of the 240 width is taken off the middle to centre the panel; its label stands at {120,
    // 45}, the middle of 240 by 90.
    Panel* back = solidPanel(scene, {v.width / 2 - 120, v.height * 0.35f, 240, 90}, kCard);
    back->setName("Panel_Back");
    label(back, "Back", {120, 45}, 32, {0.5f, 0.5f});

    // Shared by the Back panel and the keys. It captures crossFade by value because both run it
    // after this function has returned.
    auto goBack = [crossFade] {
        Director* d = Director::getInstance();
        Scene* previous = d->getPreviousScene();
        // Without the transition test, a second tap or key during the fade would pop another
        // scene.
        if (previous == nullptr || d->isInTransition()) {
            return;
        }
        if (crossFade) {
            d->popSceneShowing(TransitionCrossFade::create(0.5f, previous));
        } else {
            d->popSceneShowing(TransitionFadeTR::create(0.5f, previous));
        }
    };
    back->addTouchEventListener([goBack](Ref*, Widget::TouchEventType type) {
        if (type == Widget::TouchEventType::ENDED) {
            goBack();
        }
    });
    // A layer that exists only to receive keys. It acts on release, and onBack has to be set
    // before a key can arrive.
    struct BackKeys : Layer {
        std::function<void()> onBack;
        void onKeyReleased(KeyCode code, Event*) override {
            if (code == KeyCode::Escape || code == KeyCode::Backspace) {
                onBack();
            }
        }
    };
    auto* keys = new BackKeys();
    keys->autorelease();
    keys->onBack = goBack;
    keys->setKeyboardEnabled(true);
    scene->addChild(keys);
    return scene;
}

void pushSecondPage(bool crossFade) {
    Director* d = Director::getInstance();
    // Tested before the page is built, so a tap during a transition creates no scene that would go
    // unused.
    if (d->isInTransition()) {
        return;
    }
    Scene* next = createSecondPage(crossFade);
    if (crossFade) {
        d->pushScene(TransitionCrossFade::create(0.7f, next));
    } else {
        d->pushScene(TransitionFadeTR::create(0.7f, next));
    }
}

// Panels 1-4 as the game's answer panels: tap them, or press keys 1-4 (keyboard.txt binds
// each key to a tap at the centre of its panel).
void addKeyboardPlay(Panel* c, Text* status) {
    const Size s = c->getContentSize();
    const float gap = 12;
    // Four panels need five gaps across, two at the edges and three between, and the height gives
    // up 48 for the caption and the bottom gap. In a card of 600 by 150 the sides could be (600 -
    // 60) / 4 = 135 or 150 - 48 = 102, so they are 102, and the group of 444 starts at x0 = 78.
    const float side = std::min((s.width - 5 * gap) / 4, s.height - 48);
    const float x0 = (s.width - (4 * side + 3 * gap)) / 2;
    // Counts from 1 because i is also the digit shown and the end of the panel's name; the
    // position uses i - 1.
    for (int i = 1; i <= 4; ++i) {
        Panel* p = solidPanel(c, {x0 + (i - 1) * (side + gap), 12, side, side}, kPrimary);
        p->setName("Panel_" + std::to_string(i));
        BitmapText* digit = BitmapText::create(std::to_string(i), kNumbersFont);
        digit->setAnchorPoint({0.5f, 0.5f});
        digit->setPosition({side / 2, side / 2});
        fitInto(digit, side * 0.6f, side * 0.6f);
        p->addChild(digit);
        // Pressed look as in the game: inverted colours while the touch is down.
        p->addTouchEventListener([p, digit, status, i](Ref*, Widget::TouchEventType type) {
            // Each event other than BEGAN puts the normal colours back, so no way of finishing a
            // touch needs its own branch. Only ENDED counts as a tap and changes the status.
            const bool down = type == Widget::TouchEventType::BEGAN;
            p->setBackGroundColor(down ? kInk : kPrimary);
            digit->setColor(down ? kPrimary : Color3B::WHITE);
            if (type == Widget::TouchEventType::ENDED) {
                status->setString("Panel_" + std::to_string(i) + " tapped");
            }
        });
    }
}

void addScrollList(Panel* c) {
    const Size s = c->getContentSize();
    ScrollView* list = ScrollView::create();
    list->setName("ScrollView_Gallery");
    list->setAnchorPoint({0, 0});
    list->setContentSize({s.width - 20, s.height - 40});
    list->setPosition({10, 8});
    list->setDirection(ScrollView::Direction::VERTICAL);
    list->setBackGroundColorType(Panel::BackGroundColorType::SOLID);
    list->setBackGroundColor({20, 22, 28});
    const int rows = 14;
    const float rowH = 34;
    // The rows need 14 * 34 = 476 in height, whatever the visible part of the list measures.
    list->setInnerContainerSize({s.width - 20, rows * rowH});
    // y grows upwards, so the first row gets the highest place: it starts at 13 * 34 + 17 = 459,
    // is 30 high and ends at 489, 13 above the container's 476. The last row starts at 17.
    for (int i = 0; i < rows; ++i) {
        // Rows start half a row above the top edge so the clipping shows at once.
        Panel* row = solidPanel(list, {0, (rows - 1 - i) * rowH + rowH / 2, s.width - 20, rowH - 4},
                                i % 2 == 0 ? Color3B{58, 66, 80} : Color3B{44, 50, 62});
        label(row, "Row " + std::to_string(i + 1), {10, rowH - 8}, 20);
    }
    c->addChild(list);
}

}  // namespace

// Returns the finished scene without running it. All positions are computed once from the visible
// size, so a later change of that size does not move anything.
Scene* createGalleryScene() {
    Scene* scene = Scene::create();
    Director* director = Director::getInstance();
    const Size v = director->getVisibleSize();

    // Rows as shares of the height left after the margins, so every screen shape fits.
    const float shares[] = {0.07f, 0.2f, 0.2f, 0.22f, 0.14f, 0.08f};
    // The shares add up to 0.91, not 1. Dividing by the total makes the rows fill the usable
    // height exactly, and lets a share be changed without adjusting the others.
    float total = 0;
    for (float f : shares) {
        total += f;
    }
    // Six rows need seven margins: one above, one below and five between. A height of 1136 leaves
    // 1136 - 112 = 1024 for the rows.
    const float usable = v.height - kMargin * (std::size(shares) + 1);
    float top = v.height - kMargin;
    // Gives the bottom edge and the height of row i and moves top below it, so it must be called
    // once for each row, in order from 0. At a height of 1136, row 0 is about 78.8 high with its
    // bottom at 1041.2, and row 1 then starts down from 1025.2.
    auto nextRow = [&](int i) {
        const float h = usable * shares[i] / total;
        const float y = top - h;
        top = y - kMargin;
        return std::pair<float, float>{y, h};
    };
    // Two columns and three margins fill the width: at 640 each column is 296 wide, the right one
    // starts at 328 and ends at 624, 16 short of the edge.
    const float colW = (v.width - 3 * kMargin) / 2;
    const float leftX = kMargin;
    const float rightX = 2 * kMargin + colW;

    solidPanel(scene, {0, 0, v.width, v.height}, {16, 18, 24});

    // Title bar.
    auto [ty, th] = nextRow(0);
    Panel* titleBar = solidPanel(scene, {kMargin, ty, v.width - 2 * kMargin, th}, kPrimary);
    titleBar->setName("Panel_Title");
    BitmapText* title = BitmapText::create("Galería", kCaptionFont);
    title->setName("BitmapText_Title");
    title->setAnchorPoint({0, 0.5f});
    title->setPosition({14, th / 2});
    // Kept to one column's width so that it leaves room for the label at the right end of the bar.
    fitInto(title, colW, th * 0.8f);
    titleBar->addChild(title);
    label(titleBar, "every node kind", {v.width - 2 * kMargin - 14, th / 2}, 22, {1, 0.5f});

    // Panels, images and sprites: rotation, scale, tint, opacity cascading into children.
    auto [ay, ah] = nextRow(1);
    Panel* pictures = card(scene, {leftX, ay, colW, ah}, "Panel · Image · Sprite");
    Panel* tinted = solidPanel(pictures, {12, 12, colW * 0.45f, ah - 48}, kSecondary);
    tinted->setName("Panel_Tinted");
    tinted->setOpacity(128);  // cascades: the image inside is half transparent too
    Image* inside = Image::create("gallery_sprite.png");
    inside->setPosition({tinted->getContentSize().width / 2, tinted->getContentSize().height / 2});
    fitInto(inside, tinted->getContentSize().width * 0.8f, tinted->getContentSize().height * 0.8f);
    tinted->addChild(inside);
    Sprite* sprite = Sprite::create("gallery_sprite.png");
    sprite->setName("Sprite_Rotated");
    sprite->setPosition({colW * 0.75f, (ah - 36) / 2});
    fitInto(sprite, colW * 0.3f, (ah - 48) * 0.6f);
    // Stretches the fitted scale by 1.3, so it has to follow fitInto(), which sets both axes alike
    // and would undo it.
    sprite->setScaleX(sprite->getScaleX() * 1.3f);
    sprite->setRotation(25);
    sprite->setColor(kSecondary);
    pictures->addChild(sprite);
    sprite->runAction(RepeatForever::create(RotateBy::create(6.0f, 360.0f)));

    // Radial progress timer, driven by a progress action.
    Panel* radialCard = card(scene, {rightX, ay, colW, ah}, "ProgressTimer · Shapes");
    ProgressTimer* radial = ProgressTimer::create("gallery_radial.png");
    radial->setName("ProgressTimer_Gallery");
    radial->setAnchorPoint({0.5f, 0.5f});
    radial->setPosition({colW * 0.3f, (ah - 30) / 2});
    fitInto(radial, colW * 0.5f, (ah - 48) * 0.9f);
    radial->setColor(kPrimary);
    // The same value as the start of the first action, so the dial does not jump when that action
    // begins.
    radial->setPercentage(65);
    radialCard->addChild(radial);
    // The first pass runs once, from 65 to 100 in 1.4 seconds. The callback then starts the
    // endless sweep from 0 to 100, which takes 3 seconds a turn.
    radial->runAction(Sequence::create(
        ProgressFromTo::create(1.4f, 65, 100), CallFunc::create([radial] {
            radial->runAction(RepeatForever::create(ProgressFromTo::create(3.0f, 0, 100)));
        })));

    // Shapes: bars, a faint grid line and a line joining the bars' tops, as the charts draw.
    Shapes* chart = Shapes::create();
    chart->setName("Shapes_Gallery");
    chart->setColor(kSecondary);
    chart->setPosition({colW * 0.6f, 12});
    radialCard->addChild(chart);
    const float chartW = colW * 0.35f;
    const float chartH = ah - 60;
    const float heights[] = {0.35f, 0.8f, 0.55f, 1.0f};
    chart->addLine({0, chartH * 0.5f}, {chartW, chartH * 0.5f}, 2, 90);
    // Gives the middle of a bar's top edge. Each bar has a quarter of the width, starts 0.2 into
    // it and is 0.15 of the chart wide: with chartW = 100, bar 0 runs from 5 to 20 with its middle
    // at 12.5, and bar 1 has its middle at 37.5. heights is captured by reference, so the lambda
    // must not outlive this function.
    auto barTop = [chartW, chartH, &heights](int i) {
        return Vec2{chartW * (static_cast<float>(i) + 0.2f) / 4 + chartW * 0.075f,
                    chartH * heights[i]};
    };
    for (int i = 0; i < 4; ++i) {
        // Takes half the bar's width off the middle to get back to its left edge.
        chart->addRect({barTop(i).x - chartW * 0.075f, 0, chartW * 0.15f, barTop(i).y}, 170);
        // The first bar has no bar before it to be joined to.
        if (i > 0) {
            chart->addLine(barTop(i - 1), barTop(i), 3);
        }
    }

    // Bitmap fonts: digits and Roman numerals, the digital clock face, the caption font.
    auto [by, bh] = nextRow(2);
    Panel* fonts = card(scene, {leftX, by, colW, bh}, "BitmapText");
    const float lineH = (bh - 40) / 3;
    const char* fontFiles[] = {kNumbersFont, kDigitalFont, kCaptionFont};
    const char* samples[] = {"XIV 1234 +x", "12:45", "¿Año? ¡Sí!"};
    for (int i = 0; i < 3; ++i) {
        BitmapText* t = BitmapText::create(samples[i], fontFiles[i]);
        t->setName("BitmapText_" + std::to_string(i + 1));
        t->setAnchorPoint({0, 0.5f});
        // The three lines are counted down from below the caption, and the half puts each text on
        // the middle of its own line.
        t->setPosition({12, bh - 34 - lineH * (i + 0.5f)});
        fitInto(t, colW - 24, lineH * 0.9f);
        t->setColor(i == 1 ? kSecondary : kInk);
        fonts->addChild(t);
    }

    // Particles, simulated ahead so the first frame already shows them.
    Panel* particleCard = card(scene, {rightX, by, colW, bh}, "ParticleSystem");
    ParticleConfig config;
    config.texture = "particle_dot.png";
    config.maxParticles = 120;
    config.life = 1.6f;
    config.lifeVariance = 0.4f;
    config.angle = 90;
    config.angleVariance = 35;
    // Speed and gravity are shares of the card's height, so the fountain keeps its proportions on
    // every screen shape.
    config.speed = bh * 0.35f;
    config.speedVariance = bh * 0.1f;
    config.gravity = {0, -bh * 0.15f};
    config.startSize = 22;
    config.startSizeVariance = 8;
    config.endSize = 6;
    config.startColor = Color4F(kSecondary, 1.0f);
    config.endColor = Color4F(kPrimary, 0.0f);
    ParticleSystem* particles = ParticleSystem::createWithConfig(config);
    // Without a particle system the card stays in place with only its caption.
    if (particles != nullptr) {
        particles->setName("ParticleSystem_Gallery");
        // The seed is fixed and the system reset before the steps below, so they start from a
        // known state.
        particles->setRandomSeed(7);
        particles->resetSystem();
        particles->setPosition({colW / 2, 16});
        // 90 steps of 1/60 make 1.5 seconds, close to the mean life of 1.6, so the spray has had
        // time to build up.
        for (int i = 0; i < 90; ++i) {
            particles->update(1.0f / 60.0f);
        }
        particleCard->addChild(particles);
    }

    // A clipping scroll view and a system-font label with a button.
    auto [cy, ch] = nextRow(3);
    Panel* scrollCard = card(scene, {leftX, cy, colW, ch}, "ScrollView (drag)");
    addScrollList(scrollCard);
    Panel* textCard = card(scene, {rightX, cy, colW, ch}, "Text · Button");
    Text* text = label(textCard, "System font\nñ ¿¡ áéíóú ÁÉÍÓÚ", {12, ch - 36}, 24);
    text->setName("Text_System");
    text->setTextColor(Color4B(kSecondary, 255));
    Button* button = Button::create("boton_redondeado.png");
    button->setName("Button_Gallery");
    button->setAnchorPoint({0.5f, 0.5f});
    button->setPosition({colW / 2, ch * 0.22f});
    fitInto(button, colW * 0.7f, ch * 0.26f);
    button->setColor(kPrimary);
    textCard->addChild(button);
    // The caption is a child of the card and not of the button, so the button's scale and tint do
    // not reach it. It is added after the button to be drawn over it, at the same centre.
    Text* taps = label(textCard, "Button: 0 taps", {colW / 2, ch * 0.22f}, 22, {0.5f, 0.5f});
    taps->setName("Text_ButtonTaps");
    // Read after fitInto(), as the box the caption must fit is that of the scaled button.
    const Size buttonBox = button->getBoundingBox().size;
    // The count can make the caption wider, so it is fitted again after each tap. Going back to
    // scale 1 first matters because shrinkInto() leaves a text that fits alone, and an earlier
    // shrink would otherwise stay.
    auto fitCaption = [taps, buttonBox] {
        taps->setScale(1.0f);
        shrinkInto(taps, buttonBox.width * 0.85f, buttonBox.height * 0.8f);
    };
    fitCaption();
    // The count must live on after this function returns. Holding it through a shared pointer also
    // lets the listener, whose captures are const, change it.
    auto count = std::make_shared<int>(0);
    button->addTouchEventListener([taps, count, fitCaption](Ref*, Widget::TouchEventType type) {
        if (type == Widget::TouchEventType::ENDED) {
            ++*count;
            taps->setString("Button: " + std::to_string(*count) + " taps");
            fitCaption();
        }
    });

    // Keyboard play.
    auto [dy, dh] = nextRow(4);
    Panel* play = card(scene, {leftX, dy, v.width - 2 * kMargin, dh}, "Keys 1-4 tap the panels");
    // Empty until the first tap; anchored at its top-right corner, it grows to the left, towards
    // the caption.
    Text* status = label(play, "", {v.width - 2 * kMargin - 10, dh - 6}, 20, {1, 1});
    status->setName("Text_KeyStatus");
    status->setTextColor(Color4B(kSecondary, 255));
    addKeyboardPlay(play, status);

    // Transitions.
    auto [ey, eh] = nextRow(5);
    const char* names[] = {"Panel_Fade", "Panel_CrossFade"};
    const char* captions[] = {"Tiled fade  (F)", "Cross-fade  (C)"};
    // The index ties name, caption, side and transition together: 0 is the tiled fade on the left,
    // 1 the cross-fade on the right.
    for (int i = 0; i < 2; ++i) {
        Panel* b = solidPanel(scene, {i == 0 ? leftX : rightX, ey, colW, eh}, kSecondary);
        b->setName(names[i]);
        label(b, captions[i], {colW / 2, eh / 2}, 26, {0.5f, 0.5f});
        const bool crossFade = i == 1;
        b->addTouchEventListener([crossFade](Ref*, Widget::TouchEventType type) {
            if (type == Widget::TouchEventType::ENDED) {
                pushSecondPage(crossFade);
            }
        });
    }
    return scene;
}

}  // namespace velomind
