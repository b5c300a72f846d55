/*
 * Turns texts and language codes into HTTP requests for the keyless endpoints and the Cloud API,
 * and turns the answer bodies back into plain strings. Nothing here sends anything or keeps state
 * between calls: a caller sends the request, then hands the body to the parser for that endpoint
 * along with the number of texts it sent. Translations are matched to texts by position alone, so
 * a list whose length differs from that number is refused. The keyless parsers share a tolerant
 * JSON reader and helpers for the several shapes an answer may take, while the Cloud ones expect
 * strict JSON in one shape. An unusable answer is thrown as a bad_answer Failure; the two
 * error-body readers return nullopt instead.
 */
#include "engine/translation/google/wire_format.hpp"

#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "engine/text/unicode_text.hpp"
#include "engine/translation/google/curl_handles.hpp"
#include "engine/translation/google/failure_description.hpp"

namespace kotrel::google {

namespace {

using json = nlohmann::json;

constexpr const char* FORM_CONTENT_TYPE = "application/x-www-form-urlencoded;charset=UTF-8";

// What is wrong with an answer; the caller names the service (unexpected_answer).
[[noreturn]] void unexpected(FailureReason wrong) {
  throw Failure(std::move(wrong), FailureKind::bad_answer);
}

[[noreturn]] void unexpected(FailureCode wrong) {
  unexpected(FailureReason{wrong});
}

// Percent-encodes everything but the unreserved characters, as form fields need.
std::string escape(const std::string& text) {
  // libcurl has ignored the handle argument since 7.82.
  CurlString out(curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size())));
  // A null result means libcurl could not encode the text, so no request is built from it. The
  // service is not known at this depth, hence the default ServiceWords.
  if (!out) throw Failure({FailureCode::request_not_prepared, ServiceWords{}.args()});
  return std::string(out.get());
}

// The form goes into the URL when it fits and into a POST body otherwise, while the fixed query
// stays in the URL both ways. `base` must not end in a slash, because `path` starts with one.
HttpRequest keyless_request(const std::string& base, const std::string& path,
                            const std::string& fixed_query, const std::string& form,
                            std::size_t max_url_length) {
  std::string url = base + path + "?" + fixed_query;
  // The 1 counts the '&' that joins the two. With a URL of 100 characters and a form of 50, a
  // limit of 151 still gives a GET, and 150 gives a POST.
  if (url.size() + 1 + form.size() <= max_url_length) return {false, url + "&" + form, {}, {}};
  return {true, url, form, FORM_CONTENT_TYPE};
}

// One q field per text, in order, for a form body.
std::string repeated_q(const std::vector<std::string>& texts) {
  std::string form;
  // An empty text still adds its "q=", so two empty texts give "q=&q=" and the number of fields
  // stays equal to the number of texts.
  for (const auto& text : texts) form += (form.empty() ? "q=" : "&q=") + escape(text);
  return form;
}

// Google prefixes some JSON answers with ")]}'" so that a page cannot load them as a script.
std::string_view without_guard(std::string_view body) {
  std::size_t start = 0;
  while (start < body.size() && is_ascii_space(body[start])) ++start;
  constexpr std::string_view GUARD = ")]}'";
  // Without the guard the body is returned whole, leading spaces included, which the JSON parser
  // skips anyway.
  if (body.substr(start, GUARD.size()) != GUARD) return body;
  start += GUARD.size();
  // A comma may follow the guard, as in ")]}',[1]"; left in place it would make the rest invalid
  // JSON.
  if (start < body.size() && body[start] == ',') ++start;
  return body.substr(start);
}

// Strict parsing comes first, so an answer that is already valid JSON is never rewritten. The
// `false` argument makes the parser return a discarded value instead of throwing its own
// exception, which leaves room for the second try with the empty slots filled.
json parse_lenient(std::string_view answer) {
  const std::string_view body = without_guard(answer);
  json j = json::parse(body, nullptr, false);
  if (j.is_discarded()) j = json::parse(fill_empty_slots(body), nullptr, false);
  if (j.is_discarded()) unexpected(FailureCode::answer_not_json);
  return j;
}

