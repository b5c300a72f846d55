// kotrel-srt-translate --check-service against the fake service on 127.0.0.1: what it prints for
// a working, a refusing, a garbling and a stalled service, and its exit status.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#if defined(KOTREL_WITH_TRANSLATOR)

#include <cstdlib>
#include <optional>
#include <sstream>

#include "cli/cli.hpp"
#include "cli/service_check.hpp"
#include "engine/cancellation.hpp"
#include "engine/translation/google/google_client.hpp"
#include "support/fake_client.hpp"
#include "support/fake_server.hpp"
#include "version.hpp"

namespace kotrel::cli {
namespace {

using namespace std::chrono_literals;
using test::FakeServer;
using test::Fault;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

// A run of digits: GoogleTest's own regular expressions (Windows) know no bracket expressions, and
// POSIX ones no \d.
#ifdef GTEST_USES_SIMPLE_RE
const std::string DIGITS = "\\d+";
#else
const std::string DIGITS = "[0-9]+";
#endif

// The fixture's fake server is built with this value, so a request carrying it is accepted. The
// key tests also search the printed report for it, which is why it is a long, distinctive string.
const std::string KEY = "AIzaSyCheckKey-0123456789";

// Each test gets a fresh server and an empty output stream, so request counts and reports never
// carry over from one test to the next. Within a test the server's request log keeps growing
// across calls of check().
class ServiceCheck : public ::testing::Test {
 protected:
  ServiceCheck() : server(KEY) {}

  // Returns the exit status and leaves the report in out. The stream is emptied first, so after a
  // second call in the same test the assertions see the second report alone. An empty api_key
  // selects the keyless requests.
  int check(const std::string& api_key = "", std::chrono::milliseconds timeout = 5s) {
    GoogleClientOptions o;
    o.base_url = server.base_url();
    o.api_key = api_key;
    o.request_timeout = timeout;
    out.str("");
    return check_service(GoogleClientProvider(o), "vi", out);
  }
  std::string address() const { return server.base_url(); }

