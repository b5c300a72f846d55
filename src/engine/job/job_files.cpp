#include "engine/job/job_files.hpp"

#include <system_error>

#include "engine/failure_reason.hpp"
#include "engine/job/cancellation.hpp"
#include "engine/subtitle/srt_reader.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"

namespace kotrel {

namespace fs = std::filesystem;

namespace {

// The input, which is also the output, changed while the job ran.
class InputChanged : public platform::FileError, public CodedFailure {
 public:
  InputChanged(const std::string& description, const std::string& path)
      : platform::FileError(description), CodedFailure(FailureCode::input_changed, {path}) {}
};

// Runs a file operation that may wait; a stop it gave way to becomes the job's cancellation.
template <typename Operation>
auto unless_stopped(Operation&& operation) {
  try {
    return operation();
  } catch (const platform::StopRequested&) {
    throw Cancelled();
  }
}

}  // namespace

JobFiles::JobFiles(std::string in_file, std::string out_file, JobStreams streams,
                   std::stop_token stop)
    : in_file_(std::move(in_file)),
      out_file_(std::move(out_file)),
      streams_(std::move(streams)),
      stop_(std::move(stop)) {}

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
    return parse_srt(unless_stopped([&] { return platform::read_standard_input(stop_); }),
                     "standard input", encoding);
  // Taken before reading, so that an edit made while the file is read counts as one too.
  std::error_code ec;
  if (!streams_.output_to_stdout &&
      fs::equivalent(platform::to_fs_path(in_file_), platform::to_fs_path(out_file_), ec))
    input_stamp_ = stamp_of_input();
  return read_srt_file(in_file_, encoding);
}

void JobFiles::check_output() const {
  if (streams_.output_to_stdout) return;
  platform::create_parent_folders(out_file_);
  platform::check_replaceable(out_file_);
}

void JobFiles::write(const std::vector<std::string>& pieces) const {
  throw_if_stopped(stop_);
  if (streams_.output_to_stdout) {
    unless_stopped([&] {
      if (!streams_.stdout_filter) return platform::write_standard_output(pieces, stop_);
      std::string whole;
      for (const auto& piece : pieces) whole += piece;
      platform::write_standard_output({streams_.stdout_filter(whole)}, stop_);
    });
    return;
  }
  if (input_stamp_ && stamp_of_input() != input_stamp_)
    throw InputChanged(platform::quoted(in_file_) +
                           " was changed while it was being translated, so its translation was "
                           "not written over it and the changes are kept. Translate it again.",
                       in_file_);
  // check_output made the output's folders before the job began.
  unless_stopped([&] { platform::replace_file(out_file_, pieces, stop_); });
}

}  // namespace kotrel
