/*
 * Checks how a file name becomes a path and then contents. An unsafe name is refused; others are
 * tried under the search paths in order and last under the resource root. The fixture builds a
 * temporary tree in which several folders hold the same name with different contents, so the text
 * read tells which folder won. FileUtils is a shared instance, so the fixture resets it before and
 * after, and no setting reaches the next test.
 */
#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/TempDir.h"

namespace engine {
namespace {

class FileUtilsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        FileUtils::resetInstance();
        // Fetched after the reset, so that it points to the fresh instance.
        files = FileUtils::getInstance();
        files->setResourceRoot(dir.str());
        dir.write("first/shared.txt", "first");
        dir.write("second/shared.txt", "second");
        dir.write("second/only-second.txt", "only second");
        dir.write("shared.txt", "root");
        dir.write("top.txt", "top");
        dir.write("second/nested/deep.txt", "deep");
        std::filesystem::create_directories(dir.path() / "first" / "folder.txt");
    }
    // Runs before the dir member is destroyed, so no instance keeps a root that is gone.
    void TearDown() override { FileUtils::resetInstance(); }

    test::TempDir dir;
    FileUtils* files = nullptr;
};

TEST_F(FileUtilsTest, ResolvesAlongSearchPathsInOrderThenTheRoot) {
    struct Case {
        std::vector<std::string> paths;
        std::string name;
        std::string expected;  // relative to the root, "" for nothing
    };
    // top.txt is in neither folder, so the root supplies it. nested/deep.txt exists only under
    // second, so with first alone nothing is found.
    const Case cases[] = {
        {{"first", "second"}, "shared.txt", "first/shared.txt"},
        {{"second", "first"}, "shared.txt", "second/shared.txt"},
        {{"first", "second"}, "only-second.txt", "second/only-second.txt"},
        {{"first", "second"}, "top.txt", "top.txt"},
        {{}, "shared.txt", "shared.txt"},
        {{"first"}, "nested/deep.txt", ""},
        {{"second"}, "nested/deep.txt", "second/nested/deep.txt"},
        {{"missing", "second"}, "only-second.txt", "second/only-second.txt"},
        {{"first", "second"}, "absent.txt", ""},
        // A folder is not a file, and the search goes on past it.
        {{"first"}, "folder.txt", ""},
    };
    for (const Case& c : cases) {
        files->setSearchPaths(c.paths);
        std::string expected = c.expected.empty() ? "" : (dir.path() / c.expected).string();
        EXPECT_EQ(files->fullPathForFilename(c.name), expected) << c.name;
        EXPECT_EQ(files->isFileExist(c.name), !c.expected.empty()) << c.name;
    }
}

TEST_F(FileUtilsTest, AddSearchPathAppendsAndAbsolutePathsStandAsTheyAre) {
    files->addSearchPath("second");
    files->addSearchPath("first");
    EXPECT_EQ(files->getSearchPaths(), (std::vector<std::string>{"second", "first"}));
    EXPECT_EQ(*files->getStringFromFile("shared.txt"), "second");

    test::TempDir other;
    other.write("elsewhere.txt", "elsewhere");
    // An absolute search path is used as it is, even outside the root, whereas absolute file names
    // are refused, as the next test shows.
    files->setSearchPaths({other.str()});
    EXPECT_EQ(*files->getStringFromFile("elsewhere.txt"), "elsewhere");
}

