// The game screen's answer to an answer: the message bands that slide over the answer area
// ("Correct!" between two bands; "Wrong!" or "Time's up!" on one, then "Solution" when
// solutions are shown) and the expected cards lit up one by one after a miss. The timings are
// FlowTimes'.
//
// The Game screen owns one AnswerFeedback by value: it hands it the layout's nodes after
// setGUIPointers() and the hooks into its cards and bonus bar, then calls
// panelMessageAnimation() and showSolution() from its answer flow. Every sequence runs on the
// runner node, so pausing that node pauses the feedback too.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "engine/core/Node.h"
#include "engine/core/Widget.h"
#include "engine/ui/BitmapText.h"

class AnswerFeedback {
  public:
    // The layout nodes animated; none is owned (the layout holds them).
    struct Nodes {
        engine::Node* runner = nullptr;             // runs the sequences
        engine::Node* answerArea = nullptr;         // "GameBox_Quick"
        engine::Widget* message = nullptr;          // "PanelMessage", the band of a miss
        engine::Node* messageUp = nullptr;          // "PanelMessageUp", the bands of a right answer
        engine::Node* messageDown = nullptr;        // "PanelMessageDown"
        engine::BitmapText* messageText = nullptr;  // "TextMessage"
        engine::BitmapText* correctText = nullptr;  // "TextCorrect"
        engine::BitmapText* solutionText = nullptr;  // "TextSolution"
    };

    // What the feedback asks of the screen around it.
    struct Hooks {
        std::function<void()> stopBonus;    // the bonus bar stops draining during a miss
        std::function<void()> resumeBonus;  // and drains again after a right answer
        // The cards back to their own colours, ready to show the solution on them.
        std::function<void()> beginSolution;
        // Card 1 to 4 shown as expected.
        std::function<void(int panel)> markSolution;
    };

    void setNodes(const Nodes& nodes) { nodes_ = nodes; }
    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }

    // The bands after an answer: right, or a miss (a time-up says so) with or without the
    // solution's caption. Leaves every band hidden and in its place at the end.
    void panelMessageAnimation(bool correct, bool timeUp, bool solutions);

    // Lights up the expected cards of the answer ("3" or "4213"), one a step; other lengths
    // show nothing.
    void showSolution(const std::string& correctAnswer);
    bool isShowingSolution() const { return showingSolution_; }

  private:
    void highlightNextSolutionPanel();
    float windowWidth() const;

    Nodes nodes_;
    Hooks hooks_;
    std::string solutionToShow_;
    bool showingSolution_ = false;
};
