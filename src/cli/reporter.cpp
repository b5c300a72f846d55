/*
 * Turns the events of one job into lines on the error stream and steps of an optional progress
 * bar, and keeps the outcome for the caller to read once the job is over. begin() has to run
 * before each job, because the outcome fields and the input's name are shared by the events that
 * follow. report() picks a handler by event type, and job-wide lines go through show_line(), which
 * moves the bar aside.
 */
#include "cli/reporter.hpp"

#include <utility>
#include <variant>

#include "cli/options.hpp"
#include "cli/progress_bar.hpp"
#include "engine/job/job_events.hpp"

namespace kotrel::cli {

// Resets the outcome, so that a failure or a count from the previous file is not read as this
// one's.
void CliReporter::begin(std::string input, bool to_standard_output, std::string bar_label) {
  input_ = std::move(input);
  to_standard_output_ = to_standard_output;
  succeeded_ = false;
  cancelled_ = false;
  untranslated_ = 0;
  error_.clear();
  if (bar_) bar_->start(std::move(bar_label));
}

void CliReporter::report(JobEvent event) {
  namespace ev = job_event;
  // The event's log lines, unless quiet.
  const auto log = [&] {
    if (!quiet_) format_log_lines(event, [this](const std::string& line) { show_line(line); });
  };
  std::visit(
      Overloaded{
          [&](const ev::CueDone& cue) {
            if (!quiet_) write_line(cue_line(cue));
            if (bar_) bar_->update(cue.index, cue.total);
          },
          [&](const ev::Done&) {
            succeeded_ = true;
            // When quiet, log() prints nothing, so this branch then only keeps the closing lines
            // below from being shown.
            if (quiet_ || !to_standard_output_) {
              log();
              return;
            }
            show_line(std::string(HYPHEN_LINE));
            show_line("DONE! Wrote the subtitles to standard output.");
          },
          // The run loop says what failed.
          [&](const ev::Failed& failed) { error_ = failed.reason.english(); },
          [&](const ev::Untranslated& kept) {
            untranslated_ = kept.count;
            if (!quiet_) {
              log();
              return;
            }
            // Quiet, blocks kept in the original language are a partial failure: said, with the
            // file.
            format_log_lines(event, [this](const std::string& line) {
              show_line(std::string(PROGRAM_NAME) + ": " + input_ + ": " + line);
            });
          },
          [&](const ev::Cancelled&) {
            cancelled_ = true;
            log();
          },
          [&](const ev::Finished&) {
            if (bar_) bar_->finish();
            err_.flush();
          },
          [&](const ev::OneOf<ev::InputDecoded, ev::Started, ev::ClientNotice, ev::BatchFallback,
                              ev::BatchNotRetried, ev::ServiceStopped, ev::BatchesStopped,
                              ev::PacingSlowed, ev::IrregularBlocks> auto&) { log(); },
      },
      event);
}

void CliReporter::show_line(const std::string& message) {
  // The bar makes way for the line and is drawn again below it.
  const bool bar_shown = bar_ && bar_->drawn();
  // drawn() stays true after clear(), which keeps the last text for redraw(). Before the first
  // update it is false, so a line printed early brings up no empty bar.
  if (bar_shown) bar_->clear();
  write_line(message);
  if (bar_shown) bar_->redraw();
}

void CliReporter::write_line(const std::string& message) {
  std::string line;
  line.reserve(message.size() + 1);
  line += message;
  line += '\n';
  err_ << line;  // one write per line: standard error is unbuffered
}

}  // namespace kotrel::cli
