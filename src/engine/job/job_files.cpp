#include "engine/job/job_files.hpp"

#include <system_error>

#include "engine/file_io.hpp"
#include "engine/subtitle/srt_reader.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"

namespace kotrel {

namespace fs = std::filesystem;

JobFiles::JobFiles(std::string in_file, std::string out_file, JobStreams streams)
    : in_file_(std::move(in_file)), out_file_(std::move(out_file)), streams_(streams) {}

std::optional<JobFiles::Stamp> JobFiles::stamp_of_input() const {
  std::error_code ec;
  const fs::path in = platform::to_fs_path(in_file_);
  Stamp stamp;
  stamp.size = fs::file_size(in, ec);
  if (!ec) stamp.modified = fs::last_write_time(in, ec);
  if (ec) return std::nullopt;
  return stamp;
}

SubtitleDocument JobFiles::read(std::string_view encoding) {
  if (streams_.input_from_stdin)
    return parse_srt(platform::read_standard_input(), "standard input", encoding);
  // Taken before reading, so that an edit made while the file is read counts as one too.
  std::error_code ec;
  if (!streams_.output_to_stdout &&
      fs::equivalent(platform::to_fs_path(in_file_), platform::to_fs_path(out_file_), ec))
    input_stamp_ = stamp_of_input();
  return read_srt_file(in_file_, encoding);
}

void JobFiles::check_output() const {
  if (streams_.output_to_stdout) return;
  create_parent_folders(out_file_);
  platform::check_replaceable(out_file_);
}

void JobFiles::write(const std::vector<std::string>& pieces) const {
  if (streams_.output_to_stdout) {
    platform::write_standard_output(pieces);
    return;
  }
  if (input_stamp_ && stamp_of_input() != input_stamp_)
    throw FileError("'" + in_file_ +
                    "' was changed while it was being translated, so its translation was not "
                    "written over it and the changes are kept. Translate it again.");
  create_parent_folders(out_file_);
  write_file_atomically(out_file_, pieces);
}

}  // namespace kotrel