  FakeServer server;
  std::ostringstream out;
};

TEST_F(ServiceCheck, AWorkingKeylessServiceShowsBothRequestsAndExits0) {
  EXPECT_EQ(check(), 0);
  const std::string host = address().substr(7);
  // The header is compared exactly, up to the first numbered request. If that request were
  // missing, find() would give npos, substr() would return the whole output and the comparison
  // would fail.
  EXPECT_EQ(out.str().substr(0, out.str().find("1. gtx: one text")),
            std::string("kotrel-srt-translate ") + KOTREL_VERSION +
                ": checking the translation service\n"
                "service: the translation server at " +
                host + ", keyless requests\naddress: " + address() +
                " (from KOTREL_TRANSLATE_ENDPOINT)\ntarget:  vi\n");
  const std::string report = out.str();
  // The sample text appears percent-encoded as it goes into the URL: the space as %20, the comma
  // as %2C, the question mark as %3F.
  EXPECT_THAT(report, HasSubstr("1. gtx: one text\n  request: GET " + address() +
                                "/translate_a/single?client=gtx&sl=auto&tl=vi&dt=t&q=Good%20morning"
                                "%2C%20how%20are%20you%3F\n  status:  HTTP 200\n"));
  EXPECT_THAT(report, HasSubstr("  answer:  recognised: \"vi:GOOD MORNING, HOW ARE YOU?\"\n"
                                "  verdict: works\n"));
  // A batch puts its texts into the POST body as repeated q fields, in order, while the client and
  // the languages stay in the URL.
  EXPECT_THAT(report, HasSubstr("2. gtx: a batch of two texts\n  request: POST " + address() +
                                "/translate_a/t?client=gtx&sl=auto&tl=vi&dt=t\n"
                                "  body:    q=Good%20morning&q=Thank%20you%20very%20much\n"
                                "  status:  HTTP 200\n"));
  // The duration differs from run to run, so the pattern checks its shape and not its value.
  EXPECT_THAT(report, ContainsRegex("time:    " + DIGITS + " ms\n"));
  EXPECT_THAT(
      report,
      HasSubstr("  answer:  recognised: \"vi:GOOD MORNING\", \"vi:THANK YOU VERY MUCH\"\n"));
  EXPECT_THAT(report, HasSubstr("3. dict-chrome-ex: one text\n  request: GET " + address() +
                                "/translate_a/t?client=dict-chrome-ex&sl=auto&tl=vi&q=Good%20"
                                "morning%2C%20how%20are%20you%3F\n"));
  EXPECT_THAT(report,
              HasSubstr("4. dict-chrome-ex: a batch of two texts\n  request: POST " + address() +
                        "/translate_a/t?client=dict-chrome-ex&sl=auto&tl=vi\n"));
  EXPECT_THAT(report, HasSubstr("5. at: one text\n  request: GET " + address() +
                                "/translate_a/single?client=at&sl=auto&tl=vi&dt=t&q=Good%20"));
  EXPECT_THAT(report, testing::EndsWith("result:  every request works.\n"));
  // Three clients (gtx, dict-chrome-ex, at) with two requests each, one text and a batch, make 6.
  EXPECT_EQ(server.request_count(), 6u);
}

TEST_F(ServiceCheck, ABlockedGtxIsShownAsBlockedAndTheNextEndpointStillCounts) {
  // Blocking one client fails 2 of the 6 requests. The remaining 4 work, and that is enough for
  // exit status 0.
  server.block_client("gtx");
  EXPECT_EQ(check(), 0);
  const std::string report = out.str();
  EXPECT_THAT(report, HasSubstr("  status:  HTTP 429\n"));
  EXPECT_THAT(report, HasSubstr("is blocking requests from this network (HTTP 429): it answered "
                                "with its unusual-traffic page.\n"));
  EXPECT_THAT(report, HasSubstr("  verdict: blocked\n"));
  EXPECT_THAT(report, testing::EndsWith(
                          "result:  translation works (dict-chrome-ex: one text, dict-chrome-ex: "
                          "a batch of two texts, at: one text, at: a batch of two texts); these do "
                          "not: gtx: one text, gtx: a batch of two texts. Include this output when "
                          "you report a translation problem.\n"));

  // Now all the clients are blocked, so the status becomes 1 and the result line gives advice on
  // the block instead of a list of what works.
  server.block_client("*");
  EXPECT_EQ(check(), 1);
  EXPECT_THAT(out.str(), HasSubstr("result:  no request works. Google is blocking requests from "
                                   "this network: wait a while (such a block lasts minutes to "
                                   "hours), try another network, or set KOTREL_GOOGLE_API_KEY"));
}

TEST_F(ServiceCheck, TheKeyedServiceIsCheckedWithoutShowingTheKey) {
  EXPECT_EQ(check(KEY), 0);
  const std::string report = out.str();
  EXPECT_THAT(report, HasSubstr("Cloud Translation API v2 with the key in KOTREL_GOOGLE_API_KEY"));
  EXPECT_THAT(report, HasSubstr("request: POST " + address() + "/language/translate/v2\n"));
  EXPECT_THAT(report, HasSubstr("answer:  recognised: \"vi:GOOD MORNING\""));
  EXPECT_THAT(report, Not(HasSubstr(KEY)));
  // The key travels in a header, so the printed request line can show the full URL without
  // revealing it. This loop has to run before the check with the wrong key, whose requests would
  // carry a different header.
  for (const auto& r : server.requests()) EXPECT_EQ(r.header("x-goog-api-key"), KEY);

  // A refused key: its message is shown, the key is not.
  EXPECT_EQ(check("AIzaWrong-" + KEY), 1);
  EXPECT_THAT(out.str(), HasSubstr("status:  HTTP 400\n"));
  EXPECT_THAT(out.str(), HasSubstr("API key not valid"));
  // The refused key ends in KEY, so this search would also find the wrong key if it were printed
  // whole.
  EXPECT_THAT(out.str(), Not(HasSubstr(KEY)));
}

TEST_F(ServiceCheck, ARefusingServiceIsShownOnceWithoutRetriesAndExits1) {
  // The outage lasts until end_outage(), so all six requests of this check get the error.
  server.start_outage(Fault::server_error);
  EXPECT_EQ(check(), 1);
  const std::string report = out.str();
  EXPECT_THAT(report, HasSubstr("  status:  HTTP 500\n"));
  EXPECT_THAT(report,
              HasSubstr("  answer:  not usable: The translation server at " + address().substr(7) +
                        " failed with a server error (HTTP 500). Wait a while and try "
                        "again.\n  body:    <html><body>Error 500"));
  EXPECT_THAT(report, HasSubstr("result:  no request works. Include this output when you "
                                "report a translation problem.\n"));
  // Six requests for six checks: a retry after an HTTP 500 would raise the count.
  EXPECT_EQ(server.request_count(), 6u);

  // Only gtx's batch fails: the report says which.
  server.end_outage();
  server.clear_requests();
  // The faults are used up in request order: none lets gtx's single text through, and
  // malformed_json then hits gtx's batch. Changing the order of the checks would move the failure
  // to another request.
  server.fail_next(Fault::none);
  server.fail_next(Fault::malformed_json);
  EXPECT_EQ(check(), 0);
  EXPECT_THAT(out.str(), HasSubstr("  status:  HTTP 200\n  time:"));
  // The status was HTTP 200, so the verdict depends on whether the answer can be parsed. The body
  // is shown as received, broken off in the middle of a string.
  EXPECT_THAT(out.str(), HasSubstr("  answer:  not recognised: the answer is not valid JSON\n"
                                   "  body:    [[[\"half an answ\n  verdict: failed\n"));
  // The full stop right after the name proves that no other request is listed as failing.
  EXPECT_THAT(out.str(), HasSubstr("these do not: gtx: a batch of two texts."));
}

TEST_F(ServiceCheck, NoAnswerIsShownAsSuch) {
  // Nothing listens at the address.
  GoogleClientOptions o;
  {
    // The inner scope destroys this server before the check runs, leaving an address that was
    // valid but has no listener.
    FakeServer gone;
    o.base_url = gone.base_url();
  }
  EXPECT_EQ(check_service(GoogleClientProvider(o), "vi", out), 1);
  EXPECT_THAT(out.str(), HasSubstr("  status:  no answer\n"));
  EXPECT_THAT(out.str(), HasSubstr("  answer:  not usable: Could not reach the translation server "
                                   "at 127.0.0.1:"));

  // A service that takes the connection and never answers: each request waits its timeout.
  server.start_outage(Fault::stall);
  // The short timeout keeps the test quick: six stalled requests in turn take about 1.8 s, against
  // 30 s with the default of 5 s.
  EXPECT_EQ(check("", 300ms), 1);
  EXPECT_THAT(out.str(), ContainsRegex("status:  no answer\n  time:    " + DIGITS +
                                       " ms\n  answer:  not "
                                       "usable: Could not reach .*timed out"));
  // The first check went to the other server, so this count covers the stalled run alone and shows
  // that a timeout is not retried either.
  EXPECT_EQ(server.request_count(), 6u);
}

TEST_F(ServiceCheck, AStopEndsTheCheck) {
  std::stop_source stop;
  stop.request_stop();
  GoogleClientOptions o;
  o.base_url = server.base_url();
  // The stop is requested before the call, so the check must notice it ahead of its first request.
  // It ends with an exception, not with an exit status.
  EXPECT_THROW(check_service(GoogleClientProvider(o), "vi", out, stop.get_token()), Cancelled);
  EXPECT_EQ(server.request_count(), 0u);
}

// The command checks the service of the provider it is given (the product's names it by its
// environment: see cli_end_to_end_test), and sends it no translation job.
TEST_F(ServiceCheck, TheCommandChecksItsProvidersService) {
  GoogleClientOptions o;
  o.base_url = server.base_url();
  const GoogleClientProvider provider(o);
  std::ostringstream cmd_out, cmd_err;
  // The language is given by name here; the report below shows it resolved to the code en.
  EXPECT_EQ(run_cli({"--check-service", "-t", "english"}, provider, cmd_out, cmd_err), 0);
  EXPECT_THAT(cmd_out.str(), HasSubstr("address: " + address() + " (from " + ENDPOINT_ENV + ")\n"));
  EXPECT_THAT(cmd_out.str(), HasSubstr("target:  en\n"));
  EXPECT_THAT(cmd_out.str(), HasSubstr("result:  every request works.\n"));
  EXPECT_EQ(cmd_err.str(), "");

  test::FakeProvider scripted;
  // cmd_out still holds the first report, so the next assertion looks for a substring that the
  // earlier run did not print.
  EXPECT_EQ(run_cli({"--check-service"}, scripted, cmd_out, cmd_err), 1);
  EXPECT_THAT(cmd_out.str(), HasSubstr("service: not usable: this translation service has no "
                                       "self-check\nresult:  the service cannot be checked.\n"));
  EXPECT_TRUE(scripted.script().created.empty()) << "the check is no translation job";

  // Input files contradict the option, so this is a usage error with its own exit status, and its
  // message goes to the error stream.
  EXPECT_EQ(run_cli({"--check-service", "movie.srt"}, provider, cmd_out, cmd_err), EXIT_USAGE);
  EXPECT_THAT(cmd_err.str(), HasSubstr("--check-service takes no input files"));
}

}  // namespace
}  // namespace kotrel::cli

#else

#include <sstream>

#include "cli/cli.hpp"
#include "support/fake_client.hpp"

namespace kotrel::cli {
namespace {

// Built when KOTREL_WITH_TRANSLATOR is not defined. The provider reports itself unavailable, and
// the command must explain that on standard output and return 1. The text is compared whole, so no
// report header may precede it.
TEST(ServiceCheckWithoutClient, SaysThereIsNothingToCheckAndExits1) {
  test::FakeProvider provider;
  provider.script().available = false;
  std::ostringstream out, err;
  EXPECT_EQ(run_cli({"--check-service"}, provider, out, err), 1);
  EXPECT_EQ(out.str(),
            "The translation client is not available in this build: there is no service to "
            "check.\n");
}

}  // namespace
}  // namespace kotrel::cli

#endif