// A lone text has its own failure code, which carries just the number received; the general one
// carries the expected number first, then the received one.
FailureReason count_mismatch(std::size_t expected, std::size_t got) {
  if (expected == 1) return {FailureCode::expected_one_translation, {std::to_string(got)}};
  return {FailureCode::expected_translations, {std::to_string(expected), std::to_string(got)}};
}

}  // namespace

// --- Requests ------------------------------------------------------------------------------

namespace {

// gtx's request shapes, under the name of another client that takes them.
HttpRequest single_as_gtx(const std::string& client, const std::string& base,
                          const std::string& target, const std::string& text,
                          std::size_t max_url_length, const std::string& source) {
  // The text is passed as the form, so it alone moves to the body when the URL would grow too
  // long; the client and language parameters remain in the query.
  return keyless_request(
      base, "/translate_a/single",
      "client=" + client + "&sl=" + escape(source) + "&tl=" + escape(target) + "&dt=t",
      "q=" + escape(text), max_url_length);
}

HttpRequest list_as_gtx(const std::string& client, const std::string& base,
                        const std::string& target, const std::vector<std::string>& texts,
                        const std::string& source) {
  // A list is sent as a POST whatever its size, so there is no URL limit to pass in.
  return {true,
          base + "/translate_a/t?client=" + client + "&sl=" + escape(source) +
              "&tl=" + escape(target) + "&dt=t",
          repeated_q(texts), FORM_CONTENT_TYPE};
}

}  // namespace

HttpRequest keyless_single_request(const std::string& base, const std::string& target,
                                   const std::string& text, std::size_t max_url_length,
                                   const std::string& source) {
  return single_as_gtx("gtx", base, target, text, max_url_length, source);
}

HttpRequest keyless_list_request(const std::string& base, const std::string& target,
                                 const std::vector<std::string>& texts, const std::string& source) {
  return list_as_gtx("gtx", base, target, texts, source);
}

HttpRequest at_single_request(const std::string& base, const std::string& target,
                              const std::string& text, std::size_t max_url_length,
                              const std::string& source) {
  return single_as_gtx("at", base, target, text, max_url_length, source);
}

HttpRequest at_list_request(const std::string& base, const std::string& target,
                            const std::vector<std::string>& texts, const std::string& source) {
  return list_as_gtx("at", base, target, texts, source);
}

// Unlike the gtx shapes, the single and the list request share one path here and carry no dt
// parameter.
HttpRequest dict_chrome_single_request(const std::string& base, const std::string& target,
                                       const std::string& text, std::size_t max_url_length,
                                       const std::string& source) {
  return keyless_request(base, "/translate_a/t",
                         "client=dict-chrome-ex&sl=" + escape(source) + "&tl=" + escape(target),
                         "q=" + escape(text), max_url_length);
}

HttpRequest dict_chrome_list_request(const std::string& base, const std::string& target,
                                     const std::vector<std::string>& texts,
                                     const std::string& source) {
  return {
      true,
      base + "/translate_a/t?client=dict-chrome-ex&sl=" + escape(source) + "&tl=" + escape(target),
      repeated_q(texts), FORM_CONTENT_TYPE};
}

HttpRequest cloud_translate_request(const std::string& base, const std::string& target,
                                    const std::vector<std::string>& texts,
                                    const std::string& source) {
  // `q` becomes a JSON array even for one text. The texts must be valid UTF-8, since dump() throws
  // on anything else.
  json body = {{"q", texts}, {"target", target}, {"format", "text"}};
  // "auto" is this program's word for a source to be detected; the Cloud API detects the language
  // when the field is absent.
  if (source != "auto") body["source"] = source;
  return {true, base + "/language/translate/v2", body.dump(), "application/json; charset=utf-8"};
}

HttpRequest cloud_languages_request(const std::string& base) {
  return {false, base + "/language/translate/v2/languages?target=en", {}, {}};
}

