#include "platform/paths.hpp"

namespace kotrel::platform {

bool is_path_separator(char c) noexcept {
  return c == PATH_SEPARATOR || c == '/';
}

std::string join_path(const std::string& left, const std::string& right) {
  if (left.empty()) return right;
  if (is_path_separator(left.back())) return left + right;
  return left + PATH_SEPARATOR + right;
}

}  // namespace kotrel::platform
