/*
 * Checks the JSON layer over RapidJSON: parsing gives a document or one line of error text, and
 * the look-ups give a value only when the member exists with the right type. Text is limited in
 * bytes and in nesting, and a member given twice makes it bad. Files are read through FileUtils,
 * so its search paths and refusals apply, and a file that can't be had is reported as missing
 * rather than bad.
 */
#include "engine/platform/Json.h"

#include <gtest/gtest.h>

#include "engine/platform/FileUtils.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

TEST(JsonTest, ParsesValidDocumentsAndSkipsAByteOrderMark) {
    for (std::string_view text : {R"({"a": 1})", "\xEF\xBB\xBF{\"a\": 1}", " {\"a\":1}\n"}) {
        json::ParseResult result = json::parse(text, "t.json");
        ASSERT_TRUE(result.ok()) << result.error;
        EXPECT_EQ(json::getInt(result.document, "a"), 1);
        EXPECT_TRUE(result.error.empty());
    }
}

TEST(JsonTest, BadTextGivesOneLineNamingFileAndPlace) {
    struct Case {
        std::string text;
        std::string expected;  // the line starts with this
    };
    // One bracket more than allowed, so the column expected below is that of the first one too
    // deep.
    std::string deep(json::kMaxDepth + 1, '[');
    // Lines and columns count from 1. In the first text the 2 stands where a colon belongs, after
    // two spaces, a three-character name and a space: column 7. Unfinished text reports the place
    // just past its end: [1, 2 has 5 characters, so column 6. A duplicate is placed by its path
    // instead: m[1].n is member n of the second element of m.
    const Case cases[] = {
        {"{\"a\": 1,\n  \"b\" 2}", "w.json: line 2, column 7: "},
        {"", "w.json: line 1, column 1: "},
        {"{\"a\": \"\xC3\x28\"}", "w.json: line 1, column "},  // invalid UTF-8
        {"{} {}", "w.json: line 1, column 4: "},               // trailing value
        {"[1, 2", "w.json: line 1, column 6: "},
        {"{\"a\": NaN}", "w.json: line 1, column 7: "},
        {"\n\n" + deep,
         "w.json: line 3, column " + std::to_string(json::kMaxDepth + 1) + ": nested deeper than "},
        {std::string(json::kMaxBytes + 1, ' '), "w.json: larger than "},
        // A member given twice, at the top, deep inside, and with bytes that must not reach
        // a terminal as they are.
        {R"({"a": 1, "b": 2, "a": 3})", "w.json: member \"a\" given twice"},
        {R"({"m": [{}, {"n": {"id": 1, "id": 1}}]})", "w.json: m[1].n: member \"id\" given twice"},
        {"{\"x\\u001b[2J\": 1, \"x\\u001b[2J\": 2}", "w.json: member \"x\\x1b[2J\" given twice"},
        {"{\"a\\nb\": {}, \"a\\nb\": {}}", "w.json: member \"a\\x0ab\" given twice"},
    };
    for (const Case& c : cases) {
        json::ParseResult result = json::parse(c.text, "w.json");
        EXPECT_EQ(result.status, json::ParseResult::Status::Bad) << c.expected;
        // rfind with start 0 can match only at the beginning, so this is a starts-with test.
        EXPECT_EQ(result.error.rfind(c.expected, 0), 0u) << result.error;
        EXPECT_EQ(result.error.find('\n'), std::string::npos) << result.error;
        EXPECT_TRUE(result.document.IsNull());
    }
    // Equal values under different names, and equal names in different objects, are fine.
    EXPECT_TRUE(
        json::parse(R"({"a": {"id": 1}, "b": {"id": 1}, "c": [{"id": 2}, {"id": 2}]})", "ok.json")
            .ok());
    // The backslash is doubled so that a literal \x09 in the input can't be confused with an
    // escaped tab.
    EXPECT_EQ(json::printable("tab\there\\"), "tab\\x09here\\\\");
    // Brackets inside strings do not count towards the depth.
    std::string quoted = "[\"" + deep + "\"]";
    EXPECT_TRUE(json::parse(quoted, "q.json").ok());
    // Exactly kMaxDepth levels still pass, so the limit is inclusive.
    EXPECT_TRUE(
        json::parse(std::string(json::kMaxDepth, '[') + std::string(json::kMaxDepth, ']'), "d.json")
            .ok());
}

