#include "engine/translation/target_languages.hpp"

#include <map>
#include <stdexcept>

#include "engine/text/unicode_text.hpp"
#include "engine/translation/translation_client.hpp"

namespace kotrel {

const CatalogueEntry* TargetCatalogue::find(std::string_view label) const noexcept {
  for (const auto& e : entries_)
    if (e.label == label) return &e;
  return nullptr;
}

TargetCatalogue fallback_target_languages() {
  return TargetCatalogue({
      {"Vietnamese (vi)", "vi", "vi"},
      {"English (en)", "en", "en"},
      {"Chinese (Simplified) (zh-CN)", "zh-CN", "zh"},
      {"Chinese (Traditional) (zh-TW)", "zh-TW", "zhtw"},
      {"Japanese (ja)", "ja", "ja"},
      {"Korean (ko)", "ko", "ko"},
      {"French (fr)", "fr", "fr"},
      {"German (de)", "de", "de"},
      {"Spanish (es)", "es", "es"},
      {"Russian (ru)", "ru", "ru"},
  });
}

namespace {

bool is_ascii_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_ascii_alnum(char c) {
  return is_ascii_letter(c) || (c >= '0' && c <= '9');
}

// A name from the service, valid UTF-8, without the C0 and C1 controls and DEL that could
// drive a terminal or break a log line.
std::string without_controls(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t pos = 0; pos < name.size();) {
    const char32_t c = next_code_point(name, pos);
    if (c >= 0x20 && (c < 0x7F || c > 0x9F)) append_utf8(out, c);
  }
  return out;
}

}  // namespace

bool looks_like_service_code(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_ascii_letter(text[i])) ++i;
  if (i < 2 || i > 3) return false;
  while (i < text.size()) {
    if (text[i++] != '-') return false;
    const std::size_t start = i;
    while (i < text.size() && is_ascii_alnum(text[i])) ++i;
    if (i == start || i - start > 8) return false;
  }
  return true;
}

std::string suffix_of_code(std::string_view code) {
  std::string suffix;
  for (char c : code)
    if (c != '-') suffix += ascii_lower(c);
  return suffix;
}

std::string title_case(std::string_view name) {
  if (!is_valid_utf8(name)) throw std::invalid_argument("language name is not valid UTF-8");
  std::string out;
  out.reserve(name.size());
  bool previous_cased = false;
  for (std::size_t pos = 0; pos < name.size();) {
    char32_t c = next_code_point(name, pos);
    out += previous_cased ? full_lower_case(c) : full_title_case(c);
    previous_cased = is_cased(c);
  }
  return out;
}

std::string target_label(std::string_view name, std::string_view code) {
  std::string label = title_case(name);
  label += " (";
  label += code;
  label += ")";
  return label;
}

TargetCatalogue get_all_target_languages(const TranslationClientProvider& provider,
                                         const std::function<void(const std::string&)>& log) {
  try {
    if (!provider.available()) return fallback_target_languages();
    auto client = provider.create_default();
    LanguageList languages = client->list_languages();

    // std::string compares bytes, and UTF-8 byte order is code-point order. Assigning keeps the
    // later of two entries with the same label.
    std::map<std::string, TargetLanguage> by_label;
    std::size_t dropped = 0;
    for (const auto& [name, code] : languages) {
      // The code becomes part of a file name and of requests: anything else in its place is not
      // a language the service could translate into.
      if (!looks_like_service_code(code)) {
        ++dropped;
        continue;
      }
      if (!is_valid_utf8(name)) throw std::invalid_argument("language name is not valid UTF-8");
      by_label[target_label(without_controls(name), code)] =
          TargetLanguage{code, suffix_of_code(code)};
    }
    if (dropped > 0 && log)
      log("The service's language list holds " + std::to_string(dropped) +
          (dropped == 1 ? " entry" : " entries") +
          " whose code is not a language code; left out of the target languages.");
    std::vector<CatalogueEntry> entries;
    entries.reserve(by_label.size());
    for (auto& [label, lang] : by_label)
      entries.push_back({label, std::move(lang.code), std::move(lang.suffix)});
    return TargetCatalogue(std::move(entries));
  } catch (...) {
    // A missing language list is no reason to stop the program: the built-in table will do.
    return fallback_target_languages();
  }
}

std::string default_target_label(const TargetCatalogue& catalogue, const std::string& saved_label) {
  if (!saved_label.empty() && catalogue.find(saved_label)) return saved_label;
  for (const auto& e : catalogue.entries())
    if (to_lower(e.label).find("vietnamese") != std::string::npos) return e.label;
  if (!catalogue.empty()) return catalogue.entries().front().label;
  return saved_label;
}

TargetLanguage lookup_target(const TargetCatalogue& catalogue, std::string_view label) {
  if (const CatalogueEntry* e = catalogue.find(label)) return {e->code, e->suffix};
  return {"vi", "vi"};
}

}  // namespace kotrel