// --- Answers -------------------------------------------------------------------------------

std::string fill_empty_slots(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  bool in_string = false;
  bool escaped = false;
  // Spaces do not count as significant, so the gap in "[1, ,2]" is found as well.
  char last = 0;  // last significant character outside strings
  for (char c : text) {
    if (in_string) {
      out += c;
      // A backslash shields exactly one following character. Without this, the quote in "a\"b"
      // would seem to end the string, and commas in the rest of the text could gain a "null".
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
        last = '"';
      }
      continue;
    }
    // A slot is empty when a comma follows '[' or another comma, or when ']' follows a comma. So
    // [,"a",,1,] becomes [null,"a",null,1,null]: a trailing comma yields an element too. An empty
    // array [] stays as it is, because ']' straight after '[' is not matched.
    if ((c == ',' || c == ']') && (last == ',' || (c == ',' && last == '['))) out += "null";
    out += c;
    if (c == '"') in_string = true;
    if (!is_ascii_space(c)) last = c;
  }
  return out;
}

namespace {

// {"sentences":[{"trans":"Hallo. "},{"trans":"Wie geht's?"},{"translit":"..."}],"src":"en"}
std::optional<std::string> sentences_object(const json& j) {
  if (!j.is_object()) return std::nullopt;
  auto list = j.find("sentences");
  if (list == j.end() || !list->is_array()) return std::nullopt;
  std::string out;
  bool found = false;
  for (const auto& sentence : *list) {
    if (!sentence.is_object()) continue;
    auto trans = sentence.find("trans");
    if (trans != sentence.end() && trans->is_string()) {
      // Pieces are joined without a separator because they bring their own spaces: "Hallo. " and
      // "Wie geht's?" give "Hallo. Wie geht's?".
      out += trans->get<std::string>();
      found = true;
    }
  }
  // `found` tells an answer without translations from one whose translation is an empty string,
  // which is valid.
  if (!found) return std::nullopt;
  return out;
}

// [[["Hallo. ","Hello. ",null,null,10],["Wie geht's?","How are
// you?"],[null,null,"Halo"]],null,"en"]: the first element lists the sentences; entries without a
// translation (transliterations) are skipped.
bool is_sentence_arrays(const json& j) {
  // The third level of nesting is what decides: in [["Hallo","en"]], a list holding one pair,
  // j[0][0] is a string, so it is not taken for sentences.
  return j.is_array() && !j.empty() && j[0].is_array() && !j[0].empty() && j[0][0].is_array();
}

// Call it only once is_sentence_arrays(j) holds, since j[0] is read unchecked.
std::optional<std::string> sentence_arrays(const json& j) {
  std::string out;
  bool found = false;
  for (const auto& sentence : j[0]) {
    if (sentence.is_array() && !sentence.empty() && sentence[0].is_string()) {
      out += sentence[0].get<std::string>();
      found = true;
    }
  }
  if (!found) return std::nullopt;
  return out;
}

// [translation, detected language], or [translation] alone. Two texts must never be taken for a
// pair: the second element has to look like a language code.
bool is_translation_pair(const json& item) {
  if (!item.is_array() || item.empty() || !item[0].is_string()) return false;
  // The size test must come first, as item[1] does not exist in a one-element array. Longer arrays
  // pass too and their further elements are ignored; callers that need exactly two elements check
  // the size themselves.
  return item.size() == 1 ||
         (item[1].is_string() && looks_like_language_code(item[1].get_ref<const std::string&>()));
}

// One item of a list answer: a string, a [translation, language] pair, or a sentences object.
std::string list_item(const json& item) {
  if (item.is_string()) return item.get<std::string>();
  if (is_translation_pair(item)) return item[0].get<std::string>();
  if (std::optional<std::string> text = sentences_object(item)) return *text;
  unexpected(FailureCode::translation_unknown_form);
}

std::vector<std::string> list_items(const json& j, std::size_t count) {
  // Checked before any item is read: with one entry missing, the later translations would land on
  // the wrong texts.
  if (j.size() != count) unexpected(count_mismatch(count, j.size()));
  std::vector<std::string> out;
  out.reserve(count);
  for (const auto& item : j) out.push_back(list_item(item));
  return out;
}

}  // namespace

