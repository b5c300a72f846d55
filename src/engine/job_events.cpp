/*
 * Turns job events into English log lines, returned as strings without a line break; nothing here
 * writes them out.
 */
#include "engine/job_events.hpp"

namespace kotrel {

std::string cue_line(const job_event::CueDone& cue) {
  const std::string index = std::to_string(cue.index);
  const std::string total = std::to_string(cue.total);
  std::string line;
  // The 8 is the fixed text: "[" and "/" take 1 each, "] " takes 2 and " -> " takes 4, so the
  // appends need no regrowth.
  line.reserve(index.size() + total.size() + cue.source.size() + cue.final_text.size() + 8);
  line.append("[").append(index).append("/").append(total).append("] ");
  line.append(cue.source).append(" -> ").append(cue.final_text);
  return line;
}

namespace detail {

std::string started_line(const job_event::Started& e) {
  return "Processing total: " + std::to_string(e.total) + " subtitle blocks...";
}

std::string fallback_line(const job_event::BatchFallback& e) {
  return "Batch translate warning (" + e.reason + "), falling back to line-by-line...";
}

// run_job sends this only when some text was translated too; if all failed, it throws instead.
std::string untranslated_line(const job_event::Untranslated& e) {
  return "Warning: " + std::to_string(e.count) + " of " + std::to_string(e.total) +
         " subtitle blocks could not be translated and were kept in the original language.";
}

std::string done_line(const job_event::Done& e) {
  return "DONE! Saved subtitle at: " + e.out_file;
}

std::string cancelled_line() {
  return "Cancelled: the job was stopped and nothing was written.";
}

}  // namespace detail

}  // namespace kotrel
