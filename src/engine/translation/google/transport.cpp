#include "engine/translation/google/transport.hpp"

#include <algorithm>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/cancellation.hpp"
#include "engine/text/unicode_text.hpp"
#include "engine/translation/google/curl_handles.hpp"
#include "version.hpp"

namespace kotrel::google {

namespace {

using std::chrono::milliseconds;

constexpr std::size_t MAX_ANSWER_BYTES = 16 * 1024 * 1024;
// The longest a transfer waits for its sockets between looks at libcurl's own timers; a stop
// request wakes it at once.
constexpr int MAX_POLL_MS = 1'000;

// libcurl's global state must be set up once per process before any handle exists, and not
// concurrently with other threads using libcurl.
void init_curl_once() {
  static std::once_flag flag;
  std::call_once(flag, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
      throw Failure(FailureCode::network_library);
  });
}

bool is_loopback_host(const std::string& host) {
  std::string h = ascii_lower(host);
  return h == "localhost" || h.rfind("127.", 0) == 0 || h == "[::1]";
}

// A part of a parsed URL, or nullopt when the URL has none.
std::optional<std::string> url_part(CURLU* url, CURLUPart part) {
  char* raw = nullptr;
  if (curl_url_get(url, part, &raw, 0) != CURLUE_OK) return std::nullopt;
  CurlString owned(raw);
  return std::string(owned.get());
}

bool is_google_host(const std::string& host) {
  const std::string h = ascii_lower(host);
  for (std::string_view domain : {"google.com", "googleapis.com"}) {
    if (h == domain) return true;
    if (h.size() > domain.size() && h.ends_with(domain) && h[h.size() - domain.size() - 1] == '.')
      return true;
  }
  return false;
}

std::size_t collect_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* body = static_cast<std::string*>(user);
  std::size_t n = size * count;
  if (body->size() + n > MAX_ANSWER_BYTES) return 0;
  body->append(data, n);
  return n;
}

// libcurl's progress callback: a second way to notice a stop, should a wake-up be missed.
int abort_when_stopped(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::stop_token*>(stop)->stop_requested() ? 1 : 0;
}

// The request's header lines as a libcurl list. libcurl's append fails only when memory runs
// out; a request without one of its lines (the API key's above all) must not go out, so that
// fails the request.
HeaderList header_list(const std::vector<std::string>& lines, const ServiceWords& words) {
  HeaderList list;
  for (const auto& line : lines) {
    curl_slist* head = curl_slist_append(list.get(), line.c_str());
    if (!head) throw Failure({FailureCode::request_not_prepared, words.args()});
    if (!list) list.reset(head);  // later appends return the same head
  }
  return list;
}

struct HttpAnswer {
  CURLcode code = CURLE_OK;  // not CURLE_OK: the transfer failed, see `message`
  std::string message;
  long status = 0;
  std::string body;
  std::string location;
  std::optional<std::chrono::seconds> retry_after;
};

// Wakes a transfer waiting in curl_multi_poll; libcurl allows this from any thread.
struct WakeTransfer {
  CURLM* multi;
  void operator()() const noexcept { curl_multi_wakeup(multi); }
};

}  // namespace

std::optional<BaseUrl> check_base_url(const std::string& url) {
  init_curl_once();
  // libcurl's parser takes "http:/host" and "https:///path" (host "path"), and an empty query or
  // fragment passes it silently: the text itself must show "scheme://" and an authority, and hold
  // no '?' or '#'.
  if (url.find_first_of("?#") != std::string::npos) return std::nullopt;
  UrlHandle parsed(curl_url());
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
    return std::nullopt;
  std::optional<std::string> scheme = url_part(parsed.get(), CURLUPART_SCHEME);
  std::optional<std::string> host = url_part(parsed.get(), CURLUPART_HOST);
  if (!scheme || (*scheme != "http" && *scheme != "https") || !host || host->empty())
    return std::nullopt;
  const std::string authority_start = *scheme + "://";
  if (ascii_lower(url.substr(0, authority_start.size())) != authority_start ||
      url.size() == authority_start.size() || url[authority_start.size()] == '/')
    return std::nullopt;
  std::string base = url;
  while (!base.empty() && base.back() == '/') base.pop_back();
  std::string authority = *host;
  if (std::optional<std::string> port = url_part(parsed.get(), CURLUPART_PORT))
    authority += ":" + *port;
  return BaseUrl{std::move(base), is_loopback_host(*host), is_google_host(*host),
                 std::move(authority)};
}