TEST(JsonTest, TypedLookUpsCheckBeforeEveryGet) {
    json::ParseResult result = json::parse(
        R"({"s": "text", "i": 7, "big": 4294967296, "d": 2.5, "b": true, "o": {"x": 1},
            "a": [1, "two"], "n": null, "nul": "a\u0000b"})",
        "t.json");
    ASSERT_TRUE(result.ok()) << result.error;
    // A reference into result, which therefore has to outlive the look-ups.
    const rapidjson::Value& doc = result.document;
    EXPECT_EQ(json::getString(doc, "s"), "text");
    EXPECT_EQ(json::getString(doc, "i"), std::nullopt);
    EXPECT_EQ(json::getInt(doc, "i"), 7);
    // 4294967296 is 2 to the power 32, beyond a 32-bit int; it is turned down, not wrapped to 0.
    // Likewise 2.5 is not truncated to 2.
    EXPECT_EQ(json::getInt(doc, "big"), std::nullopt);
    EXPECT_EQ(json::getInt(doc, "d"), std::nullopt);
    EXPECT_EQ(json::getNumber(doc, "d"), 2.5);
    EXPECT_EQ(json::getNumber(doc, "i"), 7.0);
    EXPECT_EQ(json::getNumber(doc, "s"), std::nullopt);
    EXPECT_EQ(json::getBool(doc, "b"), true);
    EXPECT_EQ(json::getBool(doc, "i"), std::nullopt);
    ASSERT_NE(json::getObject(doc, "o"), nullptr);
    EXPECT_EQ(json::getInt(*json::getObject(doc, "o"), "x"), 1);
    EXPECT_EQ(json::getObject(doc, "a"), nullptr);
    ASSERT_NE(json::getArray(doc, "a"), nullptr);
    const rapidjson::Value& array = *json::getArray(doc, "a");
    EXPECT_EQ(json::asInt(array[0]), 1);
    EXPECT_EQ(json::asString(array[1]), "two");
    EXPECT_EQ(json::asInt(array[1]), std::nullopt);
    // A member set to null is found, so it can be told from an absent one, which gives a null
    // pointer.
    EXPECT_NE(json::member(doc, "n"), nullptr);
    EXPECT_EQ(json::member(doc, "absent"), nullptr);
    // The result carries its length, so the NUL does not cut the text: 3 bytes come back.
    EXPECT_EQ(json::getString(doc, "nul"), std::string_view("a\0b", 3));
    // Look-ups in something that is not an object find nothing.
    EXPECT_EQ(json::member(array, "x"), nullptr);
    EXPECT_EQ(json::getInt(array[0], "x"), std::nullopt);
    EXPECT_STREQ(json::typeName(doc), "object");
    EXPECT_STREQ(json::typeName(array), "array");
    EXPECT_STREQ(json::typeName(*json::member(doc, "n")), "null");
}

TEST(JsonTest, MisuseThrowsInsteadOfUndefinedBehaviour) {
    json::ParseResult result = json::parse(R"({"s": "text", "a": []})", "t.json");
    ASSERT_TRUE(result.ok());
    const rapidjson::Value& doc = result.document;
    // Three misuses follow: the wrong type, an index into an empty array, and an object taken as
    // an array.
    EXPECT_THROW(static_cast<void>(doc["s"].GetInt()), JsonMisuse);
    EXPECT_THROW(static_cast<void>(doc["a"][0]), JsonMisuse);
    EXPECT_THROW(static_cast<void>(doc.GetArray()), JsonMisuse);
}

TEST(JsonTest, ParseFileReadsThroughFileUtils) {
    test::TempDir dir;
    FileUtils::resetInstance();
    FileUtils::getInstance()->setResourceRoot(dir.str());
    FileUtils::getInstance()->addSearchPath("data");
    dir.write("data/good.json", R"({"k": "v"})");
    dir.write("data/bad.json", "{\"k\": }");

    json::ParseResult good = json::parseFile("good.json");
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(json::getString(good.document, "k"), "v");

    json::ParseResult bad = json::parseFile("bad.json");
    EXPECT_EQ(bad.status, json::ParseResult::Status::Bad);
    // The label is the name as passed, not the resolved path; the closing brace stands in column
    // 7, where a value belongs.
    EXPECT_EQ(bad.error.rfind("bad.json: line 1, column 7: ", 0), 0u) << bad.error;

    // From data, the second name would lead to a real file, so its result comes from the refusal,
    // which is reported like an absent file.
    for (const char* name : {"absent.json", "../data/good.json"}) {
        json::ParseResult missing = json::parseFile(name);
        EXPECT_EQ(missing.status, json::ParseResult::Status::Missing) << name;
        EXPECT_TRUE(missing.error.empty());
    }

    dir.write("data/huge.json", std::string(json::kMaxBytes + 1, ' '));
    json::ParseResult huge = json::parseFile("huge.json");
    EXPECT_EQ(huge.status, json::ParseResult::Status::Bad);
    EXPECT_EQ(huge.error.rfind("huge.json: larger than ", 0), 0u) << huge.error;
    FileUtils::resetInstance();
}

}  // namespace
}  // namespace engine
