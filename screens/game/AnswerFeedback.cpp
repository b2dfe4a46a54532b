/*
 * Plays the moving reply to an answer by building lists of timed steps and running each list as
 * one sequence on the runner node. The steps only start moves and fades on the bands and labels,
 * or call the screen's hooks, so the waits between them set the rhythm. The solution display works
 * the same way, but takes its digits one at a time from a string kept in the object. Nodes and
 * hooks have to be set before either animation starts. The steps keep plain pointers to the nodes
 * and to this object, which therefore have to outlive a running sequence.
 */
#include "screens/game/AnswerFeedback.h"

#include <utility>
#include <vector>

#include "app/LanguageManager.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "screens/game/FlowTimes.h"
#include "ui/Utilities.h"

namespace {

// A move said to be eased runs inside an ease-in-out of this rate.
constexpr float kEaseRate = 5.0f;

engine::FiniteTimeAction* call(std::function<void()> function) {
    return engine::CallFunc::create(std::move(function));
}

engine::FiniteTimeAction* wait(float seconds) {
    return engine::DelayTime::create(seconds);
}

engine::ActionInterval* eased(engine::ActionInterval* move) {
    return engine::EaseInOut::create(move, kEaseRate);
}

// A null node is skipped here, whereas the main animation dereferences its runner, message and
// band nodes directly.
void fadeTo(engine::Node* node, float seconds, std::uint8_t opacity) {
    if (node != nullptr) {
        node->runAction(engine::FadeTo::create(seconds, opacity));
    }
}

}  // namespace

// Prepares texts and opacities at once, then defines the phases as lambdas and chains those the
// outcome needs. The lambdas copy the node pointers, so a later setNodes() does not redirect a
// sequence already under way.
void AnswerFeedback::panelMessageAnimation(bool correct, bool timeUp, bool solutions) {
    using namespace FlowTimes;
    engine::Widget* message = nodes_.message;
    engine::Node* messageUp = nodes_.messageUp;
    engine::Node* messageDown = nodes_.messageDown;
    engine::BitmapText* messageText = nodes_.messageText;
    engine::BitmapText* correctText = nodes_.correctText;
    engine::BitmapText* solutionText = nodes_.solutionText;
    engine::Node* answerArea = nodes_.answerArea;

    message->setOpacity(255);
    message->setEnabled(true);
    messageText->setOpacity(255);
    messageText->setEnabled(true);

    // Read once per call: all the moves of one animation use the same width.
    const float w = windowWidth();
    const engine::Vec2 left(-w, 0.0f);
    const engine::Vec2 right(w, 0.0f);
    if (!correct) {
        Utilities::setFittedText(messageText,
                                 LanguageManager::getString(timeUp ? "TimeUp" : "Incorrect"));
        solutionText->setOpacity(255);
    } else {
        Utilities::setFittedText(correctText, LanguageManager::getString("Correct"));
        messageUp->setVisible(true);
        messageDown->setVisible(true);
    }

    auto enter = [=] {
        if (!correct) {
            message->runAction(eased(
                engine::MoveTo::create(kBandMove, engine::Vec2(0.0f, message->getPositionY()))));
        } else {
            // These moves are relative. With window and answer area both 720 wide, the upper band
            // goes from 720 to 0 on entering and to -720 on leaving, while the lower one mirrors
            // it. They rely on reset having put both bands back at their starting sides.
            messageUp->runAction(eased(engine::MoveBy::create(kBandMove, left)));
            messageDown->runAction(eased(engine::MoveBy::create(kBandMove, right)));
        }
    };
    auto textOut = [=] {
        // The target of one and a half windows takes the centred text wholly past the right edge.
        // With the same 720, the caption moves from -360 to 360 as the text leaves, and exit later
        // takes it on to 1080.
        messageText->runAction(eased(engine::MoveTo::create(
            kBandMove, engine::Vec2(1.5f * w, message->getContentSize().height * 0.5f))));
        if (solutions) {
            solutionText->runAction(eased(engine::MoveBy::create(kBandMove, right)));
        }
    };
    auto exit = [=] {
        if (!correct) {
            message->runAction(
                eased(engine::MoveTo::create(kBandMove, engine::Vec2(w, message->getPositionY()))));
            if (solutions) {
                solutionText->runAction(eased(engine::MoveBy::create(kBandMove, right)));
            }
        } else {
            messageUp->runAction(eased(engine::MoveBy::create(kBandMove, left)));
            messageDown->runAction(eased(engine::MoveBy::create(kBandMove, right)));
        }
    };
    // Runs after the exit move has had its full kBandMove, since a move still in progress would
    // overwrite the positions set here.
    auto reset = [=] {
        const engine::Size box = answerArea->getContentSize();
        if (!correct) {
            solutionText->setPosition(-0.5f * box.width, 0.5f * box.height);
            solutionText->setOpacity(0);
        }
        const engine::Size panel = message->getContentSize();
        messageText->setPosition(panel.width * 0.5f, panel.height * 0.5f);
        messageUp->setPositionX(box.width);
        messageDown->setPositionX(-box.width);
        messageUp->setVisible(false);
        messageDown->setVisible(false);
        message->setOpacity(0);
        message->setEnabled(false);
        messageText->setOpacity(0);
        messageText->setEnabled(false);
    };
    // The hook is looked up when the step runs, and calling an empty std::function throws, so it
    // must be set by then.
    auto stopBonus = [this] { hooks_.stopBonus(); };

    std::vector<engine::FiniteTimeAction*> steps;
    if (correct) {
        // The bonus resumes as the last step, once the bands are hidden. The two miss sequences
        // stop it and leave resuming to others.
        steps = {call(enter),
                 wait(kCorrectTextDelay),
                 call([=] { fadeTo(correctText, kCorrectTextFade, 255); }),
                 wait(kCorrectTextRise),
                 wait(kCorrectTextHold),
                 call([=] { fadeTo(correctText, kCorrectTextFade, 0); }),
                 call(exit),
                 wait(kBandMove),
                 call(reset),
                 call([this] { hooks_.resumeBonus(); })};
    } else if (solutions) {
        // The first hold shows the miss text, counted from the end of the slide in; the second
        // covers the caption's arrival and the time it can be read.
        steps = {call(enter),     call(stopBonus), wait(kBandMove), wait(kMissHold), call(textOut),
                 wait(kMissHold), call(exit),      wait(kBandMove), call(reset)};
    } else {
        steps = {call(enter), call(stopBonus), wait(kMissHold),
                 call(exit),  wait(kBandMove), call(reset)};
    }
    nodes_.runner->runAction(engine::Sequence::create(steps));
}

