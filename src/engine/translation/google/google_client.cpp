// The Google translation client: which backend and address, how texts are cut and grouped into
// requests and put back together, and the provider that creates clients.
#include "engine/translation/google/google_client.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "engine/cancellation.hpp"
#include "engine/text/text_split.hpp"
#include "engine/text/unicode_text.hpp"
#include "engine/translation/google/endpoint_chain.hpp"
#include "engine/translation/google/service_check.hpp"
#include "engine/translation/google/transport.hpp"
#include "engine/translation/google/wire_format.hpp"
#include "platform/environment.hpp"

namespace kotrel {

namespace {

std::size_t count_code_points(std::string_view s) {
  return static_cast<std::size_t>(std::count_if(
      s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// One piece of one input text, on its way through the requests.
struct PieceRef {
  std::size_t text_index;
  std::string text;
};

// The address asked for: the endpoint the user set, else Google's own for the service that the
// key (or its absence) chooses.
std::string requested_base_url(const GoogleClientOptions& o) {
  if (!o.base_url.empty()) return o.base_url;
  return o.api_key.empty() ? GOOGLE_WEB_BASE_URL : GOOGLE_CLOUD_BASE_URL;
}

void check_key(const std::string& api_key) {
  for (char c : api_key) {
    if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F)
      throw Failure({FailureCode::bad_key_characters, {API_KEY_ENV}});
  }
}

}  // namespace

namespace google {

ServiceChoice choose_service(const GoogleClientOptions& o) {
  check_key(o.api_key);
  ServiceChoice choice;
  choice.cloud = !o.api_key.empty();
  std::optional<BaseUrl> base = check_base_url(requested_base_url(o));
  if (!base) throw Failure({FailureCode::bad_endpoint_address, {ENDPOINT_ENV}});
  choice.base_url = base->url;
  choice.loopback = base->loopback;
  if (!base->google) choice.authority = base->authority;
  choice.name = english_service_name(GOOGLE_SERVICE_NAME, choice.authority);
  return choice;
}

TransportOptions transport_options(const GoogleClientOptions& o, const ServiceChoice& service) {
  TransportOptions t;
  t.api_key = o.api_key;
  t.no_proxy = service.loopback;
  static_cast<AttemptLimits&>(t) = o;
  t.words.authority = service.authority;
  if (!o.base_url.empty()) t.words.endpoint_variable = ENDPOINT_ENV;
  if (!o.api_key.empty()) t.words.key_variable = API_KEY_ENV;
  return t;
}

}  // namespace google

// One keyless endpoint as this client uses it.
struct EndpointState {
  const google::KeylessEndpoint* endpoint;
  std::string base;
  std::string rest_key;  // the endpoint at its address, as EndpointRest knows it
  int failures_in_a_row = 0;
  // List requests that failed in a row: after one, lists go without retries until one passes.
  int list_failures_in_a_row = 0;
  bool down = false;  // given up by this client
  std::optional<bool> list_works;
};

struct GoogleClient::Impl {
  GoogleClientOptions opt;
  std::string target;
  std::stop_token stop;
  google::ServiceChoice service;
  bool cloud;
  google::Transport transport;
  std::shared_ptr<google::EndpointRest> rest;
  std::vector<EndpointState> chain;
  bool any_blocked = false;
  bool told_start = false;
  std::optional<FailureReason> last_down_error;
  std::vector<std::string> notices;

  Impl(GoogleClientOptions options, std::string target_code, std::stop_token stop_token)
      : opt(std::move(options)),
        target(std::move(target_code)),
        stop(std::move(stop_token)),
        service(google::choose_service(opt)),
        cloud(service.cloud),
        transport(google::transport_options(opt, service), stop),
        rest(opt.endpoint_rest ? opt.endpoint_rest : google::EndpointRest::process()) {
    if (cloud) return;
    for (const auto& endpoint : google::keyless_endpoints()) {
      std::string base =
          opt.base_url.empty() ? std::string(endpoint.default_base) : service.base_url;
      std::string key = std::string(endpoint.client) + " " + base;
      chain.push_back({&endpoint, std::move(base), std::move(key), 0, 0, false, std::nullopt});
    }
  }

  // Runs a parser, naming the service this client talks to in its complaint.
  template <typename Parse>
  auto parsed(Parse&& parse) {
    try {
      return parse();
    } catch (const Failure& wrong) {
      throw Failure(google::unexpected_answer(transport.words(), wrong.reason()),
                    FailureKind::bad_answer);
    }
  }

  std::string client_names() const {
    std::string names;
    for (const auto& e : chain)
      names += (names.empty() ? "" : ", ") + std::string(e.endpoint->client);
    return names;
  }

  // The first endpoint neither given up by this client nor resting; when all rest, the first not
  // given up here (a block may have lifted: one request each tells).
  std::optional<std::size_t> pick() const {
    for (std::size_t i = 0; i < chain.size(); ++i)
      if (!chain[i].down && !rest->resting(chain[i].rest_key)) return i;
    for (std::size_t i = 0; i < chain.size(); ++i)
      if (!chain[i].down) return i;
    return std::nullopt;
  }

  Failure exhausted() const {
    const google::ServiceWords& words = transport.words();
    if (any_blocked)
      return Failure({FailureCode::all_ways_blocked, words.args({client_names(), API_KEY_ENV})},
                     FailureKind::exhausted);
    return Failure(
        with_cause({FailureCode::no_way_works, words.args({client_names()})},
                   last_down_error.value_or(FailureReason{FailureCode::unclassified, {""}})),
        FailureKind::exhausted);
  }

  // Counts a failed request against its endpoint. True when the endpoint is given up, and the
  // request goes to the next one; false when the failure is the caller's to handle.
  bool give_up_on(std::size_t at, const Failure& error) {
    EndpointState& e = chain[at];
    switch (error.kind()) {
      case FailureKind::blocked:
      case FailureKind::unreachable:
      case FailureKind::timed_out:
        break;
      case FailureKind::overloaded:
      case FailureKind::refusing:
      case FailureKind::unreadable:
        if (++e.failures_in_a_row < google::ENDPOINT_FAILURES_TO_SWITCH) return false;
        break;
      default:
        return false;
    }
    e.down = true;
    rest->start(e.rest_key);
    last_down_error = error.reason();
    const bool blocked = error.kind() == FailureKind::blocked;
    any_blocked = any_blocked || blocked;
    if (std::optional<std::size_t> next = pick()) {
      const std::string name = google::sentence_start(transport.words().name());
      const std::string from = "client " + std::string(e.endpoint->client);
      const std::string to = "client " + std::string(chain[*next].endpoint->client);
      notices.push_back(blocked ? name + " is blocking requests from this network (" + from +
                                      "); continuing with " + to + "."
                                : name + " failed on " + from + " (" + error.what() +
                                      "); continuing with " + to + ".");
    }
    return true;
  }

  // Runs `call` on the endpoints in turn until one answers or the failure is not the endpoint's.
  template <typename Call>
  auto on_chain(Call&& call) {
    for (;;) {
      std::optional<std::size_t> at = pick();
      if (!at) throw exhausted();
      if (*at > 0 && !told_start) {
        notices.push_back(
            "Client " + std::string(chain[0].endpoint->client) + " was blocked or down less than " +
            std::to_string(google::ENDPOINT_REST.count()) + " minutes ago; starting with client " +
            std::string(chain[*at].endpoint->client) + ".");
      }
      told_start = true;
      try {
        auto out = call(chain[*at]);
        chain[*at].failures_in_a_row = 0;
        return out;
      } catch (const Failure& error) {
        if (!give_up_on(*at, error)) throw;
      }
    }
  }

  std::string keyless_single(EndpointState& e, const std::string& text) {
    const std::string body = transport.send(
        e.endpoint->single_request(e.base, target, text, opt.max_url_length, opt.source),
        e.failures_in_a_row == 0);
    return google::decode_character_references(
        parsed([&] { return e.endpoint->parse_single(body); }), text);
  }

  std::vector<std::string> keyless_one_by_one(EndpointState& e,
                                              const std::vector<std::string>& texts) {
    std::vector<std::string> out;
    out.reserve(texts.size());
    for (const auto& text : texts) out.push_back(keyless_single(e, text));
    return out;
  }

  std::vector<std::string> keyless_list(EndpointState& e, const std::vector<std::string>& texts) {
    const bool unproven = e.endpoint->list_needs_proof && e.list_works != true;
    if (unproven && (e.list_works == false || texts.size() == 1))
      return keyless_one_by_one(e, texts);
    std::vector<std::string> out;
    try {
      // A list request that failed is not retried until one passes: when only lists fail, each
      // would spend its retry waits for nothing.
      const std::string body =
          transport.send(e.endpoint->list_request(e.base, target, texts, opt.source),
                         e.failures_in_a_row == 0 && e.list_failures_in_a_row == 0);
      out = parsed([&] { return e.endpoint->parse_list(body, texts.size()); });
    } catch (const Failure& error) {
      // An endpoint that does not answer lists text for text, or refuses them, gets one text per
      // request: its single requests tell whether it works at all.
      if (unproven &&
          (error.kind() == FailureKind::bad_answer || error.kind() == FailureKind::rejected ||
           error.kind() == FailureKind::refusing)) {
        e.list_works = false;
        return keyless_one_by_one(e, texts);
      }
      ++e.list_failures_in_a_row;
      throw;
    }
    e.list_works = true;
    e.list_failures_in_a_row = 0;
    for (std::size_t i = 0; i < out.size(); ++i)
      out[i] = google::decode_character_references(std::move(out[i]), texts[i]);
    return out;
  }

  // One request for several texts, to the Cloud API or the keyless endpoints.
  std::vector<std::string> list(const std::vector<std::string>& texts) {
    if (!cloud) return on_chain([&](EndpointState& e) { return keyless_list(e, texts); });
    const std::string body = transport.send(
        google::cloud_translate_request(service.base_url, target, texts, opt.source));
    std::vector<std::string> out =
        parsed([&] { return google::parse_cloud_answer(body, texts.size()); });
    for (std::size_t i = 0; i < out.size(); ++i)
      out[i] = google::decode_character_references(std::move(out[i]), texts[i]);
    return out;
  }

  // Groups pieces into requests that stay under the size limits, keeping their order.
  std::vector<std::vector<std::string>> chunk(const std::vector<PieceRef>& pieces) const {
    std::vector<std::vector<std::string>> chunks;
    std::size_t chars = 0;
    for (const auto& piece : pieces) {
      std::size_t n = count_code_points(piece.text);
      bool full = !chunks.empty() && (chars + n > opt.max_request_chars ||
                                      (cloud && chunks.back().size() >= opt.max_cloud_texts));
      if (chunks.empty() || full) {
        chunks.emplace_back();
        chars = 0;
      }
      chunks.back().push_back(piece.text);
      chars += n;
    }
    return chunks;
  }

  std::vector<std::string> translate_list(const std::vector<std::string>& texts) {
    throw_if_stopped(stop);
    std::vector<std::string> results(texts.size());
    std::vector<PieceRef> pieces;
    std::vector<std::string> joiners;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (is_ascii_blank(texts[i])) {
        results[i] = texts[i];
        continue;
      }
      for (auto& piece : split_long_text(texts[i], opt.max_request_chars)) {
        pieces.push_back({i, std::move(piece.text)});
        joiners.push_back(std::move(piece.joiner));
      }
    }
    std::size_t next = 0;
    for (const auto& group : chunk(pieces)) {
      std::vector<std::string> out = list(group);
      for (auto& translated : out) {
        results[pieces[next].text_index] += translated + joiners[next];
        ++next;
      }
    }
    return results;
  }

  std::string translate_text(const std::string& text) {
    throw_if_stopped(stop);
    if (is_ascii_blank(text)) return text;
    if (cloud) return translate_list({text}).front();
    std::string out;
    for (const auto& piece : split_long_text(text, opt.max_request_chars))
      out +=
          on_chain([&](EndpointState& e) { return keyless_single(e, piece.text); }) + piece.joiner;
    return out;
  }

  LanguageList list_languages() {
    throw_if_stopped(stop);
    if (!cloud) return google_web_languages();
    std::string body = transport.send(google::cloud_languages_request(service.base_url));
    return parsed([&] { return google::parse_cloud_languages(body); });
  }
};

GoogleClient::GoogleClient(GoogleClientOptions options, std::string target, std::stop_token stop)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(target), std::move(stop))) {}

