// velomind-levels run as a separate program: its output, its error stream and its exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

// Without the variable the path is relative, so the tests then have to start in the source folder.
std::string sourceDir() {
    const char* dir = std::getenv("VELOMIND_SOURCE_DIR");
    return dir != nullptr ? dir : ".";
}

// Inside single quotes the shell expands nothing, so the quote itself is the one character to
// handle: it closes the string, adds an escaped quote and opens the string again. it's becomes
// 'it'\''s'.
std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

class LevelsTool : public ::testing::Test {
  protected:
    // Runs the tool through the shell with both streams sent to files in the temp folder, then
    // reads them back once it has ended. The next run overwrites those files, so the result holds
    // its own copies of the text.
    ToolRun run(const std::vector<std::string>& args) {
        std::string command = shellQuoted(VELOMIND_LEVELS_TOOL);
        for (const std::string& arg : args) {
            command += ' ' + shellQuoted(arg);
        }
        std::filesystem::path out = tmp_.path() / "stdout";
        std::filesystem::path err = tmp_.path() / "stderr";
        command += " >" + shellQuoted(out.string()) + " 2>" + shellQuoted(err.string());
        int raw = std::system(command.c_str());
        ToolRun result;
        // std::system returns a wait status, not the exit code, so the code has to be extracted. A
        // program that the shell can't find shows up as the shell's own 127 rather than -1.
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = engine::test::readAll(out);
        result.err = engine::test::readAll(err);
        return result;
    }

    static std::string shipped() { return sourceDir() + "/resources/data/worldData.json"; }

    // A copy of the shipped file with the first occurrence of each `from` replaced.
    std::string brokenCopy(const std::vector<std::pair<std::string, std::string>>& edits) {
        std::string text = engine::test::readAll(shipped());
        // Edits apply in order, each to the text left by the ones before. A pattern that is not
        // found fails the test here, by name, but the copy is still written.
        for (const auto& [from, to] : edits) {
            std::size_t at = text.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos) {
                text.replace(at, from.size(), to);
            }
        }
        return tmp_.write("worldData.json", text).string();
    }

    engine::test::TempDir tmp_;
};

TEST_F(LevelsTool, ShippedFilePassesSilently) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"check"}, std::vector<std::string>{"check", shipped()}}) {
        ToolRun r = run(args);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(LevelsTool, BrokenCopyNamesEveryLevelAndMember) {
    // Each pattern starts at the level's id, so the match is in the intended level and not in an
    // earlier one with the same command or type.
    std::string path = brokenCopy({
        {R"("id": "0204", "comando": "PAIR", "tipo": "ANIMALS")",
         R"("id": "0204", "comando": "PAIR", "tipo": "ANIMAL")"},
        {R"("id": "0305", "comando": "PAIR")", R"("id": "0305", "comando": "PAIRS")"},
    });
    ToolRun r = run({"check", path});
    EXPECT_EQ(r.status, 1);
    // Both faults come from a single run, so the check goes on after the first one. The report
    // goes to stdout, which leaves stderr empty.
    EXPECT_EQ(r.out, path +
                         R"(: level 0204: member "tipo": unknown type keyword "ANIMAL")"
                         "\n" +
                         path +
                         R"(: level 0305: member "comando": unknown command keyword "PAIRS")"
                         "\n");
    EXPECT_EQ(r.err, "");
}

// A missing file, a folder and broken JSON give the same status 1 as a faulty level, with the
// reason on stdout. Misuse of the command line gives 2 instead.
TEST_F(LevelsTool, UnreadableFilesAreProblemsToo) {
    std::string missing = (tmp_.path() / "nothing.json").string();
    ToolRun r = run({"check", missing});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, missing + ": cannot be read: No such file or directory\n");

    r = run({"check", tmp_.str()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, tmp_.str() + ": not a regular file\n");

    // A comma straight after the bracket is not a JSON value. With an indent of two spaces, the
    // key, colon and bracket fill columns 3 to 13 and the comma is at column 14, the position
    // reported.
    std::string path = brokenCopy({{R"("mundos": [)", R"("mundos": [,)"}});
    r = run({"check", path});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, path + ": line 2, column 14: Invalid value.\n");
}