// The outer JSON type picks the shape. A bare string or a sentences object can only answer one
// text; an array may be sentence arrays, a bare pair or a list with one item per text.
std::vector<std::string> parse_list_answer(std::string_view body, std::size_t count) {
  json j = parse_lenient(body);
  if (j.is_string()) {
    if (count != 1) unexpected(count_mismatch(count, 1));
    return {j.get<std::string>()};
  }
  if (j.is_object()) {
    std::optional<std::string> text = sentences_object(j);
    if (!text) unexpected(FailureCode::no_translation);
    if (count != 1) unexpected(count_mismatch(count, 1));
    return {std::move(*text)};
  }
  if (!j.is_array()) unexpected(FailureCode::not_a_translation_list);
  // These two shapes are tried for a lone text only. For two texts, ["Hallo","en"] must be read as
  // two translations, whereas for one text it is "Hallo" with its detected language. A wrapped
  // [["Hallo","en"]] matches neither shape and is resolved by list_items.
  if (count == 1) {
    if (is_sentence_arrays(j)) {
      std::optional<std::string> text = sentence_arrays(j);
      if (!text) unexpected(FailureCode::no_translation);
      return {std::move(*text)};
    }
    // A lone text may come back as its [translation, detected language] pair without a wrapper.
    if (j.size() == 2 && is_translation_pair(j)) return {j[0].get<std::string>()};
  }
  return list_items(j, count);
}

std::vector<std::string> parse_dict_chrome_answer(std::string_view body, std::size_t count) {
  json j = parse_lenient(body);
  // Stricter than parse_list_answer: a bare string, a bare object or sentence arrays are not
  // accepted from this endpoint.
  if (!j.is_array()) unexpected(FailureCode::not_a_translation_list);
  if (count == 1 && j.size() == 2 && is_translation_pair(j)) return {j[0].get<std::string>()};
  return list_items(j, count);
}

bool looks_like_language_code(std::string_view text) {
  // A primary part of two or three lower-case letters, then parts of two to four letters or digits.
  auto is_lower = [](char c) { return c >= 'a' && c <= 'z'; };
  auto is_alnum = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  };
  std::size_t part_start = 0;
  // `i` runs one past the end so that the last part is checked like the others. "zh-CN" and
  // "es-419" pass; "Ja" fails on its capital, "Nein" on its length, and "en-" or an empty text on
  // an empty part.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '-') continue;
    const std::string_view part = text.substr(part_start, i - part_start);
    const bool primary = part_start == 0;
    if (part.size() < 2 || part.size() > (primary ? 3 : 4)) return false;
    for (char c : part)
      if (!(primary ? is_lower(c) : is_alnum(c))) return false;
    part_start = i + 1;
  }
  return true;
}

std::string parse_single_answer(std::string_view body) {
  // front() has an element to return because a count of 1 yields exactly one string or a throw.
  return parse_list_answer(body, 1).front();
}

