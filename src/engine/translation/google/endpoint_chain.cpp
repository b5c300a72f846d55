#include "engine/translation/google/endpoint_chain.hpp"

namespace kotrel::google {

namespace {

std::string parse_gtx_single(std::string_view body) {
  return parse_single_answer(body);
}

std::string parse_dict_chrome_single(std::string_view body) {
  return parse_dict_chrome_answer(body, 1).front();
}

}  // namespace

const std::vector<KeylessEndpoint>& keyless_endpoints() {
  static const std::vector<KeylessEndpoint> endpoints = {
      {"gtx", "https://translate.googleapis.com", keyless_single_request, keyless_list_request,
       parse_list_answer, parse_gtx_single, false},
      {"dict-chrome-ex", "https://clients5.google.com", dict_chrome_single_request,
       dict_chrome_list_request, parse_dict_chrome_answer, parse_dict_chrome_single, true},
      {"at", "https://translate.googleapis.com", at_single_request, at_list_request,
       parse_list_answer, parse_gtx_single, true},
  };
  return endpoints;
}

EndpointRest::EndpointRest(Clock clock) : clock_(std::move(clock)) {}

std::chrono::steady_clock::time_point EndpointRest::now() const {
  return clock_ ? clock_() : std::chrono::steady_clock::now();
}

void EndpointRest::start(const std::string& key) {
  const auto until = now() + ENDPOINT_REST;
  std::lock_guard lock(mutex_);
  until_[key] = until;
}

bool EndpointRest::resting(const std::string& key) const {
  const auto at = now();
  std::lock_guard lock(mutex_);
  auto it = until_.find(key);
  return it != until_.end() && at < it->second;
}

const std::shared_ptr<EndpointRest>& EndpointRest::process() {
  static const std::shared_ptr<EndpointRest> shared = std::make_shared<EndpointRest>();
  return shared;
}

}  // namespace kotrel::google
