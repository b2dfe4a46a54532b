/*
 * Finds and reads resource files below a root folder. The root is worked out at construction from
 * an environment variable or the executable's location, and can be replaced later. A read checks
 * the name, resolves it along the search paths and then the root, and loads the file under a size
 * limit. readFile reports why a read failed; the string and data readers reduce that to an empty
 * optional.
 */
#include "engine/platform/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace engine {
namespace {

// stat follows symbolic links, so a link to a folder counts as a folder.
bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder of the running executable, "" when the system does not say.
std::string executableFolder() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) {
        return {};
    }
    // readlink does not terminate the buffer, so the string is built from the returned length.
    std::string exe(path, static_cast<std::size_t>(n));
    const std::size_t slash = exe.rfind('/');
    // "/usr/bin/game" gives "/usr/bin"; an executable directly under "/" gives "", which leaves
    // defaultRoot no folder to search.
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

// The resources travel with the executable, never through a path compiled in: an installed
// game finds PREFIX/share/NAME from PREFIX/bin, a build finds the tree's resources/ (or the
// link to it at the top of the build folder) a few folders up. NAME is the identity's data
// folder; $NAME_RESOURCES overrides (NAME in capitals, other signs as underscores).
std::string defaultRoot() {
    const std::string& name = Context::current().identity().dataFolder;
    std::string variable;
    // For example "my-game2" gives MY_GAME2_RESOURCES.
    for (const char c : name) {
        const bool digit = c >= '0' && c <= '9';
        const bool upper = c >= 'A' && c <= 'Z';
        variable += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A')
                    : (digit || upper)     ? c
                                           : '_';
    }
    variable += "_RESOURCES";
    const char* env = std::getenv(variable.c_str());
    // A variable set to nothing counts as unset. Any other value is taken as it is, without
    // looking for the folder.
    if (env != nullptr && *env != '\0') {
        return env;
    }
    constexpr int kLevelsUp = 6;
    const std::string installed = "/share/" + name;
    std::string folder = executableFolder();
    // Tries six folders at most, the executable's own included. From /usr/bin with the name "game"
    // the order is /usr/bin/share/game, /usr/bin/resources, /usr/share/game, and so on. A
    // candidate must contain a data folder, so an unrelated "resources" folder without one is
    // passed over.
    for (int up = 0; up < kLevelsUp && !folder.empty(); ++up) {
        for (const std::string& candidate : {installed, std::string("/resources")}) {
            if (isFolder(folder + candidate + "/data")) {
                return folder + candidate;
            }
        }
        const std::size_t slash = folder.rfind('/');
        // A folder directly under "/" ends the walk; the filesystem root itself is not tried.
        folder = slash == std::string::npos || slash == 0 ? std::string() : folder.substr(0, slash);
    }
    return {};
}

std::string joinPath(const std::string& folder, std::string_view name) {
    // An empty folder leaves the name unchanged, so with an empty root a relative name is looked
    // up from the working directory.
    if (folder.empty()) {
        return std::string(name);
    }
    std::string path = folder;
    if (path.back() != '/') {
        path += '/';
    }
    path += name;
    return path;
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Reads at most maxBytes + 1 bytes so that a file growing under us, or a special file behind
// a link, still ends the read.
FileUtils::ReadStatus readBounded(const std::string& path, std::size_t maxBytes, std::string& out) {
    // O_NONBLOCK: a FIFO put in place of a file must not block the open.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return errno == ENOENT ? FileUtils::ReadStatus::Missing : FileUtils::ReadStatus::Unreadable;
    }
    struct stat st {};
    // Checks the opened descriptor, not the path again, so the answer holds for the very file that
    // is read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return FileUtils::ReadStatus::Unreadable;
    }
    // Turns away a file already known to be too large before any memory is reserved for it. The
    // check in the loop covers growth after this point.
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return FileUtils::ReadStatus::TooLarge;
    }
    out.clear();
    out.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the call before any data arrived; the read is simply repeated.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ::close(fd);
            return FileUtils::ReadStatus::Unreadable;
        }
        if (n == 0) {
            break;
        }
        // Tested before appending, so out never exceeds maxBytes; a file of exactly maxBytes is
        // accepted.
        if (out.size() + static_cast<std::size_t>(n) > maxBytes) {
            ::close(fd);
            return FileUtils::ReadStatus::TooLarge;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return FileUtils::ReadStatus::Ok;
}

}  // namespace

FileUtils::FileUtils() : root_(defaultRoot()) {}

std::unique_ptr<Service> FileUtils::makeDefault() {
    // The constructor is private, which std::make_unique could not reach.
    return std::unique_ptr<Service>(new FileUtils());
}

FileUtils* FileUtils::getInstance() {
    return &Context::current().get<FileUtils>();
}

void FileUtils::resetInstance() {
    Context::current().reset<FileUtils>();
}

void FileUtils::setResourceRoot(std::string path) {
    root_ = std::move(path);
}

void FileUtils::addSearchPath(std::string path) {
    searchPaths_.push_back(std::move(path));
}

void FileUtils::setSearchPaths(std::vector<std::string> paths) {
    searchPaths_ = std::move(paths);
}

bool FileUtils::isSafeName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\' ||
        name.find('\0') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) {
            end = name.size();
        }
        // Compares whole components: "a/../b" is refused, while "a..b/c" passes.
        if (name.substr(start, end - start) == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

std::string FileUtils::fullPathForFilename(std::string_view name) const {
    if (!isSafeName(name)) {
        return {};
    }
    for (const std::string& searchPath : searchPaths_) {
        // An empty search path stands for the root itself, at that place in the order.
        std::string folder = !searchPath.empty() && searchPath.front() == '/'
                                 ? searchPath
                                 : joinPath(root_, searchPath);
        std::string candidate = joinPath(folder, name);
        if (isRegularFile(candidate)) {
            return candidate;
        }
    }
    std::string candidate = joinPath(root_, name);
    return isRegularFile(candidate) ? candidate : std::string();
}

bool FileUtils::isFileExist(std::string_view name) const {
    return !fullPathForFilename(name).empty();
}

FileUtils::Contents FileUtils::readFile(std::string_view name, std::size_t maxBytes) const {
    Contents contents;
    // fullPathForFilename refuses such names too, but only with "", which would be reported here
    // as Missing.
    if (!isSafeName(name)) {
        contents.status = ReadStatus::Refused;
        return contents;
    }
    contents.path = fullPathForFilename(name);
    if (contents.path.empty()) {
        contents.status = ReadStatus::Missing;
        return contents;
    }
    contents.status = readBounded(contents.path, maxBytes, contents.bytes);
    if (contents.status != ReadStatus::Ok) {
        // Drops what was read before the failure, so a partial file cannot be taken for a whole
        // one.
        contents.bytes.clear();
    }
    return contents;
}

std::optional<std::string> FileUtils::getStringFromFile(std::string_view name) const {
    Contents contents = readFile(name);
    if (contents.status != ReadStatus::Ok) {
        return std::nullopt;
    }
    // A member of a local is not moved implicitly; without std::move the whole file would be
    // copied.
    return std::move(contents.bytes);
}

std::optional<std::vector<std::uint8_t>> FileUtils::getDataFromFile(std::string_view name) const {
    Contents contents = readFile(name);
    if (contents.status != ReadStatus::Ok) {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(contents.bytes.begin(), contents.bytes.end());
}

}  // namespace engine