std::string decode_character_references(std::string answer, std::string_view source) {
  if (answer.find('&') == std::string::npos) return answer;
  // &amp; last, so that "&amp;lt;" becomes "&lt;" and not "<".
  static constexpr std::pair<std::string_view, std::string_view> REFERENCES[] = {
      {"&#39;", "'"}, {"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
  for (const auto& [reference, character] : REFERENCES) {
    // If the source itself spells out a reference, the same one in the answer may be meant
    // literally, so that kind is left alone. A source "Tom & Jerry" lets "Tom &amp; Jerry" become
    // "Tom & Jerry"; a source that mentions "&lt;" keeps "&lt;" in the answer.
    if (source.find(reference) != std::string_view::npos) continue;
    std::string out;
    out.reserve(answer.size());
    std::size_t from = 0;
    // The search runs over the old answer and resumes behind each match, so a character just put
    // in is not scanned again in the same pass.
    for (std::size_t at; (at = answer.find(reference, from)) != std::string::npos;) {
      out.append(answer, from, at - from).append(character);
      from = at + reference.size();
    }
    // A match moves `from` past the reference, so 0 means there was none, and the answer must be
    // kept rather than replaced by the empty `out`.
    if (from == 0) continue;
    out.append(answer, from, std::string::npos);
    answer = std::move(out);
  }
  return answer;
}

// Character references in the translations are returned as they came; decoding them needs the
// source text, which this parser does not have.
std::vector<std::string> parse_cloud_answer(std::string_view body, std::size_t count) {
  json j = json::parse(body, nullptr, false);
  if (j.is_discarded()) unexpected(FailureCode::answer_not_json);
  const json* list = nullptr;
  // Each level is tested before it is indexed, because indexing a value of the wrong type throws
  // the JSON library's own exception instead of a Failure. `list` points into `j` and is valid
  // only as long as `j` lives.
  if (j.is_object() && j.contains("data") && j["data"].is_object() &&
      j["data"].contains("translations") && j["data"]["translations"].is_array())
    list = &j["data"]["translations"];
  if (!list) unexpected(FailureCode::no_translations);
  if (list->size() != count) unexpected(count_mismatch(count, list->size()));
  std::vector<std::string> out;
  out.reserve(count);
  for (const auto& item : *list) {
    if (!item.is_object() || !item.contains("translatedText") ||
        !item["translatedText"].is_string())
      unexpected(FailureCode::translation_unknown_form);
    out.push_back(item["translatedText"].get<std::string>());
  }
  return out;
}

LanguageList parse_cloud_languages(std::string_view body) {
  json j = json::parse(body, nullptr, false);
  if (j.is_discarded()) unexpected(FailureCode::answer_not_json);
  if (!j.is_object() || !j.contains("data") || !j["data"].is_object() ||
      !j["data"].contains("languages") || !j["data"]["languages"].is_array())
    unexpected(FailureCode::no_language_list);
  LanguageList out;
  for (const auto& item : j["data"]["languages"]) {
    // One malformed entry fails the whole list rather than being dropped silently.
    if (!item.is_object() || !item.contains("language") || !item["language"].is_string())
      unexpected(FailureCode::language_unknown_form);
    std::string code = item["language"].get<std::string>();
    // A language without a name is shown by its code. The name is copied from `code` here, before
    // `code` is moved from; the pair holds the name first.
    std::string name =
        item.contains("name") && item["name"].is_string() ? item["name"].get<std::string>() : code;
    out.emplace_back(std::move(name), std::move(code));
  }
  return out;
}

namespace {

// A string of a Cloud API error answer at `pointer` ("/error/message"), or nullopt.
std::optional<std::string> error_string(std::string_view body, const char* pointer) {
  const json j = json::parse(body, nullptr, false);
  const json::json_pointer at(pointer);
  // An error body need not be JSON at all, a web page for instance, so a failed parse, a missing
  // path and a value that is not a string all give nullopt. The contains() test has to precede
  // at(), which throws on a missing path.
  if (j.is_discarded() || !j.contains(at) || !j.at(at).is_string()) return std::nullopt;
  return j.at(at).get<std::string>();
}

}  // namespace

std::optional<std::string> parse_error_message(std::string_view body) {
  std::optional<std::string> said = error_string(body, "/error/message");
  if (!said) return std::nullopt;
  std::string text;
  // Line breaks and other control characters become spaces, so the message stays on one line. The
  // cast matters where char is signed: the UTF-8 byte 0xC3 would be -61, below 0x20, and letters
  // outside ASCII would be blanked.
  for (char c : *said) text += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  text = std::string(trim_ascii_spaces(text));
  if (text.empty()) return std::nullopt;
  return text;
}

// Looks at the first listed error only and returns its reason unaltered, without the trimming that
// the message gets.
std::optional<std::string> parse_error_reason(std::string_view body) {
  return error_string(body, "/error/errors/0/reason");
}

}  // namespace kotrel::google
