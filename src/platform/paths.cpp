/*
 * Joins and quotes paths as plain text, without normalizing them or looking at the disk.
 */
#include "platform/paths.hpp"

namespace kotrel::platform {

bool is_path_separator(char c) noexcept {
  return c == PATH_SEPARATOR || c == '/';
}

std::string join_path(const std::string& left, const std::string& right) {
  if (left.empty()) return right;
  // On Windows "C:/" and "a" give "C:/a": a trailing slash counts too.
  if (is_path_separator(left.back())) return left + right;
  return left + PATH_SEPARATOR + right;
}

std::string quoted(const std::string& path) {
  return "'" + path + "'";
}

std::string quoted(const std::filesystem::path& path) {
  return quoted(to_utf8(path));
}

}  // namespace kotrel::platform
