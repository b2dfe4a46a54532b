// The shop on its real layout, pushed as the game pushes it: buying with Rodude, the offer and
// not-enough popups, the rewarded-video flow with its loading panel and notifications, the
// first-visit tutorial, and leaving.
#include <cmath>
#include <string>
#include <vector>

#include "app/LanguageManager.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/ui/BitmapText.h"
#include "engine/ui/Image.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScrollView.h"
#include "screens/Navigation.h"
#include "screens/shop/Store.h"
#include "tests/screens/ScreenFixture.h"
#include "tests/support/Input.h"
#include "tests/support/VirtualTime.h"

namespace {

using engine::headless::RecordingAds;
using engine::headless::RecordingAudioPlayer;
using engine::test::advance;
using engine::test::centreOf;
using engine::test::pressBack;
using engine::test::tapNode;

// Key the tutorial's seen flag is stored under. openShop writes it before the push and the
// tutorial test reads it back, so both have to use the very key the shop uses.
constexpr const char* kTutorialKey = "StoreScene";

// Drags the offers list leftwards until the named offer's centre is inside the view, as a
// player would; nothing when it already is.
void scrollToOffer(const std::string& name) {
    // Either lookup can come back null, the cast also when the node is no scroll view. ASSERT_NE
    // leaves only this helper, not the test that called it, so a failure here is recorded and the
    // test goes on with its next step.
    auto* list = dynamic_cast<engine::ScrollView*>(screenNode("ScrollView"));
    engine::Node* offer = screenNode(name);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(offer, nullptr);
    // Measured once before the drags, because the view keeps its place while the cards move inside
    // it.
    const engine::Vec2 middle = centreOf(list);
    const float halfWidth = list->getContentSize().width * 0.5f;
    // An offer counts as reached once its centre is no further right than 60% of the half width.
    // With a view 600 wide the limit is 180 right of the middle, and each drag carries the finger
    // from +240 to -120, 360 leftwards. Only leftward drags are made, so an offer already left of
    // the middle is taken as reached.
    for (int i = 0; i < 6 && centreOf(offer).x > middle.x + halfWidth * 0.6f; ++i) {
        engine::test::drag({middle.x + halfWidth * 0.8f, middle.y},
                           {middle.x - halfWidth * 0.4f, middle.y}, 0.3f);
    }
    // Six drags are the limit; without this check an offer still outside the view would show up
    // later as a tap that opened nothing.
    ASSERT_LT(centreOf(offer).x, middle.x + halfWidth * 0.6f) << name << " out of reach";
}

// The fixture behind the shop's tests. openShop puts the shop on the stage with known progress and
// emptied recordings; the small readers below it then look at labels, panels, sounds and ad calls
// by node name or operation.
class StoreTest : public ScreenFixture {
  protected:
    // Filled positionally by the tests, as in {7, 3, 12, true}, so the order of the fields is part
    // of its use. The first three are all int, and swapping them would compile without a word.
    struct Progress {
        int neurons = 10;
        int energy = 5;
        // Kept apart from energy in the preferences but added to it on the label: energy 3 and
        // purchased 12 read "x 15".
        int purchased = 0;
        // True by default, so that the overlay does not cover the offers and the list starts at 0
        // in the tests that are about something else.
        bool tutorialSeen = true;
    };

    // The player's progress, then the shop pushed over a stand-in of the screen that needs
    // it, with the push's fade run out.
    Store* openShop(const Progress& progress) {
        // The preferences are written before the push, so the labels the shop fills in as it opens
        // already show these amounts.
        prefs_.setNeurons(progress.neurons);
        prefs_.setEnergy(progress.energy);
        // The purchased energy is changed by a difference here, so the call is given what is
        // lacking: with 2 stored and 12 wanted it adds 10. Passing progress.purchased alone would
        // pile up on what an earlier opening left.
        prefs_.addPurchasedEnergy(progress.purchased - prefs_.getPurchasedEnergy());
        prefs_.setBoolTutorialDone(kTutorialKey, progress.tutorialSeen);
        beneath_ = engine::Scene::create();
        Screen::pushWithoutTransition(beneath_);
        // The scene beneath gets two frames of its own before the shop is pushed over it.
        engine::test::tickFrames(2);
        Navigation::openShop();
        settle();
        // The cast gives null when another screen is on top. EXPECT is used because a gtest ASSERT
        // needs a function returning void; that is why the tests that use the pointer assert it
        // themselves right after the call.
        auto* store = dynamic_cast<Store*>(runningScreen());
        EXPECT_NE(store, nullptr) << "the shop is not on the stage";
        // Whatever was played or asked for during the opening is dropped, so the tests count from
        // the first tap. The registered video listener is not part of these records and stays
        // readable afterwards.
        audio_->clear();
        ads_->clear();
        return store;
    }
    Store* openShop() { return openShop(Progress{}); }

    // Reads the string a label holds, whether or not the label is on view, so the texts of closed
    // popups can be checked too.
    std::string text(const std::string& name) const {
        return node<engine::BitmapText>(name)->getString();
    }
    engine::Widget* widget(const std::string& name) const { return node<engine::Widget>(name); }
    // Both flags have to be set: a panel that can be seen but not touched is not shown. Tests of a
    // closed panel look at the two flags separately, since a false result here does not tell which
    // one is off.
    bool shown(const std::string& name) const {
        engine::Widget* w = widget(name);
        return w->isVisible() && w->isEnabled();
    }
    engine::ScrollView* list() const { return node<engine::ScrollView>("ScrollView"); }

    // The file names of the effects played so far.
    std::vector<std::string> effects() const {
        // One entry per playing, in order and with repeats, so comparing the whole vector also
        // catches a sound too many or out of turn.
        std::vector<std::string> names;
        for (const auto& call : audio_->callsOf(RecordingAudioPlayer::Op::PlayEffect)) {
            // Keeps what follows the last slash. For a path without one, find_last_of gives npos,
            // adding 1 wraps to 0 and the whole name is kept.
            names.push_back(call.path.substr(call.path.find_last_of('/') + 1));
        }
        return names;
    }

    // The names given with one kind of ad call, in the order they were made. Calls of other kinds
    // are left out, so order between kinds has to be read from ads_->calls() directly.
    std::vector<std::string> adCalls(RecordingAds::Op op) const {
        std::vector<std::string> names;
        for (const RecordingAds::Call& call : ads_->calls()) {
            if (call.op == op) {
                names.push_back(call.name);
            }
        }
        return names;
    }

    float volume() const { return audio_->getBackgroundMusicVolume(); }