// Help that was asked for goes to stdout with status 0; usage shown because of a mistake goes to
// stderr with status 2. The mistakes are no command, an option without its value, one file too
// many and an unknown option.
TEST_F(LevelsTool, UsageAndHelp) {
    struct Case {
        std::vector<std::string> args;
        int status;
        bool usageOnStdout;
        bool usageOnStderr;
    };
    const Case cases[] = {
        {{"--help"}, 0, true, false},
        {{"-h"}, 0, true, false},
        {{}, 2, false, true},
        {{"simulate", "--runs"}, 2, false, true},
        {{"check", "a.json", "b.json"}, 2, false, true},
        {{"check", "--strict"}, 2, false, true},
    };
    for (const Case& c : cases) {
        ToolRun r = run(c.args);
        std::string shown = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(r.status, c.status) << shown;
        EXPECT_EQ(r.out.find("Usage: velomind-levels") != std::string::npos, c.usageOnStdout)
            << shown;
        EXPECT_EQ(r.err.find("Usage: velomind-levels") != std::string::npos, c.usageOnStderr)
            << shown;
        if (c.status == 2) {
            EXPECT_EQ(r.err.rfind("velomind-levels: ", 0), 0u) << r.err;
        }
    }
    ToolRun help = run({"check", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: velomind-levels check [FILE]"), std::string::npos);
    help = run({"simulate", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: velomind-levels simulate [FILE]"), std::string::npos);
}

// --- simulate ------------------------------------------------------------------------------

// Two worlds: an arithmetic level, a four-tap level that needs 60 points of the first, and a
// level of more lives than tests, then a second world opened by it.
constexpr const char* kSmallWorlds = R"({"mundos": [
  {"nombre": "Mundo1", "color": 1, "niveles": [
    {"id": "0101", "comando": "ADD", "tipo": "NUMBERS", "dificultad": 0, "difporprueba": 1,
     "tiempo": 5, "pruebas": 6, "vidas": 2},
    {"id": "0102", "comando": "ARRANGE", "tipo": "NUMBERS", "dificultad": 0, "difporprueba": 1,
     "tiempo": 8, "pruebas": 6, "vidas": 2, "necesario": [{"id": "0101", "puntos": 60}]},
    {"id": "0103", "comando": "DIFFERENT", "tipo": "SHAPES", "dificultad": 0, "difporprueba": 1,
     "tiempo": 4, "pruebas": 3, "vidas": 5, "necesario": [{"id": "0102", "puntos": 60}]}]},
  {"nombre": "Mundo2", "color": 5, "niveles": [
    {"id": "0201", "comando": "PAIR", "tipo": "ANIMALS", "dificultad": 10, "difporprueba": 2,
     "tiempo": 8, "pruebas": 6, "vidas": 3, "necesario": [{"id": "0103", "puntos": 60}]}]}
]})";

// One row of the table: the figures after the level's time column.
struct Row {
    // The figures stay text because a column can hold "-" instead of a percentage. Where a number
    // is needed, std::stoi reads the leading digits and stops at the sign: "85%" gives 85.
    std::string pass, mean, one, two, three, opens;
};

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string word; in >> word;) {
        out.push_back(word);
    }
    return out;
}

// The row of a level id in the output; empty figures when it is missing.
Row rowOf(const std::string& out, const std::string& id) {
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> w = words(line);
        // Words 0 to 4 are level, command, tests, lives and time, so the figures start at word 5
        // and at least 11 words are needed. The heading has more because it writes "1 star" as two
        // words.
        if (w.size() >= 11 && w[0] == id) {
            return {w[5], w[6], w[7], w[8], w[9], w[10]};
        }
    }
    return {};
}

class Simulate : public LevelsTool {
  protected:
    ToolRun simulate(std::vector<std::string> options, const std::string& text = kSmallWorlds) {
        std::vector<std::string> args = {"simulate", tmp_.write("worlds.json", text).string()};
        args.insert(args.end(), options.begin(), options.end());
        return run(args);
    }
};

TEST_F(Simulate, TableOfEveryLevelAndWorld) {
    ToolRun r = simulate({"--runs", "50"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "") << "no progress bar off a terminal";
    std::istringstream in(r.out);
    std::string line;
    std::getline(in, line);
    // Only --runs was given, so the other three values are the tool's defaults.
    EXPECT_EQ(line, "50 runs a level, accuracy 0.85, reaction 2.50 s, seed 1");
    std::getline(in, line);
    EXPECT_EQ(words(line), (std::vector<std::string>{"level", "command", "tests", "lives", "time",
                                                     "pass", "score/ref", "1", "star", "2", "star",
                                                     "3", "star", "opens", "next", "types"}));
    std::vector<std::string> ids;
    std::vector<std::string> worldLines;
    // Past the heading a line is either a world's summary or a level's row. A blank line would
    // make at(0) throw and so fail the test.
    while (std::getline(in, line)) {
        if (line.rfind("world ", 0) == 0) {
            worldLines.push_back(line);
        } else {
            ids.push_back(words(line).at(0));
        }
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"0101", "0102", "0103", "0201"}));
    ASSERT_EQ(worldLines.size(), 2u);
    // The weakest level of the first world depends on the simulated runs, so its id is left open.
    // The second world has a single level, which must be the one named.
    EXPECT_EQ(worldLines[0].rfind("world 1 (Mundo1): weakest pass ", 0), 0u) << worldLines[0];
    EXPECT_EQ(worldLines[1].rfind("world 2 (Mundo2): weakest pass 0201 ", 0), 0u) << worldLines[1];
    // Nothing asks anything of the last level.
    EXPECT_EQ(rowOf(r.out, "0201").opens, "-");
}

