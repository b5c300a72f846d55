// Whole-file reading and atomic whole-file writing.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace kotrel {

class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads a whole file as bytes. Throws FileError with a readable description.
std::string read_whole_file(const std::string& path);

// Creates `path`'s parent folders when missing. Throws FileError.
void create_parent_folders(const std::string& path);

// Writes `content` to a temporary file beside the target and renames it over the target, so a
// failure never damages a file that stood there. A symlink, or a chain of them, is followed to its
// end, which is replaced or, for a dangling link, created; the links stay. An existing file keeps
// its permissions. On failure the temporary file is removed. Throws FileError.
void write_file_atomically(const std::string& path, const std::string& content);
// The same for content held in pieces, written one after the other.
void write_file_atomically(const std::string& path, const std::vector<std::string>& pieces);

// The platform's line separator, and LF -> platform conversion.
#ifdef _WIN32
inline constexpr const char* LINE_SEPARATOR = "\r\n";
#else
inline constexpr const char* LINE_SEPARATOR = "\n";
#endif
// Converts in place (nothing to do where the separator is LF).
void to_platform_line_ends(std::string& text);

}  // namespace kotrel
