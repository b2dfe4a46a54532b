// A picture file as the nodes that show one hold it: the name, the resolved full path (what
// the renderer loads) and the size in pixels and in design units.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Types.h"

namespace engine {

class DrawList;
struct DrawTint;

struct Picture {
    std::string file;  // as given by the layout or the code
    std::string path;  // the full path; empty when the file is missing or the name is refused
    Size pixelSize;    // zero when unknown

    // Resolves file through FileUtils and measures it through the resource provider.
    static Picture load(std::string_view file);

    bool empty() const { return path.empty(); }
    // Pixels divided by the content scale factor of the resolution set in use.
    Size designSize() const;
    // Adds the picture stretched over (0, 0, size) to a node's draw list; nothing when there
    // is no picture or the tint is fully transparent.
    void draw(DrawList& list, const Size& size, const DrawTint& tint) const;
};

// The Director's content scale factor, never zero or negative.
float contentScaleFactor();

}  // namespace engine