    // Set anew at each opening and not released here; the leaving test compares it with the
    // running scene to see that the shop uncovered it.
    engine::Scene* beneath_ = nullptr;  // on the stack
};

TEST_F(StoreTest, OpensWithItsPricesTheAmountsOwnedAndEverythingClosed) {
    // Put to false first, so that finding it true further down proves the shop wrote it while
    // opening.
    prefs_.setReturnPlace(false);
    Store* store = openShop({/*neurons*/ 7, /*energy*/ 3, /*purchased*/ 12, true});
    ASSERT_NE(store, nullptr);

    EXPECT_EQ(text("Text_Tienes_Neuronas"), "x 7");
    // The sum of both kinds of energy, 3 + 12.
    EXPECT_EQ(text("Text_Tienes_Energia"), "x 15");
    EXPECT_EQ(text("Text_Precio_Energia"), "x 5");
    EXPECT_EQ(text("Text_Precio_PowerUp1"), "x 10");
    EXPECT_EQ(text("Text_Precio_Caja"), "x 2");
    EXPECT_EQ(text("Text_YourRodudeNum"), "x 7") << "filled in while the popups were tried";
    EXPECT_EQ(text("Text_Tienes"), "You have:");
    EXPECT_EQ(text("Text_PowerUp1"), "Energy x3");
    // These labels are anchored at the middle of their left edge, so a longer amount grows to the
    // right and the start of the text keeps its place.
    for (const char* label :
         {"Text_Tienes_Neuronas", "Text_Tienes_Energia", "Text_Precio_Caja", "Text_Precio_Energia",
          "Text_Precio_Popup", "Text_Tienes", "Text_Precio_PowerUp1"}) {
        EXPECT_EQ(node(label)->getAnchorPoint(), engine::Vec2(0.0f, 0.5f)) << label;
    }
    // Visibility and enabling are checked one by one: a hidden panel left enabled, or a visible
    // one that is disabled, must fail as well.
    for (const char* closed : {"Panel_Bloqueo", "Panel_Popup", "Panel_NotEnoughRodude",
                               "Panel_NoAds", "Panel_Tutorial"}) {
        EXPECT_FALSE(widget(closed)->isVisible()) << closed;
        EXPECT_FALSE(widget(closed)->isEnabled()) << closed;
    }
    EXPECT_EQ(store->getSelectedOffer(), "");
    EXPECT_FALSE(store->isVideoPending());
    EXPECT_TRUE(prefs_.getReturnPlace()) << "a game beneath stays paused";
    // Being the listener is what lets the shop receive availability, start, reward and finish;
    // leaving or covering it takes this away again.
    EXPECT_EQ(ads_->getVideoListener(), store);
    EXPECT_FLOAT_EQ(list()->getInnerContainerPosition().x, 0.0f);
}

TEST_F(StoreTest, TheMusicResumesWhenThePushIsOverOnlyWithSoundOn) {
    // The shop is pushed by hand here, because openShop settles the fade and empties the
    // recordings, which would lose the very moment this test watches.
    for (bool sound : {true, false}) {
        SCOPED_TRACE(sound ? "sound on" : "sound off");
        launch(640.0f, 1136.0f, "en");
        // Set after launch and before the push, so the shop finds the setting in place when its
        // opening ends.
        prefs_.sound(sound);
        beneath_ = engine::Scene::create();
        Screen::pushWithoutTransition(beneath_);
        engine::test::tickFrames(2);
        audio_->clear();
        Navigation::openShop();
        // The push's fade is still running after half a second and is over after a whole one; the
        // two equal steps look on either side of its end.
        advance(0.5f);
        EXPECT_TRUE(audio_->callsOf(RecordingAudioPlayer::Op::ResumeMusic).empty())
            << "not before the fade is over";
        advance(0.5f);
        EXPECT_EQ(audio_->callsOf(RecordingAudioPlayer::Op::ResumeMusic).size(), sound ? 1u : 0u);
    }
}

// Checks the price comparison at its edge, the cap on purchased energy and that a refusal takes
// nothing. Each case starts the game afresh and goes through the same taps, with the refused flag
// choosing what is expected after Yes.
TEST_F(StoreTest, BuyingWithRodudeIsRefusedOnlyBelowThePrice) {
    struct Case {
        const char* name;
        const char* offer;
        int neurons, purchased;
        int neuronsAfter, purchasedAfter;
        bool refused;
    };
    // Having exactly the price is enough: 5 - 5 leaves 0. Near the cap the full price is still
    // paid: 993 + 3 stops at 994 for 10 Rodude, and with the 5 other energy the label reads "x
    // 999". A box with 1 Rodude is refused because it costs 2.
    const Case cases[] = {
        {"one energy with exactly its price", "Panel_Contenedor_Energia", 5, 0, 0, 1, false},
        {"one energy one Rodude short", "Panel_Contenedor_Energia", 4, 0, 4, 0, true},
        {"three energy capped at 994", "Panel_Contenedor_PlasX3", 10, 993, 0, 994, false},
        {"three energy with plenty", "Panel_Contenedor_PlasX3", 25, 2, 15, 5, false},
        {"three energy one short", "Panel_Contenedor_PlasX3", 9, 0, 9, 0, true},
        {"a box one Rodude short", "Panel_Contenedor_Caja", 1, 0, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launch(640.0f, 1136.0f, "en");
        Store* store = openShop({c.neurons, 5, c.purchased, true});
        ASSERT_NE(store, nullptr);
        scrollToOffer(c.offer);
        // Taken with the shop already on the stack, so equality at the end means nothing was
        // pushed over it.
        const std::size_t depth = stackDepth();
        const float volumeBefore = volume();

        tapNode(node(c.offer));
        EXPECT_TRUE(shown("Panel_Popup"));
        EXPECT_TRUE(shown("Panel_Bloqueo"));
        EXPECT_EQ(effects(), std::vector<std::string>{"ButtonMono.wav"});

        // The amounts are checked right after the tap, with no time run, so the purchase and the
        // new labels have to be done within the tap itself.
        tapNode(node("Btn_Si"));
        EXPECT_FALSE(widget("Panel_Popup")->isVisible());
        EXPECT_EQ(prefs_.getNeurons(), c.neuronsAfter);
        EXPECT_EQ(prefs_.getPurchasedEnergy(), c.purchasedAfter);
        EXPECT_EQ(text("Text_Tienes_Neuronas"), "x " + std::to_string(c.neuronsAfter));
        EXPECT_EQ(text("Text_Tienes_Energia"), "x " + std::to_string(5 + c.purchasedAfter));
        if (c.refused) {
            // The recording still holds the offer's own sound. Yes adds nothing when the purchase
            // succeeds, and the back sound when it is refused.
            EXPECT_EQ(effects(),
                      (std::vector<std::string>{"ButtonMono.wav", "backButtonMono.wav"}));
            EXPECT_TRUE(shown("Panel_NotEnoughRodude"));
            EXPECT_TRUE(shown("Panel_Bloqueo"));
            EXPECT_EQ(text("Text_YourRodudeNum"), "x " + std::to_string(c.neurons));
        } else {
            EXPECT_EQ(effects(), std::vector<std::string>{"ButtonMono.wav"});
            EXPECT_FALSE(widget("Panel_Bloqueo")->isVisible());
        }
        // Longer than the second of fading and the second of waiting that come before a box, so a
        // box screen set off by mistake would be on the stack by now.
        advance(3.0f);
        EXPECT_EQ(stackDepth(), depth) << "no box screen";
        EXPECT_EQ(runningScreen(), store);
        EXPECT_FLOAT_EQ(volume(), volumeBefore) << "no fade before a box";
    }
}

TEST_F(StoreTest, EachOfferPopupShowsItsPictureDescriptionAndPriceFitted) {
    struct Case {
        const char* offer;
        const char* selected;
        const char* descriptionKey;
        const char* picture;
        const char* price;
    };
    const Case cases[] = {
        {"Panel_Contenedor_Energia", "Energy", "EnergyDescription", "icono_pila.png", "x 5"},
        {"Panel_Contenedor_PlasX3", "EnergyX3", "EnergyDescriptionX3", "icono_pila_x3_500.png",
         "x 10"},
        {"Panel_Contenedor_Caja", "Box", "BoxDescription", "icono_caja_sorpresa_aristas_250.png",
         "x 2"},
    };
    // Every offer is tried in every language, because the description's length, and with it the
    // fit in its frame, changes with the translation.
    for (const char* language : kLanguages) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.offer) + " in " + language);
            launch(720.0f, 1560.0f, language);
            Store* store = openShop();
            ASSERT_NE(store, nullptr);
            // The later cards start outside the view; a tap at their centre reaches them only once
            // the list has been moved.
            scrollToOffer(c.offer);
            tapNode(node(c.offer));

