// The English text of every failure code: what the log and the command line print, and the
// window's English. %1, %2 ... are the code's arguments (failure_reason.hpp), a cause comes after
// them; a code that names the service shows it as %1.
#include <array>
#include <utility>

#include "engine/failure_reason.hpp"

namespace kotrel {

namespace {

using Code = FailureCode;

// In the order of FailureCode.
constexpr std::array ENGLISH = std::to_array<std::pair<Code, std::string_view>>({
    {Code::unclassified, "%1"},
    {Code::input_missing, "Could not open '%1': %2"},
    {Code::cannot_open, "Could not open '%1': %2"},
    {Code::cannot_read, "Could not read '%1': %2"},
    {Code::input_too_large, "Could not read '%1': %2"},
    {Code::input_not_regular, "Could not read '%1': %2"},
    {Code::input_changed,
     "'%1' was changed while it was being translated, so its translation was not written over it "
     "and the changes are kept. Translate it again."},
    {Code::cannot_write, "Could not write '%1': %2"},
    {Code::cannot_create_folder, "Could not create folder '%1': %2"},
    {Code::cannot_use, "Could not use '%1': %2"},
    {Code::stdout_failed, "Could not write to standard output: %1"},
    {Code::stdout_closed, "Could not write to standard output: %1"},
    {Code::not_subrip,
     "'%1' is not a SubRip file: no timing lines (like 00:00:01,000 --> 00:00:04,000) were found. "
     "Check that it is a SubRip (.srt) subtitle file."},
    {Code::not_subrip_utf16,
     "'%1' is not a SubRip file in UTF-8: it looks like %2 text without a byte-order mark. Either "
     "save it again as UTF-8 with a text editor, or give kotrel-srt-translate --encoding %2."},
    {Code::webvtt,
     "'%1' is a WebVTT file, not a SubRip file. Convert it to SubRip (.srt) with a subtitle editor "
     "first."},
    {Code::microdvd,
     "'%1' is not a SubRip file: it holds MicroDVD subtitles ({start frame}{end frame}text), which "
     "count video frames instead of giving times. Convert it to SubRip (.srt) with a subtitle "
     "editor first."},
    {Code::substation,
     "'%1' is not a SubRip file: it holds SubStation Alpha (.ssa/.ass) subtitles. Convert it to "
     "SubRip (.srt) with a subtitle editor first."},
    {Code::utf16_without_mark,
     "'%1' is %2 text without a byte-order mark. Either save it again as UTF-8 with a text editor, "
     "or give kotrel-srt-translate --encoding %2."},
    {Code::invalid_utf8, "'%1' is not valid UTF-8 text (invalid byte at offset %2)"},
    {Code::damaged_utf8,
     "'%1' is not valid UTF-8 text (invalid byte at offset %2): it is UTF-8 with damaged bytes. "
     "Repair it, or save it again as UTF-8 with a text editor."},
    {Code::wrong_encoding,
     "'%1' is not valid %2 text (invalid byte at offset %3). Check the encoding given with "
     "--encoding, or use --encoding auto."},
    {Code::damaged_with_mark,
     "'%1' is %2 text (it begins with that byte-order mark) but is damaged at byte %3. Repair it, "
     "or save it again as UTF-8 with a text editor."},
    {Code::damaged_iso_2022,
     "'%1' holds the escape sequences of %2 text but is damaged at byte %3. Either save it again "
     "as UTF-8 with a text editor, or give its encoding to kotrel-srt-translate --encoding NAME."},
    {Code::unknown_encoding,
     "'%1' is not valid UTF-8 text, and its encoding could not be recognised with confidence. "
     "Either save it again as UTF-8 with a text editor, or give its encoding to "
     "kotrel-srt-translate --encoding NAME."},
    {Code::unsure_encoding,
     "'%1' is not valid UTF-8 text, and its encoding could not be recognised with confidence "
     "(perhaps %2). Either save it again as UTF-8 with a text editor, or give its encoding to "
     "kotrel-srt-translate --encoding NAME."},
    {Code::unsure_encodings,
     "'%1' is not valid UTF-8 text, and its encoding could not be recognised with confidence "
     "(perhaps %2 or %3). Either save it again as UTF-8 with a text editor, or give its encoding "
     "to kotrel-srt-translate --encoding NAME."},
    {Code::unreachable, "Could not reach %1: %2"},
    {Code::timed_out, "Could not reach %1: %2"},
    {Code::network_library, "Could not start the network library (libcurl)."},
    {Code::request_not_prepared, "Could not prepare the request to %1."},
    {Code::service_blocked,
     "%1 is blocking requests from this network (HTTP %2): it answered with its unusual-traffic "
     "page."},
    {Code::refused, "%1 refused the request (HTTP %2)."},
    {Code::refused_saying, "%1 refused the request: %2 (HTTP %3)."},
    {Code::too_many_requests, "%1 refused the request: too many requests (HTTP %2)."},
    {Code::unavailable, "%1 is unavailable or limiting requests (HTTP %2)."},
    {Code::server_error, "%1 failed with a server error (HTTP %2)."},
    {Code::redirected, "%1 redirected the request (HTTP %2)."},
    {Code::redirected_to, "%1 redirected the request to %2 (HTTP %3)."},
    {Code::impossible_status,
     "%1 sent an answer with the impossible status %2; a sign-in page or a proxy may be in the "
     "way."},
    {Code::answer_without_content,
     "%1 sent an answer without content (HTTP 204); a sign-in page or a proxy may be in the way."},
    {Code::empty_answer,
     "%1 sent an empty answer (HTTP %2); a sign-in page or a proxy may be in the way."},
    {Code::web_page_answer,
     "%1 sent a web page instead of a translation (HTTP %2); a sign-in page or a proxy may be in "
     "the way."},
    {Code::unexpected_answer, "Unexpected answer from %1: %2."},
    {Code::answer_too_large, "the answer is too large"},
    {Code::answer_not_json, "the answer is not valid JSON"},
    {Code::translation_unknown_form, "a translation has an unknown form"},
    {Code::expected_one_translation, "expected 1 translation, got %1"},
    {Code::expected_translations, "expected %1 translations, got %2"},
    {Code::no_translation, "the answer holds no translation"},
    {Code::not_a_translation_list, "the answer is not a list of translations"},
    {Code::no_translations, "the answer holds no translations"},
    {Code::no_language_list, "the answer holds no language list"},
    {Code::language_unknown_form, "a language has an unknown form"},
    {Code::all_ways_blocked,
     "%1 is blocking requests from this network (clients %2). Wait a while (such a block lasts "
     "minutes to hours), try another network, or set %3 to use the official Cloud Translation "
     "API."},
    {Code::no_way_works, "%3 No keyless way to %1 works now (clients %2)."},
    {Code::bad_endpoint_address,
     "The translation endpoint (%1) must be an http:// or https:// address such as "
     "https://translate.googleapis.com."},
    {Code::bad_key_characters,
     "The API key in %1 holds characters that no API key has; set it again."},
    {Code::no_translator,
     "This copy of the program was built without the translation client. Run install.bat to "
     "install it."},
    {Code::wait_seconds, "Wait %1 seconds and try again."},
    {Code::wait_a_while, "Wait a while and try again."},
    {Code::quota_used_up,
     "The API key's quota is used up: try again once it resets, or raise it in the Google Cloud "
     "console."},
    {Code::check_address, "Check the address in %1."},
    {Code::check_key, "Check the key in %1."},
    {Code::nothing_translated, "No subtitle text could be translated. Last error: %1"},
    {Code::client_not_created, "The translation client could not be created."},
    {Code::empty_translation, "the service returned an empty translation"},
    {Code::translation_count, "the service returned %1 translations for %2 texts"},
    {Code::job_failed, "Unexpected failure of the translation job."},
    {Code::cancelled, "Cancelled: the job was stopped and nothing was written."},
});

// Walks the table at compile time and compares each entry's code with its own index. The
// enumerators carry no explicit values, so they count up from 0 and `static_cast<Code>(i)` is the
// code that belongs at position i. Were the entry for cannot_open (2) left out, cannot_read (3)
// would stand at index 2 and the result would be false; a swapped or repeated entry shows the same
// way. The words are not looked at, so placeholder numbers must be kept in step with the code's
// arguments by hand.
constexpr bool in_code_order() {
  for (std::size_t i = 0; i < ENGLISH.size(); ++i)
    if (ENGLISH[i].first != static_cast<Code>(i)) return false;
  // The loop alone would accept a table that stops early, because to_array takes its size from the
  // entries given: without the last one, cancelled, the others still sit at their own indexes. As
  // end_ is one past the last code, its value is the number of codes, and comparing it with the
  // size catches a missing tail as well as an entry too many.
  return ENGLISH.size() == static_cast<std::size_t>(Code::end_);
}
// A new code needs its entry at the same position as in the enum, before end_, or the build stops.
// CODE_NAMES in failure_reason.cpp needs the name at that position too: it holds bare names read
// by index, so a name out of place would give a text the key of another code.
static_assert(in_code_order(), "one English text per failure code, in the order of FailureCode");

}  // namespace

// Turns the compile-time table into one that is searched by key: the entry of Code::input_missing
// gets the key "fail_input_missing" and keeps its text. The keys are strings owned by the vector,
// while the texts stay views of string literals, which live for the whole run. Callers share one
// const vector, so a reference to it or to an entry can be kept until statics are destroyed at
// exit.
const std::vector<EnglishText>& english_failure_texts() {
  // Built on the first call; if several threads arrive together, one builds it and the others
  // wait. The lambda must not call describe() or FailureReason::english(): their English fallback
  // comes back to this function, and entering a static's initialisation again from within is
  // undefined behaviour.
  static const std::vector<EnglishText> texts = [] {
    std::vector<EnglishText> out;
    out.reserve(ENGLISH.size() + 1);
    // describe() gets its key from failure_text_key() too, so renaming a code in CODE_NAMES
    // changes both sides together. A table in another language that still held the old key would
    // no longer be matched, and that text would appear in English.
    for (const auto& [code, text] : ENGLISH) out.push_back({failure_text_key(code), text});
    // These words belong to no FailureCode, so they stand outside ENGLISH and its order check.
    // Here %1 is the server's address; describe() fills it in first, then uses the result as %1 of
    // the failure's own text. The lower-case start suits "Could not reach the translation server
    // at ...", and describe() raises it where the service opens the sentence.
    out.push_back({std::string(SERVER_TEXT_KEY), "the translation server at %1"});
    return out;
  }();
  return texts;
}

}  // namespace kotrel
