#include "engine/failure_reason.hpp"

#include "platform/files.hpp"

namespace kotrel {

namespace {

FailureReason file_reason(const platform::FileError& error) {
  using platform::FileProblem;
  using platform::FileStep;
  FailureReason reason{FailureCode::unclassified, {error.path(), error.reason()}, error.what(), {}};
  switch (error.problem()) {
    case FileProblem::not_found:
      if (error.step() == FileStep::open) {
        reason.code = FailureCode::input_missing;
        reason.args.pop_back();
        return reason;
      }
      break;
    case FileProblem::too_large:
      reason.code = FailureCode::input_too_large;
      reason.args.pop_back();
      return reason;
    case FileProblem::not_regular:
      reason.code = FailureCode::input_not_regular;
      reason.args.pop_back();
      return reason;
    case FileProblem::system:
      break;
  }
  switch (error.step()) {
    case FileStep::open:
      reason.code = FailureCode::cannot_open;
      break;
    case FileStep::read:
      reason.code = FailureCode::cannot_read;
      break;
    case FileStep::write:
      reason.code = FailureCode::cannot_write;
      break;
    case FileStep::create_folder:
      reason.code = FailureCode::cannot_create_folder;
      break;
    case FileStep::other:
      reason.args.clear();
      break;
  }
  return reason;
}

}  // namespace

std::string_view failure_code_name(FailureCode code) {
  switch (code) {
    case FailureCode::unclassified:
      return "unclassified";
    case FailureCode::input_missing:
      return "input_missing";
    case FailureCode::cannot_open:
      return "cannot_open";
    case FailureCode::cannot_read:
      return "cannot_read";
    case FailureCode::input_too_large:
      return "input_too_large";
    case FailureCode::input_not_regular:
      return "input_not_regular";
    case FailureCode::input_changed:
      return "input_changed";
    case FailureCode::cannot_write:
      return "cannot_write";
    case FailureCode::cannot_create_folder:
      return "cannot_create_folder";
    case FailureCode::not_subrip:
      return "not_subrip";
    case FailureCode::webvtt:
      return "webvtt";
    case FailureCode::microdvd:
      return "microdvd";
    case FailureCode::substation:
      return "substation";
    case FailureCode::utf16_without_mark:
      return "utf16_without_mark";
    case FailureCode::invalid_utf8:
      return "invalid_utf8";
    case FailureCode::damaged_utf8:
      return "damaged_utf8";
    case FailureCode::wrong_encoding:
      return "wrong_encoding";
    case FailureCode::damaged_with_mark:
      return "damaged_with_mark";
    case FailureCode::damaged_iso_2022:
      return "damaged_iso_2022";
    case FailureCode::unknown_encoding:
      return "unknown_encoding";
    case FailureCode::unsure_encoding:
      return "unsure_encoding";
    case FailureCode::service_blocked:
      return "service_blocked";
    case FailureCode::all_ways_blocked:
      return "all_ways_blocked";
    case FailureCode::no_way_works:
      return "no_way_works";
    case FailureCode::quota_used_up:
      return "quota_used_up";
    case FailureCode::key_refused:
      return "key_refused";
    case FailureCode::unreachable:
      return "unreachable";
    case FailureCode::timed_out:
      return "timed_out";
    case FailureCode::bad_endpoint_address:
      return "bad_endpoint_address";
    case FailureCode::bad_key_characters:
      return "bad_key_characters";
    case FailureCode::nothing_translated:
      return "nothing_translated";
    case FailureCode::client_not_created:
      return "client_not_created";
    case FailureCode::end_:
      break;
  }
  return "unclassified";
}

FailureReason failure_reason(const std::exception& error) {
  if (const auto* coded = dynamic_cast<const CodedFailure*>(&error))
    return {coded->code(), coded->args(), error.what(), coded->cause()};
  if (const auto* file = dynamic_cast<const platform::FileError*>(&error))
    return file_reason(*file);
  return {FailureCode::unclassified, {}, error.what(), {}};
}

}  // namespace kotrel
