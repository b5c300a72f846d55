// The file operations that differ between systems: reading a whole file, replacing a file
// without ever leaving a half-written one, and whether the user may write a file.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace kotrel::platform {

// A failed file operation; what() is the description shown to the user: the operation, the
// path in quotes and the system's own text for the failure.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Inputs larger than this are refused: no subtitle file comes near it, and a job holds its input
// in memory several times over.
inline constexpr std::uint64_t MAX_INPUT_BYTES = std::uint64_t{2} << 30;  // 2 GiB

// The whole file as bytes. Throws FileError, also for a folder, for anything that is not a
// regular file (a device such as /dev/zero would never end, a FIFO would wait for a writer) and
// for a file larger than MAX_INPUT_BYTES.
std::string read_file(const std::string& path);

// Standard input as bytes, at most MAX_INPUT_BYTES. Throws FileError.
std::string read_standard_input();
// Writes `pieces` to standard output. Throws FileError.
void write_standard_output(const std::vector<std::string>& pieces);

// Writes `pieces`, one after the other, to a new temporary file in the target's folder, flushes
// it to the disk and moves it over the target in one step, so a failure never damages a file
// that stood there; on failure the temporary file is removed. Throws FileError.
// - POSIX: a symlink, or a chain of them, is followed to its end, which is replaced or, for a
//   dangling link, created; the links stay. An existing file keeps its permissions; a new one
//   gets 0666 less the umask, which is read once at start.
// - Windows: an existing file keeps its hidden, system and archive attributes; a read-only file
//   is not replaced (the system refuses to, as it refuses any write to it).
// - An existing target that is not a regular file (a character device such as /dev/null, a FIFO,
//   a terminal) is written to directly and never replaced.
void replace_file(const std::string& path, const std::vector<std::string>& pieces);

// Fails, with the words replace_file would use, when it could not write `path` now: a folder in
// the way, a folder that takes no new file. Changes nothing (a probe file is made and removed),
// so a job can find this out before it spends minutes on the translation.
void check_replaceable(const std::string& path);

// The system's text for an error from std::filesystem or the like, as UTF-8 (on Windows the
// standard library would give it in the ANSI code page).
std::string error_text(const std::error_code& error);

// Whether the user may write the existing file at `path` (false when it cannot be found).
bool is_writable(const std::string& path);

}  // namespace kotrel::platform