std::string url_for_display(const std::string& url, const std::string& api_key) {
  init_curl_once();
  std::string shown = url;
  UrlHandle parsed(curl_url());
  if (parsed && curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
      url_part(parsed.get(), CURLUPART_PASSWORD) &&
      curl_url_set(parsed.get(), CURLUPART_PASSWORD, nullptr, 0) == CURLUE_OK) {
    if (std::optional<std::string> without = url_part(parsed.get(), CURLUPART_URL))
      shown = *without;
  }
  return scrub_key(std::move(shown), api_key);
}

struct Transport::Impl {
  TransportOptions opt;
  std::stop_token stop;
  EasyHandle easy;
  MultiHandle multi;
  char error_buffer[CURL_ERROR_SIZE] = {};
  std::size_t rate_limited = 0;
  // Declared last, so it is gone before the handles it wakes.
  std::optional<std::stop_callback<WakeTransfer>> wake;

  Impl(TransportOptions options, std::stop_token stop_token)
      : opt(std::move(options)), stop(std::move(stop_token)) {
    opt.words.api_key = opt.api_key;
    init_curl_once();
    easy.reset(curl_easy_init());
    multi.reset(curl_multi_init());
    if (!easy || !multi) throw Failure(FailureCode::network_library);
    CURL* curl = easy.get();
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "KotrelSRTTranslator/" KOTREL_VERSION);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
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
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, abort_when_stopped);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &stop);
#if LIBCURL_VERSION_NUM >= 0x075700
    // A transfer stopped while a name lookup hangs leaves the lookup thread behind rather than
    // waiting for it.
    curl_easy_setopt(curl, CURLOPT_QUICK_EXIT, 1L);
