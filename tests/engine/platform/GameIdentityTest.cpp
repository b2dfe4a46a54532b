// The engine names nothing of its own: the data folder, the lock file, the resources variable
// and the log prefix all come from the identity the game gives its context.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Context.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/UrlOpener.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

// Sets an environment variable for the life of the object, then puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
            had_ = true;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (had_) {
            ::setenv(name_, old_.c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

GameIdentity otherGame() {
    GameIdentity identity;
    identity.dataFolder = "other-game";
    identity.logPrefix = "other";
    return identity;
}

TEST(GameIdentityTest, TheDataFolderLockAndResourcesFollowTheIdentity) {
    const test::TempDir dir;
    const ScopedEnv xdg("XDG_DATA_HOME", dir.str());
    const ScopedEnv resources("OTHER_GAME_RESOURCES", dir.str() + "/res");
    Context context(otherGame());

    const std::string folder = SettingsStore::dataDirectory();
    EXPECT_EQ(folder, dir.str() + "/other-game");
    ASSERT_TRUE(SettingsStore::lockDataDirectory(folder));
    EXPECT_TRUE(std::filesystem::exists(folder + "/other-game.lock"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/velomind.lock"));

    EXPECT_EQ(FileUtils::getInstance()->getResourceRoot(), dir.str() + "/res");
}

TEST(GameIdentityTest, EngineLinesBeginWithTheGamesPrefix) {
    Context context(otherGame());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(openURL("file:///etc/passwd"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "other: refused to open a link that is not https or mailto\n");
}

TEST(GameIdentityTest, TheGamesStoreCommitsWhenItsContextEnds) {
    const test::TempDir dir;
    {
        Context context(otherGame());
        SettingsStore::setDataDirectory(dir.str());
        SettingsStore::getInstance()->setIntegerForKey("energy", 7);
        // No flush: the context's shutdown commits.
    }
    SettingsStore::setDataDirectory("");
    SettingsStore reader;
    reader.open(dir.str());
    EXPECT_EQ(reader.getIntegerForKey("energy"), 7);
}

}  // namespace
}  // namespace engine
