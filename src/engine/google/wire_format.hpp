// What travels to and from Google's translation service: the requests of the keyless web
// endpoint and of the Cloud Translation API v2, and the parsing of their answers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/translation_client.hpp"

namespace kotrel::google {

struct HttpRequest {
  bool post = false;
  std::string url;
  std::string body;
  std::string content_type;
};

// Requests. `base` is a checked base URL without a trailing slash. A keyless GET whose URL
// would pass `max_url_length` goes as POST with the same fields in a form body.
HttpRequest keyless_single_request(const std::string& base, const std::string& target,
                                   const std::string& text, std::size_t max_url_length);
HttpRequest keyless_list_request(const std::string& base, const std::string& target,
                                 const std::vector<std::string>& texts, std::size_t max_url_length);
HttpRequest cloud_translate_request(const std::string& base, const std::string& target,
                                    const std::vector<std::string>& texts);
HttpRequest cloud_languages_request(const std::string& base);

// Answers. Each throws TranslationError ("Unexpected answer from Google Translate: ...") on a
// shape it does not know.

// Turns the empty slots of a JavaScript-style array ("[1,,2]", "[,1]", "[1,]") into nulls so a
// strict JSON parser accepts it; commas inside strings are left alone.
std::string fill_empty_slots(std::string_view text);
// The keyless /translate_a/single answer: the concatenated sentence translations.
std::string parse_single_answer(std::string_view body);
// The keyless /translate_a/t answer for `count` texts.
std::vector<std::string> parse_list_answer(std::string_view body, std::size_t count);
// A Cloud API v2 translate answer for `count` texts.
std::vector<std::string> parse_cloud_answer(std::string_view body, std::size_t count);
LanguageList parse_cloud_languages(std::string_view body);
// The human-readable message of a Cloud API error answer, control characters made blanks and
// trimmed, at full length; nullopt when the body holds none.
std::optional<std::string> parse_error_message(std::string_view body);

}  // namespace kotrel::google
