// File operations, most of them different on each system: reading a whole file, replacing a file
// without ever leaving a half-written one, making the folders a file goes into, and whether the
// user may write a file.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <system_error>
#include <vector>

#include "platform/cancelled.hpp"

namespace kotrel::platform {

// Which file operation failed. A write to standard output has no path.
enum class FileStep { other, open, read, write, create_folder, standard_output };
// Why, when it is more than the system's text: a front end that speaks another language names
// these in its own words.
enum class FileProblem { system, not_found, too_large, not_regular, closed };

// A failed file operation; what() is the operation, the path in quotes and the system's own text
// for the failure ("Could not open 'a.srt': No such file or directory"). The parts are kept too:
// the engine says the failure from them (engine/failure_reason.hpp).
class FileError : public std::runtime_error {
 public:
  FileError(FileStep step, std::string path, std::string reason,
            FileProblem problem = FileProblem::system);

  FileStep step() const noexcept { return step_; }
  FileProblem problem() const noexcept { return problem_; }
  const std::string& path() const noexcept { return path_; }
  // The system's text, or the program's own for a FileProblem other than `system`.
  const std::string& reason() const noexcept { return reason_; }

 private:
  FileStep step_ = FileStep::other;
  FileProblem problem_ = FileProblem::system;
  std::string path_;
  std::string reason_;
};

// Inputs larger than this are refused: no subtitle file comes near it, and a job holds its input
// in memory several times over.
inline constexpr std::uint64_t MAX_INPUT_BYTES = std::uint64_t{2} << 30;  // 2 GiB

// The whole file as bytes. Throws FileError, also for a folder, for anything that is not a
// regular file (a device such as /dev/zero would never end, a FIFO would wait for a writer) and
// for a file larger than MAX_INPUT_BYTES.
std::string read_file(const std::string& path);

// Standard input as bytes, at most MAX_INPUT_BYTES. Waiting for data (an idle pipe, a terminal)
// ends on `stop`. Throws FileError, or Cancelled (platform/cancelled.hpp) on a stop.
std::string read_standard_input(const std::stop_token& stop = {});
// Writes `pieces` to standard output; waiting for room (a pipe nobody reads) ends on `stop`, and
// a stop requested before the first byte writes nothing. A standard output that was closed at
// start (see guard_standard_descriptors) fails. Throws FileError, or Cancelled on a stop.
void write_standard_output(const std::vector<std::string>& pieces,
                           const std::stop_token& stop = {});

// Writes `pieces`, one after the other, to a new temporary file in the target's folder, flushes
// it to the disk and moves it over the target in one step, so a failure never damages a file
// that stood there; on failure the temporary file is removed. Throws FileError.
// - POSIX: a symlink, or a chain of them, is followed to its end, which is replaced or, for a
//   dangling link, created; the links stay. An existing file keeps its permissions; a new one
//   gets 0666 less the umask, which is read once at start.
// - Windows: an existing file keeps its hidden, system and archive attributes; a read-only file
//   is not replaced (the system refuses to, as it refuses any write to it).
// - An existing target that is not a regular file (a character device such as /dev/null, a FIFO,
//   a terminal) is written to directly and never replaced; waiting for it (a FIFO without a
//   reader, a full pipe) ends on `stop`.
// A stop requested before the file is opened, or before the new file is moved into place, writes
// nothing: Cancelled.
void replace_file(const std::string& path, const std::vector<std::string>& pieces,
                  const std::stop_token& stop = {});

// Creates the folders above `path` that are missing. Throws FileError.
void create_parent_folders(const std::string& path);

// Fails, with the words replace_file would use, when it could not write `path` now: a folder in
// the way, a folder that takes no new file, a name longer than the folder takes, a file that a
// sticky folder (such as /tmp) keeps for its owner. Changes nothing (a probe file is made and
// removed), so a job can find this out before it spends minutes on the translation.
void check_replaceable(const std::string& path);

// The system's text for an error from std::filesystem or the like, as UTF-8 (on Windows the
// standard library would give it in the ANSI code page).
std::string error_text(const std::error_code& error);

// Whether the user may write the existing file at `path` (false when it cannot be found).
bool is_writable(const std::string& path);

}  // namespace kotrel::platform
