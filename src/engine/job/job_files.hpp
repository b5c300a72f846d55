// A job's input and output: where the subtitles come from and go to, the checks made on the output
// before anything is sent to the service, and the final write, which never replaces an input that
// was edited while the job ran.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/subtitle/subtitle.hpp"

namespace kotrel {

// Where the job reads and writes besides named files: the command line's "-".
struct JobStreams {
  bool input_from_stdin = false;
  bool output_to_stdout = false;
};

class JobFiles {
 public:
  JobFiles(std::string in_file, std::string out_file, JobStreams streams);

  // Reads and parses the input. Throws FileError, DecodingError or SubtitleReadError.
  SubtitleDocument read(std::string_view encoding);
  // Fails now, with the message the write would give, when the output could not be written:
  // its folder cannot be made or takes no file, or a folder stands at its path. Makes the
  // output's missing folders.
  void check_output() const;
  // Writes the output. When the output is the input, only if the input is still as it was read.
  void write(const std::vector<std::string>& pieces) const;

 private:
  struct Stamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified{};
    bool operator==(const Stamp&) const = default;
  };
  std::optional<Stamp> stamp_of_input() const;

  std::string in_file_;
  std::string out_file_;
  JobStreams streams_;
  // The input as it was before it was read, when the output replaces it.
  std::optional<Stamp> input_stamp_;
};

}  // namespace kotrel
