#include "platform/paths.hpp"
#include "platform/wide_text.hpp"

namespace kotrel::platform {

// Through UTF-16, never the ANSI code page; ill-formed text becomes U+FFFD instead of an
// exception from std::filesystem.
std::filesystem::path to_fs_path(const std::string& utf8_path) {
  return std::filesystem::path(utf8_to_wide(utf8_path));
}

std::string to_utf8(const std::filesystem::path& path) {
  return wide_to_utf8(path.native());
}

}  // namespace kotrel::platform