TEST_F(Simulate, SameSeedSameFiguresAndTheSeedMatters) {
    const ToolRun a = simulate({"--runs", "40", "--seed", "7"});
    const ToolRun b = simulate({"--runs", "40", "--seed", "7"});
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
    // A middling player on short levels: another seed gives other runs.
    bool differs = false;
    // Two seeds can round to the same mean by chance, so one difference among three seeds is
    // enough. The mean is compared rather than the whole output, since the heading prints the seed
    // and would differ anyway.
    for (const char* seed : {"8", "9", "10"}) {
        const ToolRun c = simulate({"--runs", "40", "--seed", seed, "--accuracy", "0.6"});
        const ToolRun d = simulate({"--runs", "40", "--seed", "7", "--accuracy", "0.6"});
        differs = differs || rowOf(c.out, "0101").mean != rowOf(d.out, "0101").mean;
    }
    EXPECT_TRUE(differs);
}

TEST_F(Simulate, FiguresFollowTheRulesAtTheExtremes) {
    // Always right and quicker than a second: every run passes above the reference score,
    // which assumes a second taken per mini-game.
    ToolRun r = simulate({"--runs", "20", "--accuracy", "1", "--reaction", "0.3"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* id : {"0101", "0102", "0103", "0201"}) {
        const Row row = rowOf(r.out, id);
        EXPECT_EQ(row.pass, "100%") << id;
        EXPECT_EQ(row.three, "100%") << id;
        EXPECT_GT(std::stoi(row.mean), 100) << id;
    }
    EXPECT_EQ(rowOf(r.out, "0101").opens, "100%");

    // Always wrong: out of lives before the end, except where the lives outnumber the tests;
    // that level passes with no point and so no star.
    r = simulate({"--runs", "20", "--accuracy", "0"});
    // These levels have 6 tests and 2 or 3 lives, so wrong answers use up the lives early. No run
    // passes, which leaves no mean to show: "-", not 0%.
    for (const char* id : {"0101", "0102", "0201"}) {
        const Row row = rowOf(r.out, id);
        EXPECT_EQ(row.pass, "0%") << id;
        EXPECT_EQ(row.mean, "-") << id;
        EXPECT_EQ(row.one, "0%") << id;
        EXPECT_EQ(row.opens, std::string(id) == "0201" ? "-" : "0%") << id;
    }
    // Level 0103 has 3 tests and 5 lives, so three wrong answers still leave two. Its runs pass,
    // so there is a mean, and it is 0%.
    const Row many = rowOf(r.out, "0103");
    EXPECT_EQ(many.pass, "100%");
    EXPECT_EQ(many.mean, "0%");
    EXPECT_EQ(many.one, "0%");

    // Slower than every time limit: every mini-game times out, the same outcome.
    r = simulate({"--runs", "5", "--accuracy", "1", "--reaction", "30"});
    EXPECT_EQ(rowOf(r.out, "0101").pass, "0%");
    EXPECT_EQ(rowOf(r.out, "0103").pass, "100%");
    EXPECT_EQ(rowOf(r.out, "0103").one, "0%");

    // Right answers at an unhurried pace: the stars come in order (more runs reach one star
    // than two, more two than three).
    r = simulate({"--runs", "100", "--accuracy", "0.8", "--reaction", "2"});
    const Row row = rowOf(r.out, "0102");
    EXPECT_GE(std::stoi(row.one), std::stoi(row.two));
    EXPECT_GE(std::stoi(row.two), std::stoi(row.three));
    // No run passes this level without at least one star, so the two shares are equal.
    EXPECT_EQ(row.one, row.pass);
}

TEST_F(Simulate, FaultyLevelsAreSkippedAndBadInputRefused) {
    std::string faulty = kSmallWorlds;
    // Eight characters are the six letters and both quotes. Only level 0103 uses this type, so the
    // others stay valid.
    faulty.replace(faulty.find("\"SHAPES\""), 8, "\"SHAPE\"");
    ToolRun r = simulate({"--runs", "5"}, faulty);
    // A faulty level doesn't fail the simulation as it fails the check: it is reported as skipped
    // and the rest still get figures.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("skipped: the check finds a problem in it  SHAPE"), std::string::npos)
        << r.out;
    EXPECT_EQ(rowOf(r.out, "0101").pass.empty(), false);

    r = simulate({}, "{\"mundos\": [");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Invalid value"), std::string::npos) << r.out;
    std::string missing = (tmp_.path() / "none.json").string();
    // Called through run because simulate would write the file first.
    r = run({"simulate", missing});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, missing + ": cannot be read: No such file or directory\n");

    // Accuracy must be a number from 0 to 1, runs a whole number above zero and the seed not
    // negative. --fast is unknown, the last --reaction lacks its value, and other.json is a second
    // file after worlds.json.
    const std::vector<std::vector<std::string>> bad = {
        {"--accuracy", "1.5"}, {"--accuracy", "-0.1"}, {"--accuracy", "most"},
        {"--reaction", "0x2"}, {"--runs", "0"},        {"--runs", "2.5"},
        {"--seed", "-1"},      {"--fast", "1"},        {"--reaction"},
        {"other.json"},
    };
    for (const std::vector<std::string>& options : bad) {
        r = simulate(options);
        EXPECT_EQ(r.status, 2) << options[0];
        EXPECT_EQ(r.out, "") << options[0];
        EXPECT_EQ(r.err.rfind("velomind-levels: ", 0), 0u) << r.err;
    }
}

}  // namespace
