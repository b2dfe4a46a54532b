// The options: the language, high contrast, sound on or off, showing the solution after a
// miss, resetting all progress behind a question, and feedback by mail.
#pragma once

#include <array>
#include <string>

#include "engine/core/Widget.h"
#include "engine/ui/Image.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScrollView.h"
#include "ui/Screen.h"

class Opciones : public Screen {
  public:
    Opciones();

    // The feedback mail link for a window of that size (design units) on that operating
    // system.
    static std::string feedbackLink(const std::string& platform, float width, float height);

  protected:
    void setGUIPointers() override;
    void localizeGUI() override;
    void adjustGUI() override;
    void addListeners() override;
    void onBack() override;

  private:
    void spaceRows();
    void writeSoundLabel();
    void writeShowSolutionsLabel();
    void writeHighContrastLabel();
    void writeLanguageLabel();

    void highContrastButton();
    void languageButton();
    void speakerButton();
    void showSolutionsButton();
    void resetGameButton();
    void yesButton();
    void questionWindowIn();
    void questionWindowOut();
    void showQuestion(bool shown);
    std::array<engine::Node*, 6> questionNodes() const;
    bool isQuestionOpen() const;
    void sendEmail();

    engine::ScrollView* rows_ = nullptr;
    engine::ScrollView* settingsRows_ = nullptr;  // the language and high contrast
    engine::Panel* languageRow_ = nullptr;
    engine::BitmapText* languageLabel_ = nullptr;
    engine::Panel* highContrastRow_ = nullptr;
    engine::BitmapText* highContrastLabel_ = nullptr;
    engine::Panel* soundRow_ = nullptr;
    engine::BitmapText* soundLabel_ = nullptr;
    engine::Image* noSound_ = nullptr;
    engine::Panel* feedbackRow_ = nullptr;
    engine::BitmapText* feedbackLabel_ = nullptr;
    engine::Panel* showSolutionsRow_ = nullptr;
    engine::BitmapText* showSolutionsLabel_ = nullptr;
    engine::Panel* resetRow_ = nullptr;
    engine::BitmapText* resetLabel_ = nullptr;
    engine::Panel* back_ = nullptr;
    engine::BitmapText* backLabel_ = nullptr;
    engine::BitmapText* title_ = nullptr;
    engine::Panel* blocker_ = nullptr;
    engine::Panel* question_ = nullptr;
    engine::Text* questionText_ = nullptr;
    engine::Panel* yes_ = nullptr;
    engine::BitmapText* yesLabel_ = nullptr;
    engine::Panel* no_ = nullptr;
    engine::BitmapText* noLabel_ = nullptr;
};
