// Why an operation of the engine failed: one exception type, Failure, carrying a stable code with
// its arguments. Every front end says it from a table of texts keyed by the code: the log and the
// command line in English from the engine's own table (failure_english.cpp), the window in its
// interface language from the same keys, its English being that same table.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kotrel {

namespace platform {
class FileError;
}

// The codes and their arguments, in order. A failure that passes another on (`cause`) takes the
// cause's text as the argument after its own. Codes marked "service" name the translation service
// in their first two arguments, which a text shows as one: its proper name ("Google Translate")
// and, for a server of the user's, its address ("127.0.0.1:8080"), which a text says as "the
// translation server at <address>" instead of the name.
enum class FailureCode {
  unclassified,  // the description, as an exception outside the engine gave it
  // Files
  input_missing,         // path, the system's text
  cannot_open,           // path, the system's text
  cannot_read,           // path, the system's text
  input_too_large,       // path, the reason
  input_not_regular,     // path, the reason
  input_changed,         // path
  cannot_write,          // path, the system's text
  cannot_create_folder,  // folder, the system's text
  cannot_use,            // path, the system's text
  stdout_failed,         // the system's text
  stdout_closed,         // the reason
  // Reading subtitles
  not_subrip,          // name
  not_subrip_utf16,    // name, encoding
  webvtt,              // name
  microdvd,            // name
  substation,          // name
  utf16_without_mark,  // name, encoding
  invalid_utf8,        // name, byte offset
  damaged_utf8,        // name, byte offset
  wrong_encoding,      // name, encoding, byte offset
  damaged_with_mark,   // name, encoding, byte offset
  damaged_iso_2022,    // name, encoding, byte offset
  unknown_encoding,    // name
  unsure_encoding,     // name, the likely encoding
  unsure_encodings,    // name, the likely encodings but the last, the last
  // The translation service: reaching it
  unreachable,           // service; libcurl's text
  timed_out,             // service; libcurl's text
  network_library,       //
  request_not_prepared,  // service
  // The translation service: its answer
  service_blocked,         // service; HTTP status
  refused,                 // service; HTTP status
  refused_saying,          // service; the service's words, HTTP status
  too_many_requests,       // service; HTTP status
  unavailable,             // service; HTTP status
  server_error,            // service; HTTP status
  redirected,              // service; HTTP status
  redirected_to,           // service; the target, HTTP status
  impossible_status,       // service; HTTP status
  answer_without_content,  // service
  empty_answer,            // service; HTTP status
  web_page_answer,         // service; HTTP status
  unexpected_answer,       // service; cause: what is wrong with the answer
  // What is wrong with an answer (the cause of unexpected_answer)
  answer_too_large,          //
  answer_not_json,           //
  translation_unknown_form,  //
  expected_one_translation,  // the number of translations got
  expected_translations,     // the number expected, the number got
  no_translation,            //
  not_a_translation_list,    //
  no_translations,           //
  no_language_list,          //
  language_unknown_form,     //
  // The keyless endpoints in turn
  all_ways_blocked,  // service; client names, the API key's variable
  no_way_works,      // service; client names; cause: the last endpoint's failure
  // The client's configuration
  bad_endpoint_address,  // the endpoint's variable
  bad_key_characters,    // the API key's variable
  no_translator,         //
  // Advice after a failure's sentence (FailureReason::advice)
  wait_seconds,   // seconds
  wait_a_while,   //
  quota_used_up,  //
  check_address,  // the endpoint's variable
  check_key,      // the API key's variable
  // The job
  nothing_translated,  // cause: the last failure
  client_not_created,  //
  empty_translation,   //
  translation_count,   // the number of translations, the number of texts
  job_failed,          //
  cancelled,           // not a failure: the line of a stopped job
  end_,                // not a code: one past the last
};

