// A level's identity: its world and its number in that world, written as four digits, the
// world's two then the level's two ("0205": world 2, level 5). "0000" is the quick game. The
// same text is the key of the level's best score in the settings store. Every place that asks
// which level a game is, or whether it costs energy, asks this type.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class LevelId {
  public:
    // Levels of this world are played without energy.
    static constexpr int kFreeWorld = 1;
    // Two digits each.
    static constexpr int kMaxNumber = 99;

    // The quick game.
    constexpr LevelId() = default;
    // Numbers outside 0 to 99 are clamped into it, so the id always formats to four digits.
    constexpr LevelId(int world, int level) : world_(clamp(world)), level_(clamp(level)) {}

    // Exactly four decimal digits; anything else is no id.
    static std::optional<LevelId> parse(std::string_view text);
    // The id of text, or the quick game's for text that is none (which is never free).
    static LevelId parseOrQuick(std::string_view text) { return parse(text).value_or(LevelId()); }
    // Whether text is the id of a level that costs no energy.
    static bool isFree(std::string_view text) { return parseOrQuick(text).isFree(); }

    constexpr int world() const { return world_; }
    constexpr int level() const { return level_; }
    constexpr bool isQuickGame() const { return world_ == 0 && level_ == 0; }
    constexpr bool isFree() const { return world_ == kFreeWorld; }

    // "0205".
    std::string format() const;
    // The key of the level's best score.
    std::string storeKey() const { return format(); }

    friend constexpr bool operator==(const LevelId&, const LevelId&) = default;

  private:
    static constexpr int clamp(int n) { return n < 0 ? 0 : n > kMaxNumber ? kMaxNumber : n; }

    int world_ = 0;
    int level_ = 0;
};
