// Resource files: a root folder, search paths below it, whole-file reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Context.h"

namespace engine {

class FileUtils final : public Service {
  public:
    static constexpr ServiceSlot kSlot = ServiceSlot::Files;
    static std::unique_ptr<Service> makeDefault();

    // Whole-file reads stop here, so that a huge or endless file cannot stall the game.
    static constexpr std::size_t kMaxFileBytes = 16u << 20;

    enum class ReadStatus { Ok, Missing, Refused, TooLarge, Unreadable };
    struct Contents {
        ReadStatus status = ReadStatus::Missing;
        std::string path;  // the resolved full path, when one was found
        std::string bytes;
    };

    // The current context's.
    static FileUtils* getInstance();
    // Tests: back to the default root and no search paths.
    static void resetInstance();

    // The folder that holds the resource tree. Default: $NAME_RESOURCES if set (NAME the data
    // folder of the game's identity, in capitals), else found from the executable's folder
    // upwards: PREFIX/share/NAME for an installed game, the tree's resources/ for a build. ""
    // when there is none.
    void setResourceRoot(std::string path);
    const std::string& getResourceRoot() const { return root_; }

    // Search paths are relative to the root (an absolute one is used as it stands); they come
    // from code, not from data files.
    void addSearchPath(std::string path);
    void setSearchPaths(std::vector<std::string> paths);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    // The first existing regular file along the search paths in order, then in the root
    // itself; "" when there is none or the name is refused. Refusals print nothing.
    std::string fullPathForFilename(std::string_view name) const;
    bool isFileExist(std::string_view name) const;

    std::optional<std::string> getStringFromFile(std::string_view name) const;
    std::optional<std::vector<std::uint8_t>> getDataFromFile(std::string_view name) const;
    // The same read with its reason for failing, for readers that report bad files.
    Contents readFile(std::string_view name, std::size_t maxBytes = kMaxFileBytes) const;

    // A name taken from a data file must stay below the root: no absolute name, no ".."
    // component (either slash counts as a separator), no empty name and no NUL byte.
    static bool isSafeName(std::string_view name);

  private:
    FileUtils();

    std::string root_;
    std::vector<std::string> searchPaths_;
};

}  // namespace engine
