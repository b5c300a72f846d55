#include "cli/reporter.hpp"

#include <utility>
#include <variant>

#include "cli/options.hpp"
#include "cli/progress_bar.hpp"
#include "engine/job/job_events.hpp"

namespace kotrel::cli {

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
  if (const auto* cue = std::get_if<job_event::CueDone>(&event)) {
    if (!quiet_) write_line(cue_line(*cue));
    if (bar_) bar_->update(cue->index, cue->total);
    return;
  }
  if (std::holds_alternative<job_event::Done>(event)) {
    succeeded_ = true;
  } else if (const auto* failed = std::get_if<job_event::Failed>(&event)) {
    error_ = failed->reason.description;
  } else if (const auto* kept = std::get_if<job_event::Untranslated>(&event)) {
    untranslated_ = kept->count;
  } else if (std::holds_alternative<job_event::Cancelled>(event)) {
    cancelled_ = true;
  }

  if (!quiet_) {
    if (to_standard_output_ && std::holds_alternative<job_event::Done>(event)) {
      show_line(std::string(HYPHEN_LINE));
      show_line("DONE! Wrote the subtitles to standard output.");
    } else {
      format_log_lines(event, [this](const std::string& line) { show_line(line); });
    }
  } else if (std::holds_alternative<job_event::Untranslated>(event)) {
    // Quiet, blocks kept in the original language are a partial failure: said, with the file.
    format_log_lines(event, [this](const std::string& line) {
      show_line(std::string(PROGRAM_NAME) + ": " + input_ + ": " + line);
    });
  }

  if (std::holds_alternative<job_event::Finished>(event)) {
    if (bar_) bar_->finish();
    err_.flush();
  }
}

void CliReporter::show_line(const std::string& message) {
  // The bar makes way for the line and is drawn again below it.
  const bool bar_shown = bar_ && bar_->drawn();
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
