// The fixture of the toolkit's tests: the engine fixture plus an in-memory settings store, a
// recording audio player, the shipped sounds and fonts and this folder's layouts on the search
// paths, the screen ratio 1 and the black-and-blue theme (index 7).
#pragma once

#include <filesystem>
#include <memory>

#include "engine/backend/headless/RecordingAudioPlayer.h"
#include "engine/platform/Audio.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SettingsStore.h"
#include "tests/support/EngineTest.h"
#include "tests/support/VirtualTime.h"
#include "ui/Utilities.h"

class ToolkitTest : public engine::test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::SettingsStore::getInstance()->openInMemory();
        auto player = std::make_unique<engine::headless::RecordingAudioPlayer>();
        audio_ = player.get();
        engine::setAudioPlayer(std::move(player));
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->addSearchPath("audio");
        files->addSearchPath("fonts/Width_640px");
        files->addSearchPath((std::filesystem::current_path() / "tests/ui/fixtures").string());
        savedRatio_ = Utilities::designToRealScaleRatio;
        savedColors_ = Utilities::currentColors;
        Utilities::designToRealScaleRatio = 1.0f;
        Utilities::currentColors = Utilities::validGUIColorCombinations[7];
    }
    void TearDown() override {
        EngineTest::TearDown();
        Utilities::designToRealScaleRatio = savedRatio_;
        Utilities::currentColors = savedColors_;
        engine::setAudioPlayer(nullptr);
        engine::FileUtils::resetInstance();
        engine::SettingsStore::getInstance()->close();
    }

    engine::headless::RecordingAudioPlayer* audio_ = nullptr;  // owned by the engine

  private:
    float savedRatio_ = -1.0f;
    GUIColor savedColors_;
};
