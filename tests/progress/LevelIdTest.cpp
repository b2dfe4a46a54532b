// The level identity: four digits in and out, the quick game, the free world.
#include "progress/LevelId.h"

#include <gtest/gtest.h>

namespace {

TEST(LevelId, ParsesFourDigitsAndFormatsThemBack) {
    struct Case {
        const char* text;
        int world;
        int level;
    };
    // Leading zeros must survive the round trip: "0205" is read as 2 and 5 and written with both
    // zeros again. "0000" parses too, although it names no free level.
    for (const Case& c : {Case{"0101", 1, 1}, Case{"0205", 2, 5}, Case{"1210", 12, 10},
                          Case{"9999", 99, 99}, Case{"0000", 0, 0}}) {
        const std::optional<LevelId> id = LevelId::parse(c.text);
        ASSERT_TRUE(id.has_value()) << c.text;
        EXPECT_EQ(id->world(), c.world) << c.text;
        EXPECT_EQ(id->level(), c.level) << c.text;
        EXPECT_EQ(id->format(), c.text);
        EXPECT_EQ(id->storeKey(), c.text);
    }
    EXPECT_EQ(LevelId(3, 7).format(), "0307");
    // 150 becomes 99 and -4 becomes 00.
    EXPECT_EQ(LevelId(150, -4).format(), "9900") << "clamped into two digits each";
}

TEST(LevelId, AnythingButFourDigitsIsNoId) {
    // " 101", "+101" and "-101" have four characters and would pass a lenient number parser, so
    // each character has to be a digit.
    for (const char* text : {"", "1", "010", "01011", " 101", "01a1", "+101", "-101", "01 1"}) {
        EXPECT_FALSE(LevelId::parse(text).has_value()) << '"' << text << '"';
        EXPECT_FALSE(LevelId::isFree(text)) << '"' << text << '"';
        EXPECT_TRUE(LevelId::parseOrQuick(text).isQuickGame()) << '"' << text << '"';
    }
}

TEST(LevelId, OnlyTheFirstWorldIsFreeAndTheQuickGameIsNot) {
    EXPECT_TRUE(LevelId::isFree("0101"));
    EXPECT_TRUE(LevelId::isFree("0199"));
    // "1001" and "1101" catch a test that looks at one digit of the world instead of both.
    for (const char* paid : {"0000", "0001", "0201", "1001", "1101"}) {
        EXPECT_FALSE(LevelId::isFree(paid)) << paid;
    }
    // An id built without arguments stands for the quick game.
    EXPECT_TRUE(LevelId().isQuickGame());
    EXPECT_FALSE(LevelId().isFree());
    EXPECT_FALSE(LevelId(1, 2).isQuickGame());
    EXPECT_EQ(LevelId::parse("0102"), LevelId(1, 2));
}

}  // namespace
