// The gallery: a development scene that shows every node kind the renderer draws, both scene
// transitions and keyboard play. It is the renderer's visual test (docs/gallery.md) and the
// first scene until the main menu exists.
#pragma once

namespace engine {
class Scene;
}

namespace velomind {

// The gallery's first page, sized to the view's visible area.
engine::Scene* createGalleryScene();

}  // namespace velomind
