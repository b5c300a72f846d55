// What a translation job reports, as typed events, and the English log lines that the window and
// the command line both make from them.
#pragma once

#include <chrono>
#include <concepts>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/failure_reason.hpp"
#include "engine/subtitle/text_decoding.hpp"

namespace kotrel {

namespace job_event {

// The input was not read as UTF-8 (reported before Started).
struct InputDecoded {
  TextEncoding encoding;
};
// The input is read and cut; `total` subtitle blocks follow.
struct Started {
  long long total = 0;
};
// Block `index` (1-based, over the whole job) of `total` is done: its cue text as sent and its
// final text as written.
struct CueDone {
  long long index = 0;
  long long total = 0;
  std::string source;
  std::string final_text;
};
// The translation client says something about its own state (its store of earlier translations
// was set aside or is not used); `line` is shown as it is.
struct ClientNotice {
  std::string line;
};
// A batch call failed; its texts are sent one at a time instead.
struct BatchFallback {
  std::string reason;
};
// A batch call got no answer in time; its texts are not sent one at a time, since each would wait
// as long, and keep their original text.
struct BatchNotRetried {
  std::string reason;
};
// The service failed `failures` calls in a row in a way that says it is down or refusing us:
// nothing more is sent, and the remaining blocks keep their original text.
struct ServiceStopped {
  int failures = 0;
  std::string last_error;
};
// Batch calls failed `failures` times in a row while texts sent one at a time passed: the rest of
// the job sends one text per call.
struct BatchesStopped {
  int failures = 0;
};
// The service said "too many requests": the pause after each batch is now `pause`.
struct PacingSlowed {
  std::chrono::milliseconds pause{0};
  std::chrono::milliseconds max_pause{0};
};
// Blocks of two or more lines whose second line is no timing line were written with their first
// two lines unchanged: `first` holds the first of their numbers (1-based), `count` all of them.
struct IrregularBlocks {
  std::vector<long long> first;
  long long count = 0;
};
// The file was written, but `count` of `total` blocks kept their original text.
struct Untranslated {
  long long count = 0;
  long long total = 0;
};
// The output is written.
struct Done {
  std::string out_file;
};
// The job failed; nothing more of it runs. reason.english() is the English text.
struct Failed {
  FailureReason reason;
};
// A stop was requested; nothing was written. Its line is FailureCode::cancelled's text.
struct Cancelled {};
// Always the last event of a job.
struct Finished {};

}  // namespace job_event

// Per job: InputDecoded (for input that is not UTF-8) and Started (unless reading fails), the
// CueDone events, then exactly one of Done, Failed and Cancelled, then Finished.
using JobEvent =
    std::variant<job_event::InputDecoded, job_event::Started, job_event::CueDone,
                 job_event::ClientNotice, job_event::BatchFallback, job_event::IrregularBlocks,
                 job_event::Untranslated, job_event::Done, job_event::Failed, job_event::Cancelled,
                 job_event::Finished, job_event::BatchNotRetried, job_event::ServiceStopped,
                 job_event::PacingSlowed, job_event::BatchesStopped>;

// The lambdas of one std::visit over a JobEvent, each for the events it takes. A visit names
// every event in its lambdas (none takes `auto`), so an event that one of them does not handle
// fails to compile.
template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

namespace job_event {
// One of the named events: for a lambda that treats several of them alike
// (`[](const job_event::OneOf<Started, Finished> auto&) {}`).
template <class Event, class... Events>
concept OneOf = (std::same_as<Event, Events> || ...);
}  // namespace job_event

// How many irregular blocks the warning names before "and N more".
inline constexpr std::size_t IRREGULAR_BLOCKS_NAMED = 10;

inline constexpr std::string_view HYPHEN_LINE =
    "------------------------------------------------------------";

// The log line of a finished block: "[index/total] source -> final".
std::string cue_line(const job_event::CueDone& cue);

// Calls `emit_line` with each English log line of `event`, in order (none for Failed, Cancelled's
// line is fixed, Finished has none). Front ends add what they show of a failure themselves.
template <class Emit>
void format_log_lines(const JobEvent& event, Emit&& emit_line);

// The four lines written before a job starts: input, output, target and the hyphen line.
template <class Emit>
void format_header_lines(std::string_view in_file, std::string_view out_file,
                         std::string_view target_label, std::string_view target_code,
                         Emit&& emit_line);

// --- implementation ---------------------------------------------------------------------------

namespace detail {
std::string decoded_line(const job_event::InputDecoded& e);
std::string irregular_line(const job_event::IrregularBlocks& e);
std::string started_line(const job_event::Started& e);
std::string fallback_line(const job_event::BatchFallback& e);
std::string not_retried_line(const job_event::BatchNotRetried& e);
std::string service_stopped_line(const job_event::ServiceStopped& e);
std::string pacing_line(const job_event::PacingSlowed& e);
std::string batches_stopped_line(const job_event::BatchesStopped& e);
std::string untranslated_line(const job_event::Untranslated& e);
std::string done_line(const job_event::Done& e);
std::string cancelled_line();
}  // namespace detail

template <class Emit>
void format_log_lines(const JobEvent& event, Emit&& emit_line) {
  namespace ev = job_event;
  std::visit(Overloaded{
                 [&](const ev::CueDone& e) { emit_line(cue_line(e)); },
                 [&](const ev::Started& e) { emit_line(detail::started_line(e)); },
                 [&](const ev::BatchFallback& e) { emit_line(detail::fallback_line(e)); },
                 [&](const ev::BatchNotRetried& e) { emit_line(detail::not_retried_line(e)); },
                 [&](const ev::ServiceStopped& e) { emit_line(detail::service_stopped_line(e)); },
                 [&](const ev::PacingSlowed& e) { emit_line(detail::pacing_line(e)); },
                 [&](const ev::BatchesStopped& e) { emit_line(detail::batches_stopped_line(e)); },
                 [&](const ev::ClientNotice& e) { emit_line(e.line); },
                 [&](const ev::InputDecoded& e) { emit_line(detail::decoded_line(e)); },
                 [&](const ev::IrregularBlocks& e) { emit_line(detail::irregular_line(e)); },
                 [&](const ev::Untranslated& e) { emit_line(detail::untranslated_line(e)); },
                 [&](const ev::Done& e) {
                   emit_line(std::string(HYPHEN_LINE));
                   emit_line(detail::done_line(e));
                 },
                 [&](const ev::Cancelled&) { emit_line(detail::cancelled_line()); },
                 // Front ends show a failure their own way; the end of a job has no line.
                 [](const ev::OneOf<ev::Failed, ev::Finished> auto&) {},
             },
             event);
}

template <class Emit>
void format_header_lines(std::string_view in_file, std::string_view out_file,
                         std::string_view target_label, std::string_view target_code,
                         Emit&& emit_line) {
  emit_line("Input : " + std::string(in_file));
  emit_line("Output: " + std::string(out_file));
  emit_line("Target Language: " + std::string(target_label) + " (code: '" +
            std::string(target_code) + "')");
  emit_line(std::string(HYPHEN_LINE));
}

}  // namespace kotrel
