// A job's input and output: where the subtitles come from and go to, the checks made on the output
// before anything is sent to the service, and the final write, which never replaces an input that
// was edited while the job ran.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "engine/subtitle/subtitle.hpp"

namespace kotrel {

// Where the job reads and writes besides named files: the command line's "-".
struct JobStreams {
  bool input_from_stdin = false;
  bool output_to_stdout = false;
  // What the output becomes on its way to standard output (the command line makes control
  // characters visible there on a terminal); empty: it goes as it is.
  std::function<std::string(std::string_view)> stdout_filter{};
};

class JobFiles {
 public:
  // `stop` ends a wait on standard input or a special output (a FIFO without a reader, a pipe
  // nobody reads); a stop requested before the output is in place writes nothing.
  JobFiles(std::string in_file, std::string out_file, JobStreams streams,
           std::stop_token stop = {});

  // Reads and parses the input. Throws Failure or Cancelled.
  SubtitleDocument read(std::string_view encoding);
  // Fails now, with the message the write would give, when the output could not be written:
  // its folder cannot be made or takes no file, a folder stands at its path, its name is longer
  // than the folder takes, or a sticky folder keeps the file standing there for another user.
  // Makes the output's missing folders.
  void check_output() const;
  // Writes the output into the folders check_output made (it is called first). When the output
  // is the input, only if the input is still as it was read.
  // Throws Failure or Cancelled.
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
  std::stop_token stop_;
  // The input as it was before it was read, when the output replaces it.
  std::optional<Stamp> input_stamp_;
};

}  // namespace kotrel
