#include "platform/files.hpp"

namespace kotrel::platform {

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
    case FileStep::other:
      break;
  }
  return "Could not use";
}

}  // namespace

FileError::FileError(FileStep step, std::string path, std::string reason, FileProblem problem)
    : std::runtime_error(std::string(step_words(step)) + " '" + path + "': " + reason),
      step_(step),
      problem_(problem),
      path_(std::move(path)),
      reason_(std::move(reason)) {}

}  // namespace kotrel::platform
