/*
 * Checks a URL's text first and only then passes it to the UrlOpener in the current context, so an
 * opener reached through the free openURL sees only text that isOpenableUrl accepted. The check
 * covers the scheme and the bytes; the structure after the colon is not examined. Until
 * setUrlOpener installs another, the default opener refuses every URL.
 */
#include "engine/platform/UrlOpener.h"

#include <array>
#include <cstdio>

namespace engine {
namespace {

class NoUrlOpener final : public UrlOpener {
  public:
    bool openURL(const std::string&) override { return false; }
};

bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only the input is lowered, so entries in kSchemes must be lower case.
bool isAllowedScheme(std::string_view scheme) {
    constexpr std::array<std::string_view, 2> kSchemes = {"https", "mailto"};
    for (std::string_view allowed : kSchemes) {
        if (scheme.size() == allowed.size()) {
            bool same = true;
            for (std::size_t i = 0; i < scheme.size() && same; ++i) {
                same = lower(scheme[i]) == allowed[i];
            }
            if (same) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

bool isOpenableUrl(std::string_view url) {
    std::size_t colon = url.find(':');
    // An empty view has no colon, so the short circuit returns before url[0] is read.
    if (colon == 0 || colon == std::string_view::npos || colon + 1 == url.size() ||
        !isAlpha(url[0])) {
        return false;
    }
    if (!isAllowedScheme(url.substr(0, colon))) {
        return false;
    }
    for (char c : url) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and count as a control
        // character without this cast.
        auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) {
            return false;
        }
    }
    return true;
}

bool openURL(const std::string& url) {
    if (!isOpenableUrl(url)) {
        std::fprintf(stderr, "%s: refused to open a link that is not https or mailto\n",
                     logPrefix());
        return false;
    }
    return Context::current().get<UrlOpener>().openURL(url);
}

void setUrlOpener(std::unique_ptr<UrlOpener> opener) {
    Context::current().exchange<UrlOpener>(std::move(opener));
}

std::unique_ptr<Service> UrlOpener::makeDefault() {
    return std::make_unique<NoUrlOpener>();
}

}  // namespace engine
