/*
 * Brings a job's subtitles in from a file or standard input, and takes the result out to a file or
 * standard output. When both paths lead to the same file, read records its size and modification
 * time, and write compares them again before replacing it. The calls therefore belong on one
 * object, in the order check_output and read, then write.
 */
#include "engine/job/job_files.hpp"

#include <system_error>

#include "engine/cancellation.hpp"
#include "engine/failure_reason.hpp"
#include "engine/subtitle/srt_reader.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"

namespace kotrel {

namespace fs = std::filesystem;

namespace {

// Runs a file operation of the platform layer, its failure said as the engine's.
template <typename Operation>
auto file_operation(Operation&& operation) {
  // Only platform::FileError is turned into a Failure; anything else, Cancelled included, passes
  // through unchanged.
  try {
    return operation();
  } catch (const platform::FileError& e) {
    throw Failure(file_failure(e));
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
  // Asked only when the size was found, since a second call that succeeds would clear the first
  // one's error.
  if (!ec) stamp.modified = fs::last_write_time(in, ec);
  if (ec) return std::nullopt;
  return stamp;
}

SubtitleDocument JobFiles::read(std::string_view encoding) {
  if (streams_.input_from_stdin)
    return parse_srt(file_operation([&] { return platform::read_standard_input(stop_); }),
                     "standard input", encoding);
  // Taken before reading, so that an edit made while the file is read counts as one too.
  std::error_code ec;
  // Compares the files themselves, so two spellings of one path match. An output that does not
  // exist yet gives an error and false, and no stamp is taken.
  if (!streams_.output_to_stdout &&
      fs::equivalent(platform::to_fs_path(in_file_), platform::to_fs_path(out_file_), ec))
    input_stamp_ = stamp_of_input();
  return read_srt_file(in_file_, encoding);
}

void JobFiles::check_output() const {
  if (streams_.output_to_stdout) return;
  file_operation([&] {
    platform::create_parent_folders(out_file_);
    platform::check_replaceable(out_file_);
  });
}

void JobFiles::write(const std::vector<std::string>& pieces) const {
  throw_if_stopped(stop_);
  if (streams_.output_to_stdout) {
    file_operation([&] {
      if (!streams_.stdout_filter) return platform::write_standard_output(pieces, stop_);
      // The filter gets the whole output in one call, so a sequence that spans two pieces reaches
      // it unbroken.
      std::string whole;
      for (const auto& piece : pieces) whole += piece;
      platform::write_standard_output({streams_.stdout_filter(whole)}, stop_);
    });
    return;
  }
  // An input that can no longer be examined gives no stamp, which differs from the recorded one
  // and stops the write too.
  if (input_stamp_ && stamp_of_input() != input_stamp_)
    throw Failure({FailureCode::input_changed, {in_file_}});
  // check_output made the output's folders before the job began.
  file_operation([&] { platform::replace_file(out_file_, pieces, stop_); });
}

}  // namespace kotrel
