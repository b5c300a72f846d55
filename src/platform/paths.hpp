// Paths as the program holds them (UTF-8 text) and as the system takes them, and the separator
// that joins their parts.
#pragma once

#include <filesystem>
#include <string>

namespace kotrel::platform {

#ifdef _WIN32
inline constexpr char PATH_SEPARATOR = '\\';
#else
inline constexpr char PATH_SEPARATOR = '/';
#endif

// True for the characters that end a folder name: the separator, and on Windows the slash too.
bool is_path_separator(char c) noexcept;

// `left` and `right` with one separator between them; none when `left` is empty or already
// ends in a separator.
std::string join_path(const std::string& left, const std::string& right);

// A UTF-8 path as std::filesystem takes it. Given a std::string, std::filesystem reads it in the
// narrow encoding of the system, which on Windows is a code page that cannot hold every name.
std::filesystem::path to_fs_path(const std::string& utf8_path);
// The path as UTF-8 text.
std::string to_utf8(const std::filesystem::path& path);

// A name as messages show it, above all a file's or a folder's: in single quotes, as the user
// gave it.
std::string quoted(const std::string& path);
std::string quoted(const std::filesystem::path& path);

}  // namespace kotrel::platform