            EXPECT_EQ(store->getSelectedOffer(), c.selected);
            EXPECT_EQ(text("Text_Description"), LanguageManager::getString(c.descriptionKey));
            EXPECT_EQ(text("Text_Precio_Popup"), c.price);
            auto* item = node<engine::Image>("Image_Item");
            EXPECT_EQ(item->getTextureFile(), c.picture);
            // A bounding box is given in the parent's coordinates, so the frame to stay within
            // runs from 0 to the parent's width and height. One unit of slack on each side takes
            // up rounding.
            for (engine::Node* fitted : {node("Text_Description"), node("Image_Item")}) {
                const engine::Rect box = fitted->getBoundingBox();
                const engine::Size frame = fitted->getParent()->getContentSize();
                EXPECT_GE(box.minX(), -1.0f) << fitted->getName();
                EXPECT_LE(box.maxX(), frame.width + 1.0f) << fitted->getName();
                EXPECT_GE(box.minY(), -1.0f) << fitted->getName();
                EXPECT_LE(box.maxY(), frame.height + 1.0f) << fitted->getName();
            }

            // Back closes it without a sound and without buying.
            audio_->clear();
            tapNode(node("Btn_No"));
            EXPECT_FALSE(widget("Panel_Popup")->isVisible());
            EXPECT_FALSE(widget("Panel_Bloqueo")->isVisible());
            EXPECT_TRUE(effects().empty());
            // Still the default 10, for No must not touch the amount whichever offer was open.
            EXPECT_EQ(prefs_.getNeurons(), 10);
        }
    }
}

TEST_F(StoreTest, ABoxBoughtFadesTheMusicWaitsASecondAndOpensTheBox) {
    // Exactly the price of a box, so the purchase is the edge case that goes down to 0.
    Store* store = openShop({/*neurons*/ 2, 5, 0, true});
    ASSERT_NE(store, nullptr);
    scrollToOffer("Panel_Contenedor_Caja");
    tapNode(node("Panel_Contenedor_Caja"));
    const std::size_t depth = stackDepth();
    // A known start for the fade: from 1.0 the halfway value is 0.5. The recording is emptied
    // next, which removes the sound of the offer tap and leaves only what Yes causes.
    audio_->setBackgroundMusicVolume(1.0f);
    audio_->clear();

    tapNode(node("Btn_Si"));
    EXPECT_EQ(prefs_.getNeurons(), 0) << "exactly the price leaves 0";
    EXPECT_EQ(text("Text_Tienes_Neuronas"), "x 0");
    EXPECT_EQ(audio_->callsOf(RecordingAudioPlayer::Op::ResumeMusic).size(), 1u);
    EXPECT_TRUE(effects().empty());
    EXPECT_TRUE(shown("Panel_Bloqueo")) << "the shop waits for the box";

    // Time from Yes: at 0.5 s the music is at half, at 1.0 s it is silent, at 1.9 s the wait still
    // runs and at 2.1 s the box is on the stack. The steps add up, so changing one moves all the
    // later checks.
    advance(0.5f);
    EXPECT_NEAR(volume(), 0.5f, 0.05f);
    // The price is already gone, so leaving now would lose the box. The unchanged depth half a
    // second later shows that the key did nothing.
    pressBack();  // ignored: the box is paid for
    advance(0.5f);
    EXPECT_NEAR(volume(), 0.0f, 0.001f);
    EXPECT_EQ(stackDepth(), depth);
    advance(0.9f);
    EXPECT_EQ(stackDepth(), depth) << "a second's wait after the fade";
    advance(0.2f);
    EXPECT_EQ(stackDepth(), depth + 1) << "the surprise box is pushed";
    settle();
    EXPECT_NE(runningScreen(), store);
    EXPECT_EQ(ads_->getVideoListener(), nullptr) << "covered, the shop hears no videos";

    // The box closes: the shop is the player's again, with the amounts of now.
    prefs_.setNeurons(3);
    // Turned off while the box covers the shop, so the true found afterwards can only have been
    // set on the return. The 3 Rodude written with it likewise show that the labels are read
    // again.
    prefs_.setReturnPlace(false);
    Screen::back();
    settle();
    EXPECT_EQ(runningScreen(), store);
    EXPECT_EQ(text("Text_Tienes_Neuronas"), "x 3");
    EXPECT_FALSE(widget("Panel_Bloqueo")->isVisible());
    EXPECT_TRUE(prefs_.getReturnPlace());
    EXPECT_EQ(ads_->getVideoListener(), store);
}

TEST_F(StoreTest, WithSoundOffNothingIsHeardAndNoMusicResumesButTheFadesRun) {
    // Set before the opening, so the resume that follows the push's fade is silenced as well.
    prefs_.sound(false);
    // With 3 Rodude the energy at 5 is refused and the box at 2 succeeds, leaving 1, so one
    // opening covers both ways through Yes.
    Store* store = openShop({/*neurons*/ 3, 5, 0, true});
    ASSERT_NE(store, nullptr);
    audio_->setBackgroundMusicVolume(1.0f);
    audio_->clear();

    tapNode(node("Panel_Contenedor_Energia"));
    tapNode(node("Btn_Si"));  // refused: no back sound either
    ASSERT_TRUE(shown("Panel_NotEnoughRodude"));
    // The popup's blocker has to go before the list can be dragged to the box.
    tapNode(node("Btn_No_2"));
    scrollToOffer("Panel_Contenedor_Caja");
    tapNode(node("Panel_Contenedor_Caja"));
    tapNode(node("Btn_Si"));
    EXPECT_EQ(prefs_.getNeurons(), 1);
    advance(1.0f);
    // The sound setting holds back effects and the resume, not the change of volume; the second of
    // fading ends at 0 as with sound on.
    EXPECT_FLOAT_EQ(volume(), 0.0f) << "the fade before the box still runs";
    EXPECT_TRUE(audio_->callsOf(RecordingAudioPlayer::Op::PlayEffect).empty());
    EXPECT_TRUE(audio_->callsOf(RecordingAudioPlayer::Op::ResumeMusic).empty());
}

