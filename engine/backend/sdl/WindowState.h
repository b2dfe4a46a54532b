// Where the window was when the game last closed: its size and position in window coordinates
// and whether it filled the desktop. A setting of the window, not progress: it lives in a small
// text file of the desktop's configuration folder ($XDG_CONFIG_HOME/NAME/window, else
// ~/.config/NAME/window, NAME the game's data folder name), never in the settings store.
#pragma once

#include <optional>
#include <string>

namespace engine {

struct WindowState {
    int width = 0;
    int height = 0;
    bool positioned = false;
    int x = 0;
    int y = 0;
    bool fullscreen = false;

    // The file's path for the current context's game ("" when no folder can be named).
    static std::string defaultPath();
    // Nothing for a missing or unreadable file, or one whose size is not usable (sides from 1
    // to 16384): a window with no remembered state opens as a new one.
    static std::optional<WindowState> load(const std::string& path);
    static std::optional<WindowState> parse(const std::string& text);
    std::string format() const;
    // Writes the file whole (through a temporary beside it), making its folder; false on
    // failure, which costs only the remembered place.
    bool save(const std::string& path) const;
};

}  // namespace engine
