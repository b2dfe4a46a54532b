// The adventure as read from "worldData.json": worlds and levels in display order, the rules
// the level browser applies to them (unlocking, reachable worlds, the free world, icons, stars)
// and a check that names every problem of a file with its level and member.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A requirement of "necesario": "id" and "puntos".
struct LevelRequirement {
    std::string id;  // the level whose stored best score is tested
    int points = 0;  // the score it must reach
};

// One level; each member reads the file's member of the same meaning ("comando", "tipo",
// "dificultad", "difporprueba", "tiempo", "pruebas", "vidas", "necesario"). A member that is
// missing or of the wrong kind reads as 0 or empty, as the game has always treated it.
struct LevelData {
    std::string id;
    std::string command;
    std::string types;
    int difficulty = 0;
    int difficultyStep = 0;
    int time = 0;  // seconds per mini-game, 0 = each command's default
    int tests = 0;
    int lives = 0;
    std::vector<LevelRequirement> requirements;
    // False when the check found a problem in this level: a screen that starts levels can keep
    // such a level closed instead of letting the mini-game generator reject it mid-game.
    bool valid = true;
};

// A world: "nombre", "color" and "niveles".
struct WorldInfo {
    std::string name;  // localisation key of the name
    int color = 0;     // index into the valid colour combinations
    std::vector<LevelData> levels;
    // First level as pages and unlocking see it; nullptr for a world without levels.
    const LevelData* firstLevel() const { return levels.empty() ? nullptr : &levels.front(); }
};

class WorldData {
  public:
    static constexpr const char* kFileName = "worldData.json";
    static constexpr const char* kFreeWorldName = "Mundo1";
    static constexpr const char* kLockedIcon = "icono_candado_125.png";
    // Bounds the check holds levels to: the game screen draws one heart per life and has room
    // for six, and the reference score of a level must stay far from integer overflow.
    static constexpr int kMaxLives = 6;
    static constexpr int kMaxTests = 500;
    static constexpr int kMaxTime = 600;
    static constexpr int kMaxDifficulty = 100000;

    // Stored best score of a level id (0 when the player has none).
    using ScoreLookup = std::function<int(const std::string& levelId)>;

    // No worlds.
    WorldData() = default;

    // Reads the file through the resource search paths. A missing, empty or unparsable file
    // gives no worlds and isParsed() false; a readable file gives everything it holds, each
    // problem listed in getProblems().
    static WorldData load(std::string_view fileName = kFileName);
    // The same from text at hand; fileName starts every problem line.
    static WorldData parse(std::string_view text, std::string_view fileName = kFileName);

    // The file was read and was a JSON document (a level reset may then go ahead).
    bool isParsed() const { return parsed_; }
    // One line per problem, "worldData.json: level 0103: member "tipo": ...", in file order;
    // empty for a sound file.
    const std::vector<std::string>& getProblems() const { return problems_; }
    const std::vector<WorldInfo>& getWorlds() const { return worlds_; }
    // Every level "id" in file order (for resetting the stored scores).
    std::vector<std::string> getLevelIds() const;

    // Worlds whose first level is unlocked, counted over the whole file; the browser offers
    // the first that many pages.
    int countReachableWorlds(const ScoreLookup& scoreOf) const;

    // Unlocked unless some requirement's "puntos" is above the stored score of its "id"; every
    // requirement is tested.
    static bool isLevelUnlocked(const LevelData& level, const ScoreLookup& scoreOf);
    // The name the free world carries in the file. Whether a level is free is its id's to say
    // (LevelId::isFree); the check holds this name to the first world, whose ids begin "01".
    static bool isFreeWorld(std::string_view name) { return name == kFreeWorldName; }
    // Picture of an unlocked level's entry, "" for none (a type list of several keywords
    // without "MIX"); a locked entry shows kLockedIcon instead.
    static std::string levelIcon(std::string_view types, std::string_view command);
    // Score against which the stars are given.
    static int referenceScore(const LevelData& level);
    // Lit stars, 0 to 3, for a stored best score against a reference score: none for 0, one
    // up to half the reference, two up to 80 per cent, three above.
    static int litStars(int score, int referenceScore);

  private:
    bool parsed_ = false;
    std::vector<WorldInfo> worlds_;
    std::vector<std::string> problems_;

    friend class WorldDataReader;
};
