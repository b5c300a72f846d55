// An in-process fake of Google's translation service (keyless web endpoint and Cloud API v2) on
// 127.0.0.1, for client tests and benchmarks: records every request and misbehaves on demand.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace kotrel::test {

struct RecordedRequest {
  std::string method;
  std::string path;
  std::multimap<std::string, std::string> query;    // decoded, from the URL
  std::multimap<std::string, std::string> form;     // decoded, from a form body
  std::multimap<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::string target;  // the raw request target: path and query as sent
  int remote_port = 0;

  std::string header(const std::string& lower_name) const;
  // Every value of a field, from the URL first, then the form body.
  std::vector<std::string> values(const std::string& name) const;
};

enum class Fault {
  none,              // answered as usual: queued to let a request pass before faulty ones
  rate_limited,      // 429 with an HTML captcha page
  unavailable,       // 503 with an HTML page
  server_error,      // 500
  malformed_json,    // 200 with a body that is not JSON
  sparse,            // 200, a keyless single answer in the older form with empty array slots
  wrong_count,       // 200, one translation fewer than texts
  stall,             // no answer until the client gives up (or the stall limit passes)
  close_connection,  // the connection closes in the middle of the answer
  quota_exceeded,  // 403 with a Cloud API error object "Daily Limit Exceeded" (dailyLimitExceeded)
  cloud_rate_limited,  // 403 with a Cloud API error object of reason userRateLimitExceeded
  cloud_error,         // a Cloud API error object as given to fail_next_with_error
  redirect,            // a redirect as given to redirect_next
  blocked,             // 429 with Google's "unusual traffic" CAPTCHA page
  portal,              // 200 with a captive portal's sign-in page
};

// How the fake blocks a keyless client, as Google does a network it suspects.
enum class Block {
  captcha,         // 429 with the "unusual traffic" CAPTCHA page
  sorry_redirect,  // 302 to https://www.google.com/sorry/index?continue=...
  captcha_503,     // 503 with the CAPTCHA page
};

// How GoogleTest names a block, in test names and messages.
inline void PrintTo(Block block, std::ostream* out) {
  switch (block) {
    case Block::captcha:
      *out << "Captcha429";
      return;
    case Block::sorry_redirect:
      *out << "SorryRedirect";
      return;
    case Block::captcha_503:
      *out << "Captcha503";
      return;
  }
  *out << static_cast<int>(block);
}

// How the dict-chrome-ex client (GET or POST /translate_a/t?client=dict-chrome-ex) answers.
enum class DictShape {
  strings,     // ["text"], ["a","b"]
  pairs,       // [["text","en"]], [["a","en"],["b","en"]]
  flat_pair,   // one text: ["text","en"]; several: a list of strings
  first_only,  // several texts by POST: only the first one's translation; one text: ["text"]
};

// How the keyless endpoints shape a good answer.
enum class AnswerShape {
  standard,      // /single: sentence arrays; /t: [translation, language] pairs, a lone text as a
                 // bare string
  strings,       // /t: a list of strings, also for a lone text
  pairs,         // /t: [translation, language] pairs, a lone text as a bare pair
  sentences,     // both: the object form {"sentences":[{"trans":...},...]}; /t: one per text in
                 // a list, a lone text's alone
  guarded,       // standard, after the anti-JSON-hijacking prefix ")]}'"
  html_escaped,  // standard, with ' & " < > of the translations as HTML character references
};

class FakeServer {
 public:
  // `api_key`: the key the Cloud API endpoints accept.
  explicit FakeServer(std::string api_key = "test-key-5ecret");
  ~FakeServer();
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  // http://127.0.0.1:<port>
  std::string base_url() const;

  // The next `times` requests get `fault`; faults queue up in order. `retry_after`, if not
  // empty, is sent as the Retry-After header of a 429 or 503.
  void fail_next(Fault fault, int times = 1, const std::string& retry_after = "");
  // The next request gets a Cloud API error object with this HTTP status, message and reason
  // (error.errors[0].reason, none when empty).
  void fail_next_with_error(int status, const std::string& message, const std::string& reason = "");
  // Every request gets `fault` from now on (after the queued ones), until end_outage().
  void start_outage(Fault fault, const std::string& retry_after = "");
  void end_outage();
  // The next request is answered with a redirect to `location`.
  void redirect_next(int status, const std::string& location);
  // How long a stalled request waits before answering "[]" (20 s unless set).
  void set_stall_limit(std::chrono::milliseconds limit);
  void set_answer_shape(AnswerShape shape);
  void set_dict_shape(DictShape shape);
  // Requests of keyless `client` ("gtx", "dict-chrome-ex"; "*" for every keyless client) are
  // blocked from now on, before any queued fault.
  void block_client(const std::string& client, Block how = Block::captcha);
  // Keyless requests of several texts fail with HTTP 500; so do single texts of an odd number of
  // code points when `odd_texts` is set (a service that refuses batches and some texts).
  void fail_lists_and_odd_texts(bool lists, bool odd_texts);
  // Every answer waits this long first.
  void set_latency(std::chrono::milliseconds latency);
  // Requests with more code points of text than this get HTTP 413, as the real service refuses
  // oversized requests.
  void set_max_request_chars(std::size_t max_chars);

  std::vector<RecordedRequest> requests() const;
  std::size_t request_count() const;
  void clear_requests();

  // The deterministic "translation": "<target>:" and the text with ASCII letters upper-cased.
  static std::string translate(const std::string& target, const std::string& text);

 private:
  // Records the request and applies a queued fault; true when the answer is already made.
  bool begin(const httplib::Request& req, httplib::Response& res, std::optional<Fault>& pending,
             RecordedRequest& record);
  bool too_large(const std::vector<std::string>& texts, httplib::Response& res) const;
  // Answers 400 for missing or wrong fields, 413 for too much text; true when it answered.
  bool refused_fields(const std::vector<std::string>& q, const std::vector<std::string>& tl,
                      bool wrong_fields, httplib::Response& res) const;
  void handle_single(const httplib::Request& req, httplib::Response& res);
  void handle_list(const httplib::Request& req, httplib::Response& res);
  void refuse_get_list(const httplib::Request& req, httplib::Response& res);
  void handle_dict(const httplib::Request& req, httplib::Response& res);
  // Answers a request that its client's block or the list and text rules fail; true when done.
  bool blocked_or_refused(const RecordedRequest& r, httplib::Response& res) const;
  void handle_cloud_translate(const httplib::Request& req, httplib::Response& res);
  void handle_cloud_languages(const httplib::Request& req, httplib::Response& res);
  bool key_refused(const httplib::Request& req, httplib::Response& res) const;

  std::string api_key_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;

  mutable std::mutex mutex_;
  std::condition_variable stop_cv_;
  bool stopping_ = false;
  struct QueuedFault {
    Fault fault;
    std::string retry_after;
    int status = 0;
    std::string message;  // of a cloud_error; the location of a redirect
  };
  // Applies the answer shape to a finished JSON answer.
  std::string shaped(const std::string& json_text) const;
  std::deque<QueuedFault> faults_;
  std::optional<QueuedFault> outage_;
  std::chrono::milliseconds stall_limit_{20'000};
  AnswerShape shape_ = AnswerShape::standard;
  std::chrono::milliseconds latency_{0};
  std::size_t max_request_chars_ = 5000;
  DictShape dict_shape_ = DictShape::strings;
  std::map<std::string, Block> blocked_clients_;
  bool fail_lists_ = false;
  bool fail_odd_texts_ = false;
  std::vector<RecordedRequest> requests_;
};

}  // namespace kotrel::test