TEST_F(StoreTest, TheNotEnoughPopupOffersAFreeRodudeVideo) {
    for (bool watch : {true, false}) {
        SCOPED_TRACE(watch ? "yes" : "no");
        launch(640.0f, 1136.0f, "en");
        // With nothing to spend, even the energy offer is refused, which is the way into this
        // popup.
        Store* store = openShop({/*neurons*/ 0, 5, 0, true});
        ASSERT_NE(store, nullptr);
        tapNode(node("Panel_Contenedor_Energia"));
        tapNode(node("Btn_Si"));
        ASSERT_TRUE(shown("Panel_NotEnoughRodude"));
        // Only the audio is emptied. The ad calls have been recorded since the opening, so finding
        // none after No also covers the refusal before it.
        audio_->clear();

        tapNode(node(watch ? "Btn_Si_2" : "Btn_No_2"));
        EXPECT_FALSE(widget("Panel_NotEnoughRodude")->isVisible());
        if (watch) {
            EXPECT_TRUE(effects().empty());
            EXPECT_EQ(adCalls(RecordingAds::Op::ShowZone), std::vector<std::string>{"rodudeVideo"});
            EXPECT_TRUE(store->isVideoPending());
            // The popup closes and its blocker would go with it, but the video flow needs one of
            // its own, so it is found up again after the same tap.
            EXPECT_TRUE(shown("Panel_Bloqueo")) << "the loading panel's blocker";
        } else {
            EXPECT_EQ(effects(), std::vector<std::string>{"backButtonMono.wav"});
            EXPECT_TRUE(ads_->calls().empty());
            EXPECT_FALSE(widget("Panel_Bloqueo")->isVisible());
        }
    }
}

TEST_F(StoreTest, TheFreeOffersAskForTheirZoneAndTheStatusOfZoneID) {
    struct Case {
        const char* offer;
        const char* zone;
    };
    for (const Case& c : {Case{"Panel_Contenedor_PowerUp2", "energyVideo"},
                          Case{"Panel_Contenedor_PowerUp3", "rodudeVideo"}}) {
        SCOPED_TRACE(c.offer);
        launch(640.0f, 1136.0f, "en");
        Store* store = openShop();
        ASSERT_NE(store, nullptr);
        scrollToOffer(c.offer);
        tapNode(node(c.offer));

        // ASSERT, because the lines below index both calls. Their order counts too: the zone is
        // shown first, and the status asked for next bears a different name from the zone.
        ASSERT_EQ(ads_->calls().size(), 2u);
        EXPECT_EQ(ads_->calls()[0].op, RecordingAds::Op::ShowZone);
        EXPECT_EQ(ads_->calls()[0].name, c.zone);
        EXPECT_EQ(ads_->calls()[1].op, RecordingAds::Op::ZoneStatus);
        EXPECT_EQ(ads_->calls()[1].name, "zoneID");
        EXPECT_TRUE(store->isVideoPending());
        EXPECT_EQ(effects(), std::vector<std::string>{"ButtonMono.wav"});
        EXPECT_TRUE(shown("Panel_Bloqueo"));
        // The blocker is there at full strength from the tap on, while the loading panel itself
        // comes only later.
        EXPECT_EQ(widget("Panel_Bloqueo")->getOpacity(), 255);
        EXPECT_FALSE(widget("Panel_NoAds")->isVisible());
    }
}

// Walks once through the loading panel's whole course for each kind of status. The times in the
// remarks count from showAd, and each advance starts where the last one ended.
TEST_F(StoreTest, TheLoadingPanelTimelineForStatusZeroAndOthers) {
    for (int status : {0, 1}) {
        SCOPED_TRACE("status " + std::to_string(status));
        launch(640.0f, 1136.0f, "en");
        // Set before showAd, which asks for the status once as it begins; what it gets decides the
        // message and whether the blocker fades.
        ads_->setZoneStatus("zoneID", status);
        Store* store = openShop();
        ASSERT_NE(store, nullptr);
        // Status 0 leads to the first message and the other status tried to the second. The one
        // not chosen must stay hidden, so both names are kept.
        const std::string message = status == 0 ? "Text_NoAds" : "Text_NoAds_2";
        const std::string other = status == 0 ? "Text_NoAds_2" : "Text_NoAds";
        store->showAd("energyVideo");
        engine::Node* spinner = node("Image_Loading");

        // Just short of the one second wait, with 0.05 s to spare for frame steps.
        advance(0.95f);
        EXPECT_FALSE(widget("Panel_NoAds")->isVisible()) << "a second before the panel";
        EXPECT_TRUE(shown("Panel_Bloqueo"));
        advance(0.3f);  // 1.25 s
        EXPECT_TRUE(shown("Panel_NoAds"));
        EXPECT_TRUE(shown("Button_NoAds"));
        EXPECT_TRUE(spinner->isVisible());
        EXPECT_GT(widget("Panel_NoAds")->getOpacity(), 0);
        EXPECT_LT(widget("Panel_NoAds")->getOpacity(), 255) << "fading in over half a second";
        advance(0.5f);  // 1.75 s
        EXPECT_EQ(widget("Panel_NoAds")->getOpacity(), 255);
        EXPECT_EQ(widget("Button_NoAds")->getOpacity(), 255);
        EXPECT_EQ(spinner->getOpacity(), 255);
        // The angle goes on growing past 360 instead of starting over, so the turn is measured as
        // a difference across exactly one second.
        const float turned = spinner->getRotation();
        advance(1.0f);  // 2.75 s
        EXPECT_NEAR(spinner->getRotation() - turned, 360.0f, 1.0f) << "a steady turn a second";
        EXPECT_FALSE(node(message)->isVisible());

        advance(1.5f);  // 4.25 s: the message fades in over a second
        EXPECT_TRUE(node(message)->isVisible());
        EXPECT_GT(node(message)->getOpacity(), 0);
        EXPECT_LT(node(message)->getOpacity(), 255);
        advance(1.0f);  // 5.25 s
        EXPECT_EQ(node(message)->getOpacity(), 255);
        EXPECT_FALSE(node(other)->isVisible());

        advance(3.0f);  // 8.25 s
        // This is where the two kinds part: with status 0 the shop stays blocked, with the other
        // the blocker fades, is near 128 of 255 at 8.25 s and is gone by 8.75 s.
        if (status == 0) {
            EXPECT_TRUE(shown("Panel_Bloqueo"));
            EXPECT_EQ(widget("Panel_Bloqueo")->getOpacity(), 255);
        } else {
            EXPECT_TRUE(widget("Panel_Bloqueo")->isVisible());
            EXPECT_NEAR(widget("Panel_Bloqueo")->getOpacity(), 128, 10) << "fading out";
        }
        advance(0.5f);  // 8.75 s
        // Compared with the condition itself, so status 0 demands true and the other status
        // demands false in one line.
        EXPECT_EQ(widget("Panel_Bloqueo")->isVisible(), status == 0);
        EXPECT_EQ(widget("Panel_Bloqueo")->isEnabled(), status == 0);
        EXPECT_TRUE(shown("Panel_NoAds")) << "the message stays until the player cancels";
        EXPECT_TRUE(store->isVideoPending());
    }
}

