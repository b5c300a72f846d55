// The command line's view of a job: its reports as lines on standard error, or as steps of a
// progress bar, and what the run loop needs to know once the job is over.
#pragma once

#include <ostream>
#include <string>

#include "engine/job/srt_job.hpp"

namespace kotrel::cli {

class ProgressBar;

// Writes the job's reports to standard error; with a progress bar, block lines become bar steps.
// Quiet, only a file's untranslated blocks are reported (its failure is the run loop's to say).
class CliReporter : public JobReporter {
 public:
  CliReporter(std::ostream& err, bool quiet, ProgressBar* bar)
      : err_(err), quiet_(quiet), bar_(bar) {}

  // Before each job: the input (named in quiet lines) and the text before its progress bar.
  void begin(std::string input, bool to_standard_output, std::string bar_label = {});
  void report(JobEvent event) override;

  bool succeeded() const { return succeeded_; }
  bool cancelled() const { return cancelled_; }
  long long untranslated() const { return untranslated_; }
  const std::string& error() const { return error_; }

 private:
  // A line about the job as a whole, kept clear of the progress bar.
  void show_line(const std::string& message);
  void write_line(const std::string& message);

  std::ostream& err_;
  bool quiet_;
  ProgressBar* bar_;
  std::string input_;
  bool to_standard_output_ = false;
  bool succeeded_ = false;
  bool cancelled_ = false;
  long long untranslated_ = 0;
  std::string error_;
};

}  // namespace kotrel::cli
