#include "ui/failure_texts.hpp"

#include "ui/interface_texts.hpp"

namespace kotrel {

namespace {

// The service argument: a server's address, empty for Google Translate.
bool names_service(FailureCode code) {
  switch (code) {
    case FailureCode::service_blocked:
    case FailureCode::all_ways_blocked:
    case FailureCode::no_way_works:
    case FailureCode::quota_used_up:
    case FailureCode::key_refused:
    case FailureCode::unreachable:
    case FailureCode::timed_out:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string fill_placeholders(std::string_view text, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (text[i] == '%' && next >= '1' && next <= '9') {
      const auto n = static_cast<std::size_t>(next - '1');
      if (n < args.size()) {
        out += args[n];
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string failure_text(std::string_view language, const FailureReason& reason) {
  const std::string_view lang = effective_language(language);
  const TextTable& table = LANGUAGES.find(lang)->second;
  const auto found = table.find("fail_" + std::string(failure_code_name(reason.code)));
  if (reason.code == FailureCode::unclassified || found == table.end()) return reason.description;

  std::vector<std::string> args = reason.args;
  if (names_service(reason.code) && !args.empty())
    args[0] = args[0].empty() ? ui_text(lang, "service_google")
                              : fill_placeholders(ui_text(lang, "service_server"), {args[0]});
  if (reason.cause) args.push_back(failure_text(lang, *reason.cause));
  std::string text = fill_placeholders(found->second, args);
  // A sentence may begin with a service named in lower case ("the translation server at ...").
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 32);
  return text;
}

}  // namespace kotrel
