// A fixed seed replays the same mini-games. The values below were checked against an
// independent implementation of the generation rules (339,010 mini-games, every draw in the
// same order); pinning them catches a reordered or dropped draw, which the odds and the
// invariant sweep cannot see. Two mini-games per seed also pin how many draws each consumes.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Random.h"
#include "puzzle/Gameplay.h"

namespace {

// Both expected results are flat strings, so one comparison covers the panels, the answer and the
// question, and a failure prints them together. The fields point to string literals, which live as
// long as the program.
struct Replay {
    const char* command;
    const char* types;
    int difficulty;
    const char* first;   // "answers|correctAnswer|question"
    const char* second;  // the mini-game drawn right after it
};

// ARRANGE, PAIR and DIFFERENT rows have an empty question, so their text ends in a bar. The time
// and the type are left out, so a change in just one of those goes unnoticed here.
std::string describe(const MiniGame& m) {
    return m.answers[0] + " " + m.answers[1] + " " + m.answers[2] + " " + m.answers[3] + "|" +
           m.correctAnswer + "|" + m.question;
}

// The expected strings depend on how engine::random turns its state into numbers as well as on the
// generation rules, so a change to either one moves them. The RANDOM_OPERATION row at difficulty 5
// equals the ADD row at 5 in both mini-games: below 10 the operation is an addition, and the draws
// that follow line up.
TEST(MiniGameReplay, ASeedGivesTheSameMiniGamesEverywhere) {
    // An ARRANGE answer lists the panels from the smallest value up: 10 5 9 7 gives 2431, for 5 on
    // panel 2, 7 on panel 4, 9 on panel 3 and 10 on panel 1. A PAIR answer names one pair and then
    // the other: 12 3 12 3 gives 2413, the 3s first. DIFFERENT names the odd panel, and an
    // operation the panel with its result, such as panel 4 holding 8 for 48/6.
    const Replay replays[] = {
        {"ARRANGE", "NUMBERS", 5, "6 9 7 10|1324|", "10 5 9 7|2431|"},
        {"ARRANGE", "NUMBERS", 45, "55 80 63 89|1324|", "89 49 77 67|2431|"},
        {"ARRANGE", "NUMBERS", 85, "103 150 120 167|1324|", "168 167 92 145|3421|"},
        {"ARRANGE", "ROMAN", 5, "3 8 5 10|1324|", "10 1 8 5|2431|"},
        {"ARRANGE", "ROMAN", 45, "14 26 18 30|1324|", "30 11 24 20|2431|"},
        {"ARRANGE", "ROMAN", 85, "22 42 29 49|1324|", "50 49 18 40|3421|"},
        {"ARRANGE", "CLOCKS", 5, "20 40 30 50|1324|", "50 10 40 30|2431|"},
        {"ARRANGE", "CLOCKS", 45, "226 204 236 238|2134|", "666 702 688 662|4132|"},
        {"ARRANGE", "CLOCKS", 85, "565 718 666 509|4132|", "697 227 678 425|2431|"},
        {"ARRANGE", "DIGITAL_CLOCKS", 5, "20 40 30 50|1324|", "50 10 40 30|2431|"},
        {"ARRANGE", "DIGITAL_CLOCKS", 45, "656 1386 1408 1438|1234|", "946 454 466 458|2431|"},
        {"ARRANGE", "DIGITAL_CLOCKS", 85, "657 1386 1409 1439|1234|", "947 453 467 458|2431|"},
        {"ARRANGE", "SHAPES", 5, "4 6 5 7|1324|", "7 3 6 5|2431|"},
        {"ARRANGE", "SHAPES", 45, "4 6 5 7|1324|", "7 3 6 5|2431|"},
        {"ARRANGE", "SHAPES", 85, "4 6 5 7|1324|", "7 3 6 5|2431|"},
        {"PAIR", "NUMBERS", 5, "12 3 12 3|2413|", "1 15 15 1|3214|"},
        {"PAIR", "NUMBERS", 45, "73 21 73 21|2413|", "93 92 93 92|1324|"},
        {"PAIR", "NUMBERS", 85, "134 38 134 38|2413|", "171 169 171 169|1324|"},
        {"PAIR", "ROMAN", 5, "8 3 8 3|2413|", "1 10 10 1|3214|"},
        {"PAIR", "ROMAN", 45, "26 14 26 14|2413|", "11 30 30 11|3214|"},
        {"PAIR", "ROMAN", 85, "42 22 42 22|2413|", "50 49 50 49|1324|"},
        {"PAIR", "CLOCKS", 5, "40 20 40 20|2413|", "10 50 50 10|3214|"},
        {"PAIR", "CLOCKS", 45, "226 356 356 226|4123|", "508 118 508 118|3124|"},
        {"PAIR", "CLOCKS", 85, "226 357 357 226|4123|", "509 119 509 119|3124|"},
        {"PAIR", "DIGITAL_CLOCKS", 5, "40 20 40 20|2413|", "10 50 50 10|3214|"},
        {"PAIR", "DIGITAL_CLOCKS", 45, "406 656 656 406|4123|", "1048 118 1048 118|3124|"},
        {"PAIR", "DIGITAL_CLOCKS", 85, "406 657 657 406|4123|", "1049 119 1049 119|3124|"},
        {"PAIR", "SHAPES", 5, "5 2 5 2|2413|", "2 5 5 2|3214|"},
        {"PAIR", "SHAPES", 45, "9 6 9 6|2413|", "5 10 10 5|3214|"},
        {"PAIR", "SHAPES", 85, "9 6 9 6|2413|", "5 10 10 5|3214|"},
        {"PAIR", "ANIMALS", 5, "3 1 3 1|2413|", "0 4 4 0|3214|"},
        {"PAIR", "ANIMALS", 45, "3 1 3 1|2413|", "0 4 4 0|3214|"},
        {"PAIR", "ANIMALS", 85, "3 1 3 1|2413|", "0 4 4 0|3214|"},
        {"DIFFERENT", "NUMBERS", 5, "76 41 41 41|1|", "96 96 96 97|4|"},
        {"DIFFERENT", "NUMBERS", 45, "76 78 78 78|1|", "98 96 98 98|2|"},
        {"DIFFERENT", "NUMBERS", 85, "76 79 79 79|1|", "6 6 6 9|4|"},
        {"DIFFERENT", "ROMAN", 5, "7 4 4 4|1|", "6 6 6 1|4|"},
        {"DIFFERENT", "ROMAN", 45, "13 12 12 12|1|", "20 20 20 15|4|"},
        {"DIFFERENT", "ROMAN", 85, "38 36 36 36|1|", "49 49 49 47|4|"},
        {"DIFFERENT", "CLOCKS", 5, "40 30 30 30|1|", "10 10 10 50|4|"},
        {"DIFFERENT", "CLOCKS", 45, "418 718 718 718|1|", "698 698 518 698|3|"},
        {"DIFFERENT", "CLOCKS", 85, "713 718 718 718|1|", "697 697 694 697|3|"},
        {"DIFFERENT", "DIGITAL_CLOCKS", 5, "40 30 30 30|1|", "10 10 10 50|4|"},
        {"DIFFERENT", "DIGITAL_CLOCKS", 45, "1318 1438 1438 1438|1|", "1418 1418 1298 1418|3|"},
        {"DIFFERENT", "DIGITAL_CLOCKS", 85, "1433 1438 1438 1438|1|", "1417 1417 1414 1417|3|"},
        {"DIFFERENT", "SHAPES", 5, "8 4 4 4|1|", "4 4 4 10|4|"},
        {"DIFFERENT", "SHAPES", 45, "8 4 4 4|1|", "4 4 4 10|4|"},
        {"DIFFERENT", "SHAPES", 85, "8 9 9 9|1|", "10 10 6 10|3|"},
        {"DIFFERENT", "ANIMALS", 5, "3 0 0 0|1|", "1 1 1 4|4|"},
        {"DIFFERENT", "ANIMALS", 45, "3 0 0 0|1|", "1 1 1 4|4|"},
        {"DIFFERENT", "ANIMALS", 85, "3 2 2 2|1|", "3 3 3 4|4|"},
        {"ADD", "NUMBERS", 5, "10 20 6 16|1|5+5", "9 5 10 4|2|4+1"},
        {"ADD", "NUMBERS", 45, "56 109 35 88|1|28+28", "63 37 69 34|2|28+9"},
        {"ADD", "NUMBERS", 85, "108 210 68 169|1|54+54", "118 70 131 65|2|53+17"},
        {"SUBTRACT", "NUMBERS", 5, "0 4 3 2|1|5-5", "3 6 2 4|1|5-2"},
        {"SUBTRACT", "NUMBERS", 45, "0 4 3 2|1|28-28", "-9 -5 -14 -10|1|24-33"},
        {"SUBTRACT", "NUMBERS", 85, "0 4 3 2|1|54-54", "-17 -10 -27 -19|1|47-64"},
        {"MULTIPLY", "NUMBERS", 5, "25 49 15 39|1|5 x 5", "7 4 8 5|2|4 x 1"},
        {"MULTIPLY", "NUMBERS", 45, "81 158 50 126|1|9 x 9", "46 27 51 25|2|9 x 3"},
        {"MULTIPLY", "NUMBERS", 85, "169 329 106 264|1|13 x 13", "88 52 98 48|2|13 x 4"},
        {"DIVIDE", "NUMBERS", 5, "4 8 2 6|1|16/4", "5 3 6 2|2|6/2"},
        {"DIVIDE", "NUMBERS", 45, "6 12 3 10|1|24/4", "14 8 15 7|2|48/6"},
        {"DIVIDE", "NUMBERS", 85, "6 18 -6 10|1|24/4", "34 14 44 4|2|140/10"},
        {"RANDOM_OPERATION", "NUMBERS", 5, "10 20 6 16|1|5+5", "9 5 10 4|2|4+1"},
        {"RANDOM_OPERATION", "NUMBERS", 45, "8 3 14 7|4|42/6", "27 15 23 16|4|2 x 8"},
        {"RANDOM_OPERATION", "NUMBERS", 85, "-10 26 14 8|4|48/6", "51 54 78 59|2|27+27"},
    };
    for (const Replay& r : replays) {
        // Each row starts from the same seed, so rows can be added, removed or moved without
        // changing the expected text of the others, and a failing row can be run alone.
        engine::seedRandom(2026);
        const MiniGame first(r.difficulty, r.command, r.types, 0.0f);
        // This has to follow the first mini-game directly, with no new seed and no other draw
        // between them. It starts where the first one stopped, so one draw more or less there
        // shifts the values here.
        const MiniGame second(r.difficulty, r.command, r.types, 0.0f);
        // The left side is a std::string, so the comparison with the literal is by content, not by
        // pointer. EXPECT lets the remaining rows run after a mismatch, which shows whether one
        // type or a whole command has moved.
        EXPECT_EQ(describe(first), r.first) << r.command << " " << r.types << " " << r.difficulty;
        EXPECT_EQ(describe(second), r.second) << r.command << " " << r.types << " " << r.difficulty;
    }
}

}  // namespace
