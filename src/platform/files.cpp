// The file operations that are the same on every system.
#include "platform/files.hpp"

#include <filesystem>

#include "platform/paths.hpp"

namespace kotrel::platform {
namespace fs = std::filesystem;

void create_parent_folders(const std::string& path) {
  const fs::path parent = to_fs_path(path).parent_path();
  if (parent.empty()) return;
  std::error_code ec;
  if (fs::is_directory(parent, ec)) return;
  fs::create_directories(parent, ec);
  if (ec) throw FileError("Could not create folder " + quoted(parent) + ": " + error_text(ec));
}

}  // namespace kotrel::platform
