// Keyboard play on every screen. In each resting state of each screen, every button a finger
// could reach is reached by Tab alone and pressed by Enter, and the press does what a tap on
// that button does: the game afterwards is the same, node for node, as after the tap.
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Widget.h"
#include "engine/script/FocusNavigator.h"
#include "engine/script/NodeLookup.h"
#include "engine/ui/FocusRing.h"
#include "engine/ui/ScrollView.h"
#include "tests/progress/FakeWallClock.h"
#include "tests/screens/ScreenFixture.h"
#include "tests/support/Input.h"
#include "tests/support/VirtualTime.h"

namespace {

using engine::test::advance;
using engine::test::tickFrames;

constexpr float kSplashSeconds = 2.5f;
// Long enough for what a press starts (a scene move, a popup) to come to rest.
constexpr float kAfterPress = 1.5f;
constexpr std::int64_t kNow = 1'800'000'000;

// A node's place in the tree, the same in two runs of the same state: names (or kinds) and
// places among siblings from the scene down.
std::string pathOf(const engine::Node* node) {
    std::string path;
    for (; node != nullptr && node->getParent() != nullptr; node = node->getParent()) {
        const auto& siblings = node->getParent()->getChildren();
        std::size_t index = 0;
        while (index < siblings.size() && siblings[index] != node) {
            ++index;
        }
        std::string segment = "/";
        segment += node->getName().empty() ? node->kindName() : node->getName();
        segment += "#";
        segment += std::to_string(index);
        path.insert(0, segment);
    }
    return path;
}

engine::Node* nodeAtPath(engine::Node* root, const std::string& path) {
    if (root == nullptr) {
        return nullptr;
    }
    if (pathOf(root) == path) {
        return root;
    }
    for (engine::Node* child : root->getChildren()) {
        if (engine::Node* found = nodeAtPath(child, path)) {
            return found;
        }
    }
    return nullptr;
}

// What the player has in front of them: the depth of the stack and the running scene's tree,
// the focus ring left out.
std::string outcome(std::size_t depth) {
    engine::Director* director = engine::Director::getInstance();
    std::istringstream dump(engine::dumpTree(director->getRunningScene()));
    std::string kept = "depth " + std::to_string(depth) + "\n";
    for (std::string line; std::getline(dump, line);) {
        if (line.find(engine::FocusRing::kName) == std::string::npos) {
            kept += line + "\n";
        }
    }
    return kept;
}

// Empty when the two outcomes agree, else their first differing line.
std::string firstDifference(const std::string& byKeys, const std::string& byTap) {
    std::istringstream a(byKeys);
    std::istringstream b(byTap);
    std::string la;
    std::string lb;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, la));
        const bool moreB = static_cast<bool>(std::getline(b, lb));
        if (!moreA && !moreB) {
            return "";
        }
        if (la != lb || moreA != moreB) {
            return "line " + std::to_string(line) + ": by keys '" + (moreA ? la : "") +
                   "', by a tap '" + (moreB ? lb : "") + "'";
        }
    }
}

// The content offsets of the lists around a node: where the focus scrolled them.
std::vector<std::pair<engine::ScrollView*, engine::Vec2>> listsAround(engine::Node* node) {
    std::vector<std::pair<engine::ScrollView*, engine::Vec2>> lists;
    for (; node != nullptr; node = node->getParent()) {
        if (auto* list = dynamic_cast<engine::ScrollView*>(node)) {
            lists.emplace_back(list, list->getInnerContainerPosition());
        }
    }
    return lists;
}

class FocusWalkTest : public ScreenFixture, public ::testing::WithParamInterface<const char*> {
  protected:
    void TearDown() override {
        engine::FocusRing::setShowing(false);
        ScreenFixture::TearDown();
    }

    // The state, fresh: launched, over the main menu, reached from the opened screen.
    void reach(const std::string& screen, const RestingState& state) {
        launch(640.0f, 1136.0f);
        if (screen != "menu") {
            ASSERT_NE(open("menu"), nullptr);
            advance(kSplashSeconds);
        }
        ASSERT_NE(open(screen), nullptr);
        if (state.reach) {
            state.reach();
        }
    }

