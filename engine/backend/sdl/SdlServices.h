// Platform services on SDL: URLs open with the system's handler (SDL_OpenURL, no shell) and
// the device language comes from SDL's preferred locales.
#pragma once

#include <string>
#include <vector>

#include "engine/platform/UrlOpener.h"

namespace engine {

class SdlUrlOpener : public UrlOpener {
  public:
    bool openURL(const std::string& url) override;
};

// "es_ES", "en", ... most preferred first; empty when the system says nothing.
std::vector<std::string> sdlPreferredLocales();

}  // namespace engine
