/*
 * Turns the window's remembered place into a few lines of text and back. parse() and format() hold
 * the text form and touch no file; load() and save() wrap them with file access on the path the
 * caller passes. Failures come back as an empty optional or false, with nothing printed.
 */
#include "engine/backend/sdl/WindowState.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Context.h"

namespace engine {

namespace {

constexpr int kMaxSide = 16384;
// Far beyond any desktop: a position past it is noise, not a place.
constexpr int kMaxOffset = 1 << 20;

}  // namespace

std::string WindowState::defaultPath() {
    const std::string& name = Context::current().identity().dataFolder;
    // Relative values of XDG_CONFIG_HOME are to be ignored.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        return std::string(xdg) + "/" + name + "/window";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return std::string(home) + "/.config/" + name + "/window";
    }
    // With this empty path load() finds nothing and save() returns false.
    return {};
}

std::optional<WindowState> WindowState::parse(const std::string& text) {
    WindowState state;
    bool sized = false;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "size") {
            int w = 0;
            int h = 0;
            // Both numbers must pass before either field changes, so "size 800 x" leaves no
            // half-read size. A later valid line replaces an earlier one.
            if (words >> w >> h && w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide) {
                state.width = w;
                state.height = h;
                sized = true;
            }
        } else if (key == "position") {
            int x = 0;
            int y = 0;
            if (words >> x >> y && std::abs(x) <= kMaxOffset && std::abs(y) <= kMaxOffset) {
                state.x = x;
                state.y = y;
                state.positioned = true;
            }
        } else if (key == "fullscreen") {
            int on = 0;
            if (words >> on) {
                state.fullscreen = on != 0;
            }
        }
    }
    // Only the size is required: without their lines, positioned and fullscreen stay false.
    if (!sized) {
        return std::nullopt;
    }
    return state;
}

std::string WindowState::format() const {
    std::string text = "size " + std::to_string(width) + " " + std::to_string(height) + "\n";
    // Left out when unknown, so that parse() does not take 0 0 for a real place.
    if (positioned) {
        text += "position " + std::to_string(x) + " " + std::to_string(y) + "\n";
    }
    text += std::string("fullscreen ") + (fullscreen ? "1" : "0") + "\n";
    return text;
}

std::optional<WindowState> WindowState::load(const std::string& path) {
    if (path.empty()) {
        return std::nullopt;
    }
    std::ifstream in(path);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str());
}

bool WindowState::save(const std::string& path) const {
    if (path.empty()) {
        return false;
    }
    std::error_code error;
    const std::filesystem::path file(path);
    // A failure here is not checked: the stream below then cannot open, and its flush reports it.
    std::filesystem::create_directories(file.parent_path(), error);
    const std::filesystem::path temporary = file.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << format();
        // Catches a failed open or write too, while the old file is still untouched.
        if (!out.flush()) {
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    // The stream is closed by now. rename() sets error afresh, so the result reflects this step
    // alone.
    std::filesystem::rename(temporary, file, error);
    return !error;
}

}  // namespace engine
