// The target-language catalogue (label -> service code and file suffix) and its rules.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kotrel {

class TranslationClientProvider;

struct TargetLanguage {
  std::string code;
  std::string suffix;
  bool operator==(const TargetLanguage&) const = default;
};

struct CatalogueEntry {
  std::string label;
  std::string code;
  std::string suffix;
  bool operator==(const CatalogueEntry&) const = default;
};

// Ordered list of unique labels; the order is the order of the target-language list.
class TargetCatalogue {
 public:
  TargetCatalogue() = default;
  explicit TargetCatalogue(std::vector<CatalogueEntry> entries) : entries_(std::move(entries)) {}

  const std::vector<CatalogueEntry>& entries() const noexcept { return entries_; }
  bool empty() const noexcept { return entries_.empty(); }
  std::size_t size() const noexcept { return entries_.size(); }
  const CatalogueEntry* find(std::string_view label) const noexcept;

 private:
  std::vector<CatalogueEntry> entries_;
};

// The ten built-in languages, used whenever the client cannot supply a list.
TargetCatalogue fallback_target_languages();

// Two or three letters, then hyphen-separated parts of one to eight letters and digits ("vi",
// "zh-CN", "mni-Mtei"): the shape of the service's language codes. Nothing of this shape can
// name a folder or climb out of one, so a suffix made of it is safe in a file name.
bool looks_like_service_code(std::string_view text);
// The file-name suffix of a service code: the code without its hyphens, in lower case ("zh-CN"
// gives "zhcn").
std::string suffix_of_code(std::string_view code);

// Builds the catalogue from the client's language list; never fails (any failure, or an
// unavailable client, gives the fallback table). An empty list gives an empty catalogue.
// Entries whose code is not shaped like a service code are left out, and `log` gets one line
// saying how many; control characters are taken out of the names.
TargetCatalogue get_all_target_languages(const TranslationClientProvider& provider,
                                         const std::function<void(const std::string&)>& log = {});

// Label of a catalogue entry: the name in title case, " (", the code, ")".
std::string target_label(std::string_view name, std::string_view code);
// Title case as labels use it: a character first or after a non-cased one gets its full
// title-case mapping, every other character its full lower-case mapping.
std::string title_case(std::string_view name);

// The label to select first for a saved label (empty when none was saved).
std::string default_target_label(const TargetCatalogue& catalogue, const std::string& saved_label);

// (code, suffix) of a label, or ("vi", "vi") when the label is not in the catalogue.
TargetLanguage lookup_target(const TargetCatalogue& catalogue, std::string_view label);

}  // namespace kotrel
