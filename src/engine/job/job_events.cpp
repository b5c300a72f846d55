/*
 * Builds the English log lines of a job's events, each from the fields of one event alone, with no
 * state kept between calls. Front ends reach them through format_log_lines, which picks the
 * function for the event at hand and passes the string on to the caller's callback. Only cue_line
 * is offered outside the detail namespace as well.
 */
#include "engine/job/job_events.hpp"

namespace kotrel {

std::string cue_line(const job_event::CueDone& cue) {
  const std::string index = std::to_string(cue.index);
  const std::string total = std::to_string(cue.total);
  std::string line;
  // The 8 extra bytes are the fixed characters: "[", "/", "] " and " -> " (1 + 1 + 2 + 4), so the
  // line is built in one allocation.
  line.reserve(index.size() + total.size() + cue.source.size() + cue.final_text.size() + 8);
  line.append("[").append(index).append("/").append(total).append("] ");
  line.append(cue.source).append(" -> ").append(cue.final_text);
  return line;
}

namespace detail {

std::string decoded_line(const job_event::InputDecoded& e) {
  // Stays empty only for a source that no case below names.
  const char* how = "";
  switch (e.encoding.source) {
    case EncodingSource::byte_order_mark:
      how = "byte-order mark";
      break;
    case EncodingSource::detected:
      how = "detected";
      break;
    case EncodingSource::requested:
    case EncodingSource::utf8:
      how = "as requested";
      break;
  }
  return "Input is not UTF-8: read as " + e.encoding.name + " (" + how + ").";
}

std::string irregular_line(const job_event::IrregularBlocks& e) {
  // Blocks counted but not listed: a count of 12 with 10 numbers in first leaves 2.
  const long long more = e.count - static_cast<long long>(e.first.size());
  std::string numbers;
  for (std::size_t i = 0; i < e.first.size(); ++i) {
    // " and " goes before the last number only when nothing follows the list: 3, 7, 9 with a count
    // of 3 reads "3, 7 and 9", with a count of 5 "3, 7, 9 and 2 more".
    if (i > 0) numbers += i + 1 == e.first.size() && more == 0 ? " and " : ", ";
    numbers += std::to_string(e.first[i]);
  }
  if (more > 0) numbers += " and " + std::to_string(more) + " more";
  // The full count decides between singular and plural, not the length of the list.
  if (e.count == 1)
    return "Warning: block " + numbers +
           " has no timing line; it was translated as text (a cue number at its head was kept).";
  return "Warning: blocks " + numbers +
         " have no timing line; they were translated as text (a cue number at their head was "
         "kept).";
}

std::string started_line(const job_event::Started& e) {
  return "Processing total: " + std::to_string(e.total) + " subtitle blocks...";
}

std::string fallback_line(const job_event::BatchFallback& e) {
  return "Batch translate warning (" + e.reason + "), falling back to line-by-line...";
}

std::string not_retried_line(const job_event::BatchNotRetried& e) {
  return "Batch translate warning (" + e.reason +
         "), not retried line by line: the service did not answer in time.";
}

std::string service_stopped_line(const job_event::ServiceStopped& e) {
  // "in a row" is said only for more than one failure.
  return "Stopped sending to the translation service after " + std::to_string(e.failures) +
         (e.failures == 1 ? " failed call" : " failed calls in a row") +
         "; the remaining subtitle blocks keep their original text. Last "
         "error: " +
         e.last_error;
}

std::string pacing_line(const job_event::PacingSlowed& e) {
  // Both fields are held in milliseconds, so count() fits the "ms" in the text; another duration
  // type there would need a conversion here.
  return "The translation service is limiting requests (HTTP 429): pausing " +
         std::to_string(e.pause.count()) +
         " ms after each batch from now on, doubling after each further limit up to " +
         std::to_string(e.max_pause.count()) + " ms.";
}

std::string batches_stopped_line(const job_event::BatchesStopped& e) {
  return "Batch requests failed " + std::to_string(e.failures) +
         " times in a row while single texts passed: sending one text per request for the rest "
         "of the job.";
}

std::string untranslated_line(const job_event::Untranslated& e) {
  return "Warning: " + std::to_string(e.count) + " of " + std::to_string(e.total) +
         " subtitle blocks could not be translated and were kept in the original language.";
}

std::string done_line(const job_event::Done& e) {
  return "DONE! Saved subtitle at: " + e.out_file;
}

std::string cancelled_line() {
  // Taken from the failure code, so the log and the failure text share one wording.
  return FailureReason{FailureCode::cancelled}.english();
}

}  // namespace detail

}  // namespace kotrel
