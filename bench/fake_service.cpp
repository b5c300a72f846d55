// The fake translation service as a program of its own, for measuring the command line at real
// timings against a service that is down: scripts/outage-figures.sh runs it.
//   fake_translation_service [none|500|429|429-hour|dropped|stall|gtx-blocked|all-blocked|
//                             lists-and-odd-texts]
// gtx-blocked: Google's "unusual traffic" page for every gtx request (dict-chrome-ex answers);
// all-blocked: the same for every keyless client; lists-and-odd-texts: HTTP 500 for requests of
// several texts and for single texts of an odd number of code points.
// Prints its base URL (http://127.0.0.1:<port>) on the first line, answers every request with
// the given fault until SIGINT or SIGTERM, then prints "requests: <count>" and
// "by client: gtx <count>, dict-chrome-ex <count>, at <count>" and ends.
#include <pthread.h>

#include <chrono>
#include <csignal>
#include <iostream>
#include <string>

#include "support/fake_server.hpp"

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "none";
  // Blocked before the server's threads start, so that only sigwait below receives them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  kotrel::test::FakeServer server;
  using kotrel::test::Fault;
  if (mode == "500") {
    server.start_outage(Fault::server_error);
  } else if (mode == "429") {
    server.start_outage(Fault::rate_limited);
  } else if (mode == "429-hour") {
    server.start_outage(Fault::rate_limited, "3600");
  } else if (mode == "dropped") {
    server.start_outage(Fault::close_connection);
  } else if (mode == "stall") {
    // Longer than any request timeout of the client: the answer never comes in time.
    server.set_stall_limit(std::chrono::minutes(10));
    server.start_outage(Fault::stall);
  } else if (mode == "gtx-blocked") {
    server.block_client("gtx");
  } else if (mode == "all-blocked") {
    server.block_client("*");
  } else if (mode == "lists-and-odd-texts") {
    server.fail_lists_and_odd_texts(true, true);
  } else if (mode != "none") {
    std::cerr << "unknown mode '" << mode
              << "' (none, 500, 429, 429-hour, dropped, stall, gtx-blocked, all-blocked, "
                 "lists-and-odd-texts)\n";
    return 2;
  }
  std::cout << server.base_url() << std::endl;

  int received = 0;
  sigwait(&signals, &received);
  std::cout << "requests: " << server.request_count() << std::endl;
  std::size_t gtx = 0, dict = 0, at = 0;
  for (const auto& r : server.requests()) {
    const auto client = r.values("client");
    if (client.size() != 1) continue;
    if (client[0] == "gtx") ++gtx;
    if (client[0] == "dict-chrome-ex") ++dict;
    if (client[0] == "at") ++at;
  }
  std::cout << "by client: gtx " << gtx << ", dict-chrome-ex " << dict << ", at " << at
            << std::endl;
  return 0;
}
