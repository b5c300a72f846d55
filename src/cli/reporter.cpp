#include "cli/reporter.hpp"

#include <variant>

#include "cli/progress_bar.hpp"
#include "engine/job/job_events.hpp"

namespace kotrel::cli {

void CliReporter::begin(bool to_standard_output) {
  to_standard_output_ = to_standard_output;
  succeeded_ = false;
  cancelled_ = false;
  untranslated_ = 0;
  error_.clear();
  if (bar_) bar_->start();
}

void CliReporter::report(JobEvent event) {
  if (const auto* cue = std::get_if<job_event::CueDone>(&event)) {
    if (!quiet_) write_line(cue_line(*cue));
    if (bar_) bar_->update(cue->index, cue->total);
    return;
  }
  if (to_standard_output_ && std::holds_alternative<job_event::Done>(event)) {
    show_line(std::string(HYPHEN_LINE));
    show_line("DONE! Wrote the subtitles to standard output.");
  } else {
    format_log_lines(event, [this](const std::string& line) { show_line(line); });
  }
  if (std::holds_alternative<job_event::Done>(event)) {
    succeeded_ = true;
  } else if (const auto* failed = std::get_if<job_event::Failed>(&event)) {
    error_ = failed->description;
  } else if (const auto* kept = std::get_if<job_event::Untranslated>(&event)) {
    untranslated_ = kept->count;
  } else if (std::holds_alternative<job_event::Cancelled>(event)) {
    cancelled_ = true;
  } else if (std::holds_alternative<job_event::Finished>(event)) {
    if (bar_) bar_->finish();
    err_.flush();
  }
}

void CliReporter::show_line(const std::string& message) {
  if (bar_ && bar_->drawn()) {
    // A finished bar stays above the closing lines; an unfinished one moves below the line.
    if (bar_->complete()) {
      bar_->finish();
    } else {
      bar_->clear();
      write_line(message);
      bar_->redraw();
      return;
    }
  }
  write_line(message);
}

void CliReporter::write_line(const std::string& message) {
  std::string line;
  line.reserve(message.size() + 1);
  line += message;
  line += '\n';
  err_ << line;  // one write per line: standard error is unbuffered
}

}  // namespace kotrel::cli
