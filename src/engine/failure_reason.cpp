/*
 * Turns failure codes with their arguments into sentences, and platform file errors into such
 * codes. A code's name gives the key of its text; describe() looks the key up in the caller's
 * table or in English, folds the service's name and address into one argument, adds the cause as
 * the last argument, fills the placeholders and appends the advice. Causes and advice are reasons
 * themselves, so describe() calls itself for them. A Failure runs this once in English, when it is
 * constructed, for its what().
 */
#include "engine/failure_reason.hpp"

#include <array>

#include "platform/files.hpp"

namespace kotrel {

namespace {

// In the order of FailureCode.
constexpr std::array<std::string_view, static_cast<std::size_t>(FailureCode::end_)> CODE_NAMES = {
    "unclassified",
    "input_missing",
    "cannot_open",
    "cannot_read",
    "input_too_large",
    "input_not_regular",
    "input_changed",
    "cannot_write",
    "cannot_create_folder",
    "cannot_use",
    "stdout_failed",
    "stdout_closed",
    "not_subrip",
    "not_subrip_utf16",
    "webvtt",
    "microdvd",
    "substation",
    "utf16_without_mark",
    "invalid_utf8",
    "damaged_utf8",
    "wrong_encoding",
    "damaged_with_mark",
    "damaged_iso_2022",
    "unknown_encoding",
    "unsure_encoding",
    "unsure_encodings",
    "unreachable",
    "timed_out",
    "network_library",
    "request_not_prepared",
    "service_blocked",
    "refused",
    "refused_saying",
    "too_many_requests",
    "unavailable",
    "server_error",
    "redirected",
    "redirected_to",
    "impossible_status",
    "answer_without_content",
    "empty_answer",
    "web_page_answer",
    "unexpected_answer",
    "answer_too_large",
    "answer_not_json",
    "translation_unknown_form",
    "expected_one_translation",
    "expected_translations",
    "no_translation",
    "not_a_translation_list",
    "no_translations",
    "no_language_list",
    "language_unknown_form",
    "all_ways_blocked",
    "no_way_works",
    "bad_endpoint_address",
    "bad_key_characters",
    "no_translator",
    "wait_seconds",
    "wait_a_while",
    "quota_used_up",
    "check_address",
    "check_key",
    "nothing_translated",
    "client_not_created",
    "empty_translation",
    "translation_count",
    "job_failed",
    "cancelled"};

std::string english_text(std::string_view key) {
  for (const EnglishText& text : english_failure_texts())
    if (text.key == key) return std::string(text.text);
  // For an unknown key the first argument alone becomes the text.
  return "%1";
}

// A text that starts with the service's name starts a sentence with it ("the translation server
// at ..." written lower case for the middle of a sentence).
void capitalise_first(std::string& text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 32);
}

}  // namespace

// Reads CODE_NAMES by position, so its order must be that of the enum. A value past the last name,
// end_ included, gives "unclassified".
std::string_view failure_code_name(FailureCode code) {
  const auto index = static_cast<std::size_t>(code);
  return index < CODE_NAMES.size() ? CODE_NAMES[index] : CODE_NAMES[0];
}

// describe() relies on this list to merge the first two arguments. A service code left out would
// keep its address as %2 and push its later arguments one number up.
bool names_service(FailureCode code) {
  switch (code) {
    case FailureCode::unreachable:
    case FailureCode::timed_out:
    case FailureCode::request_not_prepared:
    case FailureCode::service_blocked:
    case FailureCode::refused:
    case FailureCode::refused_saying:
    case FailureCode::too_many_requests:
    case FailureCode::unavailable:
    case FailureCode::server_error:
    case FailureCode::redirected:
    case FailureCode::redirected_to:
    case FailureCode::impossible_status:
    case FailureCode::answer_without_content:
    case FailureCode::empty_answer:
    case FailureCode::web_page_answer:
    case FailureCode::unexpected_answer:
    case FailureCode::all_ways_blocked:
    case FailureCode::no_way_works:
      return true;
    default:
      return false;
  }
}

std::string failure_text_key(FailureCode code) {
  return "fail_" + std::string(failure_code_name(code));
}

