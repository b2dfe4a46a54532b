// The system's open-URL service behind an interface: the SDL backend opens the URL with the
// system's handler (never through a shell), the headless backend records it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Context.h"

namespace engine {

class UrlOpener : public Service {
  public:
    static constexpr ServiceSlot kSlot = ServiceSlot::UrlOpener;
    // Opens nothing.
    static std::unique_ptr<Service> makeDefault();

    // Returns whether the URL was handed on.
    virtual bool openURL(const std::string& url) = 0;
};

// Only an absolute URL ("scheme:rest") of a scheme the game opens (https for sharing, mailto
// for feedback, in any letter case) without spaces or control characters is handed to an
// opener: a text that a handler could take for an option, a file name or another program
// never leaves the game.
bool isOpenableUrl(std::string_view url);

// Refuses what isOpenableUrl refuses, with one line on stderr (the URL itself is not
// printed: it may carry the player's data), else asks the current context's opener. The default
// opener opens nothing and returns false.
bool openURL(const std::string& url);
void setUrlOpener(std::unique_ptr<UrlOpener> opener);

}  // namespace engine
