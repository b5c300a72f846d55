/*
 * Hands whole-file reads and writes to the platform layer, and creates a target's missing parent
 * folders itself.
 */
#include "engine/file_io.hpp"

#include <filesystem>
#include <system_error>

#include "platform/paths.hpp"

namespace kotrel {
namespace fs = std::filesystem;

std::string read_whole_file(const std::string& path) {
  return platform::read_file(path);
}

void create_parent_folders(const std::string& path) {
  const fs::path parent = platform::to_fs_path(path).parent_path();
  // A bare name such as "out.srt" has no folder part, so there is nothing to create.
  if (parent.empty()) return;
  std::error_code ec;
  if (fs::is_directory(parent, ec)) return;
  fs::create_directories(parent, ec);
  // Holds the result of create_directories alone, which overwrites whatever the check before it
  // left in `ec`.
  if (ec) {
    throw FileError(platform::FileStep::create_folder, platform::to_utf8(parent),
                    platform::error_text(ec));
  }
}

void write_file_atomically(const std::string& path, const std::string& content) {
  platform::replace_file(path, std::vector<std::string>{content});
}

void write_file_atomically(const std::string& path, const std::vector<std::string>& pieces,
                           const std::stop_token& stop) {
  platform::replace_file(path, pieces, stop);
}

}  // namespace kotrel
