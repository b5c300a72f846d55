/*
 * Runs a real HTTP server on a free local port that imitates keyless translation endpoints and a
 * keyed cloud API. A request first goes through a common step that records it, applies client
 * blocks, then a queued fault or an outage, and adds latency; only if that step leaves the
 * response open does the endpoint check the fields and build its answer. Tests change the settings
 * from their own thread while server threads read them, so both sides go through one mutex, and
 * handlers copy what they need before slow work.
 */
#include "support/fake_server.hpp"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace kotrel::test {

namespace {

using json = nlohmann::json;

// A plain rate limit: no sign of a block.
const char* const RATE_LIMIT_PAGE =
    "<html><head><title>Error 429 (Too Many Requests)</title></head><body><p>Too many "
    "requests.</p></body></html>";

// What Google shows a network it blocks.
const char* const CAPTCHA_PAGE =
    "<html><head><title>https://translate.googleapis.com/translate_a/t</title></head><body><div>"
    "<form id=\"captcha-form\" action=\"index\" method=\"post\"><div class=\"g-recaptcha\">"
    "</div></form><div>About this page<br><br>Our systems have detected unusual traffic from your "
    "computer network. This page checks to see if it's really you sending the requests, and not a "
    "robot.</div></div></body></html>";

// httplib's own query parser drops repeated identical fields; a batch may repeat a text.
std::multimap<std::string, std::string> parse_fields(const std::string& text) {
  // Equal keys in a multimap keep their insertion order, so "q=a&q=b&q=a" yields a, b, a and the
  // batch order survives.
  std::multimap<std::string, std::string> fields;
  std::size_t start = 0;
  while (start <= text.size()) {
    // The last field has no '&' after it; std::min turns npos into the text length, and `start`
    // then lands one past it, which ends the loop.
    std::size_t end = std::min(text.find('&', start), text.size());
    std::string field = text.substr(start, end - start);
    if (!field.empty()) {
      std::size_t eq = field.find('=');
      std::string key = field.substr(0, eq);
      // Only the first '=' separates, so "q=a=b" has the value "a=b"; a field without '=' is all
      // key with an empty value.
      std::string value = eq == std::string::npos ? "" : field.substr(eq + 1);
      fields.emplace(httplib::detail::decode_url(key, true),
                     httplib::detail::decode_url(value, true));
    }
    start = end + 1;
  }
  return fields;
}

// Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx): "é" takes two bytes,
// 0xC3 0xA9, and counts as one.
std::size_t code_points(const std::string& s) {
  return static_cast<std::size_t>(std::count_if(
      s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Google answers a text sentence by sentence; cutting after line breaks and ". " imitates that.
std::vector<std::string> sentences(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "A. B\nC" is cut into "A. ", "B\n" and "C", while "3.5" stays whole because no blank follows
    // the point. Joined together, the pieces give back the exact text.
    bool end = text[i] == '\n' || (text[i] == '.' && i + 1 < text.size() && text[i + 1] == ' ');
    if (!end) continue;
    if (text[i] == '.') ++i;  // the blank stays with its sentence, as Google keeps it
    out.push_back(text.substr(start, i + 1 - start));
    start = i + 1;
  }
  if (start < text.size()) out.push_back(text.substr(start));
  return out;
}

void answer_json(httplib::Response& res, const std::string& body) {
  res.status = 200;
  res.set_content(body, "application/json; charset=utf-8");
}

// What the keyless endpoint does to some answers, as if for a web page.
std::string html_escape(const std::string& text) {
  // Each input character is looked at once, so the ampersand of an entity just written is not
  // escaped again.
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

json sentences_object(const std::vector<std::string>& parts) {
  json list = json::array();
  for (const auto& part : parts)
    list.push_back({{"trans", part}, {"orig", "src"}, {"backend", 10}});
  // The closing entry has no "trans" member, so a reader that joins the sentences has to skip it.
  list.push_back({{"translit", "transliteration"}});
  return {{"sentences", list}, {"src", "en"}, {"confidence", 1}};
}

// The code goes out twice, as the HTTP status and inside the body. The "errors" list appears only
// when a reason is given.
void answer_cloud_error(httplib::Response& res, int code, const std::string& message,
                        const std::string& status, const std::string& reason = "") {
  json body = {{"error", {{"code", code}, {"message", message}, {"status", status}}}};
  if (!reason.empty())
    body["error"]["errors"] =
        json::array({{{"message", message}, {"domain", "usageLimits"}, {"reason", reason}}});
  res.status = code;
  res.set_content(body.dump(), "application/json; charset=UTF-8");
}

}  // namespace

// begin() stores header names in lower case, so the name asked for must be lower case too. A
// header that was not sent reads as an empty string.
std::string RecordedRequest::header(const std::string& lower_name) const {
  auto it = headers.find(lower_name);
  return it == headers.end() ? std::string() : it->second;
}

// Query values come before form values, each group in the order sent, so callers need not care
// whether a request was a GET or a POST.
std::vector<std::string> RecordedRequest::values(const std::string& name) const {
  std::vector<std::string> out;
  for (const auto* fields : {&query, &form}) {
    auto [first, last] = fields->equal_range(name);
    for (auto it = first; it != last; ++it) out.push_back(it->second);
  }
  return out;
}

// Only ASCII letters change; the bytes of other UTF-8 characters pass through untouched. Target
// "vi" and text "añb" give "vi:AñB".
std::string FakeServer::translate(const std::string& target, const std::string& text) {
  std::string out = target + ":";
  for (char c : text) out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return out;
}

FakeServer::FakeServer(std::string api_key)
    : api_key_(std::move(api_key)), server_(std::make_unique<httplib::Server>()) {
  auto& s = *server_;
  // A client keeps one connection for a whole job; the fake must not cut it short.
  s.set_keep_alive_max_count(100000);
  s.set_keep_alive_timeout(30);
  // Headers and body go out in separate writes; without this, Nagle adds 40 ms to each answer.
  s.set_tcp_nodelay(true);
  // Wraps a member function as a callable for httplib. `handler` is captured by value because the
  // routes run long after this constructor has returned.
  auto bind = [this](void (FakeServer::*handler)(const httplib::Request&, httplib::Response&)) {
    return [this, handler](const httplib::Request& req, httplib::Response& res) {
      (this->*handler)(req, res);
    };
  };
  s.Get("/translate_a/single", bind(&FakeServer::handle_single));
  s.Post("/translate_a/single", bind(&FakeServer::handle_single));
  // The service takes repeated q fields by POST only.
  // gtx takes repeated q fields by POST only; dict-chrome-ex takes one by GET, and perhaps more by
  // POST.
  s.Get("/translate_a/t", bind(&FakeServer::refuse_get_list));
  s.Post("/translate_a/t", bind(&FakeServer::handle_list));
  s.Post("/language/translate/v2", bind(&FakeServer::handle_cloud_translate));
  s.Get("/language/translate/v2/languages", bind(&FakeServer::handle_cloud_languages));

  // Binding comes before the thread starts, so `port_` is fixed by the time base_url() can be
  // called. The system picks a free port, which lets several servers run side by side.
  port_ = s.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("fake server: cannot bind to 127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // Stopping a server that has not entered its loop yet would be lost, and the join would hang.
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeServer::~FakeServer() {
  {
    // A handler in the middle of a stall waits on `stop_cv_` for this flag. Setting it under the
    // mutex and then notifying wakes that handler; otherwise the join below would last until its
    // stall limit runs out.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stop_cv_.notify_all();
  server_->stop();
  thread_.join();
}

std::string FakeServer::base_url() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

// Each queued entry is used up by one request, in the order queued, so `times` of 3 spoils the
// next three requests that are not already blocked or refused.
void FakeServer::fail_next(Fault fault, int times, const std::string& retry_after) {
  std::lock_guard lock(mutex_);
  for (int i = 0; i < times; ++i) faults_.push_back({fault, retry_after, 0, ""});
}

void FakeServer::fail_next_with_error(int status, const std::string& message,
                                      const std::string& reason) {
  std::lock_guard lock(mutex_);
  // A cloud_error carries its reason where other faults carry a Retry-After.
  faults_.push_back({Fault::cloud_error, reason, status, message});
}

void FakeServer::set_latency(std::chrono::milliseconds latency) {
  std::lock_guard lock(mutex_);
  latency_ = latency;
}

// Unlike a queued fault, an outage is not used up: it hits each request that finds the queue empty
// until end_outage() is called.
void FakeServer::start_outage(Fault fault, const std::string& retry_after) {
  std::lock_guard lock(mutex_);
  outage_ = QueuedFault{fault, retry_after, 0, ""};
}

void FakeServer::end_outage() {
  std::lock_guard lock(mutex_);
  outage_.reset();
}

void FakeServer::redirect_next(int status, const std::string& location) {
  std::lock_guard lock(mutex_);
  // The location travels in the entry's message field, from where begin() copies it into the
  // Location header.
  faults_.push_back({Fault::redirect, "", status, location});
}

void FakeServer::set_stall_limit(std::chrono::milliseconds limit) {
  std::lock_guard lock(mutex_);
  stall_limit_ = limit;
}

void FakeServer::set_answer_shape(AnswerShape shape) {
  std::lock_guard lock(mutex_);
  shape_ = shape;
}

// The guarded shape puts a line in front that is not JSON, so a client must strip it before
// parsing. Takes `mutex_` itself; callers must not hold it.
std::string FakeServer::shaped(const std::string& json_text) const {
  std::lock_guard lock(mutex_);
  return shape_ == AnswerShape::guarded ? ")]}'\n" + json_text : json_text;
}

void FakeServer::set_dict_shape(DictShape shape) {
  std::lock_guard lock(mutex_);
  dict_shape_ = shape;
}

void FakeServer::block_client(const std::string& client, Block how) {
  std::lock_guard lock(mutex_);
  blocked_clients_[client] = how;
}

// Each call sets both switches, so passing false turns an earlier failure off again.
void FakeServer::fail_lists_and_odd_texts(bool lists, bool odd_texts) {
  std::lock_guard lock(mutex_);
  fail_lists_ = lists;
  fail_odd_texts_ = odd_texts;
}

// Returns true once it has filled in the response. Blocks are tested before the scripted list and
// odd-text failures, so a blocked client sees its block whatever it sends.
bool FakeServer::blocked_or_refused(const RecordedRequest& r, httplib::Response& res) const {
  const std::vector<std::string> client = r.values("client");
  const std::vector<std::string> q = r.values("q");
  std::optional<Block> block;
  bool fail_lists = false, fail_odd = false;
  {
    std::lock_guard lock(mutex_);
    if (!client.empty()) {
      auto it = blocked_clients_.find(client.front());
      // An entry for the exact client name wins; "*" stands in for clients that have none.
      if (it == blocked_clients_.end()) it = blocked_clients_.find("*");
      if (it != blocked_clients_.end()) block = it->second;
    }
    fail_lists = fail_lists_;
    fail_odd = fail_odd_texts_;
  }
  if (block) {
    if (*block == Block::sorry_redirect) {
      res.status = 302;
      res.set_header("Location",
                     "https://www.google.com/sorry/index?continue=https://translate.googleapis.com/"
                     "translate_a/t");
      res.set_content("<html><body>302 Moved</body></html>", "text/html");
    } else {
      // The same page goes out under two status codes: 429 for the captcha block and 503 for the
      // remaining kind.
      res.status = *block == Block::captcha ? 429 : 503;
      res.set_content(CAPTCHA_PAGE, "text/html; charset=UTF-8");
    }
    return true;
  }
  // Requests without a client field, as the cloud API may receive, are exempt from the failures
  // below.
  if (client.empty()) return false;
  // Two or more q fields make a list. A single text fails when its length in code points is odd:
  // "abc" is refused, "ab" is answered.
  if ((fail_lists && q.size() >= 2) || (fail_odd && q.size() == 1 && code_points(q[0]) % 2 == 1)) {
    res.status = 500;
    res.set_content("<html><body>Error 500 (Server Error)</body></html>", "text/html");
    return true;
  }
  return false;
}

void FakeServer::set_max_request_chars(std::size_t max_chars) {
  std::lock_guard lock(mutex_);
  max_request_chars_ = max_chars;
}

std::vector<RecordedRequest> FakeServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t FakeServer::request_count() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

void FakeServer::clear_requests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

// True means the response is complete and the handler must return at once. False leaves the answer
// to the handler, which still has to look at `pending`, since some faults only change the answer's
// content.
bool FakeServer::begin(const httplib::Request& req, httplib::Response& res,
                       std::optional<Fault>& pending, RecordedRequest& record) {
  record.method = req.method;
  record.path = req.path;
  record.target = req.target;
  if (std::size_t q = req.target.find('?'); q != std::string::npos)
    record.query = parse_fields(req.target.substr(q + 1));
  if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0)
    record.form = parse_fields(req.body);
  for (const auto& [name, value] : req.headers) {
    std::string lower = name;
    // The cast matters: std::tolower has undefined behaviour for negative values, which a plain
    // char can hold.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    record.headers.emplace(lower, value);
  }
  record.body = req.body;
  record.remote_port = req.remote_port;

  QueuedFault queued{};
  std::chrono::milliseconds latency;
  std::chrono::milliseconds stall_limit;
  {
    std::lock_guard lock(mutex_);
    // Recorded before anything can fail, so requests() also lists refused and faulted attempts.
    // The lock ends here because blocked_or_refused() takes the same mutex.
    requests_.push_back(record);
  }
  // A request stopped here uses up no queued fault and waits for no latency.
  if (blocked_or_refused(record, res)) return true;
  {
    std::lock_guard lock(mutex_);
    if (!faults_.empty()) {
      queued = faults_.front();
      pending = queued.fault;
      faults_.pop_front();
    } else if (outage_) {
      queued = *outage_;
      pending = queued.fault;
    }
    latency = latency_;
    stall_limit = stall_limit_;
  }
  // Sleeps without the lock, so parallel requests wait side by side instead of one after another.
  if (latency.count() > 0) std::this_thread::sleep_for(latency);
  if (!pending) return false;

  switch (*pending) {
    case Fault::rate_limited:
    case Fault::unavailable:
      res.status = *pending == Fault::rate_limited ? 429 : 503;
      if (!queued.retry_after.empty()) res.set_header("Retry-After", queued.retry_after);
      res.set_content(RATE_LIMIT_PAGE, "text/html; charset=UTF-8");
      return true;
    case Fault::blocked:
      res.status = 429;
      res.set_content(CAPTCHA_PAGE, "text/html; charset=UTF-8");
      return true;
    case Fault::portal:
      res.status = 200;
      res.set_content(
          "<!DOCTYPE html><html><head><title>Hotel Wi-Fi</title></head><body>Sign in "
          "to continue</body></html>",
          "text/html");
      return true;
    case Fault::server_error:
      res.status = 500;
      res.set_content("<html><body>Error 500 (Server Error)</body></html>", "text/html");
      return true;
    case Fault::malformed_json:
      answer_json(res, "[[[\"half an answ");
      return true;
    // Holds the answer back until the stall limit passes or the server is being destroyed. Waiting
    // releases the mutex, so other requests go on being served meanwhile.
    case Fault::stall: {
      std::unique_lock lock(mutex_);
      stop_cv_.wait_for(lock, stall_limit, [this] { return stopping_; });
      answer_json(res, "[]");
      return true;
    }
    case Fault::close_connection:
      // Promises a body, then fails to write it: the connection is dropped mid-answer.
      res.status = 200;
      res.set_content_provider(64, "application/json",
                               [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
      return true;
    // This fault and the next share status 403 and "PERMISSION_DENIED"; a client can tell a spent
    // quota from a passing rate limit only by the message and reason.
    case Fault::quota_exceeded:
      answer_cloud_error(res, 403, "Daily Limit Exceeded", "PERMISSION_DENIED",
                         "dailyLimitExceeded");
      return true;
    case Fault::cloud_rate_limited:
      answer_cloud_error(res, 403, "User Rate Limit Exceeded", "PERMISSION_DENIED",
                         "userRateLimitExceeded");
      return true;
    case Fault::cloud_error:
      answer_cloud_error(res, queued.status, queued.message, "INVALID_ARGUMENT",
                         queued.retry_after);
      return true;
    case Fault::redirect:
      res.status = queued.status;
      res.set_header("Location", queued.message);
      res.set_content("<html><body>Moved</body></html>", "text/html");
      return true;
    // These let the handler answer; `pending` stays set for it to read. A queued `none` lets one
    // request through even during an outage.
    case Fault::none:
    case Fault::sparse:
    case Fault::wrong_count:
      return false;
  }
  return false;
}

// After a false result the handlers may use q[0] and tl[0] without a check, since at least one
// text and exactly one target are present.
bool FakeServer::refused_fields(const std::vector<std::string>& q,
                                const std::vector<std::string>& tl, bool wrong_fields,
                                httplib::Response& res) const {
  if (q.empty() || tl.size() != 1 || wrong_fields) {
    res.status = 400;
    return true;
  }
  return too_large(q, res);
}

// The limit applies to the sum over all texts, in code points rather than bytes, and is itself
// allowed: with a limit of 5000, texts of 3000 and 2000 pass, and one character more gets a 413.
bool FakeServer::too_large(const std::vector<std::string>& texts, httplib::Response& res) const {
  std::size_t total = 0;
  for (const auto& t : texts) total += code_points(t);
  std::size_t limit;
  {
    std::lock_guard lock(mutex_);
    limit = max_request_chars_;
  }
  if (total <= limit) return false;
  res.status = 413;
  res.set_content("<html><body>413. That's an error. Request too large.</body></html>",
                  "text/html");
  return true;
}

void FakeServer::handle_single(const httplib::Request& req, httplib::Response& res) {
  std::optional<Fault> fault;
  RecordedRequest r;
  if (begin(req, res, fault, r)) return;
  auto q = r.values("q");
  auto tl = r.values("tl");
  if (refused_fields(q, tl, q.size() != 1 || r.values("dt") != std::vector<std::string>{"t"}, res))
    return;
  AnswerShape shape;
  {
    std::lock_guard lock(mutex_);
    shape = shape_;
  }
  std::string translated = translate(tl[0], q[0]);
  if (shape == AnswerShape::html_escaped) translated = html_escape(translated);
  // Written by hand because the skipped elements are not valid JSON and the library could not
  // produce them. Target "vi" and text "hi" give [[["vi:HI","src",,,3]],,"en"]; dump() still
  // escapes quotes and line breaks inside each sentence.
  if (fault == Fault::sparse) {
    std::string body = "[[";
    bool first = true;
    for (const auto& s : sentences(translated)) {
      body.append(first ? "[" : ",[").append(json(s).dump()).append(",\"src\",,,3]");
      first = false;
    }
    answer_json(res, body + "],,\"en\"]");
    return;
  }
  if (shape == AnswerShape::sentences) {
    answer_json(res, sentences_object(sentences(translated)).dump());
    return;
  }
  json parts = json::array();
  for (const auto& s : sentences(translated)) parts.push_back({s, "src", nullptr, nullptr, 10});
  // Google appends a transliteration entry whose first element is not a string.
  parts.push_back({nullptr, nullptr, "transliteration"});
  answer_json(res, shaped(json::array({parts, nullptr, "en"}).dump()));
}

void FakeServer::refuse_get_list(const httplib::Request& req, httplib::Response& res) {
  // Handed over before begin() runs, because handle_dict() calls it itself; a second run would
  // record the request twice and could use up two faults.
  if (req.get_param_value("client") == "dict-chrome-ex") return handle_dict(req, res);
  std::optional<Fault> fault;
  RecordedRequest r;
  if (begin(req, res, fault, r)) return;
  res.status = 400;
  res.set_content("<html><body>Error 400 (Bad Request)</body></html>", "text/html");
}

void FakeServer::handle_dict(const httplib::Request& req, httplib::Response& res) {
  std::optional<Fault> fault;
  RecordedRequest r;
  if (begin(req, res, fault, r)) return;
  auto q = r.values("q");
  auto tl = r.values("tl");
  // dict-chrome-ex takes no dt field.
  if (refused_fields(q, tl, !r.values("dt").empty(), res)) return;
  DictShape shape;
  {
    std::lock_guard lock(mutex_);
    shape = dict_shape_;
  }
  // refused_fields() has made sure of at least one text, so this can only shorten the list.
  if (shape == DictShape::first_only) q.resize(1);
  if (fault == Fault::wrong_count) q.pop_back();
  json out = json::array();
  for (const auto& text : q) {
    const std::string t = translate(tl[0], text);
    if (shape == DictShape::pairs) {
      out.push_back({t, "en"});
    } else {
      out.push_back(t);
    }
  }
  // One text then gives ["vi:HI","en"], which has the same form as an answer to two texts; the
  // client must go by how many it sent.
  if (shape == DictShape::flat_pair && q.size() == 1) out.push_back("en");
  answer_json(res, out.dump());
}

void FakeServer::handle_list(const httplib::Request& req, httplib::Response& res) {
  if (req.get_param_value("client") == "dict-chrome-ex") return handle_dict(req, res);
  std::optional<Fault> fault;
  RecordedRequest r;
  if (begin(req, res, fault, r)) return;
  auto q = r.values("q");
  auto tl = r.values("tl");
  if (refused_fields(q, tl, false, res)) return;
  AnswerShape shape;
  {
    std::lock_guard lock(mutex_);
    shape = shape_;
  }
  if (fault == Fault::wrong_count) q.pop_back();
  std::vector<std::string> translated;
  for (const auto& text : q) {
    translated.push_back(translate(tl[0], text));
    if (shape == AnswerShape::html_escaped) translated.back() = html_escape(translated.back());
  }
  // A batch of two cut to one by `wrong_count` is not a lone text: it keeps its list form, so what
  // the client sees is a list that is too short.
  const bool lone = translated.size() == 1 && fault != Fault::wrong_count;
  json out = json::array();
  // For a lone text "hi" to "vi", `strings` keeps the list ["vi:HI"], `pairs` drops the outer
  // array and leaves ["vi:HI","en"], and the standard group sends the bare string "vi:HI".
  switch (shape) {
    case AnswerShape::strings:
      out = translated;
      break;
    case AnswerShape::pairs:
      for (const auto& t : translated) out.push_back({t, "en"});
      if (lone) out = out[0];
      break;
    case AnswerShape::sentences:
      for (const auto& t : translated) out.push_back(sentences_object(sentences(t)));
      if (lone) out = out[0];
      break;
    case AnswerShape::standard:
    case AnswerShape::guarded:
    case AnswerShape::html_escaped:
      for (const auto& t : translated) out.push_back({t, "en"});
      if (lone) out = translated[0];
      break;
  }
  answer_json(res, shaped(out.dump()));
}

bool FakeServer::key_refused(const httplib::Request& req, httplib::Response& res) const {
  // A missing header reads as empty and would match an empty key; the second test makes a server
  // without a key refuse every cloud request.
  if (req.get_header_value("X-Goog-Api-Key") == api_key_ && !api_key_.empty()) return false;
  answer_cloud_error(res, 400, "API key not valid. Please pass a valid API key.",
                     "INVALID_ARGUMENT");
  return true;
}

void FakeServer::handle_cloud_translate(const httplib::Request& req, httplib::Response& res) {
  std::optional<Fault> fault;
  RecordedRequest r;
  // The key is checked after begin(), so requests with a wrong key are still recorded and can
  // still use up a queued fault.
  if (begin(req, res, fault, r) || key_refused(req, res)) return;
  // With exceptions turned off, a malformed body becomes a discarded value, which is not an object
  // and so ends in the 400 below.
  json body = json::parse(req.body, nullptr, false);
  if (!body.is_object() || !body.contains("target") || !body["target"].is_string() ||
      !body.contains("q")) {
    answer_cloud_error(res, 400, "Missing required field target.", "INVALID_ARGUMENT");
    return;
  }
  std::vector<std::string> q;
  if (body["q"].is_string()) {
    q.push_back(body["q"].get<std::string>());
  } else {
    for (const auto& item : body["q"]) q.push_back(item.get<std::string>());
  }
  // Exactly 128 texts are accepted. The count is tested before the size, so a batch over both
  // limits gets this 400 and not the 413.
  if (q.size() > 128) {
    answer_cloud_error(res, 400, "Too many text segments", "INVALID_ARGUMENT");
    return;
  }
  if (too_large(q, res)) return;
  // An empty "q" array gets this far, and pop_back() on an empty vector is undefined.
  if (fault == Fault::wrong_count && !q.empty()) q.pop_back();
  json list = json::array();
  for (const auto& text : q)
    list.push_back({{"translatedText", translate(body["target"].get<std::string>(), text)},
                    {"detectedSourceLanguage", "en"}});
  answer_json(res, json{{"data", {{"translations", list}}}}.dump());
}

// The list is fixed and ignores the request's parameters, but the key is still required. Faults
// that only alter translations have no effect here.
void FakeServer::handle_cloud_languages(const httplib::Request& req, httplib::Response& res) {
  std::optional<Fault> fault;
  RecordedRequest r;
  if (begin(req, res, fault, r) || key_refused(req, res)) return;
  json list = json::array({{{"language", "af"}, {"name", "Afrikaans"}},
                           {{"language", "zh-TW"}, {"name", "Chinese (Traditional)"}},
                           {{"language", "vi"}, {"name", "Vietnamese"}}});
  answer_json(res, json{{"data", {{"languages", list}}}}.dump());
}

}  // namespace kotrel::test
