// The interface texts in English, Vietnamese and Chinese (plain C++ data, no Qt).
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kotrel {

using TextTable = std::map<std::string, std::string, std::less<>>;
using LanguageTable = std::map<std::string, TextTable, std::less<>>;

// Interface language -> text key -> text; the same keys in every language.
extern const LanguageTable LANGUAGES;
// The interface languages in selector order (settings/interface_languages.hpp).
extern const std::vector<std::string> INTERFACE_LANGUAGES;

// The text of `key` in `language`; both must exist.
const std::string& ui_text(std::string_view language, std::string_view key);
// `language` when it is a key of LANGUAGES, otherwise "English" (used by apply_language).
std::string_view effective_language(std::string_view language);

}  // namespace kotrel
