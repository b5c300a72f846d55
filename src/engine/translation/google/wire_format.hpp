// What travels to and from Google's translation service: the requests of the keyless web
// endpoint and of the Cloud Translation API v2, and the parsing of their answers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/translation/translation_client.hpp"

namespace kotrel::google {

struct HttpRequest {
  bool post = false;
  std::string url;
  std::string body;
  std::string content_type;
};

// Requests. `base` is a checked base URL without a trailing slash.

// `source` is the language translated from: "auto" (sl=auto, or no source for the Cloud API)
// lets the service detect it.

// One text: GET /translate_a/single?client=gtx&sl=auto&tl=..&dt=t&q=..; when the URL would pass
// `max_url_length`, POST to the same URL without q, the text going in a form body.
HttpRequest keyless_single_request(const std::string& base, const std::string& target,
                                   const std::string& text, std::size_t max_url_length,
                                   const std::string& source = "auto");
// Several texts: always POST /translate_a/t?client=gtx&sl=auto&tl=..&dt=t with one q field per
// text in a form body; the endpoint takes repeated q fields by POST only.
HttpRequest keyless_list_request(const std::string& base, const std::string& target,
                                 const std::vector<std::string>& texts,
                                 const std::string& source = "auto");
// The dict-chrome-ex client of clients5.google.com (a browser extension's): one text per GET
// /translate_a/t?client=dict-chrome-ex&sl=auto&tl=..&q=.., as a form POST when the URL would pass
// `max_url_length`; several texts by POST with one q field each, which the endpoint may or may not
// answer text by text.
HttpRequest dict_chrome_single_request(const std::string& base, const std::string& target,
                                       const std::string& text, std::size_t max_url_length,
                                       const std::string& source = "auto");
HttpRequest dict_chrome_list_request(const std::string& base, const std::string& target,
                                     const std::vector<std::string>& texts,
                                     const std::string& source = "auto");
// The at client (Google's Android app) takes gtx's requests under its own name; it answers from
// networks whose gtx requests Google blocks. Its answers are read as gtx's.
HttpRequest at_single_request(const std::string& base, const std::string& target,
                              const std::string& text, std::size_t max_url_length,
                              const std::string& source = "auto");
HttpRequest at_list_request(const std::string& base, const std::string& target,
                            const std::vector<std::string>& texts,
                            const std::string& source = "auto");
HttpRequest cloud_translate_request(const std::string& base, const std::string& target,
                                    const std::vector<std::string>& texts,
                                    const std::string& source = "auto");
HttpRequest cloud_languages_request(const std::string& base);

// Answers. Each throws Failure of FailureKind::bad_answer on a shape it does not know; its reason
// says what is wrong with the answer ("the answer is not valid JSON"), without the service's
// name, which the caller adds (failure_description.hpp, unexpected_answer).

// Turns the empty slots of a JavaScript-style array ("[1,,2]", "[,1]", "[1,]") into nulls so a
// strict JSON parser accepts it; commas inside strings are left alone.
std::string fill_empty_slots(std::string_view text);
// A keyless answer for `count` texts, whichever endpoint sent it. Known shapes, after an optional
// anti-JSON-hijacking prefix ")]}'": a list of strings; a list of [translation, detected
// language] pairs (the second element shaped like a language code); for one text, a bare string
// or pair; the sentence arrays of
// /translate_a/single ([[["Hallo","Hello",...],...],null,"en"]); the object form
// {"sentences":[{"trans":...},...]}, alone for one text or as the items of a list. Sentences are
// concatenated.
std::vector<std::string> parse_list_answer(std::string_view body, std::size_t count);
// The same for one text.
std::string parse_single_answer(std::string_view body);
// A dict-chrome-ex answer for `count` texts: a list of strings or of [translation, detected
// language] pairs, and for one text also the pair alone ["text","en"].
std::vector<std::string> parse_dict_chrome_answer(std::string_view body, std::size_t count);
// Shaped like a language code of the service: "en", "haw", "zh-CN", "mni-Mtei".
bool looks_like_language_code(std::string_view text);
// `answer` with the HTML character references &#39; &amp; &quot; &lt; &gt; decoded where they
// appear in it but not in `source`: the keyless endpoint escapes some answers as if for a web
// page, while a text that held them itself keeps them.
std::string decode_character_references(std::string answer, std::string_view source);
// A Cloud API v2 translate answer for `count` texts.
std::vector<std::string> parse_cloud_answer(std::string_view body, std::size_t count);
LanguageList parse_cloud_languages(std::string_view body);
// The human-readable message of a Cloud API error answer, control characters made blanks and
// trimmed, at full length; nullopt when the body holds none.
std::optional<std::string> parse_error_message(std::string_view body);
// The machine-readable reason of a Cloud API error answer (error.errors[0].reason), such as
// "rateLimitExceeded"; nullopt when the body holds none.
std::optional<std::string> parse_error_reason(std::string_view body);

}  // namespace kotrel::google