// What a failed call says about the service, which decides whether more calls are worth making.
enum class FailureKind {
  other,        // nothing known about the service: a local problem, or a scripted failure
  unreachable,  // no answer: the connection could not be made or broke off
  timed_out,    // no answer in time
  overloaded,   // the service answered 429 (too many requests) or a 5xx server error
  refusing,     // the service turns every request of ours away: a redirect, a refused key, a wrong
                // address (401, 403, 404, 405)
  rejected,     // the service refused this one request (another 4xx): a problem of its texts
  bad_answer,   // an answer of a shape the client does not know
  unreadable,   // an answer that is no answer at all: a web page, an empty body, a 204, a status
                // outside 100-599 (a captive portal, a proxy in the way)
  blocked,      // the service shows its "unusual traffic" page: it blocks this network for now
  exhausted,    // every way to the service is blocked or down: no call can pass for now
};

// True for the kinds that say the service itself is down or refusing us, so that further calls
// would fail the same way.
constexpr bool is_service_failure(FailureKind kind) {
  return kind == FailureKind::unreachable || kind == FailureKind::timed_out ||
         kind == FailureKind::overloaded || kind == FailureKind::refusing ||
         kind == FailureKind::unreadable || kind == FailureKind::blocked ||
         kind == FailureKind::exhausted;
}

struct FailureReason {
  FailureReason() = default;
  // NOLINTNEXTLINE(google-explicit-constructor): {code, {args}} reads as the failure it is.
  FailureReason(FailureCode code_, std::vector<std::string> args_ = {})
      : code(code_), args(std::move(args_)) {}

  FailureCode code = FailureCode::unclassified;
  std::vector<std::string> args;
  // The failure this one passes on, if any.
  std::shared_ptr<const FailureReason> cause;
  // A sentence after this one's, telling what to do ("Wait a while and try again.").
  std::shared_ptr<const FailureReason> advice;

  // The English text: what the log and the command line show.
  std::string english() const;
};

// `reason` with `cause` as the failure it passes on.
FailureReason with_cause(FailureReason reason, FailureReason cause);
// `reason` with `advice` said after it.
FailureReason with_advice(FailureReason reason, FailureReason advice);

// The one exception type of the engine's failures; what() is reason().english().
class Failure : public std::runtime_error {
 public:
  explicit Failure(FailureReason reason, FailureKind kind = FailureKind::other);

  const FailureReason& reason() const noexcept { return reason_; }
  FailureKind kind() const noexcept { return kind_; }

 private:
  FailureReason reason_;
  FailureKind kind_;
};

// What a failed file operation of the platform layer means for the engine.
FailureReason file_failure(const platform::FileError& error);

// The code's stable name ("input_missing"); the key of its text is "fail_" + name.
std::string_view failure_code_name(FailureCode code);
// Whether the code's first two arguments name the service (see FailureCode).
bool names_service(FailureCode code);
// The key of the code's text in a table of texts: "fail_input_missing".
std::string failure_text_key(FailureCode code);
// The key of the words for a server of the user's ("the translation server at %1").
inline constexpr std::string_view SERVER_TEXT_KEY = "service_server";

// The service as the English texts name it: `name`, or for a server of the user's (`address` not
// empty) "the translation server at <address>".
std::string english_service_name(const std::string& name, const std::string& address);

// The English texts, by key: "fail_<code name>" for every code, and SERVER_TEXT_KEY. A window's
// English table takes these as they are.
struct EnglishText {
  std::string key;
  std::string_view text;
};
const std::vector<EnglishText>& english_failure_texts();

// A table of texts: the text of a key, or nullopt when the table has none.
using TextLookup = std::function<std::optional<std::string>(std::string_view key)>;

// `reason` in the words of `texts`, its arguments filled in, its cause as the argument after its
// own, its advice after it. A key that `texts` lacks is taken in English.
std::string describe(const FailureReason& reason, const TextLookup& texts);

// `text` with each %1 ... %9 replaced by that argument, in one pass (an argument holding "%2" stays
// as it is); a placeholder without an argument is kept.
std::string fill_placeholders(std::string_view text, const std::vector<std::string>& args);

}  // namespace kotrel
