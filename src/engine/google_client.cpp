// The Google translation client: request building, the libcurl transfer with retries, and the
// parsing of the keyless and Cloud API answers.
#include "engine/google_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>
#include <utility>

namespace kotrel {

namespace {

using json = nlohmann::json;
using std::chrono::milliseconds;

// Translates texts through Google's service and lists its languages, with one libcurl handle per
// client. translate_list cuts long texts into pieces and groups them into requests, while
// translate_text sends keyless pieces one by one. Both go through send, which repeats perform_once
// until a 2xx answer or a final failure, and then through a google_detail parser whose strings are
// joined again in input order. Whether an API key is set decides, once in the Impl constructor,
// between the Cloud API and the keyless endpoint. The parsers and the splitter hold no state, so
// they can run without a client.
constexpr std::size_t MAX_ANSWER_BYTES = 16 * 1024 * 1024;
// Service messages are quoted to the user; a runaway one is cut.
constexpr std::size_t MAX_SERVICE_MESSAGE = 300;

// Adds the closing full stop itself, so `what` is passed without one. Being noreturn, it lets the
// parsers go on after a failed check as if the shape were proven.
[[noreturn]] void unexpected(const std::string& what) {
  throw TranslationError("Unexpected answer from Google Translate: " + what + ".");
}

// libcurl's global state must be set up once per process before any handle exists, and not
// concurrently with other threads using libcurl.
void init_curl_once() {
  static std::once_flag flag;
  // If the lambda throws, call_once leaves the flag unset, so the next client tries the setup
  // again instead of running without it.
  std::call_once(flag, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
      throw TranslationError("Could not start the network library (libcurl).");
  });
}

// Does not depend on the locale, and bytes of multi-byte UTF-8 characters never match, so trimming
// and splitting cannot cut into one.
bool is_ascii_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string trim_ascii(std::string_view s) {
  while (!s.empty() && is_ascii_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_ascii_space(s.back())) s.remove_suffix(1);
  return std::string(s);
}

// Texts without anything to translate are answered locally, as themselves.
bool is_blank(std::string_view s) {
  // True for an empty text as well, so that one also causes no request.
  return std::all_of(s.begin(), s.end(), is_ascii_space);
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): "é" is C3 A9, two bytes, and
// counts as one. The request size limits are measured in this unit, not in bytes.
std::size_t count_code_points(std::string_view s) {
  return static_cast<std::size_t>(std::count_if(
      s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string lower_ascii(std::string s) {
  // The cast matters: std::tolower has undefined behaviour for negative values, which a plain char
  // can hold.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string_view url_host(std::string_view url) {
  std::size_t start = url.find("://");
  start = start == std::string_view::npos ? 0 : start + 3;
  std::size_t end = url.find_first_of("/?#", start);
  std::string_view authority = url.substr(start, end == std::string_view::npos ? end : end - start);
  if (std::size_t at = authority.rfind('@'); at != std::string_view::npos)
    authority.remove_prefix(at + 1);
  // An IPv6 address has colons of its own, so it ends at the bracket and not at the first colon.
  // The brackets stay: "[::1]:8080" gives "[::1]", the form is_loopback_host compares with.
  if (!authority.empty() && authority.front() == '[') {
    std::size_t close = authority.find(']');
    return close == std::string_view::npos ? authority : authority.substr(0, close + 1);
  }
  return authority.substr(0, authority.find(':'));
}

// Checks a base URL and drops its trailing slashes.
std::string validate_base_url(const std::string& url) {
  const std::string bad =
      "The translation endpoint (" + std::string(ENDPOINT_ENV) +
      ") must be an http:// or https:// address such as https://translate.googleapis.com.";
  // The lowered copy serves the scheme check only; the returned URL keeps its spelling.
  std::string lower = lower_ascii(url);
  if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0)
    throw TranslationError(bad);
  // Paths and queries are appended to the base later, so a '?' or '#' already in it would swallow
  // them. Blanks and control characters cannot stand in a URL.
  for (char c : url) {
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F || c == '?' || c == '#') throw TranslationError(bad);
  }
  if (url_host(url).empty()) throw TranslationError(bad);
  std::string out = url;
  while (!out.empty() && out.back() == '/') out.pop_back();
  return out;
}

bool is_loopback_host(std::string_view host) {
  std::string h = lower_ascii(std::string(host));
  return h == "localhost" || h.rfind("127.", 0) == 0 || h == "[::1]";
}

// Tries strict parsing first and repairs empty slots only when that fails, so valid JSON is never
// rewritten. The `false` argument makes the parser return a discarded value instead of throwing
// its own exception type.
json parse_lenient(std::string_view body) {
  json j = json::parse(body, nullptr, false);
  if (j.is_discarded()) j = json::parse(google_detail::fill_empty_slots(body), nullptr, false);
  if (j.is_discarded()) unexpected("the answer is not valid JSON");
  return j;
}

std::string count_mismatch(std::size_t expected, std::size_t got) {
  return "expected " + std::to_string(expected) + " translation" + (expected == 1 ? "" : "s") +
         ", got " + std::to_string(got);
}

// The human-readable part of a Cloud API error answer, if it has one.
std::optional<std::string> service_message(std::string_view body) {
  json j = json::parse(body, nullptr, false);
  // Also covers a body that is not JSON, such as an HTML error page: the discarded value is not an
  // object, so the caller falls back to a text based on the status.
  if (!j.is_object()) return std::nullopt;
  auto err = j.find("error");
  if (err == j.end() || !err->is_object()) return std::nullopt;
  auto msg = err->find("message");
  if (msg == err->end() || !msg->is_string()) return std::nullopt;
  std::string text;
  // Line breaks and tabs become blanks so that the message stays on one line within the error
  // text.
  for (char c : msg->get<std::string>()) text += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  text = trim_ascii(text);
  if (text.empty()) return std::nullopt;
  if (text.size() > MAX_SERVICE_MESSAGE) {
    // The limit counts bytes, so the cut steps back to the start of a character. With a three-byte
    // character at bytes 299 to 301, text[300] is a continuation byte and the cut moves to 299.
    std::size_t cut = MAX_SERVICE_MESSAGE;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text = text.substr(0, cut) + "...";
  }
  while (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// Used twice: send repeats the request on these, and describe_status adds the advice to wait.
// Other statuses, such as 400 or 403, fail at once.
bool is_retryable_status(long status) {
  return status == 429 || (status >= 500 && status <= 599);
}

// Covers timeouts and connections that broke during the exchange. Codes such as a refused
// connection or an unknown host fall to the default and are reported without a retry.
bool is_retryable_transport(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
      return true;
    default:
      return false;
  }
}

std::size_t collect_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* body = static_cast<std::string*>(user);
  std::size_t n = size * count;
  // Returning less than was offered makes libcurl stop the transfer with CURLE_WRITE_ERROR, which
  // send reports as an answer that is too large. The check comes before the append, so the body
  // never grows past the cap.
  if (body->size() + n > MAX_ANSWER_BYTES) return 0;
  body->append(data, n);
  return n;
}

// Filled by position in keyless_request, cloud_list and list_languages, so the order of the fields
// matters. `body` and `content_type` are read only when `post` is set.
struct HttpRequest {
  bool post = false;
  std::string url;
  std::string body;
  std::string content_type;
};

// After a transport failure `status` stays 0 and `body` may hold part of an answer, so the
// CURLcode has to be checked first. `retry_after` is set only for a positive wait.
struct HttpAnswer {
  long status = 0;
  std::string body;
  std::optional<milliseconds> retry_after;
};

// One piece of one input text, on its way through the requests.
struct PieceRef {
  // Position of the text in the caller's list; pieces of one long text share it, which is how they
  // end up in the same result.
  std::size_t text_index;
  std::string text;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Answer parsing and text splitting

namespace google_detail {

std::string fill_empty_slots(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  bool in_string = false;
  bool escaped = false;
  // Blanks do not change it, so "[1, ,2]" is repaired like "[1,,2]".
  char last = 0;  // last significant character outside strings
  for (char c : text) {
    if (in_string) {
      out += c;
      // An escaped quote does not end the string; without this state, commas after \" would be
      // taken for array separators.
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
    // In "[1,,2]" the second comma follows a comma and gives "[1,null,2]"; "[,1]" gives "[null,1]"
    // and "[1,]" gives "[1,null]". A ']' directly after '[' gets nothing, so an empty array stays
    // empty.
    if ((c == ',' || c == ']') && (last == ',' || (c == ',' && last == '['))) out += "null";
    out += c;
    if (c == '"') in_string = true;
    if (!is_ascii_space(c)) last = c;
  }
  return out;
}

std::string parse_single_answer(std::string_view body) {
  json j = parse_lenient(body);
  if (!j.is_array() || j.empty() || !j[0].is_array()) unexpected("the answer holds no translation");
  std::string out;
  bool found = false;
  // Entries that do not start with a string are skipped rather than refused; only an answer with
  // no usable entry at all is an error. An empty translation still counts as found.
  for (const auto& sentence : j[0]) {
    if (sentence.is_array() && !sentence.empty() && sentence[0].is_string()) {
      out += sentence[0].get<std::string>();
      found = true;
    }
  }
  if (!found) unexpected("the answer holds no translation");
  return out;
}

std::vector<std::string> parse_list_answer(std::string_view body, std::size_t count) {
  json j = parse_lenient(body);
  if (j.is_string()) {
    // A bare string can only answer a single text; with more, there would be no way to tell which
    // text it belongs to.
    if (count != 1) unexpected(count_mismatch(count, 1));
    return {j.get<std::string>()};
  }
  if (!j.is_array()) unexpected("the answer is not a list of translations");
  // A lone text may come back as its [translation, detected language] pair without a wrapper.
  if (count == 1 && j.size() == 2 && j[0].is_string() && j[1].is_string())
    return {j[0].get<std::string>()};
  // Callers match translations to texts by position alone, so a list of another length is refused
  // rather than assigned to the wrong texts.
  if (j.size() != count) unexpected(count_mismatch(count, j.size()));
  std::vector<std::string> out;
  out.reserve(count);
  for (const auto& item : j) {
    if (item.is_string()) {
      out.push_back(item.get<std::string>());
    } else if (item.is_array() && !item.empty() && item[0].is_string()) {
      out.push_back(item[0].get<std::string>());
    } else {
      unexpected("a translation has an unknown form");
    }
  }
  return out;
}

std::vector<std::string> parse_cloud_answer(std::string_view body, std::size_t count) {
  // Unlike the keyless answers, this one gets no repair of empty slots: it must be strict JSON.
  json j = json::parse(body, nullptr, false);
  if (j.is_discarded()) unexpected("the answer is not valid JSON");
  const json* list = nullptr;
  if (j.is_object() && j.contains("data") && j["data"].is_object() &&
      j["data"].contains("translations") && j["data"]["translations"].is_array())
    list = &j["data"]["translations"];
  if (!list) unexpected("the answer holds no translations");
  if (list->size() != count) unexpected(count_mismatch(count, list->size()));
  std::vector<std::string> out;
  out.reserve(count);
  for (const auto& item : *list) {
    // `item` is const, and operator[] on a const json object requires the key to exist, so
    // contains() has to come first.
    if (!item.is_object() || !item.contains("translatedText") ||
        !item["translatedText"].is_string())
      unexpected("a translation has an unknown form");
    out.push_back(item["translatedText"].get<std::string>());
  }
  return out;
}

LanguageList parse_cloud_languages(std::string_view body) {
  json j = json::parse(body, nullptr, false);
  if (j.is_discarded()) unexpected("the answer is not valid JSON");
  if (!j.is_object() || !j.contains("data") || !j["data"].is_object() ||
      !j["data"].contains("languages") || !j["data"]["languages"].is_array())
    unexpected("the answer holds no language list");
  LanguageList out;
  for (const auto& item : j["data"]["languages"]) {
    if (!item.is_object() || !item.contains("language") || !item["language"].is_string())
      unexpected("a language has an unknown form");
    std::string code = item["language"].get<std::string>();
    // A language without a usable name is listed under its code. The name is copied here before
    // `code` is moved from below.
    std::string name =
        item.contains("name") && item["name"].is_string() ? item["name"].get<std::string>() : code;
    out.emplace_back(std::move(name), std::move(code));
  }
  return out;
}

std::vector<TextPiece> split_long_text(std::string_view text, std::size_t max_chars) {
  // A limit of 0 would leave the cut at `pos` and the loop would never advance.
  max_chars = std::max<std::size_t>(max_chars, 1);
  std::vector<TextPiece> pieces;
  auto is_lead = [&](std::size_t i) {
    return (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
  };
  auto is_space_at = [&](std::size_t i) { return i < text.size() && is_ascii_space(text[i]); };
  auto is_full_stop_at = [&](std::size_t i) {  // ideographic sentence ends need no space after
    std::string_view rest = text.substr(i);
    for (std::string_view p : {"。", "！", "？"})
      if (rest.substr(0, p.size()) == p) return p.size();
    return std::size_t{0};
  };

  std::size_t pos = 0;
  while (count_code_points(text.substr(pos)) > max_chars) {
    // Byte offset just past max_chars code points from pos.
    std::size_t limit = pos;
    // Stops at the lead byte of the first character that no longer fits. With max_chars 2 and
    // "aéb", the lead bytes are at 0, 1 and 3, so limit becomes 3 and the window holds "aé".
    for (std::size_t n = 0; limit < text.size(); ++limit) {
      if (is_lead(limit) && n++ == max_chars) break;
    }
    // 0 means that none was found; real cuts are at least pos + 1, because the scan starts there,
    // so a cut never yields an empty piece.
    std::size_t sentence_cut = 0, space_cut = 0;
    for (std::size_t i = pos + 1; i <= limit; ++i) {
      // Only the first blank of a run counts, so the whole run lands in the joiner. A blank
      // exactly at the limit counts too, since the text before it still fits.
      if (is_space_at(i) && !is_space_at(i - 1)) {
        space_cut = i;
        char prev = text[i - 1];
        if (prev == '.' || prev == '!' || prev == '?' || prev == ';') sentence_cut = i;
      }
      // The mark itself stays in the piece, so it must end within the limit.
      if (std::size_t n = is_full_stop_at(i); n && i + n <= limit) sentence_cut = i + n;
    }
    // A sentence end far back would make many small requests; a blank near the limit is better.
    std::size_t half = pos + (limit - pos) / 2;
    // With max_chars 10, "Hi. Abcdef ghij" has a sentence end at 3 and a last blank at 10. As 3 is
    // not past half (5), the cut is at 10: "Hi. Abcdef", the joiner " ", then "ghij".
    std::size_t cut = sentence_cut > half ? sentence_cut : space_cut ? space_cut : limit;
    // The blanks after the cut are kept aside as the joiner, even beyond the limit. They are not
    // sent, so the original spacing comes back unchanged after translation.
    std::size_t next = cut;
    while (is_space_at(next)) ++next;
    pieces.push_back(
        {std::string(text.substr(pos, cut - pos)), std::string(text.substr(cut, next - cut))});
    pos = next;
  }
  pieces.push_back({std::string(text.substr(pos)), std::string()});
  return pieces;
}

}  // namespace google_detail

// ---------------------------------------------------------------------------------------------
// The client

struct GoogleClient::Impl {
  GoogleClientOptions opt;
  std::string target;
  std::string base;
  // Fixed by the constructor. Chooses the endpoint, the request format and the parser, and whether
  // the key header is sent.
  bool cloud = false;
  bool custom_endpoint = false;
  // One handle serves all requests of this client and can reuse its connection. libcurl forbids
  // using a handle from two threads at once, so calls on one client must not overlap.
  CURL* curl = nullptr;
  // libcurl keeps a pointer to this buffer, so it must stay in place as long as the handle does;
  // Impl lives on the heap behind a unique_ptr and does not move.
  char error_buffer[CURL_ERROR_SIZE] = {};

  Impl(GoogleClientOptions options, std::string target_code)
      : opt(std::move(options)), target(std::move(target_code)) {
    cloud = !opt.api_key.empty();
    // The key becomes part of a header line, where a blank or line break would garble the request.
    for (char c : opt.api_key) {
      if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F)
        throw TranslationError("The API key in " + std::string(API_KEY_ENV) +
                               " holds characters that no API key has; set it again.");
    }
    custom_endpoint = !opt.base_url.empty();
    base = validate_base_url(
        custom_endpoint ? opt.base_url : (cloud ? GOOGLE_CLOUD_BASE_URL : GOOGLE_WEB_BASE_URL));
    init_curl_once();
    // Created after the checks of the options: when a constructor throws, the destructor does not
    // run, and a handle made earlier would leak.
    curl = curl_easy_init();
    if (!curl) throw TranslationError("Could not start the network library (libcurl).");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
    // Keeps libcurl from using signals for timeouts, which does not work in programs with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "KotrelSRTTranslator/" KOTREL_VERSION);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // A redirect is not followed: a 3xx answer reaches send as a status outside 2xx and ends in an
    // error without a retry.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(opt.connect_timeout.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(opt.request_timeout.count()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect_body);
    // A proxy from the environment has no business with a service on this machine.
    if (is_loopback_host(url_host(base))) curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  }

  ~Impl() {
    if (curl) curl_easy_cleanup(curl);
  }

  // A description must never carry the key, whatever the service or libcurl put in it.
  std::string scrub(std::string text) const {
    if (opt.api_key.empty()) return text;
    for (std::size_t at; (at = text.find(opt.api_key)) != std::string::npos;)
      text.replace(at, opt.api_key.size(), "[API key]");
    return text;
  }

  // Percent-encodes a value so that it cannot break up the query: "a&b c" becomes "a%26b%20c". The
  // buffer belongs to libcurl, so it is copied and then released with curl_free.
  std::string escape(const std::string& text) const {
    char* out = curl_easy_escape(curl, text.data(), static_cast<int>(text.size()));
    if (!out) throw TranslationError("Could not prepare the request to Google Translate.");
    std::string result(out);
    curl_free(out);
    return result;
  }

  // Either an answer with a status, or a transport failure (code != CURLE_OK).
  HttpAnswer perform_once(const HttpRequest& request, CURLcode& code, std::string& message) {
    HttpAnswer answer;
    curl_slist* headers = nullptr;
    auto add_header = [&](const std::string& h) {
      // curl_slist_append returns null on failure and leaves the list as it was, so `headers` is
      // replaced only on success and can still be freed.
      if (curl_slist* next = curl_slist_append(headers, h.c_str())) headers = next;
    };
    if (cloud) add_header("X-Goog-Api-Key: " + opt.api_key);
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    if (request.post) {
      add_header("Content-Type: " + request.content_type);
      // A header name without a value tells libcurl to leave that header out, so larger bodies are
      // not held back waiting for a "100 Continue".
      add_header("Expect:");
      curl_easy_setopt(curl, CURLOPT_POST, 1L);
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(request.body.size()));
      // libcurl does not copy this data, so `request` has to outlive the transfer; the size is set
      // separately just above.
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    } else {
      // Also switches the handle back from an earlier POST, since options persist between
      // requests.
      curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    // Clears the text of an earlier failure; when libcurl writes nothing new, the generic
    // curl_easy_strerror text is used.
    error_buffer[0] = '\0';
    code = curl_easy_perform(curl);
    // The handle outlives this call, so it must let go of the header list and the body before they
    // are freed.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, nullptr);
    curl_slist_free_all(headers);
    if (code != CURLE_OK) {
      message = error_buffer[0] ? error_buffer : curl_easy_strerror(code);
      return answer;
    }
    // Error statuses such as 404 or 503 arrive here with CURLE_OK, because the transfer itself
    // worked; judging the status is left to send.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    curl_off_t retry_after = 0;
    if (curl_easy_getinfo(curl, CURLINFO_RETRY_AFTER, &retry_after) == CURLE_OK && retry_after > 0)
      answer.retry_after = std::chrono::seconds(retry_after);
    return answer;
  }

  // The service's own message wins over the texts chosen by status, and at most one hint follows.
  // With a key set, status 403 and the message "API key not valid" give "Google Translate refused
  // the request: API key not valid (HTTP 403). Check the key in KOTREL_GOOGLE_API_KEY."
  std::string describe_status(long status, const std::string& body) const {
    std::string code = "(HTTP " + std::to_string(status) + ")";
    std::optional<std::string> said = service_message(body);
    std::string text;
    if (said) {
      text = "Google Translate refused the request: " + *said + " " + code + ".";
    } else if (status == 429) {
      text = "Google Translate refused the request: too many requests " + code + ".";
    } else if (status == 503) {
      text = "Google Translate is unavailable or limiting requests " + code + ".";
    } else if (status >= 500) {
      text = "Google Translate failed with a server error " + code + ".";
    } else {
      text = "Google Translate refused the request " + code + ".";
    }
    if (is_retryable_status(status)) {
      text += " Wait a while and try again.";
    } else if (custom_endpoint && (status == 404 || status == 405)) {
      text += " Check the address in " + std::string(ENDPOINT_ENV) + ".";
    } else if (cloud && (status == 400 || status == 401 || status == 403) && said &&
               said->find("API key") != std::string::npos) {
      text += " Check the key in " + std::string(API_KEY_ENV) + ".";
    }
    return text;
  }

  // Sends a request, retrying what may pass, and returns the body of a 2xx answer.
  std::string send(const HttpRequest& request) {
    // `attempt` counts the retries already made, so max_retries = 3 allows four transfers in all.
    for (int attempt = 0;; ++attempt) {
      CURLcode code = CURLE_OK;
      std::string transport_message;
      HttpAnswer answer = perform_once(request, code, transport_message);
      bool retryable = false;
      std::string failure;
      // Checked before the other transport errors because it stems from the size cap in
      // collect_body; asking again would not help.
      if (code == CURLE_WRITE_ERROR) {
        failure = "Unexpected answer from Google Translate: the answer is too large.";
      } else if (code != CURLE_OK) {
        retryable = is_retryable_transport(code);
        failure = "Could not reach Google Translate: " + transport_message;
      } else if (answer.status >= 200 && answer.status <= 299) {
        return std::move(answer.body);
      } else {
        retryable = is_retryable_status(answer.status);
        failure = describe_status(answer.status, answer.body);
      }
      if (!retryable || attempt >= opt.max_retries) throw TranslationError(scrub(failure));
      // With the default options the waits are 1, 2 and 4 seconds; a Retry-After from the service
      // replaces them but is cut to max_retry_after. The exponent stops at 20 so that a large
      // max_retries cannot overflow the shift.
      milliseconds delay =
          answer.retry_after ? std::min<milliseconds>(*answer.retry_after, opt.max_retry_after)
                             : milliseconds(opt.first_retry_delay * (1LL << std::min(attempt, 20)));
      if (opt.sleep) {
        opt.sleep(delay);
      } else {
        std::this_thread::sleep_for(delay);
      }
    }
  }

  // A keyless GET whose URL would be too long goes as POST with the same fields in a form body.
  HttpRequest keyless_request(const std::string& path, const std::string& fixed_query,
                              const std::string& form) const {
    std::string url = base + path + "?" + fixed_query;
    // The 1 is the '&' between the two parts. With a limit of 2000 and a URL of 100 bytes, a form
    // of 1899 bytes still goes as GET and one of 1900 as POST, where the fixed query stays in the
    // URL.
    if (url.size() + 1 + form.size() <= opt.max_url_length)
      return {false, url + "&" + form, {}, {}};
    return {true, url, form, "application/x-www-form-urlencoded;charset=UTF-8"};
  }

  std::string web_single(const std::string& text) {
    std::string query = "client=gtx&sl=auto&tl=" + escape(target) + "&dt=t";
    return google_detail::parse_single_answer(
        send(keyless_request("/translate_a/single", query, "q=" + escape(text))));
  }

  std::vector<std::string> web_list(const std::vector<std::string>& texts) {
    std::string query = "client=dict-chrome-ex&sl=auto&tl=" + escape(target);
    std::string form;
    // Each text becomes a `q` field of its own, in order; the parser then checks that as many
    // translations come back.
    for (const auto& text : texts) form += (form.empty() ? "q=" : "&q=") + escape(text);
    return google_detail::parse_list_answer(send(keyless_request("/translate_a/t", query, form)),
                                            texts.size());
  }

  std::vector<std::string> cloud_list(const std::vector<std::string>& texts) {
    // The texts must be valid UTF-8: dump() throws nlohmann's own exception on anything else.
    // "format" asks for the texts to be treated as plain text, not HTML.
    json body = {{"q", texts}, {"target", target}, {"format", "text"}};
    HttpRequest request{true, base + "/language/translate/v2", body.dump(),
                        "application/json; charset=utf-8"};
    return google_detail::parse_cloud_answer(send(request), texts.size());
  }

  // Groups pieces into requests that stay under the size limits, keeping their order.
  std::vector<std::vector<std::string>> chunk(const std::vector<PieceRef>& pieces) const {
    std::vector<std::vector<std::string>> chunks;
    std::size_t chars = 0;
    for (const auto& piece : pieces) {
      std::size_t n = count_code_points(piece.text);
      // With a limit of 5000, pieces of 3000, 1500 and 1000 code points give the groups [3000,
      // 1500] and [1000], as 4500 + 1000 would pass it. The limit on the number of texts applies
      // to the Cloud API only.
      bool full = !chunks.empty() && (chars + n > opt.max_request_chars ||
                                      (cloud && chunks.back().size() >= opt.max_cloud_texts));
      if (chunks.empty() || full) {
        chunks.emplace_back();
        chars = 0;
      }
      chunks.back().push_back(piece.text);
      chars += n;
    }
    return chunks;
  }

  std::vector<std::string> translate_list(const std::vector<std::string>& texts) {
    std::vector<std::string> results(texts.size());
    std::vector<PieceRef> pieces;
    // Runs parallel to `pieces`: joiners[k] belongs behind the translation of pieces[k].
    std::vector<std::string> joiners;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (is_blank(texts[i])) {
        results[i] = texts[i];
        continue;
      }
      for (auto& piece : google_detail::split_long_text(texts[i], opt.max_request_chars)) {
        pieces.push_back({i, std::move(piece.text)});
        joiners.push_back(std::move(piece.joiner));
      }
    }
    // Runs on across all groups. This works because chunk keeps the order and the parsers return
    // exactly one translation per piece sent. If one request fails, the exception discards the
    // results gathered so far.
    std::size_t next = 0;
    for (const auto& group : chunk(pieces)) {
      std::vector<std::string> out = cloud ? cloud_list(group) : web_list(group);
      for (auto& translated : out) {
        results[pieces[next].text_index] += translated + joiners[next];
        ++next;
      }
    }
    return results;
  }

  // The Cloud API takes the list path even for one text, while the keyless way sends one request
  // per piece to the single endpoint.
  std::string translate_text(const std::string& text) {
    if (is_blank(text)) return text;
    if (cloud) return translate_list({text}).front();
    std::string out;
    for (const auto& piece : google_detail::split_long_text(text, opt.max_request_chars))
      out += web_single(piece.text) + piece.joiner;
    return out;
  }

  LanguageList list_languages() {
    // Without a key the list is built in, so this makes no request.
    if (!cloud) return google_web_languages();
    HttpRequest request{false, base + "/language/translate/v2/languages?target=en", {}, {}};
    return google_detail::parse_cloud_languages(send(request));
  }
};

GoogleClient::GoogleClient(GoogleClientOptions options, std::string target)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(target))) {}

// Defined here because the unique_ptr must see the complete Impl to delete it; the header only
// declares it.
GoogleClient::~GoogleClient() = default;

LanguageList GoogleClient::list_languages() {
  return impl_->list_languages();
}

std::vector<std::string> GoogleClient::translate_list(const std::vector<std::string>& texts) {
  return impl_->translate_list(texts);
}

std::string GoogleClient::translate_text(const std::string& text) {
  return impl_->translate_text(text);
}

// ---------------------------------------------------------------------------------------------
// Provider

std::unique_ptr<TranslationClient> GoogleClientProvider::create_default() const {
  return std::make_unique<GoogleClient>(options_, "en");
}

// Any source but "auto" is refused, even a valid language code. Each client gets its own copy of
// the options and its own handle; the stop token is not used.
std::unique_ptr<TranslationClient> GoogleClientProvider::create(const std::string& source,
                                                                const std::string& target,
                                                                std::stop_token) const {
  if (source != "auto")
    throw TranslationError(
        "Google Translate is used with automatic detection of the source "
        "language only (source \"auto\").");
  return std::make_unique<GoogleClient>(options_, target);
}

// An unset variable leaves the default, and one holding only blanks counts as unset after
// trimming. Trimming also drops a stray line break at the end, which the client's constructor
// would refuse.
GoogleClientOptions google_options_from_environment() {
  GoogleClientOptions options;
  if (const char* key = std::getenv(API_KEY_ENV)) options.api_key = trim_ascii(key);
  if (const char* endpoint = std::getenv(ENDPOINT_ENV)) options.base_url = trim_ascii(endpoint);
  return options;
}

// The environment is read once, here; clients created later by this provider do not see changes to
// it.
std::unique_ptr<TranslationClientProvider> make_default_provider() {
  return std::make_unique<GoogleClientProvider>(google_options_from_environment());
}

}  // namespace kotrel