TEST_F(StoreTest, APopupAfterTheLoadingPanelsBlockerFadedIsDimmedAgain) {
    // A status other than 0, since that is the one whose timeline fades the blocker.
    ads_->setZoneStatus("zoneID", 1);
    Store* store = openShop();
    ASSERT_NE(store, nullptr);
    store->showAd("energyVideo");
    advance(8.25f);  // halfway through the blocker's fade
    // Cancelling here catches the blocker at about half its opacity with the fade still running.
    // The next popup uses the same node, so the fade has to be stopped and the opacity put back to
    // 255.
    tapNode(node("Button_NoAds"));
    tapNode(node("Panel_Contenedor_Energia"));
    ASSERT_TRUE(shown("Panel_Popup"));
    // Long enough for the rest of the old fade to finish, had it been left running.
    advance(1.0f);
    EXPECT_TRUE(shown("Panel_Bloqueo"));
    EXPECT_EQ(widget("Panel_Bloqueo")->getOpacity(), 255) << "no fade left over thins it";
}

TEST_F(StoreTest, DraggingTheListOverAnOfferNeitherOpensItNorLeavesItPressed) {
    Store* store = openShop();
    ASSERT_NE(store, nullptr);
    auto* offer = node<engine::Panel>("Panel_Contenedor_Energia");
    // Remembered before the touch, as the pressed colours are recognised only by differing from
    // these.
    const engine::Color3B normal = offer->getBackGroundColor();
    const engine::Vec2 from = centreOf(offer);
    engine::test::touch(engine::TouchPhase::Began, from);
    EXPECT_NE(offer->getBackGroundColor(), normal) << "pressed: the inverted colours";
    // Ten steps of 20 make 200 in all, so the finger passes the point where the list takes the
    // touch over while still on its way, as in a real drag.
    for (int step = 1; step <= 10; ++step) {
        engine::test::touch(engine::TouchPhase::Moved, {from.x - 20.0f * step, from.y});
    }
    EXPECT_EQ(offer->getBackGroundColor(), normal) << "the list took the touch over";
    engine::test::touch(engine::TouchPhase::Ended, {from.x - 200.0f, from.y});
    // The content moves left, so its position turns negative. The limit is half of the finger's
    // 200, which leaves room for the part used up before scrolling begins.
    EXPECT_LT(list()->getInnerContainerPosition().x, -100.0f) << "the list scrolled";
    EXPECT_FALSE(widget("Panel_Popup")->isVisible());
    EXPECT_EQ(store->getSelectedOffer(), "");
    EXPECT_TRUE(effects().empty());
}

