// The --check-service self-check printed: for every way the provider would translate, the
// requests it sends (engine/translation/service_check.hpp), each shown with its URL (never a
// secret), its HTTP status, its time, whether its answer had a shape the client knows, and a
// verdict (works, blocked, failed), for a user to put in a report.
#pragma once

#include <ostream>
#include <stop_token>
#include <string>

namespace kotrel {
class TranslationClientProvider;
}  // namespace kotrel

namespace kotrel::cli {

// Checks the service of `provider`, translating into `target`, and prints the report on `out`.
// Each request is sent once, without retries. Returns 0 when at least one request works (the
// program can translate), 1 otherwise, and 1 for a provider that is not available in this build;
// throws Cancelled once `stop` is requested.
int check_service(const TranslationClientProvider& provider, const std::string& target,
                  std::ostream& out, std::stop_token stop = {});

}  // namespace kotrel::cli
