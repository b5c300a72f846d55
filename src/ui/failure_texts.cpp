/*
 * Looks up a failure's texts in one language's table for describe, passing nullopt for a key the
 * table lacks.
 */
#include "ui/failure_texts.hpp"

#include "ui/interface_texts.hpp"

namespace kotrel {

std::string failure_text(std::string_view language, const FailureReason& reason) {
  // effective_language returns a name that has a table, so find cannot miss here and its result is
  // dereferenced unchecked.
  const TextTable& table = LANGUAGES.find(effective_language(language))->second;
  return describe(reason, [&table](std::string_view key) -> std::optional<std::string> {
    const auto found = table.find(key);
    if (found == table.end()) return std::nullopt;
    return found->second;
  });
}

}  // namespace kotrel