// A change of availability leads to a new show only when all three hold: the shop is waiting, the
// zone is available and no other video runs. Each of the last three cases breaks just one of them.
TEST_F(StoreTest, AVideoThatBecomesAvailableWhilePendingIsShownAtOnce) {
    struct Case {
        const char* name;
        bool cancelFirst;
        bool available;
        bool running;
        bool shows;
    };
    const Case cases[] = {
        {"available while pending", false, true, false, true},
        {"unavailable", false, false, false, false},
        {"another video runs", false, true, true, false},
        {"no longer pending", true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launch(640.0f, 1136.0f, "en");
        Store* store = openShop();
        ASSERT_NE(store, nullptr);
        store->showAd("rodudeVideo");
        // By 2 s the loading panel has faded in, so its cancel button can be tapped in the case
        // that needs it.
        advance(2.0f);
        if (c.cancelFirst) {
            tapNode(node("Button_NoAds"));
        }
        // Drops the ShowZone made by showAd, so a call found below was caused by the availability
        // alone.
        ads_->clear();
        ads_->setVideoRunning(c.running);
        // The zone reported is deliberately not the one asked for: the shop takes the news as a
        // sign to try again with its own zone, rodudeVideo.
        ads_->sendAvailability("energyVideo", c.available);
        EXPECT_EQ(adCalls(RecordingAds::Op::ShowZone),
                  c.shows ? std::vector<std::string>{"rodudeVideo"} : std::vector<std::string>{})
            << "the zone asked for, whichever zone changed";
    }
}

TEST_F(StoreTest, AVideoFadesTheMusicOutAsItStartsAndBackAsItFinishes) {
    Store* store = openShop();
    ASSERT_NE(store, nullptr);
    // A known level to fade from, so that the value seen on the way down means something.
    audio_->setBackgroundMusicVolume(1.0f);
    store->showAd("energyVideo");
    advance(1.5f);

    // The music goes down within a quarter of a second, much faster than the second it takes to
    // come back.
    ads_->sendStarted("energyVideo");
    advance(0.1f);
    EXPECT_NEAR(volume(), 0.5f, 0.1f);
    advance(0.15f);
    EXPECT_FLOAT_EQ(volume(), 0.0f);

    ads_->sendFinished("energyVideo");
    EXPECT_FALSE(store->isVideoPending());
    for (const char* closed : {"Panel_Bloqueo", "Panel_NoAds", "Button_NoAds"}) {
        EXPECT_FALSE(widget(closed)->isVisible()) << closed;
        EXPECT_FALSE(widget(closed)->isEnabled()) << closed;
    }
    EXPECT_FALSE(node("Image_Loading")->isVisible());
    // Hiding the nodes is not enough: an action still running on them could show them again later,
    // so the counts of running actions must be 0.
    EXPECT_EQ(node("Image_Loading")->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(node("Text_NoAds")->getNumberOfRunningActions(), 0u) << "the timeline stopped";
    advance(0.5f);
    // Half a second into the return the volume is half of 1.4, the level it rests at, so it climbs
    // evenly from 0 over about a second.
    EXPECT_NEAR(volume(), 0.7f, 0.05f);
    advance(0.6f);
    EXPECT_FLOAT_EQ(volume(), 1.4f);
    // About 6.8 s after showAd, well past the moments at which the panel and its message would
    // have appeared.
    advance(4.0f);
    EXPECT_FALSE(widget("Panel_NoAds")->isVisible()) << "nothing of the timeline comes back";
}

TEST_F(StoreTest, RewardsAreCreditedByCurrencyName) {
    struct Case {
        const char* name;
        const char* currency;
        int amount;
        int neurons;
        int neuronsAfter, purchasedAfter;
    };
    // Names are compared letter for letter, so "energy" credits nothing. Rodude stops at its cap,
    // 9998 + 4 giving 9999, and a negative amount leaves the energy alone instead of taking 3
    // away.
    const Case cases[] = {
        {"energy", "Energy", 2, 10, 10, 2},
        {"Rodude", "Rodude", 5, 10, 15, 0},
        {"Rodude capped at 9999", "Rodude", 4, 9998, 9999, 0},
        {"another currency", "Coins", 3, 10, 10, 0},
        {"a name in other letters", "energy", 3, 10, 10, 0},
        {"an amount that takes away", "Energy", -3, 10, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launch(640.0f, 1136.0f, "en");
        Store* store = openShop({c.neurons, /*energy*/ 4, /*purchased*/ 0, true});
        ASSERT_NE(store, nullptr);
        store->showAd("energyVideo");
        // Sent with success false and still credited: the name and the amount decide, not this
        // flag.
        ads_->sendReward("energyVideo", c.currency, c.amount, /*success*/ false);

        EXPECT_EQ(prefs_.getNeurons(), c.neuronsAfter);
        EXPECT_EQ(prefs_.getPurchasedEnergy(), c.purchasedAfter);
        EXPECT_EQ(text("Text_Tienes_Neuronas"), "x " + std::to_string(c.neuronsAfter));
        EXPECT_EQ(text("Text_Tienes_Energia"), "x " + std::to_string(4 + c.purchasedAfter));
    }
}

// The first part runs each currency in both languages, closing the card once by time and once by
// tap. The second part checks that the card speaks of the amount really added, not of the amount
// sent.
TEST_F(StoreTest, AVideoRewardIsSaidOnACardThatClosesByItselfOrOnATap) {
    struct Case {
        const char* language;
        const char* currency;
        int amount;
        const char* says;
        bool tapped;
    };
    for (const Case& c :
         {Case{"en", "Rodude", 5, "+5 Rodude", false}, Case{"es", "Rodude", 5, "+5 Rodude", true},
          Case{"en", "Energy", 1, "+1 Energy", true},
          Case{"es", "Energy", 1, "+1 Energía", false}}) {
        SCOPED_TRACE(std::string(c.language) + " " + c.currency);
        launch(720.0f, 1560.0f, c.language);
        Store* store = openShop();
        ASSERT_NE(store, nullptr);
        EXPECT_FALSE(widget("Panel_Reward")->isVisible());
        store->showAd("energyVideo");
        // The reward comes before the finish, so the card has to outlive the clearing away of the
        // video's panels that the finish brings.
        ads_->sendReward("energyVideo", c.currency, c.amount);
        ads_->sendFinished("energyVideo");
        advance(0.5f);
        EXPECT_TRUE(shown("Panel_Reward"));
        EXPECT_EQ(widget("Panel_Reward")->getOpacity(), 255);
        EXPECT_EQ(text("Text_Reward"), c.says);
        const float cardWidth = node("Panel_Texto_Reward")->getBoundingBox().size.width;
        EXPECT_LE(node("Text_Reward")->getBoundingBox().size.width, cardWidth);
        EXPECT_FALSE(widget("Panel_NoAds")->isVisible()) << "the video's own panel is gone";
        if (c.tapped) {
            tapNode(node("Panel_Reward"));
        } else {
            // Three seconds in all since the reward, by which time an untouched card has closed
            // itself.
            advance(2.5f);
        }
        EXPECT_FALSE(widget("Panel_Reward")->isVisible());
        EXPECT_FALSE(widget("Panel_Reward")->isEnabled());
        // A card that was hidden but still took touches would swallow this tap, so the popup
        // opening proves the way is free.
        tapNode(node("Panel_Contenedor_Energia"));
        EXPECT_TRUE(shown("Panel_Popup")) << "the shop is the player's again";
    }

    // The card says what the caps let in; nothing credited, nothing said.
    launch(640.0f, 1136.0f, "en");
    // One below the cap of 9999: of the 5 sent only 1 is credited, and the card says "+1 Rodude".
    Store* store = openShop({9998, 5, 0, true});
    ASSERT_NE(store, nullptr);
    store->showAd("energyVideo");
    ads_->sendReward("energyVideo", "Rodude", 5);
    advance(0.5f);
    EXPECT_EQ(text("Text_Reward"), "+1 Rodude");
    // The first card is closed by hand, so a card seen at the end could only come from the rewards
    // below.
    tapNode(node("Panel_Reward"));
    // Neither adds anything: the Rodude already stand at 9999 after the credit above, and "Coins"
    // is not a currency the shop knows. The energy sent after them has the amount 0.
    for (const char* currency : {"Rodude", "Coins"}) {
        ads_->sendReward("energyVideo", currency, 3);
    }
    ads_->sendReward("energyVideo", "Energy", 0);
    advance(0.5f);
    EXPECT_FALSE(widget("Panel_Reward")->isVisible());
}

// The video covers the shop: the loading panel that was to wait for it is not left behind
// it, whether the video comes at once, becomes available later or starts late.
TEST_F(StoreTest, AVideoOnScreenHidesTheLoadingPanel) {
    // The three ways a video gets on screen: running as soon as it is shown, started by a later
    // show once available, or reported as started while the shop waits.
    enum class Comes { AtOnce, WhenAvailable, Started };
    for (Comes comes : {Comes::AtOnce, Comes::WhenAvailable, Comes::Started}) {
        SCOPED_TRACE(static_cast<int>(comes));
        launch(640.0f, 1136.0f, "en");
        // With this status the untouched timeline would show the second message and fade the
        // blocker by 8.75 s, so both still being right after 10 s proves that the timeline was
        // stopped.
        ads_->setZoneStatus("zoneID", 1);
        Store* store = openShop();
        ASSERT_NE(store, nullptr);
        // Set before showAd, since for a video that comes at once the shop has to find it running
        // during that very call.
        ads_->setVideoRunning(comes == Comes::AtOnce);
        store->showAd("rodudeVideo");
        if (comes != Comes::AtOnce) {
            advance(2.0f);
            ASSERT_TRUE(shown("Panel_NoAds")) << "waiting for a video";
            if (comes == Comes::WhenAvailable) {
                // Makes the show caused by the next line start its video right away; otherwise the
                // shop would only have asked and would go on waiting.
                ads_->setVideoStartsWhenShown(true);
                ads_->sendAvailability("rodudeVideo", true);
            } else {
                ads_->sendStarted("rodudeVideo");
            }
        }
        advance(10.0f);  // the whole loading timeline
        EXPECT_TRUE(store->isVideoPending());
        EXPECT_FALSE(widget("Panel_NoAds")->isVisible());
        EXPECT_FALSE(node("Text_NoAds_2")->isVisible()) << "no 'no video' under a video";
        EXPECT_TRUE(shown("Panel_Bloqueo")) << "the shop stays blocked behind the video";
        EXPECT_EQ(widget("Panel_Bloqueo")->getOpacity(), 255);
        // The headless ads are told that the video is no longer running before the finish is sent,
        // in the order a real video ends.
        ads_->setVideoRunning(false);
        ads_->sendFinished("rodudeVideo");
        EXPECT_FALSE(widget("Panel_Bloqueo")->isVisible());
        EXPECT_FALSE(store->isVideoPending());
    }
}

// The cards come to rest centred: the list opens on the first, and a swipe turns to the next.
TEST_F(StoreTest, TheListOpensOnACentredCardAndSnapsToCards) {
    // In their order from left to right, so index k is the card on which the k-th swipe must come
    // to rest.
    const char* cards[] = {"Panel_Contenedor_Energia", "Panel_Contenedor_PlasX3",
                           "Panel_Contenedor_Caja", "Panel_Contenedor_PowerUp2",
                           "Panel_Contenedor_PowerUp3"};
    for (const ScreenShape& shape : kScreenShapes) {
        SCOPED_TRACE(shape.name);
        launch(shape, "en");
        Store* store = openShop();
        ASSERT_NE(store, nullptr);
        engine::ScrollView* view = list();
        // The view stays put, so this one x serves as the resting place of each card in turn.
        const float middle = centreOf(view).x;
        EXPECT_NEAR(centreOf(node(cards[0])).x, middle, 0.5f);
        for (std::size_t k = 1; k < std::size(cards); ++k) {
            // A short swipe of 120 around the middle must turn exactly one card on each screen
            // shape; the half second after it lets the snapping end before the position is read.
            engine::test::drag({middle + 60.0f, centreOf(view).y},
                               {middle - 60.0f, centreOf(view).y}, 0.2f);
            advance(0.5f);
            EXPECT_NEAR(centreOf(node(cards[k])).x, middle, 0.5f) << cards[k];
        }
        // The same swipe the other way, from the last card at index 4 back to index 3.
        engine::test::drag({middle - 60.0f, centreOf(view).y}, {middle + 60.0f, centreOf(view).y},
                           0.2f);
        advance(0.5f);
        EXPECT_NEAR(centreOf(node(cards[3])).x, middle, 0.5f) << "and back";
    }
}

TEST_F(StoreTest, PopupTextsAreCentredLineByLine) {
    for (const char* language : kLanguages) {
        SCOPED_TRACE(language);
        launch(720.0f, 1560.0f, language);
        Store* store = openShop();
        ASSERT_NE(store, nullptr);
        // Opening the popup puts the offer's text into Text_Description, which has to be there
        // before its lines are counted.
        tapNode(node("Panel_Contenedor_Energia"));
        for (const char* name :
             {"Text_Tutorial", "Text_NotEnoughRodude", "Text_Description", "Text_NoAds"}) {
            auto* label = node<engine::BitmapText>(name);
            EXPECT_EQ(label->getHorizontalAlignment(), engine::TextHAlignment::CENTER) << name;
            // The loading message may fit on one line, the others must take at least two, as
            // centring line by line shows only in a text that wraps. The std::string makes the
            // comparison one of contents and not of pointers.
            EXPECT_GE(label->getLineCount(), name == std::string("Text_NoAds") ? 1u : 2u)
                << name << " wraps";
            // The block sits in the middle of its box.
            EXPECT_NEAR(centreOf(label).x, centreOf(label->getParent()).x, 1.0f) << name;
        }
    }
}

TEST_F(StoreTest, CancelShowsItsPressInTheBackgroundAndStopsTheVideoFlow) {
    Store* store = openShop();
    ASSERT_NE(store, nullptr);
    store->showAd("rodudeVideo");
    // Past the panel's fade, which ends at 1.5 s, so the button is fully there to be touched.
    advance(2.0f);
    auto* cancel = node<engine::Panel>("Button_NoAds");
    ASSERT_EQ(cancel->getBackGroundColorOpacity(), 80);
    const engine::Color3B colour = cancel->getBackGroundColor();

    // Pressed, then dragged off: only the background's opacity shows it.
    const engine::Vec2 centre = centreOf(cancel);
    // Touches are sent one by one, because a whole tap would not let the state between press and
    // release be read.
    engine::test::touch(engine::TouchPhase::Began, centre);
    EXPECT_EQ(cancel->getBackGroundColorOpacity(), 200);
    EXPECT_EQ(cancel->getBackGroundColor(), colour) << "no inverted colours";
    // Only y changes, far enough to leave the button, so the release no longer counts as a tap.
    engine::test::touch(engine::TouchPhase::Moved, {centre.x, 40.0f});
    engine::test::touch(engine::TouchPhase::Ended, {centre.x, 40.0f});
    EXPECT_EQ(cancel->getBackGroundColorOpacity(), 80);
    EXPECT_TRUE(store->isVideoPending()) << "a cancelled touch cancels nothing";
    EXPECT_TRUE(adCalls(RecordingAds::Op::CancelVideo).empty());

    ads_->clear();
    // Starting from silence, the later 1.4 shows that cancelling really brings the music back up.
    audio_->setBackgroundMusicVolume(0.0f);
    audio_->clear();
    tapNode(cancel);
    EXPECT_EQ(cancel->getBackGroundColorOpacity(), 80);
    EXPECT_EQ(adCalls(RecordingAds::Op::CancelVideo).size(), 1u);
    EXPECT_FALSE(store->isVideoPending());
    EXPECT_FALSE(widget("Panel_NoAds")->isVisible());
    EXPECT_FALSE(widget("Panel_Bloqueo")->isVisible());
    EXPECT_TRUE(effects().empty());
    advance(1.1f);
    EXPECT_FLOAT_EQ(volume(), 1.4f);
    // About 8 s after showAd, when either message would long have been fully visible.
    advance(5.0f);
    EXPECT_FALSE(node("Text_NoAds")->isVisible()) << "the timeline is over";
    EXPECT_FALSE(node("Text_NoAds_2")->isVisible());
}

TEST_F(StoreTest, TheFirstVisitShowsTheTutorialAndScrollsTheListBackWhenDismissed) {
    Store* store = openShop({10, 5, 0, /*tutorialSeen*/ false});
    ASSERT_NE(store, nullptr);
    engine::ScrollView* view = list();
    // A list is at its far end when its position is the view's width minus the content's. One more
    // view width makes it stop one view short of that: with 600 and 1500 the end is -900 and this
    // is -300.
    const float shifted = 2.0f * view->getContentSize().width - view->getInnerContainerSize().width;
    // If the content were no wider than two views this would be 0 or more, and the checks for a
    // shifted list would mean nothing.
    ASSERT_LT(shifted, 0.0f) << "the layout's list is over twice the view's width";

    EXPECT_TRUE(shown("Panel_Tutorial"));
    EXPECT_EQ(widget("Panel_Tutorial")->getOpacity(), 170);
    EXPECT_TRUE(node("Panel_Tutorial_Pagina")->isVisible());
    // The overlay is at 170 while the page on it shows at 255, so the overlay's opacity must not
    // be passed down to it.
    EXPECT_EQ(node("Panel_Tutorial_Pagina")->getDisplayedOpacity(), 255) << "the page is opaque";
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().x, shifted);
    EXPECT_FALSE(prefs_.getBoolTutorialDone(kTutorialKey)) << "set only when dismissed";

    tapNode(node("Panel_Tutorial_Pagina"));  // anywhere on the overlay
    EXPECT_FALSE(widget("Panel_Tutorial")->isVisible());
    EXPECT_FALSE(widget("Panel_Tutorial")->isEnabled());
    EXPECT_EQ(widget("Panel_Tutorial")->getOpacity(), 0);
    EXPECT_TRUE(prefs_.getBoolTutorialDone(kTutorialKey));
    EXPECT_TRUE(effects().empty());

    advance(0.2f);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().x, shifted) << "a quarter second's wait";
    // The move begins at 0.25 s and lasts 2 s, so at 1.25 s it is halfway. One frame more or less
    // counts for a lot at that speed, hence the wide tolerance of 30.
    advance(1.05f);  // halfway through the move, where the eased move is at its fastest
    EXPECT_NEAR(view->getInnerContainerPosition().x, shifted * 0.5f, 30.0f);
    advance(1.1f);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().x, 0.0f);
    // The player must have the list back once the move has ended.
    EXPECT_TRUE(view->isTouchEnabled());

    // Help shows it again without moving the list; the next visit shows nothing.
    tapNode(node("Panel_Help"));
    EXPECT_TRUE(shown("Panel_Tutorial"));
    EXPECT_EQ(widget("Panel_Tutorial")->getOpacity(), 170);
    // Asking for help clears the flag until the page is dismissed again, just as on a first visit.
    EXPECT_FALSE(prefs_.getBoolTutorialDone(kTutorialKey));
    EXPECT_EQ(effects(), std::vector<std::string>{"ButtonMono.wav"});
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().x, 0.0f);
    tapNode(node("Panel_Tutorial"));
    EXPECT_TRUE(prefs_.getBoolTutorialDone(kTutorialKey));

    // The shop is left and pushed anew, so this second visit depends only on the flag stored in
    // the preferences.
    Screen::back();
    settle();
    Navigation::openShop();
    settle();
    EXPECT_FALSE(widget("Panel_Tutorial")->isVisible());
    EXPECT_FLOAT_EQ(list()->getInnerContainerPosition().x, 0.0f);
}

