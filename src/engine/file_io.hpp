// Whole-file reading and atomic whole-file writing, as jobs and the settings use them.
#pragma once

#include <stop_token>
#include <string>
#include <vector>

#include "platform/files.hpp"

namespace kotrel {

using FileError = platform::FileError;

// Reads a whole file as bytes. Throws FileError with a readable description.
std::string read_whole_file(const std::string& path);

// Creates `path`'s parent folders when missing. Throws FileError.
void create_parent_folders(const std::string& path);

// Writes `content` to a temporary file beside the target and moves it over the target, so a
// failure never damages a file that stood there (platform::replace_file tells what else each
// system keeps). Throws FileError.
void write_file_atomically(const std::string& path, const std::string& content);
// The same for content held in pieces, written one after the other; `stop` as replace_file
// takes it (a stop request writes nothing: platform::StopRequested).
void write_file_atomically(const std::string& path, const std::vector<std::string>& pieces,
                           const std::stop_token& stop = {});

}  // namespace kotrel
