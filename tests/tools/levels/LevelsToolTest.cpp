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

std::string sourceDir() {
    const char* dir = std::getenv("VELOMIND_SOURCE_DIR");
    return dir != nullptr ? dir : ".";
}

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
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = engine::test::readAll(out);
        result.err = engine::test::readAll(err);
        return result;
    }

    static std::string shipped() { return sourceDir() + "/resources/data/worldData.json"; }

    // A copy of the shipped file with the first occurrence of each `from` replaced.
    std::string brokenCopy(const std::vector<std::pair<std::string, std::string>>& edits) {
        std::string text = engine::test::readAll(shipped());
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
    std::string path = brokenCopy({
        {R"("id": "0204", "comando": "PAIR", "tipo": "ANIMALS")",
         R"("id": "0204", "comando": "PAIR", "tipo": "ANIMAL")"},
        {R"("id": "0305", "comando": "PAIR")", R"("id": "0305", "comando": "PAIRS")"},
    });
    ToolRun r = run({"check", path});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, path +
                         R"(: level 0204: member "tipo": unknown type keyword "ANIMAL")"
                         "\n" +
                         path +
                         R"(: level 0305: member "comando": unknown command keyword "PAIRS")"
                         "\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(LevelsTool, UnreadableFilesAreProblemsToo) {
    std::string missing = (tmp_.path() / "nothing.json").string();
    ToolRun r = run({"check", missing});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, missing + ": cannot be read: No such file or directory\n");

    r = run({"check", tmp_.str()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, tmp_.str() + ": not a regular file\n");

    std::string path = brokenCopy({{R"("mundos": [)", R"("mundos": [,)"}});
    r = run({"check", path});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, path + ": line 2, column 14: Invalid value.\n");
}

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
        {{"simulate"}, 2, false, true},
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
}

}  // namespace
