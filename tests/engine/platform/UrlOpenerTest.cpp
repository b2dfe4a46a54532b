/*
 * Installs an opener that records URLs instead of opening them, then puts a table of URLs through
 * the check and the open call, which must agree on each row. The record is a vector owned by the
 * test and shared by pointer, so it has to outlive the installed opener.
 */
#include "engine/platform/UrlOpener.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

class KeepingOpener : public UrlOpener {
  public:
    explicit KeepingOpener(std::vector<std::string>* urls) : urls_(urls) {}
    bool openURL(const std::string& url) override {
        urls_->push_back(url);
        return true;
    }

  private:
    std::vector<std::string>* urls_;
};

TEST(UrlOpenerTest, OnlyHttpsAndMailtoUrlsReachTheOpener) {
    std::vector<std::string> opened;
    setUrlOpener(std::make_unique<KeepingOpener>(&opened));
    struct Case {
        std::string url;
        bool openable;
    };
    // A well-formed scheme is not enough if it is not on the list, and a listed one still fails
    // with nothing after it or with a space, newline or NUL inside.
    const Case cases[] = {
        {"https://example.org/share?text=I%20scored%20120", true},
        {"mailto:feedback@example.org?subject=Velomind", true},
        {"HTTPS://example.org/", true},
        {"x-app+v1.2:thing", false},
        {"http://example.org/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"httpsx://example.org", false},
        {"", false},
        {"-oProxyCommand=evil", false},
        {"/etc/passwd", false},
        {"relative/path.html", false},
        {"://no-scheme", false},
        {"1http://digit-first", false},
        {"https:", false},
        {"https://a b", false},
        {"https://a\nb", false},
        {std::string("https://a\0b", 11), false},
        {"ht tp://x", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isOpenableUrl(c.url), c.openable) << c.url;
        EXPECT_EQ(openURL(c.url), c.openable) << c.url;
    }
    ASSERT_EQ(opened.size(), 3u);
    // The scheme matches in either case, but the URL is passed on with its spelling unchanged.
    EXPECT_EQ(opened[2], "HTTPS://example.org/");
    EXPECT_EQ(opened[0], cases[0].url);

    setUrlOpener(nullptr);  // the default opens nothing
    EXPECT_FALSE(openURL("https://example.org"));
    EXPECT_EQ(opened.size(), 3u);
}

}  // namespace
}  // namespace engine