void AnswerFeedback::showSolution(const std::string& correctAnswer) {
    solutionToShow_ = correctAnswer;
    showingSolution_ = true;
    std::vector<engine::FiniteTimeAction*> steps;
    auto highlight = [this] { highlightNextSolutionPanel(); };
    auto restore = [this] { hooks_.beginSolution(); };
    if (solutionToShow_.size() == 1) {
        // With one digit the card lights after one step and the display ends after two.
        steps = {call(restore), wait(FlowTimes::kSolutionStep), call(highlight),
                 wait(FlowTimes::kSolutionStep)};
    } else if (solutionToShow_.size() == 4) {
        // For "4213" the cards are restored at once, then 4, 2, 1 and 3 light after one, two,
        // three and four steps. The final wait keeps the last card on show for a step of its own
        // before the flag drops.
        steps.push_back(call(restore));
        for (int i = 0; i < 4; ++i) {
            steps.push_back(wait(FlowTimes::kSolutionStep));
            steps.push_back(call(highlight));
        }
        steps.push_back(wait(FlowTimes::kSolutionStep));
    } else {
        return;
    }
    steps.push_back(call([this] { showingSolution_ = false; }));
    nodes_.runner->runAction(engine::Sequence::create(steps));
}

// Takes one digit off the front per call, so the scheduled calls need no index of their own. Only
// one solution sequence should run at a time, because they would share the string.
void AnswerFeedback::highlightNextSolutionPanel() {
    if (solutionToShow_.empty()) {
        return;
    }
    const char digit = solutionToShow_.front();
    // A character outside 1 to 4 lights no card but is still removed, so it uses up its step and
    // the next digits keep their order.
    if (digit >= '1' && digit <= '4') {
        hooks_.markSolution(digit - '0');
    }
    solutionToShow_.erase(0, 1);
}

float AnswerFeedback::windowWidth() const {
    return engine::Director::getInstance()->getVisibleSize().width;
}
