// The self-check of Google's translation service: one single-text request and one two-text batch
// to every way the program would translate (each keyless endpoint of the chain, or the Cloud API
// when a key is set), each sent once without retries, with what came of it. Nothing here shows
// the API key.
#pragma once

#include <stop_token>
#include <string>

#include "engine/translation/service_check.hpp"

namespace kotrel {
struct GoogleClientOptions;
}  // namespace kotrel

namespace kotrel::google {

// Runs the check, telling `observer` as it goes. Throws Cancelled once `stop` is requested.
ServiceCheckReport check_service(const GoogleClientOptions& options, const std::string& target,
                                 std::stop_token stop, const ServiceCheckObserver& observer = {});

}  // namespace kotrel::google