    void press(engine::KeyCode key) {
        focus_.keyDown(key);
        tickFrames(1);
        focus_.keyUp(key);
        tickFrames(1);
    }

    static std::vector<std::string> reachablePaths() {
        std::vector<std::string> paths;
        for (engine::Widget* w : engine::FocusNavigator::reachable(
                 engine::Director::getInstance()->getRunningScene())) {
            paths.push_back(pathOf(w));
        }
        return paths;
    }

    engine::FocusNavigator focus_;
    FakeWallClock clock_{kNow};
};

TEST_P(FocusWalkTest, EveryReachableButtonIsReachedByTabAndPressedByEnterAsByATap) {
    const std::string screen = GetParam();
    const ScreenStates* registered = nullptr;
    for (const ScreenStates& s : restingStates()) {
        if (s.screen == screen) {
            registered = &s;
        }
    }
    ASSERT_NE(registered, nullptr) << "no resting states for " << screen;
    for (const RestingState& state : registered->states) {
        SCOPED_TRACE(screen + "/" + state.name);
        reach(screen, state);
        const std::vector<std::string> buttons = reachablePaths();
        for (const std::string& button : buttons) {
            SCOPED_TRACE(button);
            // By keys: Tab until the ring is on the button (the first Tab shows it), then Enter.
            reach(screen, state);
            int tabs = 0;
            std::string at;
            while (at != button && tabs <= static_cast<int>(buttons.size()) + 1) {
                press(engine::KeyCode::Tab);
                ++tabs;
                engine::Widget* focused = engine::FocusNavigator::focused();
                at = focused != nullptr ? pathOf(focused) : "";
            }
            ASSERT_EQ(at, button) << "not reached by Tab";
            std::vector<std::string> lists;
            std::vector<engine::Vec2> offsets;
            for (const auto& [list, offset] : listsAround(engine::FocusNavigator::focused())) {
                lists.push_back(pathOf(list));
                offsets.push_back(offset);
            }
            // Down on the press, up on the release: the touch went down on the button itself.
            engine::RefPtr<engine::Widget> pressed(engine::FocusNavigator::focused());
            focus_.keyDown(engine::KeyCode::Enter);
            tickFrames(1);
            EXPECT_TRUE(pressed->isHighlighted()) << "the press missed the button";
            focus_.keyUp(engine::KeyCode::Enter);
            tickFrames(1);
            advance(kAfterPress);
            const std::string byKeys = outcome(stackDepth());

            // By a finger, after as many frames, on the lists scrolled as far.
            engine::FocusRing::setShowing(false);
            reach(screen, state);
            tickFrames(2 * tabs);
            engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
            for (std::size_t i = 0; i < lists.size(); ++i) {
                auto* list = dynamic_cast<engine::ScrollView*>(nodeAtPath(scene, lists[i]));
                ASSERT_NE(list, nullptr);
                list->getInnerContainer()->stopAllActions();  // as a finger catches a glide
                list->setInnerContainerPosition(offsets[i]);
            }
            engine::Node* target = nodeAtPath(scene, button);
            ASSERT_NE(target, nullptr);
            engine::test::tapNode(target);
            advance(kAfterPress);
            const std::string difference = firstDifference(byKeys, outcome(stackDepth()));
            EXPECT_TRUE(difference.empty()) << "Enter did not do what a tap does: " << difference;
        }
    }
}

const char* const kScreens[] = {"menu",  "levels", "game",  "gameover", "options",     "shop",
                                "bonus", "stuff",  "stats", "daily",    "achievements"};

INSTANTIATE_TEST_SUITE_P(Screens, FocusWalkTest, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

TEST(FocusWalkScreens, EveryScreenWithRestingStatesIsWalked) {
    const std::set<std::string> walked(std::begin(kScreens), std::end(kScreens));
    for (const ScreenStates& s : restingStates()) {
        EXPECT_EQ(walked.count(s.screen), 1u) << s.screen;
    }
}

}  // namespace
