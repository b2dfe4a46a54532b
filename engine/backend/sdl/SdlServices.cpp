/*
 * Hands URLs to SDL and turns its preferred-locale array into strings such as es_ES, with no state
 * kept between calls.
 */
#include "engine/backend/sdl/SdlServices.h"

#include <SDL.h>

namespace engine {

bool SdlUrlOpener::openURL(const std::string& url) {
    return SDL_OpenURL(url.c_str()) == 0;
}

std::vector<std::string> sdlPreferredLocales() {
    std::vector<std::string> names;
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (locales == nullptr) {
        return names;
    }
    for (const SDL_Locale* l = locales; l->language != nullptr; ++l) {
        std::string name = l->language;
        if (l->country != nullptr) {
            name += '_';
            name += l->country;
        }
        names.push_back(std::move(name));
    }
    // One free covers the array and its strings, so the names are copied out first.
    SDL_free(locales);
    return names;
}

}  // namespace engine
