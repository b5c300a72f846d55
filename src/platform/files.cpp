// The file operations that are the same on every system.
#include "platform/files.hpp"

#include <filesystem>

#include "platform/paths.hpp"

namespace kotrel::platform {
namespace fs = std::filesystem;

namespace {

const char* step_words(FileStep step) {
  switch (step) {
    case FileStep::open:
      return "Could not open";
    case FileStep::read:
      return "Could not read";
    case FileStep::write:
      return "Could not write";
    case FileStep::create_folder:
      return "Could not create folder";
    case FileStep::standard_output:
      return "Could not write to standard output";
    // No default label, so a compiler can warn about an enumerator left out here; `other` leaves
    // the switch for the general wording below.
    case FileStep::other:
      break;
  }
  return "Could not use";
}

}  // namespace

// The base class is initialised before the members, so the message copies `path` and `reason`
// before they are moved from.
FileError::FileError(FileStep step, std::string path, std::string reason, FileProblem problem)
    : std::runtime_error(std::string(step_words(step)) +
                         (step == FileStep::standard_output ? "" : " " + platform::quoted(path)) +
                         ": " + reason),
      step_(step),
      problem_(problem),
      path_(std::move(path)),
      reason_(std::move(reason)) {}

void create_parent_folders(const std::string& path) {
  const fs::path parent = to_fs_path(path).parent_path();
  // A bare name such as "a.srt" has no parent part, so there is nothing to create.
  if (parent.empty()) return;
  std::error_code ec;
  // An error here only yields false; create_directories then sets `ec` afresh.
  if (fs::is_directory(parent, ec)) return;
  fs::create_directories(parent, ec);
  // For "out/x/a.srt" the error names "out/x", even if creating "out" failed.
  if (ec) throw FileError(FileStep::create_folder, to_utf8(parent), error_text(ec));
}

}  // namespace kotrel::platform