TEST_F(FileUtilsTest, RefusesNamesThatLeaveTheRoot) {
    dir.write("first/inner.txt", "inner");
    files->setSearchPaths({"first"});
    // From first, ../shared.txt would reach a real file, and first/../shared.txt would stay inside
    // the root; both are refused for their .. component alone. The same holds when a backslash
    // follows the dots.
    const char* refused[] = {"/etc/passwd", "../shared.txt", "first/../shared.txt", "..",
                             "a/..",        "..\\top.txt",   "\\top.txt",           ""};
    for (const char* name : refused) {
        EXPECT_FALSE(FileUtils::isSafeName(name)) << name;
        EXPECT_EQ(files->fullPathForFilename(name), "") << name;
        EXPECT_FALSE(files->isFileExist(name)) << name;
        EXPECT_FALSE(files->getStringFromFile(name).has_value()) << name;
        EXPECT_FALSE(files->getDataFromFile(name).has_value()) << name;
        EXPECT_EQ(files->readFile(name).status, FileUtils::ReadStatus::Refused) << name;
    }
    // The absolute path of a real file is refused too, though it exists.
    EXPECT_EQ(files->fullPathForFilename((dir.path() / "top.txt").string()), "");
    // The length of 12 keeps the NUL: 7 characters, the NUL, then 4 more. A C call would stop
    // there and see only top.txt.
    EXPECT_FALSE(FileUtils::isSafeName(std::string_view("top.txt\0.png", 12)));

    // Dots that are not a ".." component are ordinary names.
    for (const char* name : {"a..b.txt", "...", ".hidden", "x/..y", "inner.txt"}) {
        EXPECT_TRUE(FileUtils::isSafeName(name)) << name;
    }
    EXPECT_EQ(*files->getStringFromFile("inner.txt"), "inner");
}

TEST_F(FileUtilsTest, ReadsWholeFilesAsTextOrBytes) {
    // The explicit length is needed: built from the literal alone, the string would end at the NUL
    // after one byte.
    std::string bytes("a\0b\xff\n", 5);
    dir.write("first/bytes.bin", bytes);
    files->setSearchPaths({"first"});
    EXPECT_EQ(*files->getStringFromFile("bytes.bin"), bytes);
    std::vector<std::uint8_t> data = *files->getDataFromFile("bytes.bin");
    EXPECT_EQ(data, (std::vector<std::uint8_t>{'a', 0, 'b', 0xff, '\n'}));

    dir.write("empty.txt", "");
    // An empty file is a success with no bytes, unlike an absent one, which has no value at all.
    EXPECT_EQ(*files->getStringFromFile("empty.txt"), "");
    EXPECT_FALSE(files->getStringFromFile("absent.txt").has_value());
    EXPECT_EQ(files->readFile("absent.txt").status, FileUtils::ReadStatus::Missing);
}

TEST_F(FileUtilsTest, ReadsAreCappedAndNeverBlock) {
    dir.write("big.txt", std::string(1000, 'x'));
    // The limit is inclusive: 1000 bytes fail at 999 and pass at 1000. A file over it yields no
    // partial bytes.
    FileUtils::Contents contents = files->readFile("big.txt", 999);
    EXPECT_EQ(contents.status, FileUtils::ReadStatus::TooLarge);
    EXPECT_TRUE(contents.bytes.empty());
    EXPECT_EQ(files->readFile("big.txt", 1000).status, FileUtils::ReadStatus::Ok);

    // A FIFO is not a regular file: neither found nor read, and the call does not block.
    ASSERT_EQ(::mkfifo((dir.path() / "pipe.txt").c_str(), 0600), 0);
    // Opening a FIFO for reading normally waits for a writer, and this one has none, so a plain
    // open would hang here.
    EXPECT_FALSE(files->isFileExist("pipe.txt"));
    EXPECT_FALSE(files->getStringFromFile("pipe.txt").has_value());
}

TEST_F(FileUtilsTest, DefaultRootIsTheResourceTree) {
    // Discards the temporary root set by the fixture, so the next instance picks its default.
    FileUtils::resetInstance();
    const std::string& root = FileUtils::getInstance()->getResourceRoot();
    EXPECT_FALSE(root.empty());
    EXPECT_EQ(root.front(), '/');
    EXPECT_TRUE(std::filesystem::is_directory(root)) << root;
}

}  // namespace
}  // namespace engine
