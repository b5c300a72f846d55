// The --check-service self-check (google/service_check.hpp) printed: for every way the program
// would translate, one single-text request and one two-text batch, each shown with its URL (never
// the API key), its HTTP status, its time, whether its answer had a shape the client knows, and a
// verdict (works, blocked, failed), for a user to put in a report.
#pragma once

#include <ostream>
#include <stop_token>
#include <string>

namespace kotrel {
struct GoogleClientOptions;
}  // namespace kotrel

namespace kotrel::cli {

// Checks the service that clients with `options` use, translating into `target`, and prints the
// report on `out`. Each request is sent once, without retries. Returns 0 when at least one way to
// translate works, 1 otherwise; throws Cancelled once `stop` is requested.
int check_service(const GoogleClientOptions& options, const std::string& target, std::ostream& out,
                  std::stop_token stop = {});

// The same for the service that this build and its environment use (KOTREL_GOOGLE_API_KEY,
// KOTREL_TRANSLATE_ENDPOINT). A build without the translation client says so and returns 1.
int check_configured_service(const std::string& target, std::ostream& out, std::stop_token stop);

}  // namespace kotrel::cli
