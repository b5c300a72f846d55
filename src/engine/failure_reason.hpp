// Why a job failed, as a stable code with its arguments beside the English description: a front
// end can say it in its own language, while the log and the command line keep the English text.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kotrel {

// The codes and their arguments, in order. A failure that passes another on (`cause`) takes the
// cause's text as the argument after its own. "service": the address of a server of the user's,
// empty for Google Translate.
enum class FailureCode {
  unclassified,  // no code: the English description is all there is
  // Files
  input_missing,         // path
  cannot_open,           // path, the system's text
  cannot_read,           // path, the system's text
  input_too_large,       // path
  input_not_regular,     // path
  input_changed,         // path
  cannot_write,          // path, the system's text
  cannot_create_folder,  // folder, the system's text
  // Reading subtitles
  not_subrip,          // name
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
  unsure_encoding,     // name, the likely encodings
  // The translation service
  service_blocked,       // service, HTTP status
  all_ways_blocked,      // service, client names, the API key's variable
  no_way_works,          // service, client names; cause
  quota_used_up,         // service, HTTP status
  key_refused,           // service, HTTP status, the API key's variable
  unreachable,           // service, libcurl's text
  timed_out,             // service, libcurl's text
  bad_endpoint_address,  // the endpoint's variable
  bad_key_characters,    // the API key's variable
  // The job
  nothing_translated,  // cause
  client_not_created,  //
  end_,                // not a code: one past the last
};

// The code's stable name ("input_missing"), which front ends key their texts by.
std::string_view failure_code_name(FailureCode code);

struct FailureReason {
  FailureCode code = FailureCode::unclassified;
  std::vector<std::string> args;
  // The English description: what the log and the command line show.
  std::string description;
  // The failure this one passes on, if any.
  std::shared_ptr<const FailureReason> cause;
};

// Mixed into the engine's exceptions that know their code.
class CodedFailure {
 public:
  explicit CodedFailure(FailureCode code = FailureCode::unclassified,
                        std::vector<std::string> args = {},
                        std::shared_ptr<const FailureReason> cause = {})
      : code_(code), args_(std::move(args)), cause_(std::move(cause)) {}
  virtual ~CodedFailure() = default;

  FailureCode code() const noexcept { return code_; }
  const std::vector<std::string>& args() const noexcept { return args_; }
  const std::shared_ptr<const FailureReason>& cause() const noexcept { return cause_; }

 private:
  FailureCode code_;
  std::vector<std::string> args_;
  std::shared_ptr<const FailureReason> cause_;
};

// What `error` says, with its code when it has one (a CodedFailure or a file error); its
// description is always error.what().
FailureReason failure_reason(const std::exception& error);

}  // namespace kotrel
