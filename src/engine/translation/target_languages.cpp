#include "engine/translation/target_languages.hpp"

#include <map>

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

std::string title_case(std::string_view name) {
  if (!is_valid_utf8(name)) throw TranslationError("language name is not valid UTF-8");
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

TargetCatalogue get_all_target_languages(const TranslationClientProvider& provider) {
  try {
    if (!provider.available()) return fallback_target_languages();
    auto client = provider.create_default();
    LanguageList languages = client->list_languages();

    // std::string compares bytes, and UTF-8 byte order is code-point order. Assigning keeps the
    // later of two entries with the same label.
    std::map<std::string, TargetLanguage> by_label;
    for (const auto& [name, code] : languages) {
      if (!is_valid_utf8(code)) throw TranslationError("language code is not valid UTF-8");
      std::string suffix;
      for (char ch : code)
        if (ch != '-') suffix += ch;
      by_label[target_label(name, code)] = TargetLanguage{code, to_lower(suffix)};
    }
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
