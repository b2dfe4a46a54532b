// Reads layout files (our JSON format, docs/layout-format.md; the files keep names such as
// "Game.csb") into node trees of engine/ui widgets.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class Node;

class LayoutLoader {
  public:
    using CustomPropertyHook = std::function<void(Node* node, const std::string& text)>;

    // The root of the file's tree, autoreleased. A missing file gives nullptr silently; a bad
    // one prints one line on stderr naming the file, the node path and what is wrong, and
    // gives nullptr (nothing of it is kept).
    static Node* createNode(const std::string& file);

    // The same from text; the line goes to *error (when given) instead of stderr.
    static Node* createNodeFromString(std::string_view json, std::string_view fileName,
                                      std::string* error);

    // Called for every node of a loaded layout, in depth-first pre-order, with its
    // custom-property string (often empty), once the whole file has loaded. The game attaches
    // its StringObject here. An empty hook removes it.
    static void setCustomPropertyHook(CustomPropertyHook hook);

    // Layouts nest nodes at most this deep, the nodes of included files counted.
    static constexpr int kMaxNodeDepth = 64;
    // Includes nest at most this deep, and the files one layout includes add up to at most
    // this many bytes (a file counted at every Include of it).
    static constexpr int kMaxIncludeDepth = 8;
    static constexpr std::size_t kMaxIncludedBytes = 4u << 20;
};

}  // namespace engine