// The loading panel covers the back button, so a pending video is left by the back key.
TEST_F(StoreTest, LeavingStopsTheShopHearingVideosEvenOneStillPending) {
    struct Case {
        const char* name;
        bool backKey;
        // The sounds expected on leaving: one for the button, none for the key.
        std::vector<std::string> sounds;
    };
    for (const Case& c : {Case{"back button", false, {"backButtonMono.wav"}},
                          Case{"back key with a video pending", true, {}}}) {
        SCOPED_TRACE(c.name);
        launch(640.0f, 1136.0f, "en");
        Store* store = openShop();
        ASSERT_NE(store, nullptr);
        const std::size_t depth = stackDepth();
        if (c.backKey) {
            store->showAd("rodudeVideo");
            // Two seconds in, the loading panel is up and the video is still pending, the state in
            // which the key has to work.
            advance(2.0f);
            pressBack();
        } else {
            tapNode(node("Panel_Atras"));
        }
        EXPECT_EQ(effects(), c.sounds);
        // Read before settling: the stack is shorter at once, while the fade back to the screen
        // beneath still has to run.
        EXPECT_EQ(stackDepth(), depth - 1);
        settle();
        EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), beneath_);
        EXPECT_EQ(ads_->getVideoListener(), nullptr);
        // Sent after the shop is gone. Had it still been listening, the 10 Rodude would have
        // become 15.
        ads_->sendReward("rodudeVideo", "Rodude", 5);
        ads_->sendFinished("rodudeVideo");
        EXPECT_EQ(prefs_.getNeurons(), 10);
    }
}