std::string fill_placeholders(std::string_view text, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    // Only one digit is read, so "%12" is argument 1 followed by "2". Without a matching argument,
    // the "%" is copied below and the digit in the next round.
    if (text[i] == '%' && next >= '1' && next <= '9') {
      const auto n = static_cast<std::size_t>(next - '1');
      if (n < args.size()) {
        out += args[n];
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string describe(const FailureReason& reason, const TextLookup& texts) {
  const auto text_of = [&](std::string_view key) {
    std::optional<std::string> found = texts ? texts(key) : std::nullopt;
    return found ? std::move(*found) : english_text(key);
  };
  const std::string form = text_of(failure_text_key(reason.code));
  std::vector<std::string> args = reason.args;
  // Two arguments become one, which shifts the rest down: for unreachable, {name, address, error}
  // turns into {name or server words, error}, so the error is %2 in the text.
  const bool service = names_service(reason.code) && args.size() >= 2;
  if (service) {
    // A server of the user's is named by its address, a public service by its own name.
    std::string name =
        args[1].empty() ? args[0] : fill_placeholders(text_of(SERVER_TEXT_KEY), {args[1]});
    args.erase(args.begin());
    args[0] = std::move(name);
  }
  // Must follow the merge above, so that the cause gets the number its text expects: no_way_works
  // has name and address merged as %1, clients as %2 and the cause as %3.
  if (reason.cause) args.push_back(describe(*reason.cause, texts));
  std::string text = fill_placeholders(form, args);
  // Tests the unfilled form, since only there does a leading %1 show that the sentence opens with
  // the service.
  if (service && form.starts_with("%1")) capitalise_first(text);
  if (reason.advice) text += " " + describe(*reason.advice, texts);
  return text;
}

std::string english_service_name(const std::string& name, const std::string& address) {
  return address.empty() ? name : fill_placeholders(english_text(SERVER_TEXT_KEY), {address});
}

std::string FailureReason::english() const {
  return describe(*this, {});
}

// The cause is stored as a const shared object, so copies of a reason share it. A cause set
// earlier is replaced.
FailureReason with_cause(FailureReason reason, FailureReason cause) {
  reason.cause = std::make_shared<const FailureReason>(std::move(cause));
  return reason;
}

FailureReason with_advice(FailureReason reason, FailureReason advice) {
  reason.advice = std::make_shared<const FailureReason>(std::move(advice));
  return reason;
}

// The base class is initialised before the members, so english() runs while `reason` is still
// whole, before it is moved from.
Failure::Failure(FailureReason reason, FailureKind kind)
    : std::runtime_error(reason.english()), reason_(std::move(reason)), kind_(kind) {}

// The problem is judged before the step, because it says more: too_large while reading gives
// input_too_large, not cannot_read. A not_found outside opening falls through to the step, so for
// create_folder it gives cannot_create_folder.
FailureReason file_failure(const platform::FileError& error) {
  using platform::FileProblem;
  using platform::FileStep;
  std::vector<std::string> args{error.path(), error.reason()};
  switch (error.problem()) {
    case FileProblem::not_found:
      if (error.step() == FileStep::open) return {FailureCode::input_missing, std::move(args)};
      break;
    case FileProblem::too_large:
      return {FailureCode::input_too_large, std::move(args)};
    case FileProblem::not_regular:
      return {FailureCode::input_not_regular, std::move(args)};
    case FileProblem::closed:
      return {FailureCode::stdout_closed, {error.reason()}};
    case FileProblem::system:
      break;
  }
  switch (error.step()) {
    case FileStep::open:
      return {FailureCode::cannot_open, std::move(args)};
    case FileStep::read:
      return {FailureCode::cannot_read, std::move(args)};
    case FileStep::write:
      return {FailureCode::cannot_write, std::move(args)};
    case FileStep::create_folder:
      return {FailureCode::cannot_create_folder, std::move(args)};
    case FileStep::standard_output:
      return {FailureCode::stdout_failed, {error.reason()}};
    case FileStep::other:
      break;
  }
  return {FailureCode::cannot_use, std::move(args)};
}

}  // namespace kotrel
