/*
 * Turns a loaded settings map into the values the window starts with. Each key is read on its own,
 * so a missing, null or mistyped entry costs only that choice, not its neighbours. Texts must also
 * match something on offer: an interface name, a catalogue label or the media name style. The
 * target language alone is always assigned, by the catalogue's rule, even when nothing was saved.
 */
#include <algorithm>
#include <string_view>

#include "engine/translation/target_languages.hpp"
#include "settings/interface_languages.hpp"
#include "settings/settings.hpp"

namespace kotrel {

namespace {

// Gives null alike for a map that is not an object, an absent key and a JSON null. The pointer
// leads into `cfg`, so it must not outlive it.
const nlohmann::json* member(const SettingsMap& cfg, const char* key) {
  if (!cfg.is_object()) return nullptr;
  const auto it = cfg.find(key);
  if (it == cfg.end() || it->is_null()) return nullptr;
  return &*it;
}

// Nothing is converted: a saved 1 or "true" counts as false.
bool option_value(const SettingsMap& cfg, const char* key) {
  const nlohmann::json* value = member(cfg, key);
  return value && value->is_boolean() && value->get<bool>();
}

}  // namespace

Settings initial_choices(const SettingsMap& cfg, const TargetCatalogue& catalogue) {
  Settings choices;

  if (const nlohmann::json* language = member(cfg, "language"); language && language->is_string()) {
    const auto& name = language->get_ref<const std::string&>();
    // The match is exact: "english" is not found, and the default "English" stays.
    if (std::find(INTERFACE_LANGUAGE_NAMES.begin(), INTERFACE_LANGUAGE_NAMES.end(), name) !=
        INTERFACE_LANGUAGE_NAMES.end()) {
      choices.language = name;
    }
  }

  // A saved value that is not text is no label; the empty text is never taken as one, and it
  // is what an empty catalogue keeps.
  std::string saved_label;
  if (const nlohmann::json* target = member(cfg, "target_lang"); target && target->is_string()) {
    saved_label = target->get<std::string>();
  }
  choices.target_lang = default_target_label(catalogue, saved_label);

  choices.opt_num4 = option_value(cfg, "opt_num4");
  choices.opt_num3 = option_value(cfg, "opt_num3");
  choices.opt_num2 = option_value(cfg, "opt_num2");
  choices.opt_clean = option_value(cfg, "opt_clean");
  choices.opt_keep_lines = option_value(cfg, "opt_keep_lines");
  choices.opt_bilingual = option_value(cfg, "opt_bilingual");
  choices.opt_sentences = option_value(cfg, "opt_sentences");
  // A source the catalogue no longer lists is automatic detection, not a guess.
  if (const nlohmann::json* source = member(cfg, "source_lang"); source && source->is_string()) {
    const auto& label = source->get_ref<const std::string&>();
    if (catalogue.find(label)) choices.source_lang = label;
  }
  // Any other text leaves the underscore default in place.
  if (const nlohmann::json* style = member(cfg, "name_style");
      style && style->is_string() && style->get_ref<const std::string&>() == NAME_STYLE_MEDIA)
    choices.name_style = NAME_STYLE_MEDIA;
  return choices;
}

}  // namespace kotrel
