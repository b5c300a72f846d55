#include "platform/paths.hpp"

namespace kotrel::platform {

// The system takes the bytes as they are.
std::filesystem::path to_fs_path(const std::string& utf8_path) {
  return std::filesystem::path(utf8_path);
}

std::string to_utf8(const std::filesystem::path& path) {
  return path.string();
}

}  // namespace kotrel::platform
