// The transport under the Google client, against the in-process fake service: stopping a call
// mid-transfer, mid-wait and before it starts; what a failure description may show of the key;
// and a request whose headers cannot all be prepared.
#include <curl/curl.h>
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <stop_token>
#include <string>
#include <thread>

#include "engine/cancellation.hpp"
#include "engine/translation/google/google_client.hpp"
#include "support/error_of.hpp"
#include "support/fake_server.hpp"

namespace {
// Header lines starting with this are refused by the curl_slist_append below.
std::atomic<const char*> refused_header_prefix{nullptr};
}  // namespace

// Takes the place of libcurl's curl_slist_append for the engine code linked into this test
// program (the executable's own definition wins over the shared library's), and forwards to it
// unless told to refuse a line: then it fails as libcurl does when memory runs out.
extern "C" curl_slist* curl_slist_append(curl_slist* list, const char* line) {
  using Append = curl_slist* (*)(curl_slist*, const char*);
  static const auto libcurl_append =
      reinterpret_cast<Append>(dlsym(RTLD_NEXT, "curl_slist_append"));
  const char* prefix = refused_header_prefix.load();
  if (prefix && std::strncmp(line, prefix, std::strlen(prefix)) == 0) return nullptr;
  return libcurl_append(list, line);
}

namespace kotrel {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using std::chrono::steady_clock;
using test::FakeServer;
using test::Fault;
using testing::HasSubstr;
using testing::Not;

const std::string KEY = "AIzaSyTestKey-0123456789abcdef";
// Only keeps a broken test from hanging; how fast a stop takes effect is measured by
// BM_StopWhileRequestHangs in bench/bench_client.cpp.
constexpr auto HANG_GUARD = 5s;

using test::error_of;

class GoogleTransportTest : public testing::Test {
 protected:
  GoogleTransportTest() : server(KEY) {}

  GoogleClientOptions options(const std::string& api_key = "") {
    GoogleClientOptions o;
    o.base_url = server.base_url();
    o.api_key = api_key;
    // Long enough that only a stop can end the tests below in time.
    o.request_timeout = 10s;
    o.max_retries = 1;
    return o;
  }
  std::unique_ptr<TranslationClient> client(const GoogleClientOptions& o, std::stop_token stop) {
    return GoogleClientProvider(o).create("auto", "vi", std::move(stop));
  }

  // Requests a stop once the server has seen `requests` requests and a moment has passed, so
  // the client is by then waiting on the server or between attempts.
  std::jthread stop_after_request(std::stop_source source, std::size_t requests) {
    return std::jthread([this, source, requests](std::stop_token self) mutable {
      while (!self.stop_requested() && server.request_count() < requests)
        std::this_thread::sleep_for(1ms);
      std::this_thread::sleep_for(50ms);
      source.request_stop();
    });
  }

  FakeServer server;
};

TEST_F(GoogleTransportTest, StalledRequestEndsWithCancelledWhenStopped) {
  for (const std::string& key : {std::string(), KEY}) {
    SCOPED_TRACE(key.empty() ? "keyless" : "Cloud API");
    server.clear_requests();
    server.fail_next(Fault::stall);
    std::stop_source source;
    auto c = client(options(key), source.get_token());
    auto stopper = stop_after_request(source, 1);
    const auto start = steady_clock::now();
    EXPECT_THROW(c->translate_list({"x", "y"}), Cancelled);
    EXPECT_LT(steady_clock::now() - start, HANG_GUARD);
    EXPECT_EQ(server.request_count(), 1u) << "a stopped request is not tried again";
  }
}

TEST_F(GoogleTransportTest, StopDuringTheWaitBeforeARetryEndsTheWait) {
  server.fail_next(Fault::unavailable, 1, "20");  // Retry-After: 20 s
  std::stop_source source;
  auto c = client(options(), source.get_token());
  auto stopper = stop_after_request(source, 1);
  const auto start = steady_clock::now();
  EXPECT_THROW(c->translate_text("x"), Cancelled);
  EXPECT_LT(steady_clock::now() - start, HANG_GUARD);
  EXPECT_EQ(server.request_count(), 1u);

  // A wait of the caller's own that returns after a stop leads to no further attempt either.
  server.clear_requests();
  server.fail_next(Fault::unavailable);
  std::stop_source own_wait_source;
  auto o = options();
  o.sleep = [&](milliseconds) { own_wait_source.request_stop(); };
  EXPECT_THROW(client(o, own_wait_source.get_token())->translate_text("x"), Cancelled);
  EXPECT_EQ(server.request_count(), 1u);
}

TEST_F(GoogleTransportTest, StopRequestedBeforeACallSendsNothing) {
  std::stop_source source;
  source.request_stop();
  for (const std::string& key : {std::string(), KEY}) {
    SCOPED_TRACE(key.empty() ? "keyless" : "Cloud API");
    auto c = client(options(key), source.get_token());
    EXPECT_THROW(c->translate_text("x"), Cancelled);
    EXPECT_THROW(c->translate_list({"x", ""}), Cancelled);
    EXPECT_THROW(c->list_languages(), Cancelled);
  }
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(GoogleTransportTest, CutOfALongServiceMessageNeverLeavesPartOfTheKey) {
  // The message is cut at 300 bytes; the key starts just before, or right at, the cut.
  for (std::size_t key_at : {280u, 290u, 297u, 299u, 300u}) {
    SCOPED_TRACE(key_at);
    server.fail_next_with_error(
        400, std::string(key_at, 'x') + KEY + " is not valid. Please pass a valid API key.");
    std::string e = error_of([&] { client(options(KEY), {})->translate_text("x"); });
    EXPECT_THAT(e, HasSubstr(" refused the request: xxxx"));
    EXPECT_THAT(e, Not(HasSubstr(KEY.substr(0, 3))));
  }
}

TEST_F(GoogleTransportTest, RequestWhoseKeyHeaderCannotBePreparedIsNotSent) {
  refused_header_prefix = "X-Goog-Api-Key:";
  std::string e = error_of([&] { client(options(KEY), {})->translate_list({"x"}); });
  refused_header_prefix = nullptr;
  EXPECT_EQ(e, "Could not prepare the request to the translation server at " +
                   server.base_url().substr(std::string("http://").size()) + ".");
  EXPECT_EQ(server.request_count(), 0u);

  // The same client goes on once memory is back.
  auto c = client(options(KEY), {});
  refused_header_prefix = "Content-Type:";
  EXPECT_THROW(c->translate_list({"x"}), Failure);
  refused_header_prefix = nullptr;
  EXPECT_EQ(c->translate_list({"x"}), std::vector<std::string>{"vi:X"});
  EXPECT_EQ(server.request_count(), 1u);
}

}  // namespace
}  // namespace kotrel