GoogleClient::~GoogleClient() = default;

LanguageList GoogleClient::list_languages() {
  return impl_->list_languages();
}

std::vector<std::string> GoogleClient::translate_list(const std::vector<std::string>& texts) {
  return impl_->translate_list(texts);
}

std::string GoogleClient::translate_text(const std::string& text) {
  return impl_->translate_text(text);
}

std::size_t GoogleClient::rate_limited_answers() const {
  return impl_->transport.rate_limited_answers();
}

std::vector<std::string> GoogleClient::take_notices() {
  return std::exchange(impl_->notices, {});
}

// ---------------------------------------------------------------------------------------------
// Provider

std::string GoogleClientProvider::service_identity() const {
  const bool cloud = !options_.api_key.empty();
  std::string base = requested_base_url(options_);
  // "http://host/" and "http://host" are one service.
  if (std::optional<google::BaseUrl> checked = google::check_base_url(base)) base = checked->url;
  return (cloud ? "google-cloud-v2 " : "google-web ") + base;
}

std::unique_ptr<TranslationClient> GoogleClientProvider::create_default() const {
  // The window waits for this list at start; a stalling service must not hold it for minutes.
  GoogleClientOptions o = options_;
  o.max_retries = 0;
  o.request_timeout = std::min(o.request_timeout, o.language_list_timeout);
  o.connect_timeout = std::min(o.connect_timeout, o.language_list_timeout);
  return std::make_unique<GoogleClient>(std::move(o), "en");
}

std::unique_ptr<TranslationClient> GoogleClientProvider::create(const std::string& source,
                                                                const std::string& target,
                                                                std::stop_token stop) const {
  GoogleClientOptions o = options_;
  o.source = source;
  return std::make_unique<GoogleClient>(std::move(o), target, std::move(stop));
}

ServiceCheckReport GoogleClientProvider::check_service(const std::string& target,
                                                       std::stop_token stop,
                                                       const ServiceCheckObserver& observer) const {
  return google::check_service(options_, target, std::move(stop), observer);
}

GoogleClientOptions google_options_from_environment() {
  GoogleClientOptions options;
  if (const auto key = platform::environment_variable(API_KEY_ENV))
    options.api_key = trim_ascii_spaces(*key);
  if (const auto endpoint = platform::environment_variable(ENDPOINT_ENV))
    options.base_url = trim_ascii_spaces(*endpoint);
  return options;
}

std::unique_ptr<TranslationClientProvider> make_default_provider() {
  return std::make_unique<GoogleClientProvider>(google_options_from_environment());
}

}  // namespace kotrel
