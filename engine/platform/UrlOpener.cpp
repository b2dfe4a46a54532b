#include "engine/platform/UrlOpener.h"

namespace engine {
namespace {

class NoUrlOpener final : public UrlOpener {
  public:
    bool openURL(const std::string&) override { return false; }
};

std::unique_ptr<UrlOpener>& installed() {
    static std::unique_ptr<UrlOpener> opener = std::make_unique<NoUrlOpener>();
    return opener;
}

bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

bool isOpenableUrl(std::string_view url) {
    std::size_t colon = url.find(':');
    if (colon == 0 || colon == std::string_view::npos || colon + 1 == url.size() ||
        !isAlpha(url[0])) {
        return false;
    }
    for (std::size_t i = 1; i < colon; ++i) {
        char c = url[i];
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    for (char c : url) {
        auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) {
            return false;
        }
    }
    return true;
}

bool openURL(const std::string& url) {
    return isOpenableUrl(url) && installed()->openURL(url);
}

void setUrlOpener(std::unique_ptr<UrlOpener> opener) {
    installed() = opener ? std::move(opener) : std::make_unique<NoUrlOpener>();
}

}  // namespace engine