// The resting states the player-view test goes over: the first visit opens on the tutorial.
void dismissTutorial() {
    tapNode(screenNode("Panel_Tutorial"));
    // Covers the quarter second's wait and the two seconds of scrolling back, so the next step
    // finds the list at rest at its start.
    advance(2.5f);
}

// Initialising this constant does the registering, before main runs; its value carries nothing.
// Each state pairs a name with the steps that lead to it from a first visit, so those that need
// the offers dismiss the tutorial first.
const bool kRegistered =
    registerRestingStates({"shop",
                           {{"tutorial", {}},
                            {"offers", [] { dismissTutorial(); }},
                            {"videos at the end of the list",
                             [] {
                                 dismissTutorial();
                                 // The last card, so the list comes to rest at its far end.
                                 scrollToOffer("Panel_Contenedor_PowerUp3");
                             }},
                            {"offer popup",
                             [] {
                                 dismissTutorial();
                                 tapNode(screenNode("Panel_Contenedor_Energia"));
                             }},
                            {"not enough Rodude",
                             [] {
                                 dismissTutorial();
                                 // Written while the shop is already open: the price is compared
                                 // with the stored amount when Yes is tapped, so 0 against 5 is
                                 // refused. No fixture is at hand in these steps, hence a
                                 // PlayerPrefs object of their own.
                                 PlayerPrefs().setNeurons(0);
                                 tapNode(screenNode("Panel_Contenedor_Energia"));
                                 tapNode(screenNode("Btn_Si"));
                             }},
                            {"loading panel",
                             [] {
                                 dismissTutorial();
                                 auto* store = dynamic_cast<Store*>(runningScreenOnStack());
                                 ASSERT_NE(store, nullptr);
                                 store->showAd("energyVideo");
                                 // At 6 s the message has faded in completely, at 5.25 s, and the
                                 // blocker has not begun to fade, so the picture stands still.
                                 advance(6.0f);
                             }},
                            {"reward card", [] {
                                 dismissTutorial();
                                 auto* store = dynamic_cast<Store*>(runningScreenOnStack());
                                 ASSERT_NE(store, nullptr);
                                 store->showAd("energyVideo");
                                 // The shop's own listener methods are called directly, in the
                                 // order reward and then finish, which leaves the card alone on
                                 // view with the loading panel closed.
                                 store->onReward("energyVideo", "Energy", 1, true);
                                 store->onFinished("energyVideo");
                                 // The card has reached full opacity by now and closes itself only
                                 // later, within three seconds of the reward.
                                 advance(0.5f);
                             }}}});

}  // namespace
