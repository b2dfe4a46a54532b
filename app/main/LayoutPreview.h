// One layout file alone, adapted to the screen and coloured by its tags as a screen would show
// it, with nothing bound: for design work on a layout before (or without) its screen class.
#pragma once

#include <string>

namespace engine {
class Scene;
}

namespace velomind {

// nullptr when the file is missing or bad (one line says why).
engine::Scene* createLayoutPreviewScene(const std::string& layoutFile);

}  // namespace velomind