#endif
    // A proxy from the environment has no business with a service on this machine.
    if (opt.no_proxy) curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    wake.emplace(stop, WakeTransfer{multi.get()});
  }

  // Runs the transfer set up on the easy handle through the multi handle, whose wait a stop
  // request interrupts at once (the progress callback alone may be called only once a second
  // while a transfer stalls). Throws Cancelled on a stop.
  CURLcode run_transfer() {
    if (CURLMcode added = curl_multi_add_handle(multi.get(), easy.get()); added != CURLM_OK)
      throw Failure({FailureCode::unreachable, opt.words.args({curl_multi_strerror(added)})},
                    FailureKind::unreachable);
    struct Detach {
      CURLM* multi;
      CURL* easy;
      ~Detach() { curl_multi_remove_handle(multi, easy); }
    } detach{multi.get(), easy.get()};
    for (;;) {
      int running = 0;
      CURLMcode mc = curl_multi_perform(multi.get(), &running);
      if (mc == CURLM_OK && running > 0)
        mc = curl_multi_poll(multi.get(), nullptr, 0, MAX_POLL_MS, nullptr);
      if (mc != CURLM_OK)
        throw Failure({FailureCode::unreachable, opt.words.args({curl_multi_strerror(mc)})},
                      FailureKind::unreachable);
      throw_if_stopped(stop);
      if (running == 0) break;
    }
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi.get(), &queued)) {
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy.get()) return msg->data.result;
    }
    return CURLE_GOT_NOTHING;  // libcurl always reports a finished transfer; never reached
  }

  HttpAnswer perform_once(const HttpRequest& request) {
    HttpAnswer answer;
    std::vector<std::string> lines;
    if (!opt.api_key.empty()) lines.push_back("X-Goog-Api-Key: " + opt.api_key);
    if (request.post) {
      lines.push_back("Content-Type: " + request.content_type);
      lines.push_back("Expect:");
    }
    HeaderList headers = header_list(lines, opt.words);

    CURL* curl = easy.get();
    // The handle outlives the request: it must not keep pointers into it.
    struct Forget {
      CURL* curl;
      ~Forget() {
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, nullptr);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
      }
    } forget{curl};
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    if (request.post) {
      curl_easy_setopt(curl, CURLOPT_POST, 1L);
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(request.body.size()));
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    } else {
      curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    error_buffer[0] = '\0';
    answer.code = run_transfer();
    if (answer.code == CURLE_ABORTED_BY_CALLBACK) throw Cancelled();
    if (answer.code != CURLE_OK) {
      answer.message = error_buffer[0] ? error_buffer : curl_easy_strerror(answer.code);
      return answer;
    }
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    curl_off_t retry_after = 0;
    if (curl_easy_getinfo(curl, CURLINFO_RETRY_AFTER, &retry_after) == CURLE_OK && retry_after > 0)
      answer.retry_after = std::chrono::seconds(retry_after);
    char* location = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
      answer.location = location;
    return answer;
  }

  Attempt try_once(const HttpRequest& request) {
    const auto start = std::chrono::steady_clock::now();
    HttpAnswer answer = perform_once(request);
    Attempt attempt;
    attempt.elapsed =
        std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
    attempt.status = answer.status;
    attempt.retry_after = answer.retry_after;
    if (answer.code != CURLE_OK) {
      attempt.failure = transfer_failure(opt.words, answer.code, answer.message);
    } else if (std::optional<RequestFailure> unreadable =
                   unreadable_answer(opt.words, answer.status, answer.body)) {
      attempt.failure = std::move(unreadable);
    } else if (answer.status < 200 || answer.status > 299) {
      attempt.failure = status_failure(opt.words, answer.status, answer.body, answer.location,
                                       answer.retry_after);
      // The Cloud API's rate limits come as 403s: they slow the job down as a 429 does. A block
      // page is no rate limit: the job goes on elsewhere at its pace.
      if ((answer.status == 429 || answer.status == 403) &&
          attempt.failure->kind == FailureKind::overloaded)
        ++rate_limited;
    }
    attempt.body = std::move(answer.body);
    return attempt;
  }

  std::string send(const HttpRequest& request, bool with_retries) {
    const int max_retries = with_retries ? opt.max_retries : 0;
    milliseconds waited{0};
    int timeouts = 0;
    for (int retry = 0;; ++retry) {
      throw_if_stopped(stop);
      Attempt attempt = try_once(request);
      if (!attempt.failure) return std::move(attempt.body);
      const RequestFailure& failure = *attempt.failure;
      if (failure.kind == FailureKind::timed_out) ++timeouts;
      const milliseconds delay =
          attempt.retry_after ? milliseconds(*attempt.retry_after)
                              : milliseconds(opt.first_retry_delay * (1LL << std::min(retry, 20)));
      // A service that asks for a longer wait than we retry within, or keeps failing past the
      // call's waiting budget, is down for now: the caller hears of it at once.
      const bool again = failure.retryable && retry < max_retries && timeouts < 2 &&
                         delay <= opt.max_retry_after && waited + delay <= opt.max_retry_wait;
      if (!again) throw Failure(failure.reason, failure.kind);
      waited += delay;
      if (opt.sleep) {
        opt.sleep(delay);
      } else {
        sleep_or_cancel(delay, stop);
      }
    }
  }
};

Transport::Transport(TransportOptions options, std::stop_token stop)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(stop))) {}

Transport::~Transport() = default;

std::string Transport::send(const HttpRequest& request, bool with_retries) {
  return impl_->send(request, with_retries);
}

Attempt Transport::try_once(const HttpRequest& request) {
  throw_if_stopped(impl_->stop);
  return impl_->try_once(request);
}

std::size_t Transport::rate_limited_answers() const {
  return impl_->rate_limited;
}

const ServiceWords& Transport::words() const {
  return impl_->opt.words;
}

}  // namespace kotrel::google
